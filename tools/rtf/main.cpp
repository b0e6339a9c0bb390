// tarvik-rtf --text FILE | --json FILE
//
// Prints a notes page as the program's RTF reader sees it. --text prints the plain text, one
// line feed after each paragraph (line breaks inside a paragraph are line feeds too), tabs as
// tabs, in UTF-8. --json prints a JSON array of runs of equal format:
//   {"text", "font", "size_pt", "bold", "italic", "underline", "strike", "color"}
// where color is [r, g, b] or null for the automatic colour, and a paragraph's end is a "\n"
// in the text of the run before it. Damaged RTF prints what could be read; the exit status is
// 1 only when the file cannot be read at all or is not RTF, and 2 for a wrong command line.
#include "notes/pages.h"
#include "notes/rtf_reader.h"
#include "platform/files.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Format {
    std::optional<std::string> font;
    std::optional<double> size;
    bool bold = false, italic = false, underline = false, strike = false;
    std::optional<QColor> color;
    friend bool operator==(const Format&, const Format&) = default;
};

Format formatOf(const QTextCharFormat& f) {
    Format r;
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) r.font = families.first().toStdString();
    if (f.fontPointSize() > 0) r.size = f.fontPointSize();
    r.bold = f.fontWeight() >= QFont::DemiBold;
    r.italic = f.fontItalic();
    r.underline = f.fontUnderline();
    r.strike = f.fontStrikeOut();
    if (f.foreground().style() != Qt::NoBrush) r.color = f.foreground().color();
    return r;
}

struct Run {
    Format format;
    QString text;
};

std::vector<Run> runsOf(const QTextDocument& doc) {
    std::vector<Run> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin()) {
            if (runs.empty()) runs.push_back({formatOf(b.previous().charFormat()), {}});
            runs.back().text += u'\n';
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const Format f = formatOf(frag.charFormat());
            if (!runs.empty() && runs.back().format == f)
                runs.back().text += frag.text();
            else
                runs.push_back({f, frag.text()});
        }
    }
    if (!doc.isEmpty() && !runs.empty()) runs.back().text += u'\n';
    return runs;
}

void appendJsonString(std::string& out, const std::string& utf8) {
    out += '"';
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

std::string json(const QTextDocument& doc) {
    std::string out = "[";
    bool first = true;
    for (const Run& r : runsOf(doc)) {
        out += first ? "\n" : ",\n";
        first = false;
        // U+2028 (a line break inside a paragraph) is written escaped, so that the output
        // stays one run per line for any JSON reader.
        std::string text = r.text.toStdString();
        out += "{\"text\": ";
        std::string escaped;
        appendJsonString(escaped, text);
        for (std::size_t p = escaped.find("\xE2\x80\xA8"); p != std::string::npos;
             p = escaped.find("\xE2\x80\xA8", p))
            escaped.replace(p, 3, "\\u2028");
        out += escaped;
        out += ", \"font\": ";
        if (r.format.font)
            appendJsonString(out, *r.format.font);
        else
            out += "null";
        out += ", \"size_pt\": ";
        if (r.format.size) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", *r.format.size);
            out += buf;
        } else {
            out += "null";
        }
        auto flag = [&](const char* name, bool v) {
            out += ", \"";
            out += name;
            out += v ? "\": true" : "\": false";
        };
        flag("bold", r.format.bold);
        flag("italic", r.format.italic);
        flag("underline", r.format.underline);
        flag("strike", r.format.strike);
        out += ", \"color\": ";
        if (r.format.color) {
            const QColor& c = *r.format.color;
            out += "[" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " +
                   std::to_string(c.blue()) + "]";
        } else {
            out += "null";
        }
        out += '}';
    }
    out += first ? "]\n" : "\n]\n";
    return out;
}

std::string plainText(const QTextDocument& doc) {
    if (doc.isEmpty()) return {};
    QString text;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString t = b.text();
        t.replace(QChar::LineSeparator, u'\n');
        text += t;
        text += u'\n';
    }
    return text.toStdString();
}

int usage() {
    std::fputs("usage: tarvik-rtf --text FILE\n       tarvik-rtf --json FILE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const std::string_view mode = argv[1];
    if (mode != "--text" && mode != "--json") return usage();
    const char* path = argv[2];

    const std::optional<std::string> bytes = platform::readFile(path, notes::kMaxPageBytes);
    if (!bytes) {
        std::fprintf(stderr, "tarvik-rtf: cannot read %s\n", path);
        return 1;
    }
    // Text documents need the application's fonts; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    QTextDocument doc;
    if (!notes::readRtf(*bytes, doc)) {
        std::fprintf(stderr, "tarvik-rtf: %s is not an RTF file\n", path);
        return 1;
    }
    const std::string out = mode == "--text" ? plainText(doc) : json(doc);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
