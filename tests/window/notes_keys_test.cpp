// The notes box as the learner types in it: keys through QTest into the real widget, the
// context menu's entries, and what becomes of an edit the drill leaves unsaved.
#include "fonts/fonts.h"
#include "notes/editing.h"
#include "notes/pages.h"
#include "notes/rtf_builder.h"
#include "window/main_window.h"
#include "window/notes_edit.h"

#include "support/fixtures.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace testing_support;

namespace {

// A red word, then plain text, in Arial 12 points.
constexpr const char* kPage =
    R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;})"
    R"(\f0\fs24{\cf1 red}plain})";

class NotesKeysTest : public WindowFixture {
public:
    void SetUp() override {
        writeBytes(paths.characterFile(), characterFile({{"8급", "一"}, {"8급", "二"}}));
        writeBytes(paths.gradeSelectionFile(), cp949("급수= 0 0 0 0 0 0 0 0 0 0 1 "));
        writeBytes(page(), kPage);
        start();
        win->show();
        win->activateWindow();
        ASSERT_TRUE(active(*win));
    }
    void TearDown() override {
        win.reset();
        driver.reset();
    }

    std::filesystem::path page() const { return paths.dataFolder() / shown(); }
    std::string shown() const { return driver ? driver->data().현재글자 : std::string("一"); }
    window::NotesEdit* edit() {
        return dynamic_cast<window::NotesEdit*>(win->widgetNamed(QStringLiteral("메뉴얼박스")));
    }
    std::string text() { return edit()->toPlainText().toStdString(); }
    void startEditing() {
        QTest::mouseClick(w("편집"), Qt::LeftButton);
        ASSERT_FALSE(edit()->isReadOnly());
    }
    void caretAt(int position, int anchor = -1) {
        QTextCursor c = edit()->textCursor();
        c.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0) c.setPosition(position, QTextCursor::KeepAnchor);
        edit()->setTextCursor(c);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(edit(), k, mods);
    }
    // The format of the character at `position`.
    QTextCharFormat formatAt(int position) {
        QTextCursor c(edit()->document());
        c.setPosition(position + 1);
        return c.charFormat();
    }
    // The Hangul input method composing `syllable`, not yet committed.
    void compose(const QString& syllable) {
        QInputMethodEvent e(syllable, {});
        QApplication::sendEvent(edit(), &e);
    }
    // The copies kept beside the page of `c`.
    std::vector<std::filesystem::path> keptCopies(const std::string& c) {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(paths.dataFolder()))
            if (e.path().filename().string().rfind(c + "-이번학습-", 0) == 0)
                found.push_back(e.path());
        return found;
    }
    // The text of a page file as the box would show it.
    static std::string pageText(const std::filesystem::path& file) {
        QTextDocument doc;
        notes::readPage(readBytes(file), doc);
        return doc.toPlainText().toStdString();
    }
    QAction* menuEntry(QMenu& menu, const QString& objectOrText) {
        for (QAction* a : menu.actions())
            if (a->objectName() == objectOrText || a->text() == objectOrText) return a;
        return nullptr;
    }
};

// ---- Undo and redo

TEST_F(NotesKeysTest, UndoAndRedoKeysWalkTheEditAndStopAtTheOpenedPage) {
    startEditing();
    caretAt(3);
    QTest::keyClicks(edit(), "ab");
    ASSERT_EQ(text(), "redabplain");
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* after;
    };
    const Step steps[] = {
        {Qt::Key_Z, Qt::ControlModifier, "redplain"},
        {Qt::Key_Y, Qt::ControlModifier, "redabplain"},
        {Qt::Key_Z, Qt::ControlModifier, "redplain"},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "redabplain"},
        {Qt::Key_Z, Qt::ControlModifier, "redplain"},
        // The opened page is where the history starts: nothing further to undo.
        {Qt::Key_Z, Qt::ControlModifier, "redplain"},
    };
    for (const Step& s : steps) {
        key(s.key, s.mods);
        EXPECT_EQ(text(), s.after)
            << "after key " << QKeySequence(s.key | s.mods).toString().toStdString();
    }
    EXPECT_FALSE(driver->notesBox().changed()); // back where the page was
}

