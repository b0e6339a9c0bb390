#include "notes/rtf_pictures.h"

#include "notes/rtf_shared.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <algorithm>
#include <cstring>

namespace notes::rtf {
namespace {

const QString kImageScheme = QStringLiteral("tarvik-picture");
const QString kDataScheme = QStringLiteral("tarvik-picture-data");

// Pictures are decoded at most this large a side, and drawn placeholders smaller still.
constexpr int kMaxDecodedPixels = 16384;
constexpr int kMaxPlaceholderPixels = 2048;

std::uint32_t littleEndian(const QByteArray& b, qsizetype at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

void appendLittleEndian(QByteArray& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i, v >>= 8)
        b += static_cast<char>(v & 0xFF);
}

// A DIB (a bitmap without its file header) as a BMP file.
QByteArray bmpFileOf(const QByteArray& dib) {
    if (dib.size() < 12) return {};
    const std::uint32_t headerSize = littleEndian(dib, 0, 4);
    std::uint32_t bits = 0, colors = 0, entry = 4;
    if (headerSize == 12) {
        bits = littleEndian(dib, 10, 2);
        entry = 3;
    } else if (headerSize >= 40 && dib.size() >= 40) {
        bits = littleEndian(dib, 14, 2);
        colors = littleEndian(dib, 32, 4);
        const std::uint32_t compression = littleEndian(dib, 16, 4);
        if (headerSize == 40 && (compression == 3 || compression == 6))
            colors += compression == 3 ? 3 : 4; // the colour masks follow the header
    } else {
        return {};
    }
    if (colors == 0 && bits <= 8) colors = 1u << bits;
    const std::uint64_t offset = 14ull + headerSize + std::uint64_t(colors) * entry;
    QByteArray file("BM");
    appendLittleEndian(file, static_cast<std::uint32_t>(14 + dib.size()), 4);
    appendLittleEndian(file, 0, 4);
    appendLittleEndian(file, static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, 1u << 31)),
                       4);
    return file + dib;
}

// A device-dependent bitmap (\wbitmap): rows of \wbmwidthbytes bytes, top row first.
QImage wbitmapImage(const Picture& p) {
    const int w = p.value(PictureValue::PicW).value_or(0);
    const int h = p.value(PictureValue::PicH).value_or(0);
    const int bits = p.value(PictureValue::BitsPerPixel).value_or(1);
    const int planes = p.value(PictureValue::Planes).value_or(1);
    if (w <= 0 || h <= 0 || w > kMaxDecodedPixels || h > kMaxDecodedPixels || planes != 1)
        return {};
    const qsizetype rowBits = qsizetype(w) * bits;
    const int stride = p.value(PictureValue::WidthBytes).value_or(int((rowBits + 15) / 16 * 2));
    if (stride <= 0 || stride * 8 < rowBits || qsizetype(stride) * h > p.data.size()) return {};
    QImage::Format format;
    switch (bits) {
    case 1:
        format = QImage::Format_Mono;
        break;
    case 4:
    case 8:
        format = QImage::Format_Grayscale8; // the bits carry no palette: shown in grey
        break;
    case 16:
        format = QImage::Format_RGB555;
        break;
    case 24:
        format = QImage::Format_BGR888;
        break;
    case 32:
        format = QImage::Format_RGB32;
        break;
    default:
        return {};
    }
    QImage image(w, h, format);
    if (image.isNull()) return {};
    if (bits == 1) image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const uchar*>(p.data.constData()) + qsizetype(y) * stride;
        uchar* out = image.scanLine(y);
        if (bits == 4) {
            for (int x = 0; x < w; ++x)
                out[x] = static_cast<uchar>(((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF) * 17);
        } else {
            std::memcpy(out, row, std::min<qsizetype>(image.bytesPerLine(), (rowBits + 7) / 8));
        }
    }
    return image;
}

