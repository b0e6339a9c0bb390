// Pages through LibreOffice: a page our writer wrote, opened by LibreOffice, keeps its Korean
// text and its formats; a page LibreOffice wrote reads with its text and formats.
//
// LibreOffice runs headless (soffice --convert-to) with a profile of its own in a temporary
// folder, so that runs beside each other do not share one.
#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"
#include "rtf_fixtures.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace rtf_support;

namespace {

constexpr int kConversionMs = 60'000;

// Converts `input` with LibreOffice into `format` (a file name extension, with an optional
// ":filter"), in `outDir`; the path of the result, or empty after a failure (reported).
std::filesystem::path convert(const std::filesystem::path& input, const QString& format,
                              const std::filesystem::path& outDir,
                              const std::filesystem::path& profile) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        ADD_FAILURE() << "soffice is not installed (Debian package libreoffice-writer-nogui)";
        return {};
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, {"--headless", "--norestore",
                      "-env:UserInstallation=" +
                          QUrl::fromLocalFile(QString::fromStdString(profile.string())).toString(),
                      "--convert-to", format, "--outdir", QString::fromStdString(outDir.string()),
                      QString::fromStdString(input.string())});
    if (!p.waitForFinished(kConversionMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "soffice did not finish within " << kConversionMs / 1000 << " s";
        return {};
    }
    const QString extension = format.section(':', 0, 0);
    const auto out = outDir / (input.stem().string() + "." + extension.toStdString());
    if (p.exitCode() != 0 || !std::filesystem::exists(out)) {
        ADD_FAILURE() << "soffice failed (" << p.exitCode() << "): " << p.readAll().toStdString();
        return {};
    }
    return out;
}

// ---- A flat ODF text document, read far enough to give each character's seven formats.

using Props = std::map<QString, QString>;

class FlatOdf {
public:
    explicit FlatOdf(const QByteArray& xml) { parse(xml); }

    // The document as spans, paragraph ends as "\n" at the end of the span before them.
    std::vector<Span> spans() const;
    QString error;

private:
    struct Style {
        QString parent;
        Props props;
    };
    struct Piece {
        QString text;
        Props props;
    };

    void parse(const QByteArray& xml);
    Props resolve(const QString& family, const QString& name, int depth = 0) const;
    Fmt formatOf(const Props& p, bool asian) const;

    std::map<QString, QString> fontFamilies_; // font face name -> family
    std::map<QString, Style> styles_;         // "family/name" -> style
    Props defaults_;                          // the default paragraph style's text properties
    std::vector<std::vector<Piece>> paragraphs_;
};

void FlatOdf::parse(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    QString styleKey;                // the style whose properties are being read
    bool inDefault = false;          // in the default paragraph style
    std::vector<QString> spanStyles; // open spans in the body
    QString paragraphStyle;
    bool inParagraph = false;
    auto attr = [&](const char* name) { return r.attributes().value(name).toString(); };
    auto add = [&](const QString& text) {
        Props p = defaults_;
        for (const auto& [k, v] : resolve("paragraph", paragraphStyle))
            p[k] = v;
        for (const QString& s : spanStyles)
            for (const auto& [k, v] : resolve("text", s))
                p[k] = v;
        paragraphs_.back().push_back({text, p});
    };
    while (!r.atEnd()) {
        r.readNext();
        const QString name = r.qualifiedName().toString();
        if (r.isStartElement()) {
            if (name == "style:font-face") {
                QString family = attr("svg:font-family");
                if (family.size() >= 2 && family.startsWith('\'') && family.endsWith('\''))
                    family = family.mid(1, family.size() - 2);
                fontFamilies_[attr("style:name")] = family;
            } else if (name == "style:default-style") {
                inDefault = attr("style:family") == "paragraph";
            } else if (name == "style:style") {
                styleKey = attr("style:family") + "/" + attr("style:name");
                styles_[styleKey].parent = attr("style:parent-style-name");
            } else if (name == "style:text-properties") {
                Props& target = inDefault ? defaults_ : styles_[styleKey].props;
                if (inDefault || !styleKey.isEmpty())
                    for (const auto& a : r.attributes())
                        target[a.qualifiedName().toString()] = a.value().toString();
            } else if (name == "text:p" || name == "text:h") {
                inParagraph = true;
                paragraphStyle = attr("text:style-name");
                paragraphs_.emplace_back();
            } else if (inParagraph && name == "text:span") {
                spanStyles.push_back(attr("text:style-name"));
            } else if (inParagraph && name == "text:tab") {
                add("\t");
            } else if (inParagraph && name == "text:line-break") {
                add(QString(QChar::LineSeparator));
            } else if (inParagraph && name == "text:s") {
                const int n = attr("text:c").isEmpty() ? 1 : attr("text:c").toInt();
                add(QString(n, u' '));
            }
        } else if (r.isEndElement()) {
            if (name == "style:default-style")
                inDefault = false;
            else if (name == "style:style")
                styleKey.clear();
            else if (name == "text:p" || name == "text:h")
                inParagraph = false;
            else if (inParagraph && name == "text:span")
                spanStyles.pop_back();
        } else if (r.isCharacters() && inParagraph) {
            add(r.text().toString());
        }
    }
    if (r.hasError()) error = r.errorString();
}

