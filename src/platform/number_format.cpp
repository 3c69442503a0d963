#include "platform/number_format.h"

#include <charconv>
#include <cmath>

namespace vesk {

std::string Format(double value, const std::string& pattern) {
  // A negative value is written with its minus sign whether or not the
  // pattern asks for one, so no value reads as its opposite.
  std::string body = pattern;
  if (!body.empty() && body.front() == '-') body.erase(0, 1);

  std::size_t point = body.find('.');
  std::string intPart = body.substr(0, point);
  std::string fracPart = point == std::string::npos ? std::string() : body.substr(point + 1);

  int minInt = 0;
  for (char c : intPart) minInt += c == '0';
  bool grouped = intPart.find(',') != std::string::npos;
  int minFrac = 0;
  int maxFrac = 0;
  for (char c : fracPart) {
    if (c == '0') minFrac = ++maxFrac;
    else if (c == '#') ++maxFrac;
  }

  bool negative = std::signbit(value) && value != 0.0;
  // Not printf: QApplication takes the user's locale for the C library, which
  // may write a decimal comma (and GPX needs the point).
  char buffer[512];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, maxFrac);
  std::string digits(buffer, written.ec == std::errc() ? written.ptr : buffer);
  std::size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : digits.substr(dot + 1);

  // Optional decimals are written only when significant.
  while (static_cast<int>(frac.size()) > minFrac && frac.back() == '0') frac.pop_back();
  if (whole == "0" && minInt == 0) whole.clear();
  while (static_cast<int>(whole.size()) < minInt) whole.insert(0, 1, '0');
  if (grouped) {
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, 1, ',');
  }

  std::string out;
  if (negative) out += '-';
  out += whole;
  if (!frac.empty()) out += '.' + frac;
  return out;
}

std::string Str(int64_t value) { return std::to_string(value); }

}  // namespace vesk