TEST_F(NotesKeysTest, SavingAndOpeningStartAFreshHistory) {
    startEditing();
    QTest::keyClicks(edit(), "x");
    key(Qt::Key_S, Qt::ControlModifier); // saves
    ASSERT_EQ(pageText(page()), "xredplain");
    startEditing();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), "xredplain");
    EXPECT_FALSE(edit()->document()->isUndoAvailable());

    // Another character's page: undo cannot bring back the one before.
    QTest::keyClicks(edit(), "y");
    QTest::mouseClick(w("취소버튼"), Qt::LeftButton);
    writeBytes(paths.dataFolder() / "二", R"({\rtf1\ansi other})");
    QTest::mouseClick(w("다음글자"), Qt::LeftButton);
    startEditing();
    EXPECT_FALSE(edit()->document()->isUndoAvailable());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), shown() == "二" ? "other" : "xredplain");
}

TEST_F(NotesKeysTest, TheContextMenusUndoAndRedoWork) {
    startEditing();
    QTest::keyClicks(edit(), "q");
    std::unique_ptr<QMenu> menu = edit()->contextMenu({5, 5});
    QAction* undo = menuEntry(*menu, QStringLiteral("edit-undo"));
    QAction* redo = menuEntry(*menu, QStringLiteral("edit-redo"));
    ASSERT_TRUE(undo && redo);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    EXPECT_EQ(text(), "redplain");
    menu = edit()->contextMenu({5, 5});
    ASSERT_TRUE(menuEntry(*menu, QStringLiteral("edit-redo"))->isEnabled());
    menuEntry(*menu, QStringLiteral("edit-redo"))->trigger();
    EXPECT_EQ(text(), "qredplain");
}

// ---- The usual keys

TEST_F(NotesKeysTest, CtrlSSavesAsTheSaveButtonDoesAndOnlyWhileEditing) {
    key(Qt::Key_S, Qt::ControlModifier); // viewing: nothing to save
    EXPECT_EQ(readBytes(page()), kPage);
    startEditing();
    QTest::keyClicks(edit(), "k");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(driver->form().편집.caption(), "편집");
    EXPECT_TRUE(edit()->isReadOnly());
    EXPECT_EQ(pageText(page()), "kredplain");
}

TEST_F(NotesKeysTest, CtrlBIUToggleOnTheSelectionAndAtTheInsertionPoint) {
    struct Case {
        Qt::Key key;
        bool (*on)(const QTextCharFormat&);
    };
    const Case cases[] = {
        {Qt::Key_B, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; }},
        {Qt::Key_I, [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {Qt::Key_U, [](const QTextCharFormat& f) { return f.fontUnderline(); }},
    };
    startEditing();
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        caretAt(3, 0); // "red" selected
        key(c.key, Qt::ControlModifier);
        EXPECT_TRUE(c.on(formatAt(0)) && c.on(formatAt(2)));
        EXPECT_FALSE(c.on(formatAt(3)));
        key(c.key, Qt::ControlModifier);
        EXPECT_FALSE(c.on(formatAt(0)) || c.on(formatAt(2)));

        // Half the selection has it: the whole selection gets it.
        caretAt(2, 1);
        key(c.key, Qt::ControlModifier);
        caretAt(3, 0);
        key(c.key, Qt::ControlModifier);
        EXPECT_TRUE(c.on(formatAt(0)) && c.on(formatAt(1)) && c.on(formatAt(2)));
        key(c.key, Qt::ControlModifier);

        // At the insertion point: the text typed next, and off again.
        const int end = static_cast<int>(text().size());
        caretAt(end);
        key(c.key, Qt::ControlModifier);
        QTest::keyClicks(edit(), "m");
        key(c.key, Qt::ControlModifier);
        QTest::keyClicks(edit(), "n");
        EXPECT_TRUE(c.on(formatAt(end)));
        EXPECT_FALSE(c.on(formatAt(end + 1)));
    }
}

