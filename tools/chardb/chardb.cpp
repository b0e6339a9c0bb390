#include "chardb.h"

#include "platform/cp949.h"
#include "platform/utf8.h"
#include "store/tables.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace chardb {
namespace {

constexpr char32_t kFirstSyllable = 0xAC00;
constexpr char32_t kLastSyllable = 0xD7A3;
constexpr int kOutsideTheList = static_cast<int>(kGrades.size()); // rank of other characters

bool isSyllable(char32_t c) {
    return c >= kFirstSyllable && c <= kLastSyllable;
}

bool isIdeograph(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool isCompatibilityForm(char32_t c) {
    return c >= 0xF900 && c <= 0xFA0B;
}

std::u32string toCodePoints(std::string_view utf8) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < utf8.size())
        out += platform::nextCodePoint(utf8, pos);
    return out;
}

std::string toUtf8(std::u32string_view cps) {
    std::string out;
    for (char32_t c : cps)
        platform::appendUtf8(c, out);
    return out;
}

std::string pixels(double width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f pixels", width);
    return buf;
}

std::string codePointName(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// Calls visit(line, number) for each line of LF-separated text; a CR before the LF is dropped.
template <typename Visit> void forEachLfLine(std::string_view text, Visit&& visit) {
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line, ++number);
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
    }
}

std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    for (;;) {
        std::size_t tab = line.find('\t', pos);
        pieces.push_back(line.substr(pos, tab == std::string_view::npos ? tab : tab - pos));
        if (tab == std::string_view::npos) return pieces;
        pos = tab + 1;
    }
}

bool isOneCharacter(std::string_view utf8) {
    const std::u32string cps = toCodePoints(utf8);
    return cps.size() == 1 && cps[0] != platform::kReplacementCharacter && toUtf8(cps) == utf8;
}

// Decimal digits without a leading zero, from 1 to `max`.
bool isCount(std::string_view s, int max) {
    if (s.empty() || s.size() > 4 || s[0] == '0') return false;
    int value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= max;
}

// The reading `syllable` stands for among `readings`: its index, or -1. The initial-sound form
// counts anywhere in a word, since the rule also applies after a vowel or ㄴ (羅列 나열).
int readingIndex(const std::vector<char32_t>& readings, char32_t syllable) {
    for (std::size_t k = 0; k < readings.size(); ++k)
        if (readings[k] == syllable) return static_cast<int>(k);
    for (std::size_t k = 0; k < readings.size(); ++k)
        if (initialSoundForm(readings[k]) == syllable) return static_cast<int>(k);
    return -1;
}

// True when a word's reading begins as the initial-sound rule does not allow (락원 for 낙원).
bool breaksInitialSoundRule(const std::u32string& hangul) {
    return !hangul.empty() && initialSoundForm(hangul[0]) != hangul[0];
}

} // namespace

// Insults in today's Korean, which the dictionary holds like any other word and would offer
// first for some characters (病身 for 病, 天癡 for 癡): slurs on illness and disability (病身,
// 半病身, 不具者), on the mind (天癡, 天痴, 白癡, 白痴, 等神, 低能兒, 精神病者), on sex (娼女,
// 色骨), on peoples and on monks (倭奴, 胡虜, 支那, 禿奴), and words that call people vermin or
// riff-raff (鼠輩, 雜輩). A learner who meets one as a character's usage example would take an
// insult for the ordinary word.
const std::array<std::string_view, 18> kInsults = {
    "病身",     "半病身", "不具者", "天癡", "天痴", "白癡", "白痴", "等神", "低能兒",
    "精神病者", "娼女",   "色骨",   "倭奴", "胡虜", "支那", "禿奴", "鼠輩", "雜輩"};

int gradeRank(std::string_view caption) {
    for (std::size_t k = 0; k < kGrades.size(); ++k)
        if (kGrades[k] == caption) return static_cast<int>(k);
    return -1;
}

