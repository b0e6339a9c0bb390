// Pictures of notes pages: what the box shows for each kind, and how a save writes them,
// pictures pasted while editing included.
#include "notes/rtf_pictures.h"
#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"
#include "platform/files.h"
#include "rtf_blocks.h"
#include "rtf_fixtures.h"

#include <QBuffer>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace rtf_support;
using notes::rtf::Picture;
using notes::rtf::PictureKind;
using notes::rtf::PictureValue;

namespace {

QByteArray fixtureData(const char* name) {
    const auto bytes = platform::readFile(fixturePath(name));
    EXPECT_TRUE(bytes) << name;
    return QByteArray::fromStdString(bytes.value_or(""));
}

Picture picture(PictureKind kind, QByteArray data) {
    Picture p;
    p.kind = kind;
    p.data = std::move(data);
    return p;
}

std::size_t colorsIn(const QImage& image) {
    std::set<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y));
    return colors.size();
}

TEST(RtfPictureDisplay, RasterPicturesDecode) {
    const QImage png = notes::rtf::shownImage(picture(PictureKind::Png, fixtureData("small.png")));
    ASSERT_EQ(png.size(), QSize(24, 16));
    EXPECT_EQ(png.pixel(5, 3), qRgb(50, 45, 200));

    const QImage jpeg =
        notes::rtf::shownImage(picture(PictureKind::Jpeg, fixtureData("small.jpg")));
    ASSERT_EQ(jpeg.size(), QSize(32, 24));
    const QColor centre = jpeg.pixelColor(16, 12), corner = jpeg.pixelColor(1, 1);
    EXPECT_GT(centre.red(), 200); // the yellow disc on green
    EXPECT_LT(corner.red(), 80);

    // A DIB is a BMP file without its 14-byte file header.
    const QImage dib =
        notes::rtf::shownImage(picture(PictureKind::Dib, fixtureData("small.bmp").mid(14)));
    ASSERT_EQ(dib.size(), QSize(8, 4));
    EXPECT_EQ(dib.pixel(7, 3), qRgb(0, 0, 255));

    // A device-dependent bitmap: its size and layout come from the header.
    Picture ddb = picture(PictureKind::Wbitmap, QByteArray("\xf0\x00\x0f\x00", 4));
    ddb.set(PictureValue::PicW, 8);
    ddb.set(PictureValue::PicH, 2);
    ddb.set(PictureValue::BitsPerPixel, 1);
    ddb.set(PictureValue::WidthBytes, 2);
    const QImage bits = notes::rtf::shownImage(ddb);
    ASSERT_EQ(bits.size(), QSize(8, 2));
    EXPECT_EQ(bits.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(bits.pixel(7, 0), qRgb(0, 0, 0));
    EXPECT_EQ(bits.pixel(0, 1), qRgb(0, 0, 0));
    EXPECT_EQ(bits.pixel(7, 1), qRgb(255, 255, 255));
    // Too little data for the size it claims: a placeholder, not a read past the data.
    ddb.set(PictureValue::PicH, 3);
    const QImage box = notes::rtf::shownImage(ddb);
    EXPECT_EQ(box.size(), QSize(8, 3));
    EXPECT_EQ(box.pixel(0, 0), qRgb(150, 150, 150)); // the placeholder's frame
}

TEST(RtfPictureDisplay, MetafilesAndBrokenDataShowABoxOfTheirSize) {
    Picture wmf = picture(PictureKind::Wmf, QByteArray("\x01\x00\x09\x00", 4));
    wmf.set(PictureValue::GoalW, 1440);
    wmf.set(PictureValue::GoalH, 720);
    const QImage box = notes::rtf::shownImage(wmf);
    EXPECT_EQ(box.size(), QSize(96, 48));
    EXPECT_GT(colorsIn(box), 2u); // a frame and the words saying what it holds

    Picture broken = picture(PictureKind::Png, "not a png");
    broken.set(PictureValue::PicW, 30);
    broken.set(PictureValue::PicH, 10);
    EXPECT_EQ(notes::rtf::shownImage(broken).size(), QSize(30, 10));

    // A huge box is drawn smaller (the box scales it up), never as a huge image.
    Picture huge = wmf;
    huge.set(PictureValue::GoalW, 31680);
    huge.set(PictureValue::GoalH, 31680);
    EXPECT_EQ(notes::rtf::shownImage(huge).size(), QSize(2048, 2048));
}

TEST(RtfPictureDisplay, APictureShownSmallDecodesSmall) {
    QImage big(400, 200, QImage::Format_RGB32);
    big.fill(Qt::red);
    Picture p = picture(PictureKind::Png, {});
    QBuffer buffer(&p.data);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(big.save(&buffer, "PNG"));
    p.set(PictureValue::GoalW, 600); // 40 by 20 pixels
    p.set(PictureValue::GoalH, 300);
    EXPECT_EQ(notes::rtf::shownImage(p).size(), QSize(80, 40));
}

TEST(RtfPictureDisplay, TheDocumentDrawsItsKeptPictures) {
    QTextDocument doc;
    const std::string hex = fixtureData("small.png").toHex().toStdString();
    ASSERT_TRUE(notes::readRtf("{\\rtf1 a{\\pict\\pngblip " + hex + "}}", doc));
    QTextCursor c(&doc);
    c.setPosition(2);
    ASSERT_TRUE(c.charFormat().isImageFormat());
    const QTextImageFormat f = c.charFormat().toImageFormat();
    EXPECT_EQ(f.width(), 24);
    EXPECT_EQ(f.height(), 16);
    const QVariant image = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
    ASSERT_EQ(image.metaType().id(), QMetaType::QImage);
    EXPECT_EQ(image.value<QImage>().size(), QSize(24, 16));
}

TEST(RtfPictureWriting, PicturesAreWrittenAsTheyCame) {
    const QByteArray jpeg = fixtureData("small.jpg");
    const std::string body = "\\picw32\\pich24\\picwgoal480\\pichgoal360\\picscalex50\\picscaley50";
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf("{\\rtf1 {\\pict\\jpegblip" + body + "\\bin" +
                                   std::to_string(jpeg.size()) + " " + jpeg.toStdString() + "}}",
                               doc));
    const std::string rtf = notes::writeRtf(doc);
    std::string hex;
    for (qsizetype i = 0; i < jpeg.size(); i += 64)
        hex += "\r\n" + jpeg.mid(i, 64).toHex().toStdString();
    EXPECT_NE(rtf.find("{\\pict\\jpegblip" + body + hex + "}"), std::string::npos) << rtf;
}

