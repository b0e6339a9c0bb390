// The window's layout: every element's name, place and size, font and tab position, as plain
// values (no Qt), so that tools that must draw or measure as the window does read the same
// table.
#pragma once

#include "store/names.h"

#include <array>

namespace window {

// Places and sizes are given in twips, 15 to a device-independent pixel.
constexpr int tw(int twips) {
    return (twips + 7) / 15;
}
inline constexpr int kClientWidth = 10770;
inline constexpr int kClientHeight = 6945;

// The layout: every widget's name, place and size in twips within its container, its font when
// it has one of its own (otherwise the font of Frame1), and its place in the tab order (0: not
// in it; elements that cannot take the focus are left out of the chain).

struct Place {
    int left, top, width, height;
};
struct Font {
    const char* face = nullptr; // a Windows name; nullptr: the container's font
    double points = 0;
    bool bold = false;
};
struct Spec {
    const char* name;
    Place place;
    Font font{};
    int tab = 0;
};

namespace layout {
// clang-format off
//                         name            left   top  width height  font                   tab
constexpr Spec Frame1     {"Frame1",      {    0,    0, 10740, 6915}, {"돋움", 9}};
constexpr Spec 메뉴얼박스 {"메뉴얼박스",  { 4680,  480,  5805, 5640}, {},                     1};
constexpr Spec 폰트색     {"폰트색",      { 9720, 6150,   735,  465}, {"굴림", 9},            2};
constexpr Spec 폰트설정   {"폰트설정",    { 8760, 6150,   900,  465}, {"굴림", 9},            3};
constexpr Spec 편집       {"편집",        { 7680, 6150,  1020,  465}, {"굴림", 9, true},      4};
constexpr Spec 다음글자   {"다음글자",    { 1200, 5640,  1920,  975}, {},                     5};
//                         grade boxes 급수1 to 급수11: tab 6 to 16, places in kGradeBoxes
constexpr Spec 완료체크   {"완료체크",    { 3360, 4320,  1215,  375}, {},                    17};
constexpr Spec 완료초기화 {"완료초기화",  { 2310, 1680,  1230,  255}, {"돋움", 8.25},        18};
constexpr Spec 취소버튼   {"취소버튼",    { 6600, 6150,  1020,  465}, {"굴림", 9, true},     19};
constexpr Spec 상세버튼   {"상세버튼",    { 4680, 6150,  1215,  465}, {"궁서체", 9.75},      20};
constexpr Spec 검색음     {"검색음",      { 4680,  180,   375,  270}, {},                    21};
constexpr Spec 검색       {"검색",        { 5100,  180,   735,  270}, {},                    22};
constexpr Spec 획수검색   {"획수검색",    { 6540,  180,   975,  270}, {},                    23};
constexpr Spec 획수       {"획수",        { 6120,  180,   375,  270}, {},                    24};
constexpr Spec 훈음보기   {"훈음보기",    { 3240, 5880,  1095,  585}, {"궁서체", 9.75},      25};
constexpr Spec 훈음       {"훈음",        {  240, 4800,  3975,  375}, {"돋움", 12}};
constexpr Spec 사용예     {"사용예",      {  120, 5160,  4335,  375}, {"돋움", 12}};
constexpr Spec 소한글자   {"소한글자",    { 3480, 3360,   615,  495}, {"바탕체", 18}};
constexpr Spec Frame2     {"Frame2",      { 1080, 2640,  2175, 2055}};
constexpr Spec 한글자     {"한글자",      {  120,  240,  1935, 1695}, {"궁서체", 80.25}};  // in Frame2
constexpr Spec 급수라벨   {"급수라벨",    { 1320,  120,   735,  225}, {"돋움", 8.25}};     // in Frame2
constexpr Spec Frame3     {"Frame3",      {  360,  360,  3735, 2055}};
constexpr Spec 글자수     {"글자수",      { 2280, 1440,  1335,  255}};                     // in Frame3
constexpr Spec Frame4     {"Frame4",      { 2280, 1680,  6015, 1095}};
constexpr Spec Label2     {"Label2",      {  240,  360,  5535,  495}, {"휴먼편지체", 18}}; // in Frame4

// The grade boxes in Frame3, box 1 first, in three columns, each 255 twips high.
constexpr int kGradeBoxHeight = 255;
constexpr int kFirstGradeBoxTab = 6;
constexpr std::array<Place, store::kGradeBoxCount> kGradeBoxes = {{
    { 240,  360,  735, kGradeBoxHeight}, { 240,  720,  975, kGradeBoxHeight},
    { 240, 1080,  735, kGradeBoxHeight}, { 240, 1440,  735, kGradeBoxHeight},
    {1440,  360,  855, kGradeBoxHeight}, {1440,  720,  735, kGradeBoxHeight},
    {1440, 1080,  855, kGradeBoxHeight}, {1440, 1440,  735, kGradeBoxHeight},
    {2520,  360,  855, kGradeBoxHeight}, {2520,  720,  735, kGradeBoxHeight},
    {2520, 1080,  855, kGradeBoxHeight},
}};
// clang-format on
} // namespace layout

} // namespace window
