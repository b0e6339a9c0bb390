// A picture group: {\pict <kind and header values> <data in hex digits, or \binN bytes>}.
#include "notes/rtf_destinations.h"

#include "platform/hex.h"

#include <array>

namespace notes::rtf {

void PictureReader::begin() {
    picture_ = {};
    known_ = false;
    pending_ = -1;
}

void PictureReader::word(Kw kw, std::uint32_t value, bool hasParam, int param) {
    if (kw == Kw::PictKind) {
        picture_.kind = static_cast<PictureKind>(value);
        picture_.values[std::size_t(PictureValue::KindParameter)].reset();
        if (hasParam) picture_.set(PictureValue::KindParameter, param);
        known_ = true;
    } else if (kw == Kw::PictValue && hasParam) {
        picture_.set(static_cast<PictureValue>(value), param);
    }
}

void PictureReader::hex(std::string_view digits) {
    // The values of hex digits, and 16 for any other byte (spaces between digits).
    static const auto values = [] {
        std::array<std::uint8_t, 256> v{};
        v.fill(16);
        for (int c = 0; c < 256; ++c)
            if (platform::hexValue(char(c)) >= 0) v[c] = std::uint8_t(platform::hexValue(char(c)));
        return v;
    }();
    QByteArray& data = picture_.data;
    const qsizetype start = data.size();
    data.resize(start + qsizetype(digits.size() / 2) + 1);
    char* out = data.data() + start;
    for (const char c : digits) {
        const std::uint8_t v = values[static_cast<unsigned char>(c)];
        if (v == 16) continue;
        if (pending_ < 0) {
            pending_ = v;
        } else {
            *out++ = static_cast<char>(pending_ << 4 | v);
            pending_ = -1;
        }
    }
    data.resize(out - data.data());
}

void PictureReader::binary(std::string_view bytes) {
    pending_ = -1;
    picture_.data.append(bytes.data(), qsizetype(bytes.size()));
}

std::optional<Picture> PictureReader::end() {
    if (!known_ || picture_.data.isEmpty()) return std::nullopt;
    return std::move(picture_);
}

} // namespace notes::rtf
