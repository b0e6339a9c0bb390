// Writing notes pages as RTF that the Windows rich-edit control, WordPad and LibreOffice open.
#pragma once

#include <QTextDocument>
#include <string>

namespace notes {

// Writes the document as RTF bytes: code page 949 text under a Korean font table, with the
// seven formats of each run (font name, size, bold, italic, strikethrough, underline, colour).
// A format the document leaves unset is written as the document's default font and size, and
// an unset colour as the automatic colour. Sizes are kept to the half point. The same document
// always gives the same bytes.
std::string writeRtf(const QTextDocument& doc);

} // namespace notes