std::vector<GradeRow> parseGradeList(std::string_view text) {
    std::vector<GradeRow> rows;
    std::unordered_set<std::string> forms;
    forEachLfLine(text, [&](std::string_view line, int number) {
        if (line.empty() || line[0] == '#') return;
        const auto fail = [&](const std::string& what) {
            throw DataError("grade list line " + std::to_string(number) + ": " + what);
        };
        const std::vector<std::string_view> c = splitTabs(line);
        if (c.size() != 11)
            fail("has " + std::to_string(c.size()) + " columns, not 11 separated by tabs");
        GradeRow row;
        row.line = number;
        row.grade = gradeRank(c[0]);
        if (row.grade < 0) fail("unknown grade \"" + std::string(c[0]) + "\"");
        row.character.assign(c[1]);
        row.form.assign(c[2]);
        row.reading.assign(c[3]);
        row.strokes.assign(c[4]);
        row.radical.assign(c[6]);
        row.radicalNumber.assign(c[7]);
        row.gloss.assign(c[8]);
        if (!isOneCharacter(row.character)) fail("the character is not exactly one character");
        if (!row.form.empty() && !isOneCharacter(row.form))
            fail("the code page 949 form is not exactly one character");
        if (row.reading.empty()) fail("the reading is empty");
        if (row.gloss.empty()) fail("the meaning-reading is empty");
        if (!isCount(row.strokes, 999)) fail("stroke count \"" + row.strokes + "\"");
        if (!isOneCharacter(row.radical)) fail("the radical is not exactly one character");
        if (!isCount(row.radicalNumber, 214))
            fail("radical number \"" + row.radicalNumber + "\" is not 1 to 214");
        if (!row.form.empty() && !forms.insert(row.form).second)
            fail("the form " + row.form + " already stands for another character");
        rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<char32_t> readingsOf(std::string_view gloss, std::string_view reading) {
    std::vector<char32_t> out;
    const auto add = [&](char32_t c) {
        if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    const std::u32string cps = toCodePoints(gloss);
    int depth = 0;
    char32_t last = 0; // last syllable of the current part outside brackets
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c == U'(' || c == U'[') {
            ++depth;
        } else if (c == U')' || c == U']') {
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && c == U',' && i + 1 < cps.size() && cps[i + 1] == U' ') {
            add(last);
            last = 0;
            ++i;
        } else if (depth == 0 && isSyllable(c)) {
            last = c;
        }
    }
    add(last);
    const std::u32string first = toCodePoints(reading);
    if (first.size() == 1 && std::find(out.begin(), out.end(), first[0]) == out.end())
        out.insert(out.begin(), first[0]);
    return out;
}

char32_t initialSoundForm(char32_t syllable) {
    if (!isSyllable(syllable)) return syllable;
    const char32_t index = syllable - kFirstSyllable;
    char32_t initial = index / (21 * 28);
    const char32_t vowel = (index / 28) % 21;
    const char32_t final = index % 28;
    constexpr char32_t kNieun = 2, kRieul = 5, kIeung = 11;
    // ㅑ ㅒ ㅕ ㅖ ㅛ ㅠ ㅣ: the vowels that turn ㄹ and ㄴ into ㅇ
    const bool yVowel = vowel == 2 || vowel == 3 || vowel == 6 || vowel == 7 || vowel == 12 ||
                        vowel == 17 || vowel == 20;
    if (initial == kRieul)
        initial = yVowel ? kIeung : kNieun;
    else if (initial == kNieun && yVowel)
        initial = kIeung;
    else
        return syllable;
    return kFirstSyllable + (initial * 21 + vowel) * 28 + final;
}

// ---------------------------------------------------------------------------------------------

struct Dictionary::Impl {
    struct CharInfo {
        int grade = kOutsideTheList;
        std::vector<char32_t> readings;
    };
    struct Word {
        std::u32string hanja;
        std::u32string hangul;
        std::size_t line = 0;
        bool firstOfReading = false; // the first line of the dictionary with this reading
        long recurrence = 0;         // how much the word recurs inside longer dictionary words
    };

    std::unordered_map<char32_t, CharInfo> chars;           // by form and by unified character
    std::vector<Word> words;                                // the usable words, in dictionary order
    std::unordered_map<std::u32string, std::size_t> usable; // word key -> index in words
    std::unordered_map<char32_t, std::vector<std::pair<std::size_t, std::size_t>>> byChar;
    Summary counts;

    const CharInfo* info(char32_t c) const {
        auto it = chars.find(c);
        return it == chars.end() ? nullptr : &it->second;
    }
};

namespace {

std::u32string wordKey(std::u32string_view hanja, std::u32string_view hangul) {
    std::u32string key(hanja);
    key += U':';
    key += hangul;
    return key;
}

} // namespace

Dictionary::Dictionary(std::string_view text, const std::vector<GradeRow>& rows)
    : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    for (const GradeRow& row : rows) {
        Impl::CharInfo info{row.grade, readingsOf(row.gloss, row.reading)};
        for (const std::string* s : {&row.form, &row.character}) {
            if (s->empty()) continue;
            const char32_t c = toCodePoints(*s)[0];
            auto [it, fresh] = d.chars.try_emplace(c, info);
            if (!fresh && row.grade < it->second.grade) it->second = info;
        }
    }

    // Every word whose reading has one syllable per character, as (hanja, hangul, line).
    struct Aligned {
        std::u32string hanja, hangul;
        std::size_t line;
        bool firstOfReading;
    };
    std::vector<Aligned> aligned;
    std::unordered_set<std::u32string> known;    // their keys
    std::unordered_set<std::u32string> readings; // every reading met so far
    std::unordered_map<std::u32string, std::size_t>& usable = d.usable;
    forEachLfLine(text, [&](std::string_view line, int number) {
        if (line.empty() || line[0] == '#') return;
        const std::size_t c1 = line.find(':');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string_view::npos) {
            ++d.counts.malformedLines;
            return;
        }
        ++d.counts.dictionaryLines;
        std::u32string hangul = toCodePoints(line.substr(0, c1));
        std::u32string hanja = toCodePoints(line.substr(c1 + 1, c2 - c1 - 1));
        const bool first = readings.insert(hangul).second;
        if (hanja.size() < 2 || hanja.size() != hangul.size()) return;
        known.insert(wordKey(hanja, hangul));
        aligned.push_back({hanja, hangul, static_cast<std::size_t>(number), first});
    });

    const std::unordered_set<std::u32string> insults = [] {
        std::unordered_set<std::u32string> set;
        for (std::string_view word : kInsults)
            set.insert(toCodePoints(word));
        return set;
    }();
    for (const Aligned& a : aligned) {
        if (insults.count(a.hanja)) {
            ++d.counts.insultsLeftOut;
            continue;
        }
        if (!std::all_of(a.hanja.begin(), a.hanja.end(), isIdeograph) ||
            !std::all_of(a.hangul.begin(), a.hangul.end(), isSyllable))
            continue;
        if (std::any_of(a.hanja.begin(), a.hanja.end(), isCompatibilityForm))
            ++d.counts.wordsWithCompatibilityForms;
        if (!platform::fitsCp949(toUtf8(a.hanja)) || !platform::fitsCp949(toUtf8(a.hangul))) {
            ++d.counts.wordsNotInCp949;
            continue;
        }
        if (a.hanja.size() > 4) continue;
        if (std::none_of(a.hanja.begin(), a.hanja.end(),
                         [&](char32_t c) { return d.info(c) != nullptr; }))
            continue;
        const std::u32string key = wordKey(a.hanja, a.hangul);
        if (usable.count(key)) continue; // the same word listed twice: the first line counts
        usable.emplace(key, d.words.size());
        d.words.push_back({a.hanja, a.hangul, a.line, a.firstOfReading, 0});
    }
    d.counts.candidateWords = d.words.size();

    // How common a word is, as far as a dictionary without frequencies can tell: a word that
    // recurs inside longer words (家族 in 家族計劃, 核家族) is more common. An occurrence counts
    // only where the longer word is built from it: not where it straddles the seam between two
    // words (學敎 in 科學敎育, which is 科學 and 敎育) and not where it lies inside a longer word
    // within the longer word (動車 in 自動車保險, which is 自動車 and 保險). A longer word that
    // is this word and one other counts three times.
    std::vector<std::size_t> seen;
    std::vector<char> inner; // inner[x * (n + 1) + y]: a word of two or more at [x, y)
    std::vector<char> seam;  // seam[k]: the word is [0, k) and [k, n), each a word or a character
    for (const Aligned& a : aligned) {
        const std::size_t n = a.hanja.size();
        const std::u32string_view hanja(a.hanja), hangul(a.hangul);
        inner.assign((n + 1) * (n + 1), 0);
        for (std::size_t x = 0; x < n; ++x)
            for (std::size_t y = x + 2; y <= n; ++y)
                if (y - x < n)
                    inner[x * (n + 1) + y] =
                        known.count(wordKey(hanja.substr(x, y - x), hangul.substr(x, y - x)));
        const auto isWord = [&](std::size_t x, std::size_t y) {
            return y - x == 1 || inner[x * (n + 1) + y];
        };
        seam.assign(n, 0);
        for (std::size_t k = 1; k < n; ++k)
            seam[k] = isWord(0, k) && isWord(k, n);
        const auto builtFrom = [&](std::size_t from, std::size_t to) {
            for (std::size_t k = from + 1; k < to; ++k)
                if (seam[k]) return false;
            for (std::size_t x = 0; x <= from; ++x)
                for (std::size_t y = to; y <= n; ++y)
                    if (y - x > to - from && inner[x * (n + 1) + y]) return false;
            return true;
        };
        seen.clear();
        for (std::size_t from = 0; from < n; ++from)
            for (std::size_t len = 2; len <= 4 && len < n && from + len <= n; ++len) {
                auto it = usable.find(wordKey(hanja.substr(from, len), hangul.substr(from, len)));
                if (it == usable.end() || !builtFrom(from, from + len)) continue;
                if (std::find(seen.begin(), seen.end(), it->second) == seen.end())
                    seen.push_back(it->second);
            }
        for (std::size_t w : seen)
            d.words[w].recurrence += 1;
        for (std::size_t k = 2; k + 2 <= n; ++k) {
            if (!seam[k]) continue;
            for (auto [from, len] : {std::pair{std::size_t{0}, k}, std::pair{k, n - k}}) {
                auto it = usable.find(wordKey(hanja.substr(from, len), hangul.substr(from, len)));
                if (it != usable.end()) d.words[it->second].recurrence += 3;
            }
        }
    }

    for (std::size_t w = 0; w < d.words.size(); ++w)
        for (std::size_t pos = 0; pos < d.words[w].hanja.size(); ++pos)
            d.byChar[d.words[w].hanja[pos]].emplace_back(w, pos);
}

