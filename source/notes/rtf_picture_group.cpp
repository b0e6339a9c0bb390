// A picture group: {\pict <kind and header values> <data in hex digits, or \binN bytes>}.
#include "notes/rtf_destinations.h"

#include "platform/hex.h"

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
    QByteArray& data = picture_.data;
    data.reserve(data.size() + qsizetype(digits.size() / 2));
    for (const char c : digits) {
        const int v = platform::hexValue(c);
        if (v < 0) continue; // spaces between the digits
        if (pending_ < 0) {
            pending_ = v;
        } else {
            data += static_cast<char>(pending_ << 4 | v);
            pending_ = -1;
        }
    }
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
