#include "records/default_records.h"

#include <string>

#include "records/module_state.h"
#include "records/record_fields.h"

namespace vesk {

namespace {

std::string Spaces(std::size_t n) { return std::string(n, ' '); }
std::string Zeros(std::size_t n) { return std::string(n, '\0'); }
std::string Ones(std::size_t n) { return std::string(n, '\xFF'); }
std::string Byte(unsigned char b) { return std::string(1, static_cast<char>(b)); }

// Symbol code 18 as a 2-byte field.
std::string Symbol18() { return Byte(18) + Byte(0); }
// Six 0 bytes, then twelve 255 bytes.
std::string Subclass18() { return Zeros(6) + Ones(12); }

// Name, position, four unnamed bytes and comment: the first 58 bytes of
// D100 to D104, D107 and D151 to D155.
std::string FixedHead() { return Spaces(6) + Zeros(8) + Zeros(4) + Spaces(40); }

// D108 to D110 from the position to the country code.
std::string PositionToCountry(const std::string& marker) {
  return Zeros(8) + marker + marker + FloatBytes(0.0f) + Spaces(2) + Spaces(2);
}

// D151 to D155 from the proximity distance to the class code.
std::string AviationTail(unsigned char userClass) {
  return FloatBytes(0.0f) + Spaces(30) + Spaces(24) + Spaces(2) + Zeros(2) + Spaces(2) + Zeros(1) +
         Byte(userClass);
}

}  // namespace

void Initialize_TemplateTable() {
  TemplateTable = std::make_unique<TemplateDictionary>();
  TemplateDictionary& t = *TemplateTable;
  // 10^25 worked out in double precision, narrowed to single precision.
  const std::string marker = FloatBytes(static_cast<float>(1.0e25));
  const std::string distance = FloatBytes(0.0f);
  const std::string sixEmptyStrings = Zeros(6);

  t.SetValue("D100", FixedHead());
  t.SetValue("D101", FixedHead() + distance + Byte(18));
  t.SetValue("D102", FixedHead() + distance + Symbol18());
  t.SetValue("D103", FixedHead() + Byte(0) + Byte(0));
  t.SetValue("D104", FixedHead() + distance + Symbol18() + Byte(3));
  t.SetValue("D105", Zeros(8) + Symbol18() + Zeros(1));
  t.SetValue("D106", Byte(0) + Zeros(13) + Zeros(8) + Symbol18() + Zeros(1) + Zeros(1));
  t.SetValue("D107", FixedHead() + Byte(0) + Byte(0) + distance + Byte(0));
  t.SetValue("D108", Byte(0) + Byte(0xFF) + Byte(0) + Byte(0x60) + Symbol18() + Subclass18() +
                         PositionToCountry(marker) + sixEmptyStrings);
  t.SetValue("D109", Byte(1) + Byte(0) + Byte(0x1F) + Byte(0x70) + Symbol18() + Subclass18() +
                         PositionToCountry(marker) + Ones(4) + sixEmptyStrings);
  t.SetValue("D110", Byte(1) + Byte(0) + Byte(0) + Byte(0x80) + Symbol18() + Subclass18() +
                         PositionToCountry(marker) + Ones(4) + marker + Ones(4) + Zeros(2) + sixEmptyStrings);
  t.SetValue("D150", Spaces(6) + Spaces(2) + Byte(4) + Zeros(8) + Zeros(2) + Spaces(24) + Spaces(2) +
                         Spaces(30) + Spaces(40));
  t.SetValue("D151", FixedHead() + AviationTail(2));
  t.SetValue("D152", FixedHead() + AviationTail(4));
  t.SetValue("D154", FixedHead() + AviationTail(4) + Symbol18());
  t.SetValue("D155", FixedHead() + AviationTail(4) + Symbol18() + Byte(3));
  t.SetValue("D200", Byte(0));
  t.SetValue("D201", Byte(0) + Spaces(20));
  t.SetValue("D202", Zeros(1));
  t.SetValue("D210", Byte(3) + Byte(0) + Subclass18() + Zeros(1));
}

}  // namespace vesk
