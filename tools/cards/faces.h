// The faces a card's text is drawn in, and which of them holds each character, so that no
// character is ever drawn as an empty box.
#pragma once

#include <QHash>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <set>
#include <vector>

namespace cards {

class FaceChain {
public:
    // `families`: faces best first; those not installed are dropped. With `searchInstalled`, a
    // character that none of them holds is looked for in every other installed face.
    explicit FaceChain(const QStringList& families, bool searchInstalled = true);

    struct Run {
        QString text;
        int face = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };
    // Splits text into runs of one face each: every character goes to the first face that has
    // a glyph for it. A character that no face has is left out and added to `missing`. A line
    // separator (U+2028) needs no glyph and stays in the run it stands in.
    std::vector<Run> split(const QString& text, std::set<char32_t>& missing);

    // The family of face i (0 is the best), as the font database names it.
    const QString& family(int face) const { return families_.at(face); }
    // The faces known so far (grows when the installed faces are searched).
    int size() const { return static_cast<int>(families_.size()); }

private:
    int faceFor(char32_t cp); // -1 when no face holds it
    bool holds(int face, char32_t cp);

    QStringList families_;
    std::vector<QRawFont> raws_;
    QHash<char32_t, int> cache_;
    QStringList toSearch_; // installed faces not tried yet
};

} // namespace cards