Props FlatOdf::resolve(const QString& family, const QString& name, int depth) const {
    const auto it = styles_.find(family + "/" + name);
    if (name.isEmpty() || it == styles_.end() || depth > 20) return {};
    Props p = resolve(family, it->second.parent, depth + 1);
    for (const auto& [k, v] : it->second.props)
        p[k] = v;
    return p;
}

Fmt FlatOdf::formatOf(const Props& p, bool asian) const {
    auto get = [&](const char* western, const char* korean) {
        const auto it = p.find(asian ? korean : western);
        return it == p.end() ? QString() : it->second;
    };
    Fmt f;
    const QString face = get("style:font-name", "style:font-name-asian");
    const auto family = fontFamilies_.find(face);
    f.font = (family == fontFamilies_.end() ? face : family->second).toStdString();
    QString size = get("fo:font-size", "style:font-size-asian");
    if (size.endsWith("pt")) f.size = size.chopped(2).toDouble();
    const QString weight = get("fo:font-weight", "style:font-weight-asian");
    f.bold = weight == "bold" || weight.toInt() >= 600;
    f.italic = get("fo:font-style", "style:font-style-asian") == "italic";
    const auto underline = p.find("style:text-underline-style");
    f.underline = underline != p.end() && underline->second != "none";
    const auto strike = p.find("style:text-line-through-style");
    f.strike = strike != p.end() && strike->second != "none";
    const auto color = p.find("fo:color");
    if (color != p.end() && color->second.size() == 7) {
        const QColor c(color->second);
        f.color = Rgb{c.red(), c.green(), c.blue()};
    }
    return f;
}

bool isKorean(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3400 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x1100 && c <= 0x11FF);
}
bool isLatinLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0x24F);
}

std::vector<Span> FlatOdf::spans() const {
    std::vector<Span> spans;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
        if (i > 0) {
            if (spans.empty()) spans.push_back({"", {}});
            spans.back().text += "\n";
        }
        // Spaces, digits, symbols and emoji take the formats of the text before them, as
        // LibreOffice lays them out.
        bool asian = false;
        for (const Piece& piece : paragraphs_[i]) {
            for (const char32_t c : piece.text.toUcs4()) {
                if (isKorean(c))
                    asian = true;
                else if (isLatinLetter(c))
                    asian = false;
                const Fmt f = formatOf(piece.props, asian);
                const std::string text = QString::fromUcs4(&c, 1).toStdString();
                if (!spans.empty() && spans.back().format == f)
                    spans.back().text += text;
                else
                    spans.push_back({text, f});
            }
        }
    }
    return spans;
}

// ---- The tests.

class LibreOffice : public ::testing::Test {
protected:
    testing_support::TempFolder dir;
    std::filesystem::path profile() const { return dir / "profile"; }
};

// Korean Hangul and Hanja, a compatibility ideograph, Latin text, characters outside code
// page 949, each of the seven formats, the fonts 굴림 and 바탕 and a Latin font.
std::vector<Span> writtenPage() {
    const Fmt g = fmt("굴림", 10), b = fmt("바탕", 14), a = fmt("Arial", 11);
    return {
        {"한자 공부 ", g},
        {"漢字", Fmt(g).b()},
        {" \uF900 ", b},
        {"樂", Fmt(b).i()},
        {" Latin ", a},
        {"bold", Fmt(a).b()},
        {" 丂", Fmt(b).u()},
        {" 😀\n", Fmt(g).s()},
        {"빨강", Fmt(g).c(255, 0, 0)},
        {"\tgreen", Fmt(a).c(0, 128, 0)},
        {"\u2028줄 ", fmt("굴림", 20).b().i().u().s().c(0, 0, 255)},
        {"9pt", fmt("Arial", 9)},
        {"\n\n끝", fmt("바탕", 12)},
    };
}

TEST_F(LibreOffice, OpensOurPagesWithTheirTextAndFormats) {
    QTextDocument doc;
    doc.setDefaultFont(QFont("굴림", 12));
    build(doc, writtenPage());
    const auto page = dir / "page.rtf";
    testing_support::writeBytes(page, notes::writeRtf(doc));

    const auto fodt = convert(page, "fodt", dir.path(), profile());
    ASSERT_FALSE(fodt.empty());
    QFile f(QString::fromStdString(fodt.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const FlatOdf odf(f.readAll());
    ASSERT_TRUE(odf.error.isEmpty()) << odf.error.toStdString();
    EXPECT_EQ(odf.spans(), spansOf(doc));
}

TEST_F(LibreOffice, WritesPagesThatReadWithTheirTextAndFormats) {
    // LibreOffice writes RTF from a document we made for it.
    const auto source = dir / "libreoffice_source.fodt";
    std::filesystem::copy_file(fixturePath("libreoffice_source.fodt"), source);
    const auto rtf = convert(source, "rtf", dir / "out", profile());
    ASSERT_FALSE(rtf.empty());
    const auto bytes = platform::readFile(rtf);
    ASSERT_TRUE(bytes);
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(*bytes, doc));
    EXPECT_EQ(spansOf(doc), libreOfficeSpans());

    // And the page we save from it opens in LibreOffice as LibreOffice's own did.
    const auto saved = dir / "saved.rtf";
    testing_support::writeBytes(saved, notes::writeRtf(doc));
    const auto fodt = convert(saved, "fodt", dir / "out", profile());
    ASSERT_FALSE(fodt.empty());
    QFile f(QString::fromStdString(fodt.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(FlatOdf(f.readAll()).spans(), libreOfficeSpans());
}

} // namespace
