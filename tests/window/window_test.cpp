#include "fonts/fonts.h"
#include "window/lifetime.h"
#include "window/main_window.h"
#include "window/qt_dialogs.h"

#include "faults/fault_shim.h"
#include "rich_text/qt_convert.h"
#include "store/data_files.h"
#include "support/fixtures.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace testing_support;

namespace {

class WindowTest : public WindowFixture {
protected:
    QRect placeInWindow(const char* name) {
        QWidget* widget = w(name);
        return QRect(widget->mapTo(win.get(), QPoint(0, 0)), widget->size());
    }
};

// A programming fault in a handler (an exception) does not cost the session: the learner is
// told, both files are saved as at a signal, and the run ends with exit code 70.
TEST_F(WindowTest, AnExceptionInAHandlerSavesBothFilesAndEndsTheRun) {
    writeBytes(paths.characterFile(), characterFile({{"8급", "一"}, {"8급", "二"}}));
    start();
    window::QtDialogs boxes;
    window::Lifetime life(*driver, boxes, *win, &dialogs);
    life.guardFaults();
    win->gradeBox(11)->click(); // 8급 ticked: only in memory so far
    driver->form().완료체크.click();
    ASSERT_FALSE(std::filesystem::exists(paths.gradeSelectionFile()));
    driver->form().다음글자.onClick = [] { throw std::logic_error("planted fault"); };
    static_cast<QPushButton*>(w("다음글자"))->click();
    for (int i = 0; i < 200 && !std::filesystem::exists(paths.progressFile()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(std::filesystem::exists(paths.gradeSelectionFile()));
    ASSERT_TRUE(std::filesystem::exists(paths.progressFile()));
    EXPECT_EQ(readBytes(paths.gradeSelectionFile()), cp949("급수= 0 0 0 0 0 0 0 0 0 0 1 "));
    const long shown = driver->data().현재번호.numeric();
    const std::string progress = readBytes(paths.progressFile());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= progress.size();) {
        const std::size_t end = std::min(progress.find("\r\n", at), progress.size());
        lines.push_back(progress.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 3500u);
    ASSERT_TRUE(shown == 1 || shown == 2);
    EXPECT_EQ(lines[static_cast<std::size_t>(shown - 1)], "0\t0\t1");
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find("planted fault"), std::string::npos) << dialogs.errors[0];
    EXPECT_NE(dialogs.errors[0].find("이번 학습은 저장했습니다"), std::string::npos);
    EXPECT_EQ(life.exitCode(), 70);
}

TEST_F(WindowTest, GeometryFollowsTheTwipsAtFifteenAPixel) {
    start();
    EXPECT_EQ(win->size(), QSize(718, 463));
    EXPECT_EQ(placeInWindow("Frame1"), QRect(0, 0, 716, 461));
    EXPECT_EQ(placeInWindow("메뉴얼박스"), QRect(312, 32, 387, 376));
    EXPECT_EQ(placeInWindow("한글자"), QRect(72 + 8, 176 + 16, 129, 113));
    EXPECT_EQ(placeInWindow("급수라벨"), QRect(72 + 88, 176 + 8, 49, 15));
    EXPECT_EQ(placeInWindow("다음글자"), QRect(80, 376, 128, 65));
    EXPECT_EQ(placeInWindow("급수2"), QRect(24 + 16, 24 + 48, 65, 17));
    EXPECT_EQ(placeInWindow("급수11"), QRect(24 + 168, 24 + 72, 57, 17));
    EXPECT_EQ(placeInWindow("Frame4"), QRect(152, 112, 401, 73));
    EXPECT_EQ(win->minimumSize(), win->maximumSize()); // fixed size
}

TEST_F(WindowTest, ClickOnAGradeBoxWidgetRunsTheSameHandling) {
    writeBytes(paths.characterFile(), characterFile({{"8급", "一"}, {"8급", "二"}}));
    start();
    win->gradeBox(11)->click();
    EXPECT_EQ(driver->form().box(11).value(), 1);
    EXPECT_EQ(driver->data().출제수, 2);
    auto* count = static_cast<QLabel*>(w("글자수"));
    EXPECT_EQ(count->text(), QString::fromUtf8(" 2字( 0完)"));
    EXPECT_EQ(static_cast<QLabel*>(w("한글자"))->text().toStdString(), driver->data().현재글자);
    EXPECT_TRUE(w("다음글자")->isEnabled());
    win->gradeBox(11)->click();
    EXPECT_EQ(driver->form().box(11).value(), 0);
    EXPECT_FALSE(w("다음글자")->isEnabled());
}

TEST_F(WindowTest, ElementStateShowsInItsWidget) {
    start();
    drill::메인& f = driver->form();
    EXPECT_FALSE(w("취소버튼")->isVisibleTo(win.get()));
    EXPECT_FALSE(w("Frame4")->isVisibleTo(win.get()));
    f.취소버튼.setVisible(true);
    EXPECT_TRUE(w("취소버튼")->isVisibleTo(win.get()));
    f.편집.setCaption("저장");
    EXPECT_EQ(static_cast<QPushButton*>(w("편집"))->text(), QString::fromUtf8("저장"));
    f.box(3).setValue(2);
    EXPECT_EQ(win->gradeBox(3)->checkState(), Qt::PartiallyChecked);
    f.메뉴얼박스.setReadOnly(false);
    EXPECT_FALSE(static_cast<QTextEdit*>(w("메뉴얼박스"))->isReadOnly());
    f.메뉴얼박스.setPlainText("가나다");
    EXPECT_EQ(static_cast<QTextEdit*>(w("메뉴얼박스"))->toPlainText(), QString::fromUtf8("가나다"));
    f.검색음.setText("가");
    EXPECT_EQ(static_cast<QLineEdit*>(w("검색음"))->text(), QString::fromUtf8("가"));
}

TEST_F(WindowTest, TypingInASearchBoxReachesItsElement) {
    start();
    static_cast<QLineEdit*>(w("획수"))->setText("123");
    EXPECT_EQ(driver->form().획수.text(), "12");
}

// Enter in each search box runs its own search, as in every desktop search box.
TEST_F(WindowTest, EnterInASearchBoxRunsItsSearch) {
    writeBytes(paths.characterFile(), characterFile({{"8급", "一"}, {"7급", "二"}}));
    start();
    struct Case {
        const char* box;
        const char* input;
        const char* result;
    } cases[] = {
        {"검색음", "음", "     8급  一  훈음1\n     7급  二  훈음2\n"}, // readings 음1, 음2
        {"획수", "2", "     7급  二  훈음2\n"},                         // strokes 1, 2
    };
    auto* notes = static_cast<QTextEdit*>(w("메뉴얼박스"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto* box = static_cast<QLineEdit*>(w(c.box));
        box->setText(QString::fromUtf8(c.input));
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            notes->clear();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(box, &press);
            EXPECT_EQ(notes->toPlainText().toStdString(), c.result) << "key " << key;
        }
    }
}

TEST_F(WindowTest, ShutDownShowsTheNoticeAndDisablesInput) {
    start();
    win->close();
    EXPECT_TRUE(w("Frame4")->isVisibleTo(win.get()));
    EXPECT_FALSE(win->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(paths.gradeSelectionFile()));
}

// The window over a form alone (the start-up benchmark's floor) is the same window: the same
// widgets with the same places and fonts, showing the form; closing it saves nothing.
TEST_F(WindowTest, TheWindowOverABareFormIsTheSameWindow) {
    start();
    rich_text::QtRichTextBox notesBox;
    drill::메인 form(notesBox);
    form.한글자.setText("家");
    window::MainWindow bare(form, notesBox);
    const auto widgets = win->findChildren<QWidget*>();
    ASSERT_GT(widgets.size(), 30);
    for (QWidget* widget : widgets) {
        if (widget->objectName().isEmpty()) continue;
        QWidget* other = bare.widgetNamed(widget->objectName());
        ASSERT_NE(other, nullptr) << widget->objectName().toStdString();
        EXPECT_STREQ(other->metaObject()->className(), widget->metaObject()->className());
        EXPECT_EQ(other->geometry(), widget->geometry()) << widget->objectName().toStdString();
        EXPECT_EQ(other->font(), widget->font()) << widget->objectName().toStdString();
    }
    EXPECT_EQ(bare.size(), win->size());
    EXPECT_EQ(static_cast<QLabel*>(bare.widgetNamed(QStringLiteral("한글자")))->text(),
              QString::fromUtf8("家"));
    bare.show();
    bare.close();
    EXPECT_FALSE(std::filesystem::exists(paths.gradeSelectionFile()));
    EXPECT_FALSE(bare.widgetNamed(QStringLiteral("Frame4"))->isVisibleTo(&bare));
}

// What the learner sees while the saves run is what the window has painted by then: on the
// offscreen platform the screen hands back the window's painted image, not a fresh rendering.
// The fault layer holds the first save as a slow disk would, and the test looks meanwhile.
TEST_F(WindowTest, ShutDownNoticeIsPaintedBeforeTheSavesBegin) {
    start();
    win->show();
    ASSERT_TRUE(exposed(*win));
    struct Look {
        std::filesystem::path firstFile;
        QWidget* window;
        bool savedAlready = true;
        QImage shown{};
    } look{paths.gradeSelectionFile(), win.get()};
    tarvik_fault_hold(
        TARVIK_FAULT_CREATE,
        [](void* context) {
            Look& l = *static_cast<Look*>(context);
            if (!l.shown.isNull()) return; // the first save only
            l.savedAlready = std::filesystem::exists(l.firstFile);
            l.shown = l.window->screen()->grabWindow(l.window->winId()).toImage();
        },
        &look);
    win->close();
    tarvik_fault_hold(TARVIK_FAULT_CREATE, nullptr, nullptr);
    ASSERT_FALSE(look.shown.isNull()) << "no save was held";
    EXPECT_FALSE(look.savedAlready);

    const QRect notice = placeInWindow("Frame4");
    const double scale = look.shown.devicePixelRatio();
    const QRect area(notice.topLeft() * scale, notice.size() * scale);
    const QColor frameColour = rich_text::toQColor(platform::system_color::inactiveCaptionText);
    int background = 0, red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = look.shown.pixelColor(x, y);
            if (c == frameColour) ++background;
            if (c.red() > 120 && c.green() < 60 && c.blue() < 60) ++red;
        }
    }
    EXPECT_GT(background, area.width() * area.height() / 2); // the notice's own colour
    EXPECT_GT(red, 100);                                     // and its red text
}

