#include "notes/pages.h"

#include "notes/rtf_builder.h"
#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"
#include "platform/cp949.h"

#include <QTextBlock>
#include <QTextList>

namespace notes {

QFont pageFont() {
    QFont f(QStringLiteral("돋움"));
    f.setPointSizeF(9);
    return f;
}

namespace {

// Plain text, its lines ending in LF or CR LF, with LF ends and bounded as the RTF reader
// bounds a page (rtf_builder.h): a line of more than
// kMaxParagraphCharacters characters goes on in a new paragraph (a save writes the line end
// there), a word longer than kMaxUnbrokenCharacters gets a place the box may break it at
// after every kMaxUnbrokenCharacters characters (not saved), and past kMaxParagraphs lines
// each kFoldedParagraphs further lines are shown as one paragraph, their ends as line breaks
// (saved as line ends again).
QString boundedPlainText(const QString& text) {
    using namespace rtf;
    // Written through a pointer: each mark and each line the bound ends adds one character to
    // the text, a CR LF takes one away.
    const qsizetype n = text.size();
    QString out(n + n / qsizetype(kMaxUnbrokenCharacters) + n / qsizetype(kMaxParagraphCharacters) +
                    16,
                Qt::Uninitialized);
    QChar* to = out.data();
    const QChar* from = text.constData();
    std::size_t blocks = 1, blockChars = 0, lineChars = 0, unbroken = 0, folded = 0;
    const auto lineEnd = [&] {
        unbroken = lineChars = 0;
        if (blocks < kMaxParagraphs) {
            *to++ = u'\n';
            ++blocks;
            blockChars = 0;
        } else if (++folded >= kFoldedParagraphs || blockChars >= kMaxParagraphCharacters) {
            *to++ = u'\n';
            folded = blockChars = 0;
        } else {
            *to++ = QChar::LineSeparator;
            ++blockChars;
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = from[i];
        if (c == u'\r' && i + 1 < n && from[i + 1] == u'\n') continue; // CR LF: one end
        if (c == u'\n') {
            lineEnd();
            continue;
        }
        // The second half of a character beyond the first plane counts with the first.
        if (c.isLowSurrogate() && i > 0 && from[i - 1].isHighSurrogate()) {
            *to++ = c;
            continue;
        }
        if (lineChars >= kMaxParagraphCharacters) lineEnd();
        *to++ = c;
        ++lineChars;
        ++blockChars;
        if (c == u' ' || c == u'\t') {
            unbroken = 0;
        } else if (++unbroken == kMaxUnbrokenCharacters) {
            *to++ = QChar::ObjectReplacementCharacter;
            unbroken = 0;
        }
    }
    out.truncate(to - out.constData());
    return out;
}

// The document's text as plain text saves it: the places the box may break a long word at
// are no text.
QString savedPlainText(const QTextDocument& doc) {
    QString text = doc.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

} // namespace

PageFormat readPage(std::string_view bytes, QTextDocument& doc) {
    if (readRtf(bytes, doc)) return PageFormat::Rtf;
    // Lines may end in CR LF (one line end, as boundedPlainText reads them).
    doc.setPlainText(boundedPlainText(QString::fromStdString(platform::decodeCp949(bytes))));
    return PageFormat::PlainText;
}

PageRead readPageFile(const store::AppPaths& paths, std::string_view 메뉴얼이름,
                      QTextDocument& doc) {
    if (!store::hasNotesPage(paths, 메뉴얼이름)) return {};
    const platform::FileContent page =
        platform::readWholeFile(*paths.notesPage(메뉴얼이름), kMaxPageBytes);
    if (!page.status.whole()) return {page.status};
    return {page.status, readPage(page.bytes, doc)};
}

platform::ReadStatus Open메뉴얼(const store::AppPaths& paths, rich_text::QtRichTextBox& box,
                                std::string_view 메뉴얼이름, PageFormat* format) {
    // The page is read into a document of its own, which nothing lays out while it is filled,
    // and handed to the box (and so to the window) once.
    std::unique_ptr<QTextDocument> doc = box.newDocument();
    const PageRead page = readPageFile(paths, 메뉴얼이름, *doc);
    if (page.status.whole())
        box.adoptDocument(std::move(doc));
    else
        box.clear();
    if (format) *format = page.status.whole() ? page.format : PageFormat::Rtf;
    return page.status;
}

namespace {

bool isBlack(const QBrush& b) {
    return b.style() == Qt::SolidPattern && b.color().rgb() == QColor(Qt::black).rgb();
}

// True when the text's format says nothing plain text cannot: the document's own font and
// size, black or no colour.
bool isPlainFormat(const QTextCharFormat& f, const QFont& font) {
    const auto props = f.properties();
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        switch (it.key()) {
        case QTextFormat::ForegroundBrush:
            if (!isBlack(f.foreground())) return false;
            break;
        case QTextFormat::FontFamilies:
            if (f.fontFamilies().toStringList() != QStringList{font.family()}) return false;
            break;
        case QTextFormat::FontPointSize:
            if (f.fontPointSize() != font.pointSizeF()) return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

PageFormat formatToWrite(const QTextDocument& doc, PageFormat read) {
    if (read == PageFormat::Rtf) return PageFormat::Rtf;
    const QFont font = doc.defaultFont();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.textList() || !b.blockFormat().properties().isEmpty()) return PageFormat::Rtf;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (!isPlainFormat(it.fragment().charFormat(), font)) return PageFormat::Rtf;
    }
    if (!platform::fitsCp949(savedPlainText(doc).toStdString())) return PageFormat::Rtf;
    return PageFormat::PlainText;
}

std::string renderPage(const QTextDocument& doc, PageFormat format) {
    if (format == PageFormat::Rtf) return writeRtf(doc);
    QString text = savedPlainText(doc);
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return platform::encodeCp949(text.toStdString()).bytes;
}

std::string_view extensionOf(PageFormat format) {
    return format == PageFormat::Rtf ? ".rtf" : ".txt";
}

platform::WriteResult Save메뉴얼(const store::AppPaths& paths, const rich_text::QtRichTextBox& box,
                                 std::string_view 메뉴얼이름, PageFormat read) {
    const auto page = paths.notesPage(메뉴얼이름);
    if (!page) {
        std::string message = "\"";
        message += 메뉴얼이름;
        message += "\"의 ";
        message += kNotesNotSaved;
        message += ": 이 글자는 Data 폴더의 파일 이름이 될 수 없습니다";
        return {false, std::move(message), 0};
    }
    const QTextDocument& doc = box.document();
    return platform::writeFileAtomically(*page, renderPage(doc, formatToWrite(doc, read)));
}

} // namespace notes
