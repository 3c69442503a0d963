#include "platform/number_format.h"

namespace vesk {

std::string Format(double, const std::string&) { return {}; }
std::string Str(int64_t value) { return std::to_string(value); }

}  // namespace vesk
