#pragma once
// Numbers written by a pattern, always in the C locale.
#include <cstdint>
#include <string>

namespace vesk {

// Pattern characters: "0" a digit always written, "#" a digit written only when
// significant, "," the thousands separator, "." the decimal point, a leading "-"
// a minus sign written for a negative value only. The last digit is rounded.
std::string Format(double value, const std::string& pattern);
// A whole number in decimal, without separators.
std::string Str(int64_t value);

}  // namespace vesk
