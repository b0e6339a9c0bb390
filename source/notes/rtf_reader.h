// Reading notes pages: RTF as the Windows rich-edit control, WordPad and LibreOffice write it.
#pragma once

#include <QTextDocument>
#include <string_view>

namespace notes {

// Reads RTF bytes into doc (doc is cleared first). Returns false when the bytes are not RTF at
// all (do not start with "{\rtf" after optional whitespace) and leaves doc empty; damaged RTF
// still returns true with what could be read.
//
// Text keeps its font name, size, bold, italic, strikethrough, underline, colour, highlight,
// superscript and subscript, raise; hidden text is kept as an object that takes no room.
// Paragraphs keep alignment, indents, spacing and tab stops; list items of both kinds of list
// become items of text lists, their markers not text. Pictures are kept with the document as
// they came (see rtf_pictures.h). A format the page leaves at its automatic value (the
// automatic colour, say) is left unset in the document, so the box shows its own default
// there.
//
// Build the document without a layout (not yet shown in a box): a laid-out document is laid
// out again as it is filled.
bool readRtf(std::string_view bytes, QTextDocument& doc);

} // namespace notes
