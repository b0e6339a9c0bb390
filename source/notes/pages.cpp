#include "notes/pages.h"

#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"
#include "platform/cp949.h"

namespace notes {

platform::ReadStatus Open메뉴얼(const store::AppPaths& paths, platform::QtRichTextBox& box,
                                std::string_view 메뉴얼이름) {
    box.clear();
    if (!store::hasNotesPage(paths, 메뉴얼이름)) return {};
    const platform::FileContent page =
        platform::readWholeFile(*paths.notesPage(메뉴얼이름), kMaxPageBytes);
    if (!page.status.whole()) return page.status;
    if (!readRtf(page.bytes, box.document())) box.setPlainText(platform::decodeCp949(page.bytes));
    box.contentReplaced();
    return page.status;
}

platform::WriteResult Save메뉴얼(const store::AppPaths& paths, const platform::QtRichTextBox& box,
                                 std::string_view 메뉴얼이름) {
    const auto page = paths.notesPage(메뉴얼이름);
    if (!page) {
        std::string message = "\"";
        message += 메뉴얼이름;
        message +=
            "\"의 노트를 저장하지 못했습니다: 이 글자는 Data 폴더의 파일 이름이 될 수 없습니다";
        return {false, std::move(message), 0};
    }
    return platform::writeFileAtomically(*page, writeRtf(box.document()));
}

} // namespace notes
