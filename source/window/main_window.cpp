#include "window/main_window.h"

#include "platform/color.h"
#include "window/fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace window {
namespace {

using platform::Rgb;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
QColor qc(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(tw(left), tw(top), tw(width), tw(height));
}

void setBackground(QWidget* w, Rgb c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qc(c));
    p.setColor(QPalette::Button, qc(c));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setTextColor(QWidget* w, Rgb c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, qc(c));
    p.setColor(QPalette::Text, qc(c));
    w->setPalette(p);
}

// A check box whose clicks go to its element; the element decides the new state.
class ElementCheckBox : public QCheckBox {
public:
    ElementCheckBox(platform::CheckBox& e, QWidget* parent) : QCheckBox(parent), element_(e) {
        setTristate(true);
    }

protected:
    void nextCheckState() override {
        element_.click();
        sync();
    }

public:
    void sync() {
        setText(q(element_.caption()));
        const int v = element_.value();
        setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        setEnabled(element_.enabled());
        setVisible(element_.visible());
    }

private:
    platform::CheckBox& element_;
};

// The large character: the glyph is drawn centred on its ink, scaled down only when a glyph
// would not fit the yellow label, so no part of it is ever cut off.
class LargeCharacter : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QString t = text();
        if (t.isEmpty()) return;
        QFont f = font();
        QRectF ink = QFontMetricsF(f).tightBoundingRect(t);
        const QRectF room = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (ink.width() > room.width() || ink.height() > room.height()) {
            const double scale = std::min(room.width() / ink.width(), room.height() / ink.height());
            f.setPixelSize(std::max(1, static_cast<int>(f.pixelSize() * scale)));
            ink = QFontMetricsF(f).tightBoundingRect(t);
        }
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.setRenderHint(QPainter::TextAntialiasing);
        const QPointF origin = QRectF(rect()).center() - ink.center();
        p.drawText(origin, t);
    }
};

QPushButton* makeButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// A button whose background colour the program sets.
// (Only a new colour restyles: every style sheet change makes the widget polish itself again.)
void styleButton(QPushButton* b, Rgb background) {
    const QString sheet =
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid #8e8e8e;"
                       " border-radius: 2px; padding: 0px; }"
                       "QPushButton:hover { border-color: #5a7fb5; }"
                       "QPushButton:pressed { background-color: %2; }"
                       "QPushButton:disabled { color: #8c8c8c; }")
            .arg(qc(background).name(), qc(background).darker(115).name());
    if (b->styleSheet() != sheet) b->setStyleSheet(sheet);
}

// Buttons with a settable background draw it; plain buttons keep the desktop's own look.
enum class Look { Plain, Coloured };

void bindButton(platform::Button& e, QPushButton* w, Look look = Look::Coloured) {
    auto sync = [&e, w, look] {
        w->setText(q(e.caption()));
        w->setEnabled(e.enabled());
        w->setVisible(e.visible());
        if (look == Look::Coloured) styleButton(w, e.background());
    };
    e.onRedraw = sync;
    sync();
    QObject::connect(w, &QPushButton::clicked, w, [&e] { e.press(); });
}

void bindLabel(platform::Label& e, QLabel* w) {
    auto sync = [&e, w] {
        w->setText(q(e.text()));
        w->setEnabled(e.enabled());
        w->setVisible(e.visible());
        w->update();
    };
    e.onRedraw = sync;
    sync();
}

void bindTextBox(platform::TextBox& e, QLineEdit* w) {
    w->setMaxLength(e.maxLength() > 0 ? e.maxLength() : 32767);
    w->setAlignment(Qt::AlignCenter);
    auto sync = [&e, w] {
        if (w->text() != q(e.text())) w->setText(q(e.text()));
        w->setEnabled(e.enabled());
        w->setVisible(e.visible());
    };
    e.onRedraw = sync;
    sync();
    QObject::connect(w, &QLineEdit::textChanged, w,
                     [&e](const QString& t) { e.setText(t.toStdString()); });
}

