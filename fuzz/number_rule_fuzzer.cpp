// The number rule on arbitrary text. Blanks count nowhere, so removing them changes nothing;
// a rendered value reads back as itself; and a plain integer reads as its value held to 16 bits.
#include "fuzz_support.h"
#include "store/numbers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using fuzz_support::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view field(reinterpret_cast<const char*>(bytes), size);
    const std::int16_t value = store::readNumber(field);

    std::string bare;
    for (char c : field)
        if (c != ' ' && c != '\t' && c != '\n') bare += c;
    require(store::readNumber(bare) == value, "blanks change nothing");
    const double raw = store::readNumberValue(field);
    const double rawBare = store::readNumberValue(bare);
    require(std::memcmp(&raw, &rawBare, sizeof raw) == 0 ||
                (std::isnan(raw) && std::isnan(rawBare)),
            "blanks change nothing before rounding either");

    require(store::readNumber(store::renderNumber(value)) == value, "a saved value reads back");

    // An optional sign and up to 15 digits: the value is exact, so compare with a plain reading.
    std::size_t i = (!bare.empty() && (bare[0] == '+' || bare[0] == '-')) ? 1 : 0;
    if (bare.size() > i && bare.size() - i <= 15 &&
        bare.find_first_not_of("0123456789", i) == std::string::npos) {
        long long n = std::stoll(bare.substr(i));
        if (bare[0] == '-') n = -n;
        const long long held = n > 32767 ? 32767 : n < -32768 ? -32768 : n;
        require(value == held, "a plain integer reads as itself, held to 16 bits");
    }
    return 0;
}