TEST_F(NotesKeysTest, FocusGoesBackToTheBoxAfterThePickers) {
    startEditing();
    dialogs.colorAnswers = {platform::Rgb{0, 0, 255}};
    QTest::mouseClick(w("폰트색"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), edit());
    dialogs.fontAnswers = {std::nullopt}; // cancelled: still back to the box
    QTest::mouseClick(w("폰트설정"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), edit());
    caretAt(0);
    QTest::keyClicks(edit(), "t");
    EXPECT_EQ(text(), "tredplain");
}

// ---- Lists

TEST_F(NotesKeysTest, ListKeysMakeSwitchAndEndAListAndTabChangesTheLevel) {
    startEditing();
    const auto style = [this](int block) {
        const QTextList* l = edit()->document()->findBlockByNumber(block).textList();
        return l ? l->format().style() : QTextListFormat::ListStyleUndefined;
    };
    caretAt(2);
    key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(style(0), QTextListFormat::ListDisc);
    key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(style(0), QTextListFormat::ListDecimal);
    key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); // the same key again ends it
    EXPECT_EQ(style(0), QTextListFormat::ListStyleUndefined);
    EXPECT_EQ(edit()->document()->firstBlock().blockFormat().indent(), 0); // at the margin again
    EXPECT_EQ(text(), "redplain");

    // Three items; the second goes one level in and back out into the list it came from.
    key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    caretAt(static_cast<int>(text().size()));
    key(Qt::Key_Return);
    QTest::keyClicks(edit(), "two");
    key(Qt::Key_Return);
    QTest::keyClicks(edit(), "three");
    QTextDocument& doc = *edit()->document();
    ASSERT_EQ(doc.blockCount(), 3);
    caretAt(doc.findBlockByNumber(1).position());
    key(Qt::Key_Tab);
    EXPECT_EQ(style(1), QTextListFormat::ListLowerAlpha);
    EXPECT_EQ(doc.findBlockByNumber(1).textList()->format().indent(), 2);
    EXPECT_EQ(doc.findBlockByNumber(2).textList()->itemNumber(doc.findBlockByNumber(2)), 1);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(doc.findBlockByNumber(1).textList(), doc.findBlockByNumber(0).textList());
    EXPECT_EQ(doc.findBlockByNumber(2).textList()->itemNumber(doc.findBlockByNumber(2)), 2);
    key(Qt::Key_Backtab, Qt::ShiftModifier); // above the first level: out of the list
    EXPECT_EQ(doc.findBlockByNumber(1).textList(), nullptr);
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().indent(), 0);
    // Outside a list Tab types a tab, as before.
    key(Qt::Key_Tab);
    EXPECT_EQ(doc.findBlockByNumber(1).text().toStdString(), "\ttwo");

    // The lists are saved as lists.
    key(Qt::Key_S, Qt::ControlModifier);
    QTest::mouseClick(w("상세버튼"), Qt::LeftButton);
    EXPECT_EQ(style(0), QTextListFormat::ListDecimal);
    EXPECT_EQ(style(1), QTextListFormat::ListStyleUndefined);
    EXPECT_EQ(style(2), QTextListFormat::ListDecimal);
}

