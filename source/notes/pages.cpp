#include "notes/pages.h"

#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"
#include "platform/cp949.h"

namespace notes {

void Open메뉴얼(const store::AppPaths& paths, platform::QtRichTextBox& box,
                std::string_view 메뉴얼이름) {
    box.clear();
    if (!store::hasNotesPage(paths, 메뉴얼이름)) return;
    const auto bytes = platform::readFile(*paths.notesPage(메뉴얼이름), kMaxPageBytes);
    if (!bytes) return;
    if (!readRtf(*bytes, box.document())) box.setPlainText(platform::decodeCp949(*bytes));
    box.contentReplaced();
}

platform::WriteResult Save메뉴얼(const store::AppPaths& paths, const platform::QtRichTextBox& box,
                                 std::string_view 메뉴얼이름) {
    const auto page = paths.notesPage(메뉴얼이름);
    if (!page) {
        return {false, "cannot save the notes page of \"" + std::string(메뉴얼이름) +
                           "\": it cannot be a file name"};
    }
    return platform::writeFileAtomically(*page, writeRtf(box.document()));
}

} // namespace notes
