// The RTF reader itself: it splits the page into groups, control words and text, keeps the
// state of each group, and hands every piece to the handler of the group it belongs to (the
// tables, lists and pictures of rtf_destinations.h, and the builder for the page's text).
#pragma once

#include "notes/rtf_builder.h"
#include "notes/rtf_charsets.h"
#include "notes/rtf_destinations.h"
#include "notes/rtf_keywords.h"

#include <QTextDocument>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace notes::rtf {

// Groups nested deeper than this share the state of the deepest kept group.
inline constexpr std::size_t kMaxDepth = 1000;
// RTF control words have at most 32 letters and parameters fit in 32 bits.
inline constexpr std::size_t kMaxWordLetters = 32;
inline constexpr std::size_t kMaxParamDigits = 10;
inline constexpr int kMaxUnicodeSkip = 1000;
// Rich-edit list definitions kept apart; a page repeats the same few for each item.
inline constexpr std::size_t kMaxPnLists = 10'000;
// Shapes nested in shape groups deeper than this keep no picture of their own.
inline constexpr std::size_t kMaxShapeDepth = 16;

// A drawing shape being read: where it stands (\shpleft ... \shpbottom, twips) and its
// pictures (its own and those of the shapes of its group), placed in the text when it ends.
struct ShapeState {
    std::array<int, 4> bounds{};
    std::string propertyName; // of the property being read
    bool hasPicture = false;  // its own (pib or result)
    std::vector<Picture> pictures;
};

// Where the content of a group goes.
enum class Dest : std::uint8_t {
    Text,
    Skip,
    FontTable,
    ColorTable,
    ListTable,
    LevelText,
    ListOverrideTable,
    Pn,
    PnBefore, // \pntxtb
    PnAfter,  // \pntxta
    Picture,
    // A drawing shape (\shp): of it only its picture is read, the pib property's {\pict}, or
    // without one the picture of its result for other readers (\shprslt).
    Shape,
    ShapeInst,
    ShapeProp,
    ShapeName,
    ShapeValue, // the value of a pib property: its picture is the shape's
    ShapeResult,
};

// The kind of text the last \loch, \hich, \dbch, \rtlch or \ltrch announced. Associated
// properties (\af, \afs, \ab, \ai) given after \dbch are those of double-byte text; after the
// others they belong to text the page does not hold apart (right-to-left, upper ANSI).
enum class CharSet : std::uint8_t { Other, Double };
// The script the page announced its text to be in (\loch or \hich: Western, \dbch: Korean
// and Hanja): spaces, digits and punctuation take the fonts of that script. Unset, they go
// with the text before them.
enum class Script : std::uint8_t { Unset, Western, Asian };

struct CharState {
    CharSet charSet = CharSet::Other;
    Script script = Script::Unset;
    int font = -1; // -1: the default font (\deff)
    int halfPoints = kDefaultHalfPoints;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    Vertical vertical = Vertical::Normal;
    int raise = 0;
    int color = 0;
    int highlight = 0; // 0: none
    // The formats of Korean and Hanja text, when the page gives them apart (after \dbch);
    // unset values follow the ones above.
    int dbFont = -1;
    int dbHalfPoints = 0;
    std::int8_t dbBold = -1, dbItalic = -1;
    friend bool operator==(const CharState&, const CharState&) = default;
};

struct ParaState {
    ParagraphValues values;
    TabKind nextTab = TabKind::Left; // for the next \tx
    int ls = 0;                      // \ls: a list of the list tables; 0 for none
    int ilvl = 0;
    int pn = -1; // a rich-edit list definition (index into Reader::pnLists_); -1 for none
    friend bool operator==(const ParaState&, const ParaState&) = default;
};

struct GroupState {
    Dest dest = Dest::Text;
    bool starred = false; // \* came, and the next control word says whether the group is read
    int uc = 1;
    CharState ch;
    ParaState para;
};