// The learner's first key goes to the first element of the tab order that can take the focus
// (the notes box), even while the details button is usable: Space at start must not open the
// page and count a view. With the first ones unusable, the next in the tab order takes it.
TEST_F(WindowTest, FirstFocusGoesToTheFirstOfTheTabOrderThatCanTakeIt) {
    struct Case {
        std::vector<const char*> unusable; // elements disabled before the window opens
        const char* focused;
    } cases[] = {
        {{}, "메뉴얼박스"},
        {{"메뉴얼박스", "폰트색"}, "폰트설정"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        writeBytes(paths.characterFile(), characterFile({{"8급", "一"}}));
        writeBytes(paths.gradeSelectionFile(), cp949("급수= 0 0 0 0 0 0 0 0 0 0 1 "));
        writeBytes(*paths.notesPage("一"), "{\\rtf1 page}");
        win.reset();
        start();
        ASSERT_TRUE(w("상세버튼")->isEnabled());
        for (const char* name : c.unusable)
            w(name)->setEnabled(false);
        win->showCentred();
        win->activateWindow();
        ASSERT_TRUE(active(*win));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName().toStdString(), c.focused);

        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(focused, &press);
        QApplication::sendEvent(focused, &release);
        EXPECT_EQ(driver->data().경험치[1].views(), 0) << "Space opened the page";
    }
}