TEST_F(NotesKeysTest, TheContextMenuMakesAndEndsLists) {
    startEditing();
    caretAt(1);
    std::unique_ptr<QMenu> menu = edit()->contextMenu({5, 5});
    ASSERT_TRUE(menuEntry(*menu, QStringLiteral("글머리 기호 목록")));
    EXPECT_FALSE(menuEntry(*menu, QStringLiteral("목록 끝내기"))->isEnabled());
    menuEntry(*menu, QStringLiteral("글머리 기호 목록"))->trigger();
    EXPECT_EQ(notes::listKindAt(edit()->textCursor()), notes::ListKind::Bulleted);
    menu = edit()->contextMenu({5, 5});
    EXPECT_TRUE(menuEntry(*menu, QStringLiteral("글머리 기호 목록"))->isChecked());
    menuEntry(*menu, QStringLiteral("번호 매기기 목록"))->trigger();
    EXPECT_EQ(notes::listKindAt(edit()->textCursor()), notes::ListKind::Numbered);
    menu = edit()->contextMenu({5, 5});
    menuEntry(*menu, QStringLiteral("목록 끝내기"))->trigger();
    EXPECT_EQ(notes::listKindAt(edit()->textCursor()), std::nullopt);
    // One undo step per entry.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notes::listKindAt(edit()->textCursor()), notes::ListKind::Numbered);
    // Viewing: no list entries.
    QTest::mouseClick(w("취소버튼"), Qt::LeftButton);
    menu = edit()->contextMenu({5, 5});
    EXPECT_EQ(menuEntry(*menu, QStringLiteral("글머리 기호 목록")), nullptr);
}

TEST_F(NotesKeysTest, EnterOnAnEmptyListItemEndsTheListAndKeepsTheFormat) {
    startEditing();
    caretAt(static_cast<int>(text().size()));
    key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_Return);
    key(Qt::Key_Return); // on the empty item
    QTextDocument& doc = *edit()->document();
    ASSERT_EQ(doc.blockCount(), 2);
    EXPECT_NE(doc.findBlockByNumber(0).textList(), nullptr);
    EXPECT_EQ(doc.findBlockByNumber(1).textList(), nullptr);
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().indent(), 0);
    QTest::keyClicks(edit(), "x");
    const QTextCharFormat typed = formatAt(doc.findBlockByNumber(1).position());
    EXPECT_EQ(typed.fontPointSize(), 12);
    EXPECT_EQ(typed.fontFamilies().toStringList().value(0).toStdString(), "Arial");
}

// ---- Hidden text

TEST_F(NotesKeysTest, TheCaretNeverStopsOnHiddenTextAndDeleteRemovesWhatIsSeen) {
    writeBytes(page(), R"({\rtf1\ansi ab{\v secret}cd})");
    startEditing();
    ASSERT_EQ(text(), "ab\xEF\xBF\xBC"
                      "cd");
    ASSERT_TRUE(notes::isHiddenTextAt(*edit()->document(), 2));
    struct Move {
        Qt::Key key;
        int after;
    };
    caretAt(1);
    // Each press crosses one visible character: b, then c (with the hidden text before it).
    for (const Move m : {Move{Qt::Key_Right, 2}, Move{Qt::Key_Right, 4}, Move{Qt::Key_Left, 3},
                         Move{Qt::Key_Left, 1}}) {
        key(m.key);
        EXPECT_EQ(edit()->textCursor().position(), m.after);
    }
    caretAt(2);
    key(Qt::Key_Right, Qt::ShiftModifier); // selects the hidden text with c
    EXPECT_EQ(edit()->textCursor().selectedText().toStdString(), "\xEF\xBF\xBC"
                                                                 "c");

    caretAt(2);
    key(Qt::Key_Delete); // c goes, the hidden text stays
    EXPECT_EQ(text(), "ab\xEF\xBF\xBC"
                      "d");
    caretAt(3);
    key(Qt::Key_Backspace); // b goes
    EXPECT_EQ(text(), "a\xEF\xBF\xBC"
                      "d");
    caretAt(static_cast<int>(edit()->document()->characterCount()) - 1);
    key(Qt::Key_Backspace);
    EXPECT_EQ(text(), "a\xEF\xBF\xBC");
    caretAt(1);
    key(Qt::Key_Delete); // nothing visible after: nothing goes
    EXPECT_EQ(text(), "a\xEF\xBF\xBC");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(readBytes(page()).find("{\\v\\f0\\dbch\\af0\\fs24 secret}"), std::string::npos)
        << readBytes(page());
}

