// What the RTF reader does with each control word: start a destination, hand it to the
// handler of the group it is in, or change the formats of the text and paragraphs.
#include "notes/rtf_parser.h"

#include <algorithm>

namespace notes::rtf {

// A page names the same few control words again and again (\par, \cf1, \b0): the last
// looked up are kept by their length and letters, so that most need no hash of their name.
const Keyword* Reader::lookUp(std::string_view name) {
    if (name.empty()) return findKeyword(name);
    const std::size_t slot = (name.size() * 7 + static_cast<unsigned char>(name.front()) +
                              static_cast<unsigned char>(name.back()) * 3) %
                             wordCache_.size();
    WordSeen& seen = wordCache_[slot];
    if (seen.size == name.size() && std::equal(name.begin(), name.end(), seen.letters.begin()))
        return seen.keyword;
    seen.keyword = findKeyword(name);
    seen.size = name.size();
    std::copy(name.begin(), name.end(), seen.letters.begin());
    return seen.keyword;
}

void Reader::word(std::string_view name, bool hasParam, int param) {
    flushBytes();
    const Keyword* found = lookUp(name);
    if (top().starred) {
        // {\* ...}: read only the groups this reader knows.
        top().starred = false;
        const bool known =
            found && (found->kw == Kw::Pn || found->kw == Kw::ListTable ||
                      found->kw == Kw::ListOverrideTable || found->kw == Kw::ShpPict ||
                      found->kw == Kw::Pict || found->kw == Kw::ShapeInst);
        if (!known) {
            top().dest = Dest::Skip;
            return;
        }
    }
    if (!found) return;
    const Keyword& k = *found;

    if (k.kw == Kw::Uc) {
        if (hasParam && excess_ == 0) top().uc = std::clamp(param, 0, kMaxUnicodeSkip);
        return;
    }
    if (skipping()) return;

    if (excess_ > 0) {
        // Too deep to keep formats apart: only text and the start of skipped groups count.
        switch (k.kw) {
        case Kw::SkipDest:
        case Kw::FontTable:
        case Kw::ColorTable:
        case Kw::ListTable:
        case Kw::ListOverrideTable:
        case Kw::Pn:
        case Kw::Pict:
        case Kw::Shape:
            if (excessSkip_ == 0) excessSkip_ = excess_;
            return;
        case Kw::Par:
        case Kw::Line:
        case Kw::Tab:
        case Kw::Char:
        case Kw::U:
            break;
        default:
            return;
        }
    }

    if (k.kw == Kw::U) {
        unicode(param);
        return;
    }
    if (k.kw == Kw::SkipDest) {
        if (stack_.size() > 1) top().dest = Dest::Skip;
        return;
    }
    GroupState& s = top();
    switch (s.dest) {
    case Dest::FontTable:
        fonts_.word(k.kw, hasParam, param);
        return;
    case Dest::ColorTable:
        colors_.word(k.kw, param);
        return;
    case Dest::ListTable:
        if (k.kw == Kw::LevelText)
            s.dest = Dest::LevelText;
        else
            lists_.word(k.kw, hasParam, param);
        return;
    case Dest::ListOverrideTable:
        lists_.overrideWord(k.kw, hasParam, param);
        return;
    case Dest::Pn:
        if (k.kw == Kw::PnTextBefore || k.kw == Kw::PnTextAfter)
            s.dest = k.kw == Kw::PnTextBefore ? Dest::PnBefore : Dest::PnAfter;
        else
            pn_.word(k.kw, k.value, hasParam, param);
        return;
    case Dest::Picture:
        picture_.word(k.kw, k.value, hasParam, param);
        return;
    case Dest::Shape:
    case Dest::ShapeInst:
    case Dest::ShapeProp:
    case Dest::ShapeValue:
    case Dest::ShapeResult:
        shapeWord(k, hasParam, param);
        return;
    case Dest::Text:
        break;
    default:
        return;
    }
    if (!startsDestination(k)) textWord(k, hasParam, param);
}

// A destination this reader reads, begun by its control word at the start of a group.
bool Reader::startsDestination(const Keyword& k) {
    if (stack_.size() <= 1) return false;
    GroupState& s = top();
    switch (k.kw) {
    case Kw::FontTable:
        builder_.flush(); // text read so far keeps the fonts it was read in
        s.dest = Dest::FontTable;
        fonts_.begin();
        return true;
    case Kw::ColorTable:
        builder_.flush();
        s.dest = Dest::ColorTable;
        colors_.begin();
        return true;
    case Kw::ListTable:
        s.dest = Dest::ListTable;
        return true;
    case Kw::ListOverrideTable:
        s.dest = Dest::ListOverrideTable;
        return true;
    case Kw::Pn:
        s.dest = Dest::Pn;
        pn_.begin();
        return true;
    case Kw::Pict:
        s.dest = Dest::Picture;
        picture_.begin();
        return true;
    case Kw::ShpPict:
        return true; // its picture is read as part of the text
    case Kw::Shape:
        s.dest = Dest::Shape;
        shapes_.emplace_back();
        return true;
    default:
        return false;
    }
}

// A control word inside a shape: its position, its properties, and the groups that hold its
// picture. Anything else in a shape (its text, its other properties) is not read.
bool Reader::shapeWord(const Keyword& k, bool hasParam, int param) {
    GroupState& s = top();
    ShapeState& shape = shapes_.back();
    switch (s.dest) {
    case Dest::Shape:
        if (k.kw == Kw::ShapeInst)
            s.dest = Dest::ShapeInst;
        else if (k.kw == Kw::ShapeResult)
            s.dest = shape.hasPicture ? Dest::Skip : Dest::ShapeResult;
        return true;
    case Dest::ShapeInst:
        if (k.kw == Kw::ShapeBound && hasParam) {
            shape.bounds[k.value] = param;
        } else if (k.kw == Kw::ShapeProp) {
            s.dest = Dest::ShapeProp;
            shape.propertyName.clear();
        } else if (k.kw == Kw::Shape) {
            // A shape of a group.
            if (shapes_.size() >= kMaxShapeDepth) {
                s.dest = Dest::Skip;
            } else {
                s.dest = Dest::Shape;
                shapes_.emplace_back();
            }
        }
        return true;
    case Dest::ShapeProp:
        if (k.kw == Kw::ShapePropName) {
            s.dest = Dest::ShapeName;
            shape.propertyName.clear();
        } else if (k.kw == Kw::ShapePropValue) {
            // The picture of the shape is its pib; a fill picture (fillBlip) or any other
            // property is not a picture of the page.
            s.dest =
                shape.propertyName == "pib" && !shape.hasPicture ? Dest::ShapeValue : Dest::Skip;
        }
        return true;
    case Dest::ShapeValue:
    case Dest::ShapeResult:
        if (k.kw == Kw::Pict) {
            s.dest = Dest::Picture;
            picture_.begin();
        }
        return true; // \shppict and the rest: the picture is read inside them
    default:
        return false;
    }
}

// The picture of the shape being read; it shows at the size the shape takes on the page when
// the picture does not say its own.
void Reader::shapePicture(Picture p) {
    ShapeState& shape = shapes_.back();
    if (shape.hasPicture) return;
    shape.hasPicture = true;
    auto goal = [&](PictureValue g, PictureValue scale, long long twips) {
        if (p.value(g) > 0 || twips <= 0) return;
        const long long percent = std::clamp(p.value(scale).value_or(100), 1, 100000);
        p.set(g, int(std::clamp(twips * 100 / percent, 1ll, (long long)kMaxPictureTwips)));
    };
    const auto& b = shape.bounds;
    goal(PictureValue::GoalW, PictureValue::ScaleX, (long long)b[2] - b[0]);
    goal(PictureValue::GoalH, PictureValue::ScaleY, (long long)b[3] - b[1]);
    if (shape.pictures.size() < kMaxPictures) shape.pictures.push_back(std::move(p));
}

// A shape ends: its pictures go to the group around it, or into the text where the shape is
// anchored (shown in the line, as the box shows every picture).
void Reader::shapeClosed() {
    ShapeState shape = std::move(shapes_.back());
    shapes_.pop_back();
    if (!shapes_.empty()) {
        std::vector<Picture>& to = shapes_.back().pictures;
        for (Picture& p : shape.pictures)
            if (to.size() < kMaxPictures) to.push_back(std::move(p));
        return;
    }
    if (top().dest != Dest::Text) return;
    for (const Picture& p : shape.pictures) {
        if (builder_.paragraphFull()) paragraph();
        builder_.picture(p, westernKey());
    }
}

void Reader::textWord(const Keyword& k, bool hasParam, int param) {
    ++charVersion_;
    CharState& s = top().ch;
    const bool on = !hasParam || param != 0;
    switch (k.kw) {
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
    case Kw::AnsiCpg:
        documentWord(k.kw, hasParam, param);
        break;
    case Kw::Deff:
        if (hasParam) defaultFont_ = param;
        break;
    case Kw::F:
        s.font = hasParam ? param : 0;
        break;
    case Kw::Fs:
        if (!hasParam)
            s.halfPoints = kDefaultHalfPoints;
        else if (param > 0)
            s.halfPoints = std::min(param, kMaxHalfPoints);
        break;
    case Kw::B:
        s.bold = on;
        break;
    case Kw::I:
        s.italic = on;
        break;
    case Kw::Ul:
        s.underline = on;
        break;
    case Kw::UlNone:
        s.underline = false;
        break;
    case Kw::Strike:
    case Kw::StrikeD:
        s.strike = on;
        break;
    case Kw::Cf:
        s.color = hasParam ? std::max(param, 0) : 0;
        break;
    case Kw::Highlight:
        s.highlight = hasParam ? std::max(param, 0) : 0;
        break;
    case Kw::Super:
        s.vertical = on ? Vertical::Super : Vertical::Normal;
        break;
    case Kw::Sub:
        s.vertical = on ? Vertical::Sub : Vertical::Normal;
        break;
    case Kw::NoSuperSub:
        s.vertical = Vertical::Normal;
        break;
    case Kw::Up:
    case Kw::Dn: {
        // Six half points when no amount is given.
        const int amount = std::clamp(hasParam ? param : 6, 0, kMaxRaiseHalfPoints);
        s.raise = k.kw == Kw::Up ? amount : -amount;
        break;
    }
    case Kw::Hidden:
        s.hidden = on;
        break;
    case Kw::Dbch:
        s.charSet = CharSet::Double;
        s.script = Script::Asian;
        break;
    case Kw::OtherCharSet:
        s.charSet = CharSet::Other;
        if (k.value == 1) s.script = Script::Western;
        break;
    case Kw::Af:
        if (s.charSet == CharSet::Double) s.dbFont = hasParam ? std::max(param, 0) : 0;
        break;
    case Kw::Afs:
        if (s.charSet == CharSet::Double && hasParam && param > 0)
            s.dbHalfPoints = std::min(param, kMaxHalfPoints);
        break;
    case Kw::Ab:
        if (s.charSet == CharSet::Double) s.dbBold = on ? 1 : 0;
        break;
    case Kw::Ai:
        if (s.charSet == CharSet::Double) s.dbItalic = on ? 1 : 0;
        break;
    case Kw::Plain: {
        CharState fresh;
        fresh.charSet = s.charSet;
        fresh.script = s.script;
        s = fresh;
        break;
    }
    case Kw::Par:
        paragraph();
        break;
    case Kw::Line:
        emitCodePoint(0x2028);
        break;
    case Kw::Tab:
        emitCodePoint('\t');
        break;
    case Kw::Char:
        emitCodePoint(static_cast<char32_t>(k.value));
        break;
    default:
        paragraphWord(k, hasParam, param);
        break;
    }
}

// The document's code page.
void Reader::documentWord(Kw kw, bool hasParam, int param) {
    switch (kw) {
    case Kw::Ansi:
        ansiCodePage_ = 1252;
        break;
    case Kw::Mac:
        ansiCodePage_ = 10000;
        break;
    case Kw::Pc:
        ansiCodePage_ = 437;
        break;
    case Kw::Pca:
        ansiCodePage_ = 850;
        break;
    case Kw::AnsiCpg:
        if (hasParam && param > 0) ansiCodePage_ = param;
        break;
    default:
        return;
    }
    fonts_.setDocumentCodePage(ansiCodePage_);
}

void Reader::paragraphWord(const Keyword& k, bool hasParam, int param) {
    ++paraVersion_;
    ParaState& p = top().para;
    const int twips = hasParam ? clampTwips(param) : 0;
    switch (k.kw) {
    case Kw::Pard:
        p = {};
        break;
    case Kw::Align:
        p.values.align = static_cast<Align>(k.value);
        break;
    case Kw::Li:
        p.values.left = twips;
        break;
    case Kw::Ri:
        p.values.right = twips;
        break;
    case Kw::Fi:
        p.values.first = twips;
        break;
    case Kw::Sb:
        p.values.before = std::max(twips, 0);
        break;
    case Kw::Sa:
        p.values.after = std::max(twips, 0);
        break;
    case Kw::Sl:
        p.values.line = twips;
        break;
    case Kw::SlMult:
        p.values.lineMultiple = !hasParam || param != 0;
        break;
    case Kw::TabKind:
        p.nextTab = static_cast<TabKind>(k.value);
        break;
    case Kw::Tx:
        if (hasParam && param >= 0) p.values.addTab({twips, p.nextTab});
        p.nextTab = TabKind::Left;
        break;
    case Kw::Ls:
        p.ls = hasParam ? std::max(param, 0) : 0;
        break;
    case Kw::Ilvl:
        p.ilvl = hasParam ? std::clamp(param, 0, kMaxListLevel - 1) : 0;
        break;
    default:
        break;
    }
}

int Reader::textCodePage() const {
    const CharState& s = top().ch;
    int font = s.font < 0 ? defaultFont_ : s.font;
    if (s.charSet == CharSet::Double && s.dbFont >= 0) font = s.dbFont;
    return fonts_.codePageOf(font);
}

const Reader::Keys& Reader::keys() {
    const CharState& s = top().ch;
    const unsigned tables = fonts_.generation() + colors_.generation();
    if (keys_.tables == tables && keys_.defaultFont == defaultFont_) {
        if (keys_.version == charVersion_) return keys_;
        if (keys_.state == s) {
            keys_.version = charVersion_;
            return keys_;
        }
    }
    keys_.version = charVersion_;
    keys_.state = s;
    keys_.defaultFont = defaultFont_;
    keys_.tables = tables;
    RunKey& k = keys_.western;
    const int font = s.font < 0 ? defaultFont_ : s.font;
    k.font = fonts_.find(font) ? font : INT_MIN;
    k.halfPoints = s.halfPoints;
    k.bold = s.bold;
    k.italic = s.italic;
    k.underline = s.underline;
    k.strike = s.strike;
    k.hidden = s.hidden;
    k.vertical = s.vertical;
    k.raise = s.raise;
    k.color = colors_.find(s.color) ? s.color : -1;
    k.background = s.highlight > 0 && colors_.find(s.highlight) ? s.highlight : -1;
    RunKey& a = keys_.asian;
    a = k;
    if (s.dbFont >= 0) a.font = fonts_.find(s.dbFont) ? s.dbFont : INT_MIN;
    if (s.dbHalfPoints > 0) a.halfPoints = s.dbHalfPoints;
    if (s.dbBold >= 0) a.bold = s.dbBold;
    if (s.dbItalic >= 0) a.italic = s.dbItalic;
    return keys_;
}

PageParagraph Reader::pageParagraph() const {
    const ParaState& p = top().para;
    PageParagraph paragraph;
    paragraph.values = p.values;
    if (p.ls > 0) {
        paragraph.list = lists_.find(p.ls, p.ilvl);
        paragraph.listSource = p.ls;
    } else if (p.pn >= 0) {
        paragraph.list = pnLists_[std::size_t(p.pn)];
    }
    return paragraph;
}

// The number of a rich-edit list definition; a page gives the same few again with each item.
int Reader::keepPnList(const ListValues& v) {
    const std::size_t from = pnLists_.size() > 16 ? pnLists_.size() - 16 : 0;
    for (std::size_t i = pnLists_.size(); i > from; --i)
        if (pnLists_[i - 1] == v) return int(i - 1);
    if (pnLists_.size() >= kMaxPnLists) return int(pnLists_.size() - 1);
    pnLists_.push_back(v);
    return int(pnLists_.size() - 1);
}

} // namespace notes::rtf