// A screen reader finds every element the learner uses, with a name and the right role.
TEST_F(WindowTest, ElementsHaveAccessibleNamesAndRoles) {
    writeBytes(paths.characterFile(), characterFile({{"8급", "一"}}));
    start();
    win->gradeBox(11)->click();
    struct Expect {
        const char* widget;
        QAccessible::Role role;
        const char* name; // empty: any non-empty name
    } expected[] = {
        {"급수1", QAccessible::CheckBox, "1급"},
        {"급수7", QAccessible::CheckBox, "준4급"},
        {"완료체크", QAccessible::CheckBox, "암기완료"},
        {"다음글자", QAccessible::Button, "다음 漢字 ▶"},
        {"훈음보기", QAccessible::Button, "訓音보기"},
        {"상세버튼", QAccessible::Button, "詳細情報"},
        {"완료초기화", QAccessible::Button, "완료字 초기화"},
        {"편집", QAccessible::Button, "편집"},
        {"폰트설정", QAccessible::Button, "폰트설정"},
        {"폰트색", QAccessible::Button, "폰트색"},
        {"검색", QAccessible::Button, "음검색"},
        {"획수검색", QAccessible::Button, "획수검색"},
        {"검색음", QAccessible::EditableText, "음 검색어"},
        {"획수", QAccessible::EditableText, "획수 검색어"},
        {"메뉴얼박스", QAccessible::EditableText, "노트"},
        {"한글자", QAccessible::StaticText, "一"},
        {"글자수", QAccessible::StaticText, " 1字( 0完)"},
    };
    for (const Expect& e : expected) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w(e.widget));
        ASSERT_NE(a, nullptr) << e.widget;
        EXPECT_EQ(a->role(), e.role) << e.widget;
        const QString name = a->text(QAccessible::Name);
        if (*e.name)
            EXPECT_EQ(name, QString::fromUtf8(e.name)) << e.widget;
        else
            EXPECT_FALSE(name.isEmpty()) << e.widget;
    }
}

