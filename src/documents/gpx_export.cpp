#include "documents/gpx_export.h"

#include <sys/stat.h>

#include <QLabel>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "documents/positions.h"
#include "documents/preference_state.h"
#include "platform/new_file.h"
#include "platform/number_format.h"
#include "platform/text.h"
#include "records/field_readers.h"
#include "records/module_state.h"
#include "records/record_fields.h"
#include "records/show_message.h"
#include "shell/window1.h"

namespace vesk {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r";
constexpr const char* kGpxNamespace = "http://www.topografix.com/GPX/1/1";
constexpr const char* kGpxxNamespace = "http://www.garmin.com/xmlschemas/GpxExtensions/v3";
constexpr const char* kNumberPattern = "-####0.00";

std::function<void(const std::string&)> namingHook;

void appendCodePoint(std::string& out, char32_t c) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    // As references, so that a reader keeps them as they are and the file's
    // own line ends stay the only raw CRs.
    case '\r': out += "&#13;"; return;
    case '\n': out += "&#10;"; return;
    default: break;
  }
  // XML 1.0 holds no other C0 control, no surrogate and neither U+FFFE nor U+FFFF.
  if ((c < 0x20 && c != '\t') || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) return;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string creator() {
  return "Vesk " + Str(VeskVersionMajor) + "." + Str(VeskVersionMinor) + "." + Str(VeskVersionRevision);
}

// The raw position text "lat lon", split at its first blank.
std::pair<std::string, std::string> latitudeAndLongitude(const std::string& record) {
  std::string position = Get_Position(record, true);
  std::size_t blank = position.find(' ');
  if (blank == std::string::npos) return {position, {}};
  std::string longitude = position.substr(blank + 1);
  // Just west of the antimeridian rounds up to 180, which GPX leaves out of
  // its range; -180 is the same meridian.
  if (longitude == "180.000000") longitude = "-180.000000";
  return {position.substr(0, blank), std::move(longitude)};
}

void appendPointStart(std::string& out, const char* element, const std::string& record) {
  auto [latitude, longitude] = latitudeAndLongitude(record);
  out += '<';
  out += element;
  out += " lat=\"";
  out += latitude;
  out += "\" lon=\"";
  out += longitude;
  out += "\">\r";
}

void appendTextLine(std::string& out, const char* element, const std::string& bytes) {
  out += '<';
  out += element;
  out += '>';
  AppendXmlText(out, bytes);
  out += "</";
  out += element;
  out += ">\r";
}

// A record's name as a file name in the document folder: UTF-8 as the screen
// shows it, with no "/" or NUL that would lead out of the folder or cut the
// name, and no leading "." that would hide the file.
std::string fileBaseName(const std::string& name, const char* fallback) {
  std::string base = FromScreenText(ToScreenText(name));
  for (char& c : base)
    if (c == '/' || c == '\0') c = '_';
  if (!base.empty() && base.front() == '.') base.front() = '_';
  // A name that shows as nothing (a byte-order mark alone) would leave ".gpx".
  return base.empty() ? fallback : base;
}

bool itemExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Names, creates and writes the file; returns its name, or nothing after a
// failure has been shown.
std::optional<std::string> writeGpxFile(const GpxText& gpx) {
  std::string folder = PreferenceDocumentFolder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::error_code error;
  if (PreferenceDocumentFolder.empty() || !std::filesystem::is_directory(folder, error)) {
    Show_Message("Vesk is unable to access the " + PreferenceDocumentFolder + " folder.");
    return std::nullopt;
  }
  int32_t number = 0;
  auto fileName = [&] { return gpx.BaseName + (number == 0 ? "" : "-" + Str(number)) + ".gpx"; };
  auto nextFree = [&] {
    while (itemExists(folder + fileName())) ++number;
  };
  nextFree();
  NewFile file;
  if (!file.Create(folder)) {
    Show_Message("Vesk was unable to write to the file " + fileName() + ".");
    return std::nullopt;
  }
  if (!file.WriteAll(gpx.Text)) {
    Show_Message("An error occurred while writing " + fileName() + ".");
    return std::nullopt;
  }
  for (;;) {
    if (namingHook) namingHook(folder + fileName());
    NewFile::Naming naming = file.Name(folder + fileName());
    if (naming == NewFile::Naming::Named) return fileName();
    if (naming == NewFile::Naming::Failed) {
      Show_Message("Vesk was unable to write to the file " + fileName() + ".");
      return std::nullopt;
    }
    // Taken since it was found free: the next free suffix.
    ++number;
    nextFree();
  }
}

