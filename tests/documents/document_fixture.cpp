/*
 * This fixture resets all program state for each test. It starts an empty document with the
 * preferences pointing at the test folder, and sets version 1.2.3, which becomes the file's first
 * bytes 01 02 03 00. SetWaypoints and SetRoutes fill the document globals directly, enabling the
 * types and raising ChangeFlag as an edit would. The byte helpers read and write raw files, and
 * Count and Counted build the big-endian 2-byte lengths of the file layout.
 */
#include "documents/document_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/protocol_table.h"
#include "documents/preference_state.h"
#include "records/default_records.h"
#include "records/record_layouts.h"
#include "shell/window1.h"
#include "support/program_state.h"
#include "support/record_fixture.h"

namespace vesk::test {

void DocumentTest::SetUp() {
  ResetProgramState();
  StartEmptyDocument();
  PreferenceDocumentFolder = Folder();
  PreferenceUnits = "Metric";
  PreferencePositionFormat = "Degrees";
  PreferencePlusMinus = false;
  VeskVersionMajor = 1;
  VeskVersionMinor = 2;
  VeskVersionRevision = 3;
}

void DocumentTest::TearDown() { DestroyWindow1(); }

void DocumentTest::SetWaypoints(const std::string& type, std::vector<std::string> records) {
  ProtocolTable->SetValue(type, true);
  Set_Waypoint_Record_Type();
  WaypointArrayRecordType = type;
  WaypointArray = std::move(records);
  WaypointCount = static_cast<int32_t>(WaypointArray.size());
  ChangeFlag = true;
}

// Rows with a non-empty column 0 are headers. For example, {header, ""} and {"", point} give
// RouteCount 1 and RouteRecordCount 2.
void DocumentTest::SetRoutes(const std::string& protocol, const std::string& headerType, RouteTable rows) {
  ProtocolTable->SetValue(headerType, true);
  Set_Route_Record_Type();
  RouteArrayTransferProtocol = protocol;
  RouteArrayRecordType = headerType;
  RouteArray = std::move(rows);
  RouteRecordCount = RouteArray.RowCount();
  RouteCount = 0;
  for (const RouteRow& row : RouteArray.Rows) RouteCount += row[0].empty() ? 0 : 1;
  ChangeFlag = true;
}

std::string DocumentTest::ReadBytes(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void DocumentTest::WriteBytes(const std::string& path, const std::string& bytes) const {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Names are sorted, so comparisons do not depend on the order of directory iteration.
std::vector<std::string> DocumentTest::FolderNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The high byte comes first. For example, 300 becomes 0x01 0x2C, and anything above 65535 loses
// its upper bits.
std::string Count(size_t value) {
  return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

std::string Counted(const std::string& bytes) { return Count(bytes.size()) + bytes; }

}  // namespace vesk::test