// Each grade box's widget shows its grade's progress as its tooltip and tells it to a screen
// reader as its description, and follows the memorised box.
TEST_F(WindowTest, GradeBoxesShowTheirProgressAsTooltipAndDescription) {
    writeBytes(paths.characterFile(), characterFile({{"8급", "一"}, {"8급", "二"}, {"7급", "三"}}));
    writeBytes(paths.progressFile(), "1\t0\t1\r\n2\t0\t0\r\n3\t0\t0");
    random.values = {0.9}; // draws 二
    start();
    auto shows = [&](int box, const char* text) {
        SCOPED_TRACE(text);
        QCheckBox* widget = win->gradeBox(box);
        EXPECT_EQ(widget->toolTip().toStdString(), text);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Description).toStdString(), text);
    };
    shows(11, "8급: 2字 중 1字 암기");
    shows(10, "7급: 1字 중 0字 암기");
    shows(1, "1급: 0字 중 0字 암기");
    win->gradeBox(11)->click();
    ASSERT_EQ(driver->data().현재글자, "二");
    static_cast<QCheckBox*>(w("완료체크"))->click();
    shows(11, "8급: 2字 중 2字 암기");
    EXPECT_EQ(win->gradeBox(11)->text().toStdString(), "8급"); // the caption stays as it was
}

// The face a font name resolves to through the substitutions, as a page naming it is drawn.
QString resolvedFamily(const QString& family) {
    return QFontInfo(QFont(family)).family();
}

TEST_F(WindowTest, WindowsFontNamesMapToInstalledKoreanFaces) {
    for (const char* name : {"돋움", "굴림", "궁서체", "바탕체", "휴먼편지체"}) {
        const QString family = resolvedFamily(QString::fromUtf8(name));
        EXPECT_TRUE(family.contains("Nanum") || family.contains("Noto"))
            << name << " -> " << family.toStdString();
    }
    // A page that names a serif face gets the same face as the window.
    for (const char* name : {"궁서체", "궁서", "바탕체", "바탕", "BatangChe", "Batang"})
        EXPECT_EQ(resolvedFamily(QString::fromUtf8(name)), "Noto Serif CJK KR") << name;
}