// The place the reader gives a long word for the box to break it at shows nothing either: the
// caret crosses it with the letter beside it, Backspace removes the letter, and a save does
// not write it.
TEST_F(NotesKeysTest, TheCaretCrossesThePlaceALongWordMayBreakAtWithTheLetterBesideIt) {
    using notes::rtf::kMaxUnbrokenCharacters;
    const int mark = int(kMaxUnbrokenCharacters);
    writeBytes(page(), "{\\rtf1\\ansi " + std::string(kMaxUnbrokenCharacters + 6, 'a') + "}");
    startEditing();
    ASSERT_EQ(edit()->document()->characterAt(mark), QChar::ObjectReplacementCharacter);
    ASSERT_TRUE(notes::isHiddenTextAt(*edit()->document(), mark));
    caretAt(mark);
    key(Qt::Key_Right);
    EXPECT_EQ(edit()->textCursor().position(), mark + 2);
    key(Qt::Key_Left);
    EXPECT_EQ(edit()->textCursor().position(), mark + 1);
    key(Qt::Key_Left);
    EXPECT_EQ(edit()->textCursor().position(), mark - 1);
    caretAt(mark + 1);
    key(Qt::Key_Backspace); // the letter before the mark goes
    EXPECT_EQ(edit()->document()->characterAt(mark - 1), QChar::ObjectReplacementCharacter);
    EXPECT_EQ(edit()->document()->characterCount(), mark + 7);
    key(Qt::Key_S, Qt::ControlModifier);
    const std::string saved = readBytes(page());
    EXPECT_NE(saved.find(std::string(kMaxUnbrokenCharacters + 5, 'a')), std::string::npos);
    EXPECT_EQ(saved.find("\\u65532"), std::string::npos) << saved.substr(0, 200);
}

// ---- The Hangul input method

// With a syllable still being composed, each key first puts the syllable into the text (as
// the input method does when a key it does not compose with comes), then acts.
TEST_F(NotesKeysTest, KeysActWhileTheHangulInputMethodComposes) {
    const QString han = QString::fromUtf8("한");
    startEditing();
    caretAt(8);
    compose(han);
    key(Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(edit(), "b");
    EXPECT_EQ(text(), "redplain한b");
    EXPECT_EQ(formatAt(9).fontWeight(), QFont::Bold);

    key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_Return);
    compose(han);
    key(Qt::Key_Tab);
    EXPECT_EQ(edit()->textCursor().block().text(), han);
    EXPECT_EQ(edit()->textCursor().currentList()->format().indent(), 2);

    compose(han);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(edit()->textCursor().currentList(), nullptr);

    compose(han);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(edit()->isReadOnly());
    QTest::mouseClick(w("상세버튼"), Qt::LeftButton);
    EXPECT_EQ(text(), "redplain한b\n한한\n한");
}

// ---- An edit the drill leaves unsaved

struct Way {
    const char* name;
    std::function<void(NotesKeysTest&)> leave;
};

class LeavingTheEditTest : public NotesKeysTest, public ::testing::WithParamInterface<Way> {};

