// The document file reader on any bytes: no crash and no leak. A loaded
// document written again gives the same bytes after the version, and reads
// back as the same document; cut by a byte or followed by one, it is damaged.
// Nothing after a waypoint count of 0 is the one empty document.
//
// Input: the file's bytes.
#include <string>
#include <string_view>

#include "codec_target.h"
#include "documents/document_codec.h"
#include "fuzz_support.h"

namespace {

using namespace vesk;
using fuzz::Check;

DocumentReading Read(std::string_view bytes) {
  DocumentContent content;
  return ReadDocumentFile(bytes, content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  DocumentContent content;
  const DocumentReading reading = ReadDocumentFile(input, content);
  Check(reading != DocumentReading::ReadError, "bytes in memory read without error");
  if (reading == DocumentReading::Damaged) return 0;
  Check(IsDocumentWaypointType(content.WaypointType), "a read document has a waypoint type");
  if (reading == DocumentReading::Empty) {
    Check(size == 10 && content.Waypoints.empty() && content.Routes.Empty(),
          "the empty document is a header, a type and a count of 0");
    return 0;
  }

  int32_t headers = 0;
  for (const RouteRow& row : content.Routes.Rows) {
    Check(row[0].empty() || row[1].empty(), "a row holds one column");
    headers += row[0].empty() ? 0 : 1;
  }
  Check(headers == content.RouteCount, "every route starts with its header");
  Check(content.Routes.Empty() || !content.Routes.Rows[0][0].empty(), "the first row starts a route");
  Check(!content.Waypoints.empty() || !content.RouteProtocol.empty(),
        "a document without waypoints has routes");
  Check(DocumentLimitMessage(content).empty(), "what was read fits the file");

  // A route section without rows is not written again: its ten bytes go.
  const std::string again = DocumentFileBytes(content);
  const bool rowless = !content.RouteProtocol.empty() && content.RouteCount == 0;
  Check(again.compare(4, std::string::npos, input.substr(4, size - 4 - (rowless ? 10 : 0))) == 0,
        "the writer gives back the bytes read");
  DocumentContent copy;
  const DocumentReading reread = ReadDocumentFile(again, copy);
  if (rowless && content.Waypoints.empty()) {
    Check(reread == DocumentReading::Empty, "a document of nothing opens as the empty document");
  } else {
    Check(reread == DocumentReading::Loaded, "the copy opens");
    if (rowless) {
      content.RouteProtocol.clear();
      content.RouteHeaderType.clear();
    }
    Check(copy == content, "the copy gives the same document");
  }

  Check(Read(input.substr(0, size - 1)) == DocumentReading::Damaged, "a document cut by a byte is damaged");
  Check(Read(std::string(input) + '\x01') == DocumentReading::Damaged, "a byte after the end is damage");
  return 0;
}
