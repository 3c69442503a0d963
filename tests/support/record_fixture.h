#pragma once
// Shared set-up for the record tests: the scratch block, the default records,
// a protocol table with the record type codes, and byte-pattern helpers.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "records/module_state.h"
#include "support/scripted_presenter.h"

namespace vesk::test {

// Bytes from a pattern such as "20x6 00x12 51 59 04 69": hexadecimal bytes,
// each optionally repeated with xN.
std::string Bytes(const std::string& pattern);

// Text followed by one NUL.
std::string Nul(const std::string& text);

// A protocol table holding the 20 record type codes, D120, A200 and A201, all
// false except the codes given.
void MakeProtocolTable(std::initializer_list<std::string> trueCodes);

// Makes code the only true waypoint code and selects its layout and class
// tables; the same for a route header code (D210 left as it is).
void SelectWaypointType(const std::string& code);
void SelectRouteType(const std::string& code);

// The record bytes of a float and of a 16-bit integer.
std::string F32(float value);
std::string I16(int16_t value);

// As after start-up with no document: the module state back to its start,
// then the scratch block, the default records and the protocol table built.
void StartEmptyDocument();

// The module state back to its start, the scratch block, the default records
// and a protocol table of the record type codes, all false.
class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScriptedPresenter presenter;
};

}  // namespace vesk::test
