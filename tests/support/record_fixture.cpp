/*
 * Helpers that build record bytes by hand and set the module's global tables for record tests.
 * SetUp and StartEmptyDocument both reset the module state, make a MemoryBlock of 4 and build the
 * template table. They differ only in whether the protocol table is the program's own or the
 * all-false test one.
 */
#include "support/record_fixture.h"

#include <cstring>
#include <sstream>

#include "device/protocol_table.h"
#include "records/class_tables.h"
#include "records/default_records.h"
#include "records/record_layouts.h"

namespace vesk::test {

std::string Bytes(const std::string& pattern) {
  std::istringstream in(pattern);
  std::string token, out;
  // Each space-separated token is parsed separately: in "20x6" the x sits at index 2, so the count
  // is 6 and the byte is hex 20; a token with no x counts once.
  while (in >> token) {
    std::size_t x = token.find('x');
    int count = x == std::string::npos ? 1 : std::stoi(token.substr(x + 1));
    char byte = static_cast<char>(std::stoi(token.substr(0, x), nullptr, 16));
    out.append(static_cast<std::size_t>(count), byte);
  }
  return out;
}

std::string Nul(const std::string& text) { return text + std::string(1, '\0'); }

void MakeProtocolTable(std::initializer_list<std::string> trueCodes) {
  ProtocolTable = std::make_unique<ProtocolDictionary>();
  for (const char* code : {"A200", "A201", "D120"}) ProtocolTable->SetValue(code, false);
  for (auto code : kWaypointRecordTypeCodes) ProtocolTable->SetValue(std::string(code), false);
  for (auto code : kRouteHeaderRecordTypeCodes) ProtocolTable->SetValue(std::string(code), false);
  ProtocolTable->SetValue(std::string(kRouteLinkRecordTypeCode), false);
  // The given codes are set last, so they turn true even the codes set false above.
  for (const std::string& code : trueCodes) ProtocolTable->SetValue(code, true);
}

void SelectWaypointType(const std::string& code) {
  for (auto c : kWaypointRecordTypeCodes) ProtocolTable->SetValue(std::string(c), false);
  ProtocolTable->SetValue(code, true);
  Set_Waypoint_Record_Type();
  Initialize_Class_Tables();
}

void SelectRouteType(const std::string& code) {
  for (auto c : kRouteHeaderRecordTypeCodes) ProtocolTable->SetValue(std::string(c), false);
  ProtocolTable->SetValue(code, true);
  Set_Route_Record_Type();
}

std::string F32(float value) {
  std::string out(4, '\0');
  std::memcpy(out.data(), &value, 4);  // the test machine is little-endian
  return out;
}

std::string I16(int16_t value) {
  // Low byte first: -2 gives 0xFE then 0xFF, since the right shift keeps the sign.
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

void StartEmptyDocument() {
  ResetModuleState();
  M = std::make_unique<MemoryBlock>(4);
  Initialize_TemplateTable();
  Initialize_ProtocolTable();
}

void RecordTest::SetUp() {
  ResetModuleState();
  M = std::make_unique<MemoryBlock>(4);
  Initialize_TemplateTable();
  MakeProtocolTable({});
}

void RecordTest::TearDown() { ResetModuleState(); }

}  // namespace vesk::test
