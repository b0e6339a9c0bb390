// tarvik-rtf --blocks: a page as one JSON object per paragraph.
#pragma once

#include <QTextDocument>
#include <string>

namespace rtf_tool {

std::string blocksJson(const QTextDocument& doc);

} // namespace rtf_tool