TEST(RtfPictureWriting, APicturePastedWhileEditingIsSavedAsPng) {
    QImage pasted(3, 2, QImage::Format_RGB32);
    pasted.fill(QColor(10, 200, 30));
    pasted.setPixel(2, 1, qRgb(250, 0, 0));
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl("pasted.png"), pasted);
    QTextCursor c(&doc);
    c.insertText("x");
    QTextImageFormat image;
    image.setName("pasted.png");
    image.setWidth(30);
    image.setHeight(20);
    c.insertImage(image);
    QTextImageFormat missing;
    missing.setName("nowhere.png");
    c.insertImage(missing); // what cannot be found is not written
    const std::string rtf = notes::writeRtf(doc);
    EXPECT_NE(rtf.find("{\\pict\\pngblip\\picw3\\pich2\\picwgoal450\\pichgoal300\r\n89504e47"),
              std::string::npos)
        << rtf;

    QTextDocument back;
    ASSERT_TRUE(notes::readRtf(rtf, back));
    const std::vector<Picture> pictures = picturesOf(back);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(notes::rtf::shownImage(pictures[0]).convertToFormat(QImage::Format_RGB32), pasted);
    EXPECT_EQ(blocksOf(back), (std::vector<Block>{para("x[png 450x300]")}));
}

} // namespace