// The serif names stand for a face that holds Hangul and Hanja together, so the small
// character, the buttons in 궁서체 and page text in 바탕 never mix two faces: its first face
// has a glyph for every character of the shipped file (the Hanja, and the Hangul, punctuation
// and Hanja of the meaning lines and examples) and for every Hangul syllable.
TEST_F(WindowTest, SerifNamesResolveToOneFaceWithHangulAndHanja) {
    const std::filesystem::path shipped = TARVIK_SHIPPED_CHARACTER_FILE;
    if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "no shipped character file";
    auto data = std::make_unique<store::전역변수>();
    const int rows = store::loadCharacterFile(*data, shipped).rows;
    ASSERT_GT(rows, 0);
    std::set<char32_t> used;
    for (int r = 1; r <= rows; ++r)
        for (const std::string& field : data->한자DB[r].fields)
            for (char32_t cp : QString::fromStdString(field).toUcs4())
                if (cp > 0x7e) used.insert(cp);
    ASSERT_GT(used.size(), 3000u);
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp)
        used.insert(cp);

    for (const char* name :
         {"바탕체", "바탕", "BatangChe", "Batang", "궁서체", "궁서", "GungsuhChe", "Gungsuh"}) {
        const QRawFont raw = QRawFont::fromFont(fonts::windowsFont(QString::fromUtf8(name), 18));
        ASSERT_TRUE(raw.isValid()) << name;
        std::string missing;
        int count = 0;
        for (char32_t cp : used) {
            if (raw.supportsCharacter(cp)) continue;
            if (++count <= 10) missing += QString::fromUcs4(&cp, 1).toStdString() + " ";
        }
        EXPECT_EQ(count, 0) << name << " -> " << raw.familyName().toStdString()
                            << " lacks: " << missing;
    }
}

// Every character of the shipped file has a glyph of its own in the large character's face,
// and fits the yellow label at full size.
TEST_F(WindowTest, EveryShippedCharacterHasAGlyphAndFitsTheLargeLabel) {
    const std::filesystem::path shipped = TARVIK_SHIPPED_CHARACTER_FILE;
    if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "no shipped character file";
    auto data = std::make_unique<store::전역변수>();
    const int rows = store::loadCharacterFile(*data, shipped).rows;
    ASSERT_GT(rows, 0);
    start();
    const QFont font = w("한글자")->font();
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    const QFontMetricsF metrics(font);
    const QSizeF room = w("한글자")->size();
    int missing = 0, tooBig = 0;
    for (int r = 1; r <= rows; ++r) {
        const QString glyph = QString::fromStdString(data->한자DB[r].glyph());
        const char32_t cp = glyph.toUcs4().value(0);
        if (!raw.supportsCharacter(cp)) ++missing;
        const QRectF ink = metrics.tightBoundingRect(glyph);
        if (ink.width() > room.width() || ink.height() > room.height()) ++tooBig;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(tooBig, 0);
}

// ---- Message boxes closed for the program's end --------------------------------------------

// Runs `act` on each dialog as it opens, once the dialog's own event loop runs.
void whenOpen(window::QtDialogs& dialogs, std::function<void(QDialog&, int)> act) {
    auto count = std::make_shared<int>(0);
    dialogs.onOpen = [act, count](QDialog& d) {
        const int n = ++*count;
        QTimer::singleShot(0, &d, [act, &d, n] { act(d, n); });
    };
}

QPushButton* buttonCaptioned(QWidget& w, const char* caption) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(caption)) return b;
    return nullptr;
}