QImage decodeRaster(const Picture& p) {
    if (p.kind == PictureKind::Wbitmap) return wbitmapImage(p);
    // Data that is no such file at all is not handed to a decoder (which would complain).
    if (p.kind == PictureKind::Png && !p.data.startsWith("\x89PNG")) return {};
    if (p.kind == PictureKind::Jpeg && !p.data.startsWith("\xff\xd8")) return {};
    QByteArray bytes = p.kind == PictureKind::Dib ? bmpFileOf(p.data) : p.data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, p.kind == PictureKind::Png    ? "png"
                                 : p.kind == PictureKind::Jpeg ? "jpeg"
                                                               : "bmp");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxDecodedPixels || size.height() > kMaxDecodedPixels)
        return {};
    // A picture shown much smaller than it is is decoded at twice the shown size (enough for a
    // screen at twice the usual density), which a JPEG decoder does far faster.
    const QSize shown = shownTwips(p) / kTwipsPerPixel;
    if (size.width() > 2 * shown.width() && size.height() > 2 * shown.height())
        reader.setScaledSize(size.scaled(shown * 2, Qt::KeepAspectRatio));
    return reader.read();
}

QImage placeholder(const Picture& p, const QString& what) {
    QSize size = shownTwips(p) / kTwipsPerPixel;
    size = size.expandedTo({1, 1});
    if (size.width() > kMaxPlaceholderPixels || size.height() > kMaxPlaceholderPixels)
        size.scale(kMaxPlaceholderPixels, kMaxPlaceholderPixels, Qt::KeepAspectRatio);
    QImage image(size.expandedTo({1, 1}), QImage::Format_RGB32);
    image.fill(QColor(246, 246, 246));
    QPainter painter(&image);
    painter.setPen(QColor(150, 150, 150));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    QFont font = painter.font();
    font.setPixelSize(std::clamp(size.height() / 3, 1, 12));
    painter.setFont(font);
    painter.setPen(QColor(90, 90, 90));
    painter.drawText(image.rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, what);
    return image;
}

// The size a PNG or JPEG file says it has, read from its header only (nothing for data that is
// no such file).
QSize headerSize(const Picture& p) {
    const QByteArray& d = p.data;
    if (p.kind == PictureKind::Png) {
        if (d.size() < 24 || !d.startsWith("\x89PNG\r\n\x1a\n") || d.mid(12, 4) != "IHDR")
            return {};
        auto bigEndian = [&](qsizetype at) {
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v = v << 8 | static_cast<unsigned char>(d[at + i]);
            return int(std::min<std::uint32_t>(v, 1u << 30));
        };
        return {bigEndian(16), bigEndian(20)};
    }
    if (p.kind == PictureKind::Jpeg && d.startsWith("\xff\xd8")) {
        QByteArray bytes = d;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return QImageReader(&buffer, "jpeg").size();
    }
    return {};
}

// A name for the picture's content: its kind, header values and bytes. Two 64-bit hashes and
// the length, so that two pictures of one page never share a name by chance. (A page that
// went out of its way to give two of its own pictures one name would show the first twice.)
QString hashOf(const Picture& p) {
    std::array<std::int64_t, std::size_t(PictureValue::Count) + 1> header{};
    header[0] = static_cast<std::int64_t>(p.kind);
    for (std::size_t i = 0; i < p.values.size(); ++i)
        header[i + 1] = p.values[i] ? std::int64_t(*p.values[i]) : std::int64_t(1) << 40;
    QString name;
    for (std::size_t seed : {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full}) {
        const std::size_t h = qHashBits(header.data(), sizeof header, seed);
        name += QString::number(qHashBits(p.data.constData(), std::size_t(p.data.size()), h), 16)
                    .rightJustified(16, u'0');
    }
    return name + u'-' + QString::number(p.data.size());
}

QUrl dataUrlOf(const QString& imageName) {
    if (!imageName.startsWith(kImageScheme + u':')) return {};
    return QUrl(kDataScheme + imageName.mid(kImageScheme.size()));
}

// An image resource as the document holds it: an image, a pixmap, or the bytes of a file.
QImage imageOf(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QImage:
        return v.value<QImage>();
    case QMetaType::QPixmap:
        return v.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return QImage::fromData(v.toByteArray());
    default:
        return {};
    }
}

} // namespace

const char* formatName(PictureKind kind) {
    switch (kind) {
    case PictureKind::Png:
        return "png";
    case PictureKind::Jpeg:
        return "jpeg";
    case PictureKind::Dib:
    case PictureKind::Wbitmap:
        return "bmp";
    case PictureKind::Wmf:
        return "wmf";
    case PictureKind::Emf:
        return "emf";
    }
    return "png";
}

