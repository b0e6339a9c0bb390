// Pictures of notes pages. A picture keeps what the page held (its kind, the values of its
// header and its data bytes) with the document, so that a save writes it back as it came; the
// box shows raster pictures decoded and metafiles as a box of their size that says what they
// hold.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QTextDocument>
#include <QTextImageFormat>
#include <array>
#include <cstdint>
#include <optional>

namespace notes::rtf {

enum class PictureKind : std::uint8_t { Png, Jpeg, Dib, Wbitmap, Wmf, Emf };

// The picture's data format as the dump tool names it: png, jpeg, bmp, wmf or emf.
const char* formatName(PictureKind kind);

// The values a picture header gives, in the order the writer writes them. KindParameter is
// the number after the kind (\wmetafile8, \dibitmap0, \wbitmap0).
enum class PictureValue : std::uint8_t {
    KindParameter,
    PicW, // pixels for bitmaps, hundredths of a millimetre for metafiles
    PicH,
    GoalW, // twips
    GoalH,
    ScaleX, // percent
    ScaleY,
    CropL, // twips
    CropR,
    CropT,
    CropB,
    BitsPerPixel, // \wbmbitspixel
    Planes,       // \wbmplanes
    WidthBytes,   // \wbmwidthbytes
    Count
};

struct Picture {
    PictureKind kind = PictureKind::Png;
    std::array<std::optional<int>, std::size_t(PictureValue::Count)> values{};
    QByteArray data; // after hex or binary decoding

    std::optional<int> value(PictureValue v) const { return values[std::size_t(v)]; }
    void set(PictureValue v, int n) { values[std::size_t(v)] = n; }
    bool isMetafile() const { return kind == PictureKind::Wmf || kind == PictureKind::Emf; }
    friend bool operator==(const Picture&, const Picture&) = default;
};

// Pictures are shown at most this large (22 inches) a side.
inline constexpr int kMaxPictureTwips = 31680;

// The size the picture is shown at, in twips: its goal size (or its own size) scaled by its
// scale factors.
QSize shownTwips(const Picture& p);

// Keeps the picture with the document and returns the image format that shows it. The
// format's name is made from the picture's content, so the same picture always gets the same
// name.
QTextImageFormat keepPicture(QTextDocument& doc, const Picture& p);

// The picture that the page brought for an image format, if it is one.
std::optional<Picture> keptPicture(const QTextDocument& doc, const QTextImageFormat& f);

// Makes the document draw its kept pictures, each decoded when it is first drawn.
void showKeptPictures(QTextDocument& doc);

// An image the page did not bring (pasted while editing) as a PNG picture of the size it is
// shown at; none when the document cannot give the image.
std::optional<Picture> pngPictureOf(const QTextDocument& doc, const QTextImageFormat& f);

// What the box shows for a picture: the decoded raster picture, or for a metafile or data that
// does not decode, a box of the picture's size saying what it holds.
QImage shownImage(const Picture& p);

} // namespace notes::rtf

Q_DECLARE_METATYPE(notes::rtf::Picture)
