#include "store/tables.h"

#include "store/numbers.h"

namespace store {

long CurrentNumber::numeric() const {
    if (const int* i = std::get_if<int>(&value_)) return *i;
    return readNumber(std::get<std::string>(value_));
}

} // namespace store
