/*
 * Implements GpxTest: it resets program state, points the document folder at a temporary
 * directory, fixes the version and the record layouts, and builds waypoint records from Wpt values
 * into WaypointArray and RouteArray. Written files are checked by running xmllint against the
 * bundled schema and gpsbabel to turn them into CSV, whose rows are parsed and compared with the
 * expected points. TearDown also checks every .gpx file that a test neither checked itself nor
 * marked as Foreign.
 */
#include "gpx_fixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "documents/preference_state.h"
#include "platform/text.h"
#include "records/module_state.h"
#include "records/record_fields.h"
#include "shell/window1.h"
#include "support/program_state.h"

namespace vesk::test {

namespace {

// The GPX 1.1 schema with Garmin's GpxExtensions v3, kept with the tests so
// that every run validates against it.
std::optional<std::string> schemaPath() {
  std::filesystem::path schema =
      std::filesystem::path(VESK_SOURCE_DIR) / "tests" / "schemas" / "gpx-1.1-with-gpxx-v3.xsd";
  if (std::filesystem::exists(schema)) return schema.string();
  return std::nullopt;
}

struct ToolRun {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

ToolRun run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  ToolRun result;
  // After a 60 s timeout the result keeps Exit -1 and empty output, and a crash also gives -1, so
  // the callers' exit check fails in both cases.
  if (!process.waitForFinished(60000)) return result;
  result.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Out = process.readAllStandardOutput().toStdString();
  result.Err = process.readAllStandardError().toStdString();
  return result;
}

std::string semicircleBytes(double degrees) {
  // Degrees map to 32-bit semicircles, with 180 degrees as 2^31, so 1 degree becomes 11930465
  // after llround.
  auto value = static_cast<int32_t>(std::llround(degrees * 2147483648.0 / 180.0));
  std::string out(4, '\0');
  std::memcpy(out.data(), &value, 4);  // the test machine is little-endian
  return out;
}

// The fields of one CSV line (quotes doubled inside quoted fields).
std::vector<std::string> csvFields(const std::string& line) {
  // Starts with one empty field, so an empty line gives one empty field and each comma outside
  // quotes opens the next field.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      // A doubled quote inside quotes adds one quote: "a""b",c gives a"b and c.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return std::stod(text);
}

void expectPoints(const std::vector<ReadPoint>& read, const std::vector<Wpt>& expected, bool routes,
                  const std::string& fileName) {
  SCOPED_TRACE(fileName);
  ASSERT_EQ(read.size(), expected.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    const Wpt& w = expected[i];
    const ReadPoint& r = read[i];
    SCOPED_TRACE("point " + std::to_string(i));
    // Unless the test sets ReadName, the expected name is the record name as it shows on screen,
    // passed through ToScreenText and then FromScreenText.
    std::string name = w.ReadName.value_or(FromScreenText(ToScreenText(w.Name)));
    if (!name.empty()) {  // GPSBabel makes up a name for an empty one
      EXPECT_EQ(r.Name, name);
    }
    EXPECT_NEAR(r.Lat, w.Lat, 1e-6);
    EXPECT_NEAR(r.Lon, w.Lon, 1e-6);
    // Only name and position are compared for route points.
    if (routes) continue;
    if (w.Ele) {
      ASSERT_TRUE(r.Ele.has_value());
      EXPECT_NEAR(*r.Ele, *w.Ele, 0.05 + 1e-9);  // unicsv writes one decimal
    } else {
      EXPECT_FALSE(r.Ele.has_value());
    }
    std::string comment = w.ReadComment.value_or(FromScreenText(ToScreenText(w.Comment)));
    // Without a name GPSBabel may take the comment for the name.
    if (!comment.empty() && !(name.empty() && r.Name == comment)) {
      EXPECT_EQ(r.Description, comment);
    }
    if (w.Depth) {
      ASSERT_TRUE(r.Depth.has_value());
      EXPECT_NEAR(*r.Depth, *w.Depth, 0.005);
    } else {
      EXPECT_FALSE(r.Depth.has_value());
    }
  }
}

}  // namespace

bool OraclesAvailable(std::string* why) {
  std::string missing;
  // Each missing tool or the missing schema is added to the reason, and the read-back checks are
  // skipped rather than failed when any of them is missing.
  if (QStandardPaths::findExecutable("xmllint").isEmpty()) missing += " xmllint";
  if (QStandardPaths::findExecutable("gpsbabel").isEmpty()) missing += " gpsbabel";
  if (!schemaPath()) missing += " tests/schemas/gpx-1.1-with-gpxx-v3.xsd";
  if (why) *why = "not at hand:" + missing;
  return missing.empty();
}

std::string Lines(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r') c = '\n';
  return out;
}

void GpxTest::SetUp() {
  ResetProgramState();
  RecordTest::SetUp();
  ASSERT_TRUE(dir.isValid());
  // folder_ ends with a slash, so callers join file names to it by plain concatenation.
  folder_ = dir.path().toStdString() + "/";
  PreferenceDocumentFolder = folder_;
  // The saved version comes back in TearDown; 2.3.4 is the creator that the expected heads spell
  // out.
  versions_[0] = VeskVersionMajor;
  versions_[1] = VeskVersionMinor;
  versions_[2] = VeskVersionRevision;
  VeskVersionMajor = 2;
  VeskVersionMinor = 3;
  VeskVersionRevision = 4;
  // Setting CR to a carriage return alone makes exports end their lines with CR, which tests check
  // before Lines maps them to LF.
  CR = "\r";
  WaypointCount = RouteCount = RouteRecordCount = 0;
  SelectWaypointType("D108");
  SelectRouteType("D202");
  RouteArrayTransferProtocol = "A200";
  // A known standing text in Label5 shows whether a failed export left the status line alone.
  Window1().Label5->setText(QStringLiteral("standing"));
}

void GpxTest::TearDown() {
  // Every file an export wrote is valid GPX that GPSBabel reads.
  if (OraclesAvailable())
    for (const std::string& name : GpxFiles())
      if (name.ends_with(".gpx") && !Foreign.count(name) && !checked_.count(name)) {
        expectValid(name);
        readBack(name, false);
      }
  VeskVersionMajor = versions_[0];
  VeskVersionMinor = versions_[1];
  VeskVersionRevision = versions_[2];
  WaypointCount = RouteCount = RouteRecordCount = 0;
  PreferenceDocumentFolder.clear();
  DestroyWindow1();
  RecordTest::TearDown();
}

std::string GpxTest::Record(const Wpt& w) {
  std::string r = TemplateTable->Value(WaypointRecordType);
  // Variable-length layouts keep the template up to the first variable field, then append name,
  // comment and two empty NUL-terminated strings; fixed layouts pad the name to 6 bytes and the
  // comment to 40.
  if (Wpt_Type_Name_Flag) {
    r = r.substr(0, static_cast<std::size_t>(Wpt_Type_Variable_Length_Fields) - 1) + Nul(w.Name) +
        Nul(w.Comment) + Nul("") + Nul("");
  } else {
    std::string name = w.Name, comment = w.Comment;
    name.resize(6, ' ');
    comment.resize(40, ' ');
    EXPECT_TRUE(PutFieldBytes(r, Wpt_Type_Name, name));
    if (Wpt_Type_Comment) {
      EXPECT_TRUE(PutFieldBytes(r, Wpt_Type_Comment, comment));
    }
  }
  EXPECT_TRUE(PutFieldBytes(r, Wpt_Type_Position, semicircleBytes(w.Lat) + semicircleBytes(w.Lon)));
  if (Wpt_Type_Elevation) {
    // A missing elevation or depth is stored as kNoValueMarker, which the export leaves out of the
    // file.
    EXPECT_TRUE(PutFieldBytes(r, Wpt_Type_Elevation, F32(w.Ele.value_or(kNoValueMarker))));
  }
  if (Wpt_Type_Depth) {
    EXPECT_TRUE(PutFieldBytes(r, Wpt_Type_Depth, F32(w.Depth.value_or(kNoValueMarker))));
  }
  return r;
}

void GpxTest::AddWaypoint(const Wpt& w) {
  WaypointArray.push_back(Record(w));
  WaypointCount = static_cast<int32_t>(WaypointArray.size());
}

void GpxTest::AddRoute(const std::string& header, const std::vector<Wpt>& points, bool links) {
  RouteArray.AppendRow(header, "");
  for (std::size_t i = 0; i < points.size(); ++i) {
    // A link row goes before every point but the first, so n points get n-1 link rows.
    if (links && i > 0) RouteArray.AppendRow("", TemplateTable->Value("D210"));
    RouteArray.AppendRow("", Record(points[i]));
  }
  ++RouteCount;
  RouteRecordCount = RouteArray.RowCount();
}

std::string GpxTest::Folder() const { return folder_; }

std::string GpxTest::Read(const std::string& fileName) const {
  QFile file(QString::fromStdString(folder_ + fileName));
  // A missing file reads as "(missing)", so a comparison fails showing that value instead of
  // stopping the test.
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll().toStdString();
}

std::vector<std::string> GpxTest::GpxFiles() const {
  std::vector<std::string> names;
  // Lists every name in the folder, not only .gpx files, sorted so that tests can compare whole
  // lists.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string GpxTest::Status() const { return Window1().Label5->text().toStdString(); }

void GpxTest::expectValid(const std::string& fileName) {
  checked_.insert(fileName);
  ToolRun lint = run("xmllint", {"--noout", "--schema", QString::fromStdString(*schemaPath()),
                             QString::fromStdString(folder_ + fileName)});
  EXPECT_EQ(lint.Exit, 0) << fileName << ": " << lint.Err;
}

std::vector<ReadPoint> GpxTest::readBack(const std::string& fileName, bool routes) {
  QStringList arguments;
  if (routes) arguments << "-r";
  // -r makes gpsbabel read routes instead of waypoints, and -F - sends the unicsv output to
  // standard output.
  arguments << "-i" << "gpx" << "-f" << QString::fromStdString(folder_ + fileName) << "-o" << "unicsv"
            << "-F" << "-";
  ToolRun babel = run("gpsbabel", arguments);
  EXPECT_EQ(babel.Exit, 0) << fileName << ": " << babel.Err;
  std::vector<ReadPoint> points;
  std::istringstream lines(babel.Out);
  std::string line;
  std::vector<std::string> columns;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first line holds the column names; each later line is one point whose fields are matched
    // by column name, so the column order does not matter.
    if (columns.empty()) {
      columns = csvFields(line);
      continue;
    }
    std::vector<std::string> fields = csvFields(line);
    // Short rows are padded with empty fields so that every column index is valid.
    fields.resize(columns.size());
    ReadPoint p;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string& c = columns[i];
      if (c == "Name") p.Name = fields[i];
      if (c == "Latitude") p.Lat = std::stod(fields[i]);
      if (c == "Longitude") p.Lon = std::stod(fields[i]);
      if (c == "Altitude") p.Ele = number(fields[i]);
      if (c == "Description") p.Description = fields[i];
      if (c == "Depth") p.Depth = number(fields[i]);
    }
    points.push_back(p);
  }
  return points;
}

void GpxTest::expectReadBack(const std::string& fileName, const std::vector<Wpt>& expected, bool routes) {
  std::string why;
  if (!OraclesAvailable(&why)) {
    // Prints a skip line instead of calling GTEST_SKIP, so the rest of the test keeps running.
    std::cout << "[ SKIPPED  ] schema and read-back of " << fileName << ": " << why << "\n";
    return;
  }
  expectValid(fileName);
  expectPoints(readBack(fileName, routes), expected, routes, fileName);
}

void GpxTest::ExpectWaypointsReadBack(const std::string& fileName, const std::vector<Wpt>& expected) {
  expectReadBack(fileName, expected, false);
}

void GpxTest::ExpectRoutePointsReadBack(const std::string& fileName, const std::vector<Wpt>& expected) {
  expectReadBack(fileName, expected, true);
}

}  // namespace vesk::test
