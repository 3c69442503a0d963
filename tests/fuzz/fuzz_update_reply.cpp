// The update server's reply: the tests of its form and the version arithmetic.
//
// Input: the reply's bytes as the server sent them.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "shell/update_check.h"

namespace {

using vesk::fuzz::Check;

// The whole-number value of digits alone; -1 when anything else stands there.
double digitsValue(const std::string& text) {
  double value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  if (!vesk::Update_Reply_Is_Good(reply)) return 0;

  Check(reply.size() >= 5 && reply.size() <= 8, "a good reply has 5 to 8 characters");
  for (char c : reply) Check(c == '.' || (c >= '0' && c <= '9'), "a good reply holds only digits and full stops");
  const auto first = reply.find('.');
  const auto second = reply.find('.', first + 1);
  Check(first > 0 && second != std::string::npos && second + 1 < reply.size(),
        "a good reply has a major and two full stops, the second not last");

  const double number = vesk::Update_Version_Number(reply);
  Check(std::isfinite(number) && number >= 0 && number < 1e12, "the version number is a small non-negative number");
  // With exactly two full stops every part is a whole number.
  const std::string revision = reply.substr(second + 1);
  if (revision.find('.') == std::string::npos) {
    const double minor = first + 1 == second ? 0 : digitsValue(reply.substr(first + 1, second - first - 1));
    const double expected = (digitsValue(reply.substr(0, first)) * 100 + minor) * 100 + digitsValue(revision);
    Check(number == expected, "major, minor and revision carry into one number");
  }
  return 0;
}
