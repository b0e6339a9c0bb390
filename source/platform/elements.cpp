#include "platform/elements.h"

#include "platform/utf8.h"

namespace platform {

void TextBox::setText(std::string text) {
    if (maxLength_ > 0) {
        std::size_t pos = 0;
        for (int n = 0; n < maxLength_ && pos < text.size(); ++n)
            nextCodePoint(text, pos);
        text.resize(pos);
    }
    assign(text_, text);
}

} // namespace platform