// Writes the file and shows "Waypoint exported to ..." for one record, or
// "3 waypoints exported to ..." for all.
void exportAndReport(const GpxText& gpx, bool one, const char* kind, int32_t count, const char* singular,
                     const char* plural) {
  if (gpx.Text.empty()) return;
  std::optional<std::string> name = writeGpxFile(gpx);
  if (!name) return;
  std::string what = one ? std::string(kind) : Str(count) + " " + (count == 1 ? singular : plural);
  Window1().Label5->setText(ToScreenText(what + " exported to " + *name));
}

}  // namespace

void AppendXmlText(std::string& out, const std::string& bytes) {
  bool ascii = true;
  for (unsigned char c : bytes)
    if (c >= 0x80) ascii = false;
  if (ascii) {
    for (unsigned char c : bytes) appendCodePoint(out, c);
    return;
  }
  QString text = ToScreenText(bytes);
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
      ++i;
    }
    appendCodePoint(out, c);
  }
}

GpxText WaypointGpxText(const StringArray& waypoints, int32_t first) {
  const bool all = first < 0;
  if (!all && static_cast<std::size_t>(first) >= waypoints.size()) return {};
  GpxText gpx{{}, all ? "Waypoints" : "Waypoint"};
  std::string& out = gpx.Text;
  out.reserve(256 + (all ? waypoints.size() : 1) * 160);
  out += kDeclaration;
  out += "<gpx version=\"1.1\" creator=\"" + creator() + "\" xmlns=\"" + kGpxNamespace +
         "\" xmlns:gpxx=\"" + kGpxxNamespace + "\">\r";
  const std::size_t from = all ? 0 : static_cast<std::size_t>(first);
  const std::size_t to = all ? waypoints.size() : from + 1;
  for (std::size_t i = from; i < to; ++i) {
    const std::string& record = waypoints[i];
    appendPointStart(out, "wpt", record);
    std::string name = Get_Waypoint_Name(record);
    float elevation = Get_Waypoint_Elevation(record);
    std::string comment = Get_Waypoint_Comment(record);
    float depth = Get_Waypoint_Depth(record);
    // GPX wants the elevation before the name.
    if (elevation != kNoValueMarker) out += "<ele>" + Format(elevation, kNumberPattern) + "</ele>\r";
    appendTextLine(out, "name", name);
    if (!comment.empty()) appendTextLine(out, "cmt", comment);
    if (depth != kNoValueMarker) {
      out += "<extensions>\r<gpxx:WaypointExtension>\r<gpxx:Depth>";
      out += Format(depth, kNumberPattern);
      out += "</gpxx:Depth>\r</gpxx:WaypointExtension>\r</extensions>\r";
    }
    out += "</wpt>\r";
    if (!all) gpx.BaseName = fileBaseName(name, "Waypoint");
  }
  out += "</gpx>\r";
  return gpx;
}

GpxText RouteGpxText(const RouteTable& routes, bool links, int32_t first) {
  const bool all = first < 0;
  const int32_t rows = routes.RowCount();
  if (!all && first >= rows) return {};
  GpxText gpx{{}, all ? "Routes" : "Route"};
  std::string& out = gpx.Text;
  const int32_t start = all ? 0 : first;
  out.reserve(256 + static_cast<std::size_t>(all ? rows : 64) * 100);
  out += kDeclaration;
  out += "<gpx version=\"1.1\" creator=\"" + creator() + "\" xmlns=\"" + kGpxNamespace + "\">\r";
  out += "<rte>\r";
  int32_t counter = 0;
  for (int32_t i = start; i < rows; ++i) {
    const RouteRow& row = routes.Rows[static_cast<std::size_t>(i)];
    if (!row[0].empty()) {
      if (!all && i > start) break;
      if (all && i >= 1) out += "</rte>\r<rte>\r";
      std::string name = Get_Route_Name(row[0]);
      appendTextLine(out, "name", name);
      std::string comment = Get_Route_Comment(row[0]);
      if (!comment.empty()) appendTextLine(out, "cmt", comment);
      if (!all) gpx.BaseName = fileBaseName(name, "Route");
      counter = 0;
      continue;
    }
    ++counter;
    if (links && counter % 2 == 0) continue;
    const std::string& record = row[1];
    appendPointStart(out, "rtept", record);
    appendTextLine(out, "name", Get_Waypoint_Name(record));
    out += "</rtept>\r";
  }
  out += "</rte>\r</gpx>\r";
  return gpx;
}

void Export_Waypoints(int32_t first) {
  exportAndReport(WaypointGpxText(WaypointArray, first), first >= 0, "Waypoint", WaypointCount, "waypoint",
                  "waypoints");
}

void Export_Routes(int32_t first) {
  // Under A201 every second row after a header is a link between two points.
  exportAndReport(RouteGpxText(RouteArray, RouteArrayTransferProtocol == "A201", first), first >= 0, "Route",
                  RouteCount, "route", "routes");
}

void SetGpxNamingHookForTesting(std::function<void(const std::string& path)> hook) {
  namingHook = std::move(hook);
}

}  // namespace vesk