void bindRichText(platform::RichTextBox& e, QTextEdit* w) {
    // The box's text takes the form's font, 돋움 9 points, until a page says otherwise.
    QFont base(QStringLiteral("돋움"));
    base.setPointSizeF(9);
    e.document().setDefaultFont(base);
    w->setDocument(&e.document());
    w->setAcceptRichText(true);
    auto sync = [&e, w] {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, qc(e.background()));
        w->setPalette(p);
        w->setReadOnly(e.readOnly());
        // Keep the caret visible and selectable while read-only, as a rich-edit box does.
        w->setTextInteractionFlags(e.readOnly()
                                       ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::TextEditorInteraction);
        w->setEnabled(e.enabled());
        w->setVisible(e.visible());
        if (w->textCursor() != e.cursor() && e.cursor().document() == w->document())
            w->setTextCursor(e.cursor());
    };
    e.onRedraw = sync;
    e.onFocusRequest = [w] { w->setFocus(Qt::OtherFocusReason); };
    sync();
    auto follow = [&e, w] { e.setCursor(w->textCursor()); };
    QObject::connect(w, &QTextEdit::cursorPositionChanged, w, follow);
    QObject::connect(w, &QTextEdit::selectionChanged, w, follow);
}

} // namespace

MainWindow::MainWindow(Driver& driver) : driver_(driver) {
    setObjectName(QStringLiteral("메인"));
    setWindowTitle(QStringLiteral("Tarvik v1.0"));
    setFixedSize(tw(kClientWidth), tw(kClientHeight));
    setBackground(this, platform::system_color::activeBorder);
    build();
    bindElements();
    setTabOrder();
    driver_.repaintNow = [this] { repaint(); };
    driver_.setInputEnabled = [this](bool on) { setEnabled(on); };
}

