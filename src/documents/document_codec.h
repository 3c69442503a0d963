#pragma once
// The document file's bytes and the document they hold, both ways, with no
// window, no dialog and no file: what File > Open and Save As are built on.
// Counts and lengths are 2-byte big-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/module_state.h"

namespace vesk {

// A document as its file holds it. A reader that stops at damage leaves the
// codes it had read, and none after them.
struct DocumentContent {
  std::string WaypointType;  // empty: the file ended before it
  bool WaypointCountRead = false;
  StringArray Waypoints;
  std::string RouteProtocol;  // empty: no route section
  std::string RouteHeaderType;
  RouteTable Routes;
  int32_t RouteCount = 0;  // the rows that start a route
  bool operator==(const DocumentContent& other) const {
    return WaypointType == other.WaypointType && WaypointCountRead == other.WaypointCountRead &&
           Waypoints == other.Waypoints && RouteProtocol == other.RouteProtocol &&
           RouteHeaderType == other.RouteHeaderType && Routes.Rows == other.Routes.Rows &&
           RouteCount == other.RouteCount;
  }
};

enum class DocumentReading {
  Loaded,
  Empty,  // nothing after a waypoint count of 0: not loaded, and no damage
  Damaged,
  ReadError,
};

// Where the reader takes its bytes from: memory, or a file read as it goes,
// so that a large file of other bytes is refused after its first few.
class DocumentSource {
 public:
  enum class Result { Read, End, Error };
  virtual ~DocumentSource() = default;
  // Puts the next count bytes into out; End when fewer are left.
  virtual Result Take(std::size_t count, std::string& out) = 0;
  // Read when at least one more byte follows.
  virtual Result Peek() = 0;
};

// The codes a document file may hold in each of its three code fields.
bool IsDocumentWaypointType(const std::string& code);
bool IsDocumentRouteProtocol(const std::string& code);
bool IsDocumentRouteHeaderType(const std::string& code);

DocumentReading ReadDocumentFile(DocumentSource& source, DocumentContent& content);
DocumentReading ReadDocumentFile(std::string_view bytes, DocumentContent& content);

// What keeps the document from fitting the 2-byte counts and lengths, or nothing.
std::string DocumentLimitMessage(const DocumentContent& content);
// The file's bytes, under the running program's version. The route section
// is written when the document holds a route.
std::string DocumentFileBytes(const DocumentContent& content);

}  // namespace vesk