TEST_P(LeavingTheEditTest, AChangedEditIsKeptBesideThePageAndToldOnTheBox) {
    const std::string edited = shown();
    startEditing();
    QTest::keyClicks(edit(), "typed");
    GetParam().leave(*this);
    EXPECT_EQ(readBytes(paths.dataFolder() / edited), kPage); // the page as it was
    const auto copies = keptCopies(edited);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].extension(), ".rtf");
    EXPECT_EQ(pageText(copies[0]), "typedredplain");
    EXPECT_TRUE(dialogs.errors.empty() || std::string(GetParam().name) == "shut-down");
    if (std::string(GetParam().name) == "shut-down") {
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_NE(dialogs.errors[0].find(copies[0].string()), std::string::npos);
        return;
    }
    // The drill goes on: editing ended, the box empty and showing where the edit went.
    EXPECT_EQ(driver->form().편집.caption(), "편집");
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(edit()->placeholderText().contains(
        QString::fromStdString("Data 폴더에 " + copies[0].filename().string())))
        << edit()->placeholderText().toStdString();
    EXPECT_EQ(edit()->accessibleDescription(), edit()->placeholderText());
    // The notice goes once a page is shown again.
    QTest::mouseClick(w("편집"), Qt::LeftButton);
    EXPECT_TRUE(edit()->placeholderText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTheEditTest,
    ::testing::Values(
        Way{"next", [](NotesKeysTest& t) { QTest::mouseClick(t.w("다음글자"), Qt::LeftButton); }},
        Way{"grade",
            [](NotesKeysTest& t) { QTest::mouseClick(t.win->gradeBox(10), Qt::LeftButton); }},
        Way{"reset",
            [](NotesKeysTest& t) { QTest::mouseClick(t.w("완료초기화"), Qt::LeftButton); }},
        Way{"shut-down", [](NotesKeysTest& t) { t.driver->Close(false); }}),
    [](const ::testing::TestParamInfo<Way>& i) {
        std::string n = i.param.name;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

// The same text in another format is another page.
TEST_F(NotesKeysTest, AFormatChangeAloneIsKeptToo) {
    startEditing();
    caretAt(3, 0);
    key(Qt::Key_B, Qt::ControlModifier);
    QTest::mouseClick(w("다음글자"), Qt::LeftButton);
    const auto copies = keptCopies("一");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(readBytes(copies[0]).find("\\b"), std::string::npos);
}

// When not even the copy can be written, the drill still goes on, and a message says so.
TEST_F(NotesKeysTest, ACopyThatCannotBeWrittenIsToldInAMessage) {
    startEditing();
    QTest::keyClicks(edit(), "lost");
    std::filesystem::remove_all(paths.dataFolder());
    QTest::mouseClick(w("다음글자"), Qt::LeftButton);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find("따로 두지 못했습니다"), std::string::npos)
        << dialogs.errors[0];
    EXPECT_EQ(driver->form().편집.caption(), "편집");
    EXPECT_TRUE(edit()->placeholderText().isEmpty());
}

TEST_F(NotesKeysTest, NothingIsKeptForCancelOrForAnEditThatEqualsThePage) {
    startEditing();
    QTest::keyClicks(edit(), "gone");
    QTest::mouseClick(w("취소버튼"), Qt::LeftButton); // the learner's own discard
    startEditing();
    QTest::mouseClick(w("다음글자"), Qt::LeftButton); // nothing changed
    startEditing();
    QTest::keyClicks(edit(), "zz");
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace); // changed, and changed back
    QTest::mouseClick(w("다음글자"), Qt::LeftButton);
    EXPECT_TRUE(keptCopies("一").empty());
    EXPECT_TRUE(keptCopies("二").empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

// A page kept as plain text is saved as plain text while it holds only text, and kept beside
// as .txt; once it holds a format it is saved as RTF.
TEST_F(NotesKeysTest, APlainTextPageKeepsItsFormatUntilItHoldsFormatting) {
    writeBytes(page(), cp949("첫 줄\r\n둘째 줄"));
    startEditing();
    caretAt(0);
    QTest::keyClicks(edit(), "A ");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(page()), cp949("A 첫 줄\r\n둘째 줄"));

    // Bold text cannot be plain text: the page becomes RTF and keeps it.
    startEditing();
    key(Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(edit(), "C");
    key(Qt::Key_S, Qt::ControlModifier);
    const std::string saved = readBytes(page());
    EXPECT_EQ(saved.rfind("{\\rtf1", 0), 0u) << saved;
    EXPECT_NE(saved.find("\\b"), std::string::npos);
}

TEST_F(NotesKeysTest, AnUnsavedEditOfAPlainTextPageIsKeptAsPlainText) {
    writeBytes(page(), cp949("첫 줄\r\n둘째 줄"));
    startEditing();
    caretAt(0);
    QTest::keyClicks(edit(), "B");
    driver->Close(false);
    const auto copies = keptCopies("一");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].extension(), ".txt");
    EXPECT_EQ(readBytes(copies[0]), cp949("B첫 줄\r\n둘째 줄"));
    EXPECT_EQ(readBytes(page()), cp949("첫 줄\r\n둘째 줄"));
}

} // namespace
