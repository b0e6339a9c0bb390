// The grade-selection reader on arbitrary bytes, with eleven boxes whose click handling
// records what it sees. A box only ever clicks on a real change of state, every state stays
// 0, 1 or 2, and the selection survives a save and a reload.
#include "fuzz_support.h"
#include "platform/elements.h"
#include "store/data_files.h"

#include <array>
#include <vector>

using fuzz_support::require;

namespace {

struct Boxes {
    std::array<platform::CheckBox, store::kGradeBoxCount> box;
    std::array<int, store::kGradeBoxCount>
        seen{};              // the state each box had at its last click (or at the start)
    std::vector<int> clicks; // which box clicked, in order
    bool sane = true;

    Boxes() {
        for (std::size_t i = 0; i < box.size(); ++i) {
            box[i].onClick = [this, i] {
                const int now = box[i].value();
                if (now == seen[i] || now < 0 || now > 2) sane = false;
                seen[i] = now;
                clicks.push_back(static_cast<int>(i));
            };
        }
    }
    store::GradeBoxes pointers() {
        store::GradeBoxes p{};
        for (std::size_t i = 0; i < box.size(); ++i)
            p[i] = &box[i];
        return p;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static fuzz_support::InputFile file("grade-selection");
    static fuzz_support::InputFile saved("grade-saved");
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);

    Boxes first;
    store::loadGradeSelection(first.pointers(), file.hold(input));
    require(first.sane, "a click is raised only by a change to a state from 0 to 2");

    // Reading the same file again ends in the same states: a box's state depends on the file
    // alone, not on what the box held before.
    std::array<int, store::kGradeBoxCount> after{};
    for (std::size_t i = 0; i < 11; ++i)
        after[i] = first.box[i].value();
    store::loadGradeSelection(first.pointers(), file.hold(input));
    require(first.sane, "a click is raised only by a change to a state from 0 to 2");
    for (std::size_t i = 0; i < 11; ++i)
        require(first.box[i].value() == after[i], "a second reading ends where the first did");

    Boxes second;
    store::loadGradeSelection(second.pointers(),
                              saved.hold(store::renderGradeSelection(first.pointers())));
    require(second.sane, "reloading clicks only on changes");
    for (std::size_t i = 0; i < 11; ++i)
        require(second.box[i].value() == first.box[i].value(), "save and reload agree");
    return 0;
}
