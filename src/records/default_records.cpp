#include "records/default_records.h"

#include <string>

#include "records/module_state.h"
#include "records/record_fields.h"

namespace vesk {

namespace {

std::string spaces(std::size_t n) { return std::string(n, ' '); }
std::string zeros(std::size_t n) { return std::string(n, '\0'); }
std::string ones(std::size_t n) { return std::string(n, '\xFF'); }
std::string byte(unsigned char b) { return std::string(1, static_cast<char>(b)); }

// Symbol code 18 as a 2-byte field.
std::string symbol18() { return byte(18) + byte(0); }
// Six 0 bytes, then twelve 255 bytes.
std::string subclass18() { return zeros(6) + ones(12); }

// Name, position, four unnamed bytes and comment: the first 58 bytes of
// D100 to D104, D107 and D151 to D155.
std::string fixedHead() { return spaces(6) + zeros(8) + zeros(4) + spaces(40); }

// D108 to D110 from the position to the country code.
std::string positionToCountry(const std::string& marker) {
  return zeros(8) + marker + marker + FloatBytes(0.0f) + spaces(2) + spaces(2);
}

// D151 to D155 from the proximity distance to the class code.
std::string aviationTail(unsigned char userClass) {
  return FloatBytes(0.0f) + spaces(30) + spaces(24) + spaces(2) + zeros(2) + spaces(2) + zeros(1) +
         byte(userClass);
}

}  // namespace

void Initialize_TemplateTable() {
  TemplateTable = std::make_unique<TemplateDictionary>();
  TemplateDictionary& t = *TemplateTable;
  // 10^25 worked out in double precision, narrowed to single precision.
  const std::string marker = FloatBytes(static_cast<float>(1.0e25));
  const std::string distance = FloatBytes(0.0f);
  const std::string sixEmptyStrings = zeros(6);

  t.SetValue("D100", fixedHead());
  t.SetValue("D101", fixedHead() + distance + byte(18));
  t.SetValue("D102", fixedHead() + distance + symbol18());
  t.SetValue("D103", fixedHead() + byte(0) + byte(0));
  t.SetValue("D104", fixedHead() + distance + symbol18() + byte(3));
  t.SetValue("D105", zeros(8) + symbol18() + zeros(1));
  t.SetValue("D106", byte(0) + zeros(13) + zeros(8) + symbol18() + zeros(1) + zeros(1));
  t.SetValue("D107", fixedHead() + byte(0) + byte(0) + distance + byte(0));
  t.SetValue("D108", byte(0) + byte(0xFF) + byte(0) + byte(0x60) + symbol18() + subclass18() +
                         positionToCountry(marker) + sixEmptyStrings);
  t.SetValue("D109", byte(1) + byte(0) + byte(0x1F) + byte(0x70) + symbol18() + subclass18() +
                         positionToCountry(marker) + ones(4) + sixEmptyStrings);
  t.SetValue("D110", byte(1) + byte(0) + byte(0) + byte(0x80) + symbol18() + subclass18() +
                         positionToCountry(marker) + ones(4) + marker + ones(4) + zeros(2) + sixEmptyStrings);
  t.SetValue("D150", spaces(6) + spaces(2) + byte(4) + zeros(8) + zeros(2) + spaces(24) + spaces(2) +
                         spaces(30) + spaces(40));
  t.SetValue("D151", fixedHead() + aviationTail(2));
  t.SetValue("D152", fixedHead() + aviationTail(4));
  t.SetValue("D154", fixedHead() + aviationTail(4) + symbol18());
  t.SetValue("D155", fixedHead() + aviationTail(4) + symbol18() + byte(3));
  t.SetValue("D200", byte(0));
  t.SetValue("D201", byte(0) + spaces(20));
  t.SetValue("D202", zeros(1));
  t.SetValue("D210", byte(3) + byte(0) + subclass18() + zeros(1));
}

}  // namespace vesk
