// Reading notes pages: RTF as the Windows rich-edit control, WordPad and LibreOffice write it.
#pragma once

#include <QTextDocument>
#include <string_view>

namespace notes {

// Reads RTF bytes into doc (doc is cleared first). Returns false when the bytes are not RTF at
// all (do not start with "{\rtf" after optional whitespace) and leaves doc empty; damaged RTF
// still returns true with what could be read.
//
// Text keeps seven formats: font name, size, bold, italic, strikethrough, underline and colour.
// A format the page leaves at its automatic value (the automatic colour, say) is left unset in
// the document, so the box shows its own default there.
bool readRtf(std::string_view bytes, QTextDocument& doc);

} // namespace notes