TEST(QtDialogsTest, TheLearnersAnswersComeThrough) {
    window::QtDialogs dialogs;
    whenOpen(dialogs, [](QDialog& d, int) { buttonCaptioned(d, "버리기")->click(); });
    EXPECT_EQ(dialogs.askRetryOrDiscard("?", "노트 저장"), platform::RetryAnswer::Discard);
    whenOpen(dialogs, [](QDialog& d, int) { buttonCaptioned(d, "저장 다시 시도")->click(); });
    EXPECT_EQ(dialogs.askRetryOrDiscard("?", "노트 저장"), platform::RetryAnswer::Retry);
    whenOpen(dialogs, [](QDialog& d, int) {
        static_cast<QMessageBox&>(d).button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(dialogs.askYesNo("?", "확인"));
}

TEST(QtDialogsTest, AtTheEndEachOpenBoxClosesWithItsSafeAnswerAndNoNewOneWaits) {
    window::QtDialogs dialogs;
    whenOpen(dialogs, [&](QDialog&, int) { dialogs.dismissAll(); });
    EXPECT_FALSE(dialogs.askYesNo("정말?", "확인")) << "the reset question answers No";
    EXPECT_FALSE(dialogs.anyOpen());
    int opened = 0;
    dialogs.onOpen = [&](QDialog&) { ++opened; };
    dialogs.showMessage("祝賀!");
    dialogs.showError("저장 실패", "x");
    EXPECT_FALSE(dialogs.askYesNo("정말?", "확인"));
    EXPECT_EQ(dialogs.askRetryOrDiscard("?", "노트 저장"), platform::RetryAnswer::NoAnswer);
    EXPECT_FALSE(dialogs.chooseColor("색", {1, 2, 3}));
    EXPECT_EQ(opened, 0) << "a box asked for after the end is never shown";
}

TEST(QtDialogsTest, APickerInsideAPickerClosesWithIt) {
    window::QtDialogs dialogs;
    std::vector<std::string> seen;
    whenOpen(dialogs, [&](QDialog& d, int n) {
        seen.push_back(d.metaObject()->className());
        if (n == 1) buttonCaptioned(d, "색...")->click(); // the font picker's colour button
        if (n == 2) dialogs.dismissAll();                 // the colour picker inside it
    });
    EXPECT_FALSE(dialogs.chooseFont(platform::FontChoice{"굴림", 9}));
    EXPECT_EQ(seen, (std::vector<std::string>{"QDialog", "QColorDialog"}));
    EXPECT_FALSE(dialogs.anyOpen());
}

TEST_F(WindowTest, ClosingTheWindowAsksAboutAFailedNotesEditFirst) {
    writeBytes(paths.characterFile(), characterFile({{"8급", "一"}}));
    writeBytes(paths.gradeSelectionFile(), cp949("급수= 0 0 0 0 0 0 0 0 0 0 1 "));
    start();
    drill::메인& f = driver->form();
    f.편집.press();
    f.메뉴얼박스.setPlainText("edit");
    std::filesystem::remove_all(paths.dataFolder()); // the page cannot be saved
    f.편집.press();
    ASSERT_TRUE(driver->editor().holdsUnsavedEdit());
    dialogs.retryAnswers = {platform::RetryAnswer::Discard};
    win->show();
    EXPECT_TRUE(win->close());
    EXPECT_EQ(dialogs.retryQuestions.size(), 1u);
    EXPECT_TRUE(driver->unloaded());
}

// ---- Formatting at the insertion point: what the learner types next, with no selection.

class NotesTypingTest : public WindowTest {
protected:
    // A page that starts with a red word: text typed before or after it takes red unless a
    // format chosen for the insertion point says otherwise.
    void SetUp() override {
        writeBytes(paths.characterFile(), characterFile({{"8급", "一"}}));
        writeBytes(paths.gradeSelectionFile(), cp949("급수= 0 0 0 0 0 0 0 0 0 0 1 "));
        writeBytes(paths.dataFolder() / "一",
                   R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;})"
                   R"(\f0{\cf1 red}plain})");
        start();
        win->show();
        ASSERT_TRUE(exposed(*win));
    }
    QTextEdit* edit() { return static_cast<QTextEdit*>(w("메뉴얼박스")); }
    // Types one character into the box as a key press does.
    void type(char c) {
        const QString text(QChar::fromLatin1(c));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, text);
        QApplication::sendEvent(edit(), &press);
    }
    // The caret at `position`, as a click puts it there.
    void caretAt(int position) {
        QTextCursor c = edit()->textCursor();
        c.setPosition(position);
        edit()->setTextCursor(c);
    }
    // The format of the character at `position` of the box's document.
    QTextCharFormat formatAt(int position) {
        QTextCursor c(edit()->document());
        c.setPosition(position + 1);
        return c.charFormat();
    }
    static QColor colorOf(const QTextCharFormat& f) {
        return f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
    }
    // Editing, a 12 by 8 picture pasted after the third character.
    void pasteAPictureWhileEditing() {
        driver->form().편집.press();
        caretAt(3);
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(QColor(0, 160, 80));
        QApplication::clipboard()->setImage(picture);
        edit()->paste();
    }
};

TEST_F(NotesTypingTest, EnteringEditingMakesNewTextBlackInARedPage) {
    writeBytes(paths.dataFolder() / "一",
               R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}\f0\cf1 red})");
    driver->form().편집.press();
    ASSERT_EQ(edit()->toPlainText().toStdString(), "red");
    ASSERT_EQ(edit()->textCursor().position(), 0);
    type('x');
    EXPECT_EQ(edit()->toPlainText().toStdString(), "xred");
    EXPECT_EQ(colorOf(formatAt(0)), QColor(Qt::black));
    EXPECT_EQ(colorOf(formatAt(1)), QColor(Qt::red)); // the page's own text keeps its colour
}