Dictionary::~Dictionary() = default;

void Dictionary::addCounts(Summary& summary) const {
    summary.dictionaryLines += impl_->counts.dictionaryLines;
    summary.malformedLines += impl_->counts.malformedLines;
    summary.candidateWords += impl_->counts.candidateWords;
    summary.wordsNotInCp949 += impl_->counts.wordsNotInCp949;
    summary.wordsWithCompatibilityForms += impl_->counts.wordsWithCompatibilityForms;
    summary.insultsLeftOut += impl_->counts.insultsLeftOut;
}

bool Dictionary::isFirstOfReading(const Example& example) const {
    const auto it =
        impl_->usable.find(wordKey(toCodePoints(example.hanja), toCodePoints(example.hangul)));
    return it != impl_->usable.end() && impl_->words[it->second].firstOfReading;
}

std::vector<Example>
Dictionary::examplesFor(const GradeRow& row,
                        const std::function<bool(const std::string& field)>& fits) const {
    const Impl& d = *impl_;
    if (row.form.empty()) return {};
    const char32_t form = toCodePoints(row.form)[0];
    const std::vector<char32_t> readings = readingsOf(row.gloss, row.reading);
    auto hits = d.byChar.find(form);
    if (hits == d.byChar.end()) return {};

    struct Candidate {
        std::tuple<int, std::size_t, bool, bool, long, std::size_t> rank; // smaller is better
        std::size_t word;
        int reading;
    };
    std::vector<Candidate> candidates;
    for (auto [w, pos] : hits->second) {
        const Impl::Word& word = d.words[w];
        const int reading = readingIndex(readings, word.hangul[pos]);
        if (reading < 0) continue;
        int hardest = 0;
        bool readsRight = true;
        for (std::size_t j = 0; j < word.hanja.size() && readsRight; ++j) {
            if (j == pos) continue;
            const Impl::CharInfo* other = d.info(word.hanja[j]);
            hardest = std::max(hardest, other ? other->grade : kOutsideTheList);
            if (other && readingIndex(other->readings, word.hangul[j]) < 0) readsRight = false;
        }
        if (!readsRight) continue;
        const int harder = std::max(0, hardest - row.grade);
        candidates.push_back({{harder, word.hanja.size(), !word.firstOfReading,
                               breaksInitialSoundRule(word.hangul), -word.recurrence, word.line},
                              w,
                              reading});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    // One reading per written word: the best-ranked (樂觀 as 낙관, not 락관).
    std::vector<Candidate> ranked;
    for (const Candidate& c : candidates)
        if (std::none_of(ranked.begin(), ranked.end(), [&](const Candidate& r) {
                return d.words[r.word].hanja == d.words[c.word].hanja;
            }))
            ranked.push_back(c);

    constexpr std::size_t kMost = 3;
    std::vector<std::size_t> picked;
    std::vector<Example> out;
    const auto isPicked = [&](const Candidate& c) {
        return std::find(picked.begin(), picked.end(), c.word) != picked.end();
    };
    // Adds the word when there is room for it on the line.
    const auto take = [&](const Candidate& c) {
        out.push_back({toUtf8(d.words[c.word].hanja), toUtf8(d.words[c.word].hangul)});
        if (fits && !fits(exampleField(out))) {
            out.pop_back();
            return false;
        }
        picked.push_back(c.word);
        return true;
    };
    for (std::size_t r = 0; r < readings.size() && picked.size() < kMost; ++r)
        for (const Candidate& c : ranked)
            if (c.reading == static_cast<int>(r) && (isPicked(c) || take(c))) break;
    for (const Candidate& c : ranked) {
        if (picked.size() == kMost) break;
        if (!isPicked(c)) take(c);
    }
    return out;
}

std::string exampleField(const std::vector<Example>& examples) {
    std::string field;
    for (const Example& e : examples) {
        if (!field.empty()) field += ", ";
        field += e.hanja + "(" + e.hangul + ")";
    }
    return field;
}

std::string buildCharacterFile(const std::vector<GradeRow>& rows, const Dictionary& dictionary,
                               const LineWidths& widths, Summary& summary) {
    std::vector<const GradeRow*> kept;
    for (const GradeRow& row : rows)
        (row.form.empty() ? summary.leftOut : kept).push_back(&row);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const GradeRow* a, const GradeRow* b) { return a->grade < b->grade; });
    if (kept.size() > static_cast<std::size_t>(store::kRows))
        throw DataError(std::to_string(kept.size()) + " characters, but the program holds " +
                        std::to_string(store::kRows));

    std::string bytes;
    int number = 0;
    for (const GradeRow* row : kept) {
        ++number;
        const auto where = [&] {
            return "row " + std::to_string(number) + " (" + row->character + ", grade list line " +
                   std::to_string(row->line) + ")";
        };
        const double meaningWidth = widths.measure(row->gloss);
        if (meaningWidth > widths.meaning)
            throw DataError(where() + ": the meaning-reading \"" + row->gloss + "\" is " +
                            pixels(meaningWidth) + " wide, its line " + pixels(widths.meaning));
        if (meaningWidth > summary.widestMeaning) {
            summary.widestMeaning = meaningWidth;
            summary.widestMeaningRow = number;
        }

        const std::vector<Example> examples =
            dictionary.examplesFor(*row, [&](const std::string& field) {
                return widths.measure(field) <= widths.examples;
            });
        const std::vector<Example> unlimited = dictionary.examplesFor(*row);
        if (examples != unlimited) ++summary.rowsShortened;
        if (examples.size() < unlimited.size()) ++summary.rowsShortenedToFewer;
        ++summary.rowsByExampleCount[static_cast<int>(examples.size())];
        if (examples.empty()) summary.rowsWithoutExamples.push_back(number);
        summary.examples += examples.size();
        for (const Example& e : examples)
            summary.examplesFirstOfReading += dictionary.isFirstOfReading(e);
        const double examplesWidth = widths.measure(exampleField(examples));
        if (examplesWidth > summary.widestExamples) {
            summary.widestExamples = examplesWidth;
            summary.widestExamplesRow = number;
        }
        const std::array<std::string, 9> fields = {
            std::to_string(number),
            std::string(kGrades[static_cast<std::size_t>(row->grade)]),
            row->form,
            row->gloss,
            row->reading,
            exampleField(examples),
            row->radicalNumber,
            platform::fitsCp949(row->radical) ? row->radical : std::string(),
            row->strokes};
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const std::string field = where() + ", field " + std::to_string(f + 1);
            if (fields[f].find_first_of("\t\r\n") != std::string::npos)
                throw DataError(field + ": holds a tab or line break");
            const platform::Cp949Encoding e = platform::encodeCp949(fields[f]);
            if (!e.ok)
                throw DataError(field + " \"" + fields[f] + "\": " + codePointName(e.badCharacter) +
                                " cannot be written in code page 949");
            if (f) bytes += '\t';
            bytes += e.bytes;
        }
        bytes += "\r\n";
    }
    summary.rows = number;
    dictionary.addCounts(summary);
    return bytes;
}

} // namespace chardb