QSize shownTwips(const Picture& p) {
    // The picture's own size when it has no goal size: \picw, \pich, or what its data says.
    QSize own;
    if (!p.isMetafile() && p.kind != PictureKind::Wbitmap &&
        !(p.value(PictureValue::PicW) > 0 && p.value(PictureValue::PicH) > 0)) {
        if (p.kind == PictureKind::Dib && p.data.size() >= 12) {
            const bool core = littleEndian(p.data, 0, 4) == 12;
            const int w = int(littleEndian(p.data, 4, core ? 2 : 4));
            const int h = int(littleEndian(p.data, core ? 6 : 8, core ? 2 : 4));
            own = QSize(std::abs(w), std::abs(h));
        } else {
            own = headerSize(p);
        }
    }
    auto side = [&](PictureValue goal, PictureValue pic, PictureValue scale, int ownPixels) {
        long long t = 0;
        if (p.value(goal) > 0)
            t = *p.value(goal);
        else if (p.value(pic) > 0)
            t = p.isMetafile() ? (*p.value(pic) * 1440ll + 1270) / 2540 : *p.value(pic) * 15ll;
        else if (ownPixels > 0)
            t = ownPixels * 15ll;
        else
            t = 1440;
        const long long percent = std::clamp(p.value(scale).value_or(100), 1, 100000);
        return int(std::clamp(t * percent / 100, 1ll, (long long)kMaxPictureTwips));
    };
    return {side(PictureValue::GoalW, PictureValue::PicW, PictureValue::ScaleX, own.width()),
            side(PictureValue::GoalH, PictureValue::PicH, PictureValue::ScaleY, own.height())};
}

QTextImageFormat keepPicture(QTextDocument& doc, const Picture& p) {
    const QString name = kImageScheme + u':' + hashOf(p);
    doc.addResource(QTextDocument::UserResource, dataUrlOf(name), QVariant::fromValue(p));
    const QSize twips = shownTwips(p);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(twips.width() / kTwipsPerPixel);
    f.setHeight(twips.height() / kTwipsPerPixel);
    return f;
}

std::optional<Picture> keptPicture(const QTextDocument& doc, const QTextImageFormat& f) {
    const QUrl url = dataUrlOf(f.name());
    if (url.isEmpty()) return std::nullopt;
    const QVariant v = doc.resource(QTextDocument::UserResource, url);
    if (!v.canConvert<Picture>()) return std::nullopt;
    return v.value<Picture>();
}

void showKeptPictures(QTextDocument& doc) {
    QTextDocument* d = &doc;
    doc.setResourceProvider([d](const QUrl& url) -> QVariant {
        if (url.scheme() != kImageScheme) return {};
        QTextImageFormat f;
        f.setName(url.toString());
        const std::optional<Picture> p = keptPicture(*d, f);
        if (!p) return {};
        const QImage image = shownImage(*p);
        // The document does not keep what a provider gives: keep it, so that it is decoded
        // only once.
        d->addResource(QTextDocument::ImageResource, url, image);
        return image;
    });
}

std::optional<Picture> pngPictureOf(const QTextDocument& doc, const QTextImageFormat& f) {
    const QImage image = imageOf(doc.resource(QTextDocument::ImageResource, QUrl(f.name())));
    if (image.isNull()) return std::nullopt;
    Picture p;
    p.kind = PictureKind::Png;
    QBuffer buffer(&p.data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    p.set(PictureValue::PicW, image.width());
    p.set(PictureValue::PicH, image.height());
    const double w = f.width() > 0 ? f.width() : image.width();
    const double h = f.height() > 0 ? f.height() : image.height();
    p.set(PictureValue::GoalW,
          std::clamp(int(std::lround(w * kTwipsPerPixel)), 1, kMaxPictureTwips));
    p.set(PictureValue::GoalH,
          std::clamp(int(std::lround(h * kTwipsPerPixel)), 1, kMaxPictureTwips));
    return p;
}

QImage shownImage(const Picture& p) {
    switch (p.kind) {
    case PictureKind::Wmf:
        return placeholder(p, QStringLiteral("WMF 그림"));
    case PictureKind::Emf:
        return placeholder(p, QStringLiteral("EMF 그림"));
    default:
        break;
    }
    QImage image = decodeRaster(p);
    if (image.isNull())
        return placeholder(p, QString::fromLatin1(formatName(p.kind)).toUpper() +
                                  QStringLiteral(" 그림 (읽을 수 없음)"));
    return image;
}

} // namespace notes::rtf
