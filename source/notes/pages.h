// Notes pages: one RTF file per character in the Data folder, named by the character.
#pragma once

#include "platform/files.h"
#include "platform/rich_text_box.h"
#include "store/paths.h"

#include <string_view>

namespace notes {

// The largest page that is read; a larger file is not shown (and so never saved over).
inline constexpr std::size_t kMaxPageBytes = 64u << 20;

// Shows the page of character 메뉴얼이름 in the box, or leaves the box empty when there is none
// or it cannot be read whole. A file that is not RTF shows as plain text. Tells which: Absent
// (no page), Whole (shown), or Failed with the reason (the box stays empty).
platform::ReadStatus Open메뉴얼(const store::AppPaths& paths, platform::QtRichTextBox& box,
                                std::string_view 메뉴얼이름);

// Writes the box's content as the page of character 메뉴얼이름, replacing the old page
// atomically (see platform::writeFileAtomically: a read-only page is not replaced, a link is
// saved through). A character that cannot be a plain file name in the Data folder, or that
// names one of the program's own files, is refused.
platform::WriteResult Save메뉴얼(const store::AppPaths& paths, const platform::QtRichTextBox& box,
                                 std::string_view 메뉴얼이름);

} // namespace notes