class Reader {
public:
    explicit Reader(QTextDocument& doc);
    void run(std::string_view in, std::size_t start);

private:
    GroupState& top() { return stack_.back(); }
    const GroupState& top() const { return stack_.back(); }
    bool skipping() const { return stack_.back().dest == Dest::Skip || excessSkip_ != 0; }
    void settleStar();

    // rtf_reader.cpp: groups, control words and bytes.
    void openGroup();
    void closeGroup();
    std::size_t control(std::string_view in, std::size_t p);
    void symbol(unsigned char c);
    void literalBytes(std::string_view bytes);
    void byte(unsigned char c, bool escaped);
    void flushBytes();
    void textArrived(std::string_view utf8);
    void pageText(std::string_view utf8);
    bool isAsian(char32_t cp);
    void unicode(int value);
    void emitCodePoint(char32_t cp);
    void dropSurrogate();
    void paragraph();
    void finish();

    // rtf_reader_words.cpp: what control words do.
    void word(std::string_view name, bool hasParam, int param);
    const Keyword* lookUp(std::string_view name);
    bool startsDestination(const Keyword& k);
    void textWord(const Keyword& k, bool hasParam, int param);
    void documentWord(Kw kw, bool hasParam, int param);
    void paragraphWord(const Keyword& k, bool hasParam, int param);
    int textCodePage() const;
    // The formats text takes now, Western or Korean: worked out again only when the group's
    // character formats, the default font or the tables changed.
    const RunKey& westernKey() { return keys().western; }
    const RunKey& asianKey() { return keys().asian; }
    struct Keys {
        unsigned version = ~0u; // of charVersion_
        CharState state;
        int defaultFont = 0;
        unsigned tables = ~0u;
        RunKey western, asian;
    };
    const Keys& keys();
    PageParagraph pageParagraph() const;
    int keepPnList(const ListValues& v);
    bool shapeWord(const Keyword& k, bool hasParam, int param);
    void shapePicture(Picture p);
    void shapeClosed();
    void shapeName(std::string_view bytes);

    // Control words looked up lately (lookUp), by a hash of their length and letters.
    struct WordSeen {
        std::size_t size = 0; // 0: none (an empty name is never kept)
        std::array<char, kMaxWordLetters> letters{};
        const Keyword* keyword = nullptr;
    };
    std::array<WordSeen, 32> wordCache_{};

    std::vector<GroupState> stack_;
    std::size_t excess_ = 0;     // groups opened beyond kMaxDepth and not yet closed
    std::size_t excessSkip_ = 0; // the excess level whose group is not text, 0 when none
    bool done_ = false;

    int ansiCodePage_ = 1252;
    int defaultFont_ = 0;
    Decoders decoders_;
    FontTable fonts_{decoders_};
    ColorTable colors_;
    ListTables lists_;
    PnReader pn_;
    PictureReader picture_;
    std::vector<ListValues> pnLists_;
    std::vector<ShapeState> shapes_; // the shapes open around the reader, outermost first
    Builder builder_;
    Keys keys_;
    // Changes whenever the character formats of the group being read may have changed (a
    // control word of the text, a group closed), so that keys() compares them only then.
    unsigned charVersion_ = 0;
    // The paragraph formats the last paragraph end gave, to tell the builder only of changes.
    std::optional<ParaState> lastParagraph_;
    // Changes whenever the paragraph formats of the group being read may have changed (a
    // paragraph control word, a group closed): while it has not, a paragraph end has the
    // formats of the last one, unseen.
    unsigned paraVersion_ = 0;
    unsigned paragraphSeen_ = ~0u; // paraVersion_ at the last paragraph end

    // Text bytes (from \'hh and literal characters) not decoded yet: a run of them is decoded
    // at once, so that double-byte characters survive being split over two escapes.
    std::string bytes_;
    int skip_ = 0; // fallback characters still to skip after \uN
    char16_t highSurrogate_ = 0;
    bool lastStrongAsian_ = false;
    bool haveStrong_ = false;
};

} // namespace notes::rtf