TEST_F(NotesTypingTest, AColourChosenAfterARedWordColoursTheTextTypedNext) {
    driver->form().편집.press();
    caretAt(3); // right after "red"
    dialogs.colorAnswers = {platform::Rgb{0, 0, 255}};
    driver->form().폰트색.press();
    type('y');
    EXPECT_EQ(edit()->toPlainText().toStdString(), "redyplain");
    EXPECT_EQ(colorOf(formatAt(3)), QColor(Qt::blue));
    EXPECT_EQ(colorOf(formatAt(2)), QColor(Qt::red));
    EXPECT_EQ(colorOf(formatAt(4)), QColor(Qt::black)); // and the text after is as it was
}

TEST_F(NotesTypingTest, AFontChosenWithNoSelectionIsTheFontOfTheTextTypedNext) {
    driver->form().편집.press();
    caretAt(5);
    dialogs.fontAnswers = {platform::FontChoice{"굴림", 20, true, false, false, true, {0, 128, 0}}};
    driver->form().폰트설정.press();
    type('z');
    const QTextCharFormat typed = formatAt(5);
    EXPECT_EQ(typed.fontFamilies().toStringList().value(0).toStdString(), "굴림");
    EXPECT_EQ(typed.fontPointSize(), 20);
    EXPECT_EQ(typed.fontWeight(), QFont::Bold);
    EXPECT_TRUE(typed.fontUnderline());
    EXPECT_EQ(colorOf(typed), QColor(0, 128, 0));
    // The picker opened on the format of the insertion point, as the box reports it.
    ASSERT_EQ(dialogs.fontInitials.size(), 1u);
    EXPECT_EQ(dialogs.fontInitials[0].name, "Arial");
    EXPECT_EQ(driver->notesBox().selectionFormat().font, "굴림");
}

// A picture pasted into the box while editing is saved in the page, as PNG.
TEST_F(NotesTypingTest, APastedPictureIsSavedAsPng) {
    pasteAPictureWhileEditing();
    driver->form().편집.press(); // saves
    const std::string page = readBytes(paths.dataFolder() / "一");
    EXPECT_NE(page.find("{\\pict\\pngblip\\picw12\\pich8\\picwgoal180\\pichgoal120"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("red"), std::string::npos);
}

// A copy gives other programs the text without the character that stands for a picture in the
// box (U+FFFC), and the picture as an image of the HTML, which pasting into the box takes back.
TEST_F(NotesTypingTest, ACopyHoldsNoPictureCharacterAndPastesBackWithItsPicture) {
    pasteAPictureWhileEditing();
    edit()->selectAll();
    edit()->copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text().toStdString(), "redplain");
    EXPECT_FALSE(copied->html().contains(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(copied->html().contains(QStringLiteral("<img"))) << copied->html().toStdString();

    QTextCursor end = edit()->textCursor();
    end.movePosition(QTextCursor::End);
    edit()->setTextCursor(end);
    edit()->paste();
    int pictures = 0;
    for (QTextBlock b = edit()->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) pictures += it.fragment().length();
    EXPECT_EQ(pictures, 2);
    EXPECT_EQ(edit()->toPlainText().remove(QChar::ObjectReplacementCharacter).toStdString(),
              "redplainredplain");
}

// A page opened while the box shows another is read into a document of its own and shown
// whole; the box's widget shows that document.
TEST_F(NotesTypingTest, APageOpensIntoADocumentOfItsOwnThatTheWidgetShows) {
    const QTextDocument* before = &driver->notesBox().document();
    driver->form().상세버튼.press();
    const QTextDocument* after = &driver->notesBox().document();
    EXPECT_NE(after, before);
    EXPECT_EQ(edit()->document(), after);
    EXPECT_EQ(edit()->toPlainText().toStdString(), "redplain");
    EXPECT_EQ(after->defaultFont().family().toStdString(), "돋움");
}

} // namespace