void MainWindow::build() {
    using namespace platform::system_color;
    const Rgb face = buttonFace;

    frame1_ = new QFrame(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    place(frame1_, 0, 0, 10740, 6915);
    frame1_->setFont(windowsFont("돋움", 9));
    setBackground(frame1_, face);

    auto* 상세버튼 = makeButton(frame1_, "상세버튼");
    place(상세버튼, 4680, 6150, 1215, 465);
    상세버튼->setFont(windowsFont("궁서체", 9.75));

    auto* 훈음보기 = makeButton(frame1_, "훈음보기");
    place(훈음보기, 3240, 5880, 1095, 585);
    훈음보기->setFont(windowsFont("궁서체", 9.75));

    auto* 검색음 = new QLineEdit(frame1_);
    검색음->setObjectName(QStringLiteral("검색음"));
    place(검색음, 4680, 180, 375, 270);
    auto* 검색 = makeButton(frame1_, "검색");
    place(검색, 5100, 180, 735, 270);
    auto* 획수 = new QLineEdit(frame1_);
    획수->setObjectName(QStringLiteral("획수"));
    place(획수, 6120, 180, 375, 270);
    auto* 획수검색 = makeButton(frame1_, "획수검색");
    place(획수검색, 6540, 180, 975, 270);
    for (QLineEdit* e : {검색음, 획수})
        e->setTextMargins(0, 0, 0, 0);
    // Elements without a caption of their own get a name a screen reader can say.
    검색음->setAccessibleName(QStringLiteral("음 검색어"));
    획수->setAccessibleName(QStringLiteral("획수 검색어"));

    auto* 완료체크 = new ElementCheckBox(driver_.form().완료체크, frame1_);
    완료체크->setObjectName(QStringLiteral("완료체크"));
    place(완료체크, 3360, 4320, 1215, 375);

    auto* 다음글자 = makeButton(frame1_, "다음글자");
    place(다음글자, 1200, 5640, 1920, 975);

    auto* 메뉴얼박스 = new QTextEdit(frame1_);
    메뉴얼박스->setObjectName(QStringLiteral("메뉴얼박스"));
    place(메뉴얼박스, 4680, 480, 5805, 5640);
    // A plain box frame keeps all four edges at fractional scale factors (a styled panel loses
    // its right and bottom edge at 1.25).
    메뉴얼박스->setFrameShape(QFrame::Box);
    메뉴얼박스->setAccessibleName(QStringLiteral("노트"));

    auto* 취소버튼 = makeButton(frame1_, "취소버튼");
    place(취소버튼, 6600, 6150, 1020, 465);
    취소버튼->setFont(windowsFont("굴림", 9, true));
    auto* 편집 = makeButton(frame1_, "편집");
    place(편집, 7680, 6150, 1020, 465);
    편집->setFont(windowsFont("굴림", 9, true));
    auto* 폰트설정 = makeButton(frame1_, "폰트설정");
    place(폰트설정, 8760, 6150, 900, 465);
    폰트설정->setFont(windowsFont("굴림", 9));
    auto* 폰트색 = makeButton(frame1_, "폰트색");
    place(폰트색, 9720, 6150, 735, 465);
    폰트색->setFont(windowsFont("굴림", 9));

    const Rgb blue{0, 0, 255};
    auto* 훈음 = new QLabel(frame1_);
    훈음->setObjectName(QStringLiteral("훈음"));
    place(훈음, 240, 4800, 3975, 375);
    auto* 사용예 = new QLabel(frame1_);
    사용예->setObjectName(QStringLiteral("사용예"));
    place(사용예, 120, 5160, 4335, 375);
    for (QLabel* l : {훈음, 사용예}) {
        l->setFont(windowsFont("돋움", 12));
        l->setAlignment(Qt::AlignCenter);
        setTextColor(l, blue);
    }

    auto* 소한글자 = new QLabel(frame1_);
    소한글자->setObjectName(QStringLiteral("소한글자"));
    place(소한글자, 3480, 3360, 615, 495);
    소한글자->setFont(windowsFont("바탕체", 18));
    소한글자->setAlignment(Qt::AlignCenter);

    // Frame2: the large character with its grade in the top-right corner.
    frame2_ = new QFrame(frame1_);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    place(frame2_, 1080, 2640, 2175, 2055);
    frame2_->setAccessibleName(QStringLiteral("한자"));
    auto* 한글자 = new LargeCharacter(frame2_);
    한글자->setObjectName(QStringLiteral("한글자"));
    place(한글자, 120, 240, 1935, 1695);
    한글자->setFont(windowsFont("궁서체", 80.25));
    setBackground(한글자, {255, 255, 128});
    setTextColor(한글자, {0, 0, 0});
    auto* 급수라벨 = new QLabel(frame2_);
    급수라벨->setObjectName(QStringLiteral("급수라벨"));
    place(급수라벨, 1320, 120, 735, 225);
    급수라벨->setFont(windowsFont("돋움", 8.25));
    급수라벨->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    급수라벨->setAttribute(Qt::WA_TranslucentBackground);
    setTextColor(급수라벨, appWorkspace);
    급수라벨->raise();

    // Frame3: the grade boxes in three columns, the count line and the reset button.
    frame3_ = new QGroupBox(QStringLiteral("<급수설정>"), frame1_);
    frame3_->setObjectName(QStringLiteral("Frame3"));
    place(frame3_, 360, 360, 3735, 2055);
    struct BoxPlace {
        int left, top, width;
    };
    const BoxPlace boxes[11] = {{240, 360, 735},   {240, 720, 975},   {240, 1080, 735},
                                {240, 1440, 735},  {1440, 360, 855},  {1440, 720, 735},
                                {1440, 1080, 855}, {1440, 1440, 735}, {2520, 360, 855},
                                {2520, 720, 735},  {2520, 1080, 855}};
    for (int g = 1; g <= 11; ++g) {
        auto* box = new ElementCheckBox(driver_.form().box(g), frame3_);
        box->setObjectName(QStringLiteral("급수%1").arg(g));
        const BoxPlace& b = boxes[g - 1];
        place(box, b.left, b.top, b.width, 255);
        gradeBoxes_[static_cast<std::size_t>(g - 1)] = box;
    }
    auto* 완료초기화 = makeButton(frame3_, "완료초기화");
    place(완료초기화, 2310, 1680, 1230, 255);
    완료초기화->setFont(windowsFont("돋움", 8.25));
    auto* 글자수 = new QLabel(frame3_);
    글자수->setObjectName(QStringLiteral("글자수"));
    place(글자수, 2280, 1440, 1335, 255);
    글자수->setAlignment(Qt::AlignCenter);
    글자수->setAttribute(Qt::WA_TranslucentBackground);
    setTextColor(글자수, {128, 128, 255});

    // Frame4: the shutdown notice over the middle of the window.
    frame4_ = new QFrame(frame1_);
    frame4_->setObjectName(QStringLiteral("Frame4"));
    place(frame4_, 2280, 1680, 6015, 1095);
    frame4_->setAccessibleName(QStringLiteral("종료 안내"));
    setBackground(frame4_, inactiveCaptionText);
    frame4_->setFrameShape(QFrame::Box);
    auto* label2 = new QLabel(frame4_);
    label2->setObjectName(QStringLiteral("Label2"));
    place(label2, 240, 360, 5535, 495);
    label2->setFont(windowsFont("휴먼편지체", 18));
    setTextColor(label2, {192, 0, 0});
    frame4_->raise();
}

QWidget* MainWindow::widgetNamed(const QString& name) const {
    if (objectName() == name) return const_cast<MainWindow*>(this);
    return findChild<QWidget*>(name);
}

void MainWindow::bindElements() {
    drill::메인& f = driver_.form();
    const auto label = [this](const char* n) {
        return static_cast<QLabel*>(widgetNamed(QString::fromUtf8(n)));
    };
    const auto button = [this](const char* n) {
        return static_cast<QPushButton*>(widgetNamed(QString::fromUtf8(n)));
    };
    bindLabel(f.글자수, label("글자수"));
    bindLabel(f.한글자, label("한글자"));
    bindLabel(f.소한글자, label("소한글자"));
    bindLabel(f.급수라벨, label("급수라벨"));
    bindLabel(f.훈음, label("훈음"));
    bindLabel(f.사용예, label("사용예"));
    bindLabel(f.Label2, label("Label2"));
    bindButton(f.다음글자, button("다음글자"));
    bindButton(f.완료초기화, button("완료초기화"), Look::Plain);
    bindButton(f.훈음보기, button("훈음보기"));
    bindButton(f.편집, button("편집"));
    bindButton(f.취소버튼, button("취소버튼"));
    bindButton(f.상세버튼, button("상세버튼"));
    bindButton(f.폰트설정, button("폰트설정"));
    bindButton(f.폰트색, button("폰트색"));
    bindButton(f.검색, button("검색"), Look::Plain);
    bindButton(f.획수검색, button("획수검색"), Look::Plain);

    bindTextBox(f.검색음, static_cast<QLineEdit*>(widgetNamed("검색음")));
    bindTextBox(f.획수, static_cast<QLineEdit*>(widgetNamed("획수")));
    bindRichText(f.메뉴얼박스, static_cast<QTextEdit*>(widgetNamed("메뉴얼박스")));

    for (int g = 1; g <= 11; ++g) {
        auto* w = static_cast<ElementCheckBox*>(gradeBox(g));
        f.box(g).onRedraw = [w] { w->sync(); };
        w->sync();
    }
    auto* check = static_cast<ElementCheckBox*>(widgetNamed("완료체크"));
    f.완료체크.onRedraw = [check] { check->sync(); };
    check->sync();

    auto syncFrame4 = [this, &f] { frame4_->setVisible(f.Frame4.visible()); };
    f.Frame4.onRedraw = syncFrame4;
    syncFrame4();
}

void MainWindow::setTabOrder() {
    // The tab order of the form; elements that take no focus are left out of the chain.
    const char* order[] = {"메뉴얼박스", "폰트색",   "폰트설정",   "편집",     "다음글자",
                           "급수1",      "급수2",    "급수3",      "급수4",    "급수5",
                           "급수6",      "급수7",    "급수8",      "급수9",    "급수10",
                           "급수11",     "완료체크", "완료초기화", "취소버튼", "상세버튼",
                           "검색음",     "검색",     "획수검색",   "획수",     "훈음보기"};
    QWidget* previous = nullptr;
    for (const char* n : order) {
        QWidget* w = widgetNamed(QString::fromUtf8(n));
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void MainWindow::showCentred() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect area = screen->availableGeometry();
        QRect frame = frameGeometry();
        move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
    show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    driver_.Unload();
    event->accept();
}

} // namespace window
