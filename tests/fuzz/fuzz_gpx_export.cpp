// The GPX text of any waypoint records under any waypoint layout, and of any
// route rows under any route header type and route protocol, is well-formed
// XML with its root in the GPX 1.1 namespace, with one wpt per waypoint.
//
// Input: 4 bytes of set-up, then items until the input ends.
//   0 waypoint layout (mod 16)   1 route header type (mod 3)
//   2 bit 0: the routes hold links (A201)   3 the waypoint or route
//     row to export (bit 7: all)
//   item: kind byte (mod 3: waypoint, route header row, route waypoint or
//     link row), a counted record; 16 items at most.
#include <libxml/parser.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "codec_target.h"
#include "documents/gpx_export.h"
#include "fuzz_support.h"
#include "records/class_tables.h"
#include "records/module_state.h"
#include "records/record_layouts.h"

namespace {

using namespace vesk;
using fuzz::Check;

// What the parse of one text found: the elements of one local name, and
// whether the root is in the GPX 1.1 namespace and the text is well-formed.
struct Parse {
  const char* Name;
  int Count = 0;
  bool Root = true, RootInGpx = false, Error = false;
};

void startElement(void* context, const xmlChar* name, const xmlChar*, const xmlChar* uri, int,
                  const xmlChar**, int, int, const xmlChar**) {
  auto* parse = static_cast<Parse*>(context);
  if (parse->Root)
    parse->RootInGpx =
        uri && std::strcmp(reinterpret_cast<const char*>(uri), "http://www.topografix.com/GPX/1/1") == 0;
  parse->Root = false;
  if (std::strcmp(reinterpret_cast<const char*>(name), parse->Name) == 0) ++parse->Count;
}

void error(void* context, const char* message, ...) {
  static_cast<Parse*>(context)->Error = true;
  std::fputs(message, stderr);
}

// Reads the whole text with libxml2, the parser of the xmllint the tests
// check GPX files with; counts the elements of the given local name. One
// parser for the run: making one costs as much as a reading.
int CountElements(const std::string& text, const char* name) {
  static Parse parse{nullptr};
  static xmlParserCtxtPtr parser = [] {
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = startElement;
    handler.error = error;
    handler.fatalError = error;
    return xmlCreatePushParserCtxt(&handler, &parse, nullptr, 0, nullptr);
  }();
  parse = Parse{name};
  xmlCtxtResetPush(parser, nullptr, 0, nullptr, nullptr);
  xmlParseChunk(parser, text.data(), static_cast<int>(text.size()), 1);
  Check(parser->wellFormed && !parse.Error, "the GPX text is well-formed XML");
  Check(parse.RootInGpx, "the root is in the GPX 1.1 namespace");
  return parse.Count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    fuzz::StartRecordState();
    return true;
  }();
  (void)started;
  fuzz::Input in(data, size);
  const std::string waypointType(kWaypointRecordTypeCodes[in.Byte() % kWaypointRecordTypeCodes.size()]);
  const std::string routeType(kRouteHeaderRecordTypeCodes[in.Byte() % kRouteHeaderRecordTypeCodes.size()]);
  const bool links = in.Byte() & 1;
  const uint8_t choice = in.Byte();
  const int32_t first = (choice & 0x80) ? -1 : choice;

  // The layouts are chosen anew only when the types change.
  static std::string selected;
  if (selected != waypointType + routeType) {
    selected = waypointType + routeType;
    for (auto code : kWaypointRecordTypeCodes) ProtocolTable->SetValue(std::string(code), false);
    for (auto code : kRouteHeaderRecordTypeCodes) ProtocolTable->SetValue(std::string(code), false);
    ProtocolTable->SetValue(waypointType, true);
    ProtocolTable->SetValue(routeType, true);
    Set_Waypoint_Record_Type();
    Set_Route_Record_Type();
    Initialize_Class_Tables();
  }

  // Every record goes through the same code: a few dozen reach all of it, and
  // a thousand tiny ones would only make each input slower.
  constexpr int kMostItems = 16;
  StringArray waypoints;
  RouteTable routes;
  for (int items = 0; items < kMostItems && !in.Empty(); ++items) {
    const uint8_t kind = in.Byte() % 3;
    std::string record = in.Counted();
    if (kind == 0) waypoints.push_back(record);
    if (kind == 1) routes.AppendRow(record.empty() ? std::string(1, '\0') : record, "");
    if (kind == 2) routes.AppendRow("", record);
  }

  const GpxText waypointGpx = WaypointGpxText(waypoints, first);
  if (first < 0 || static_cast<std::size_t>(first) < waypoints.size()) {
    const int expected = first < 0 ? static_cast<int>(waypoints.size()) : 1;
    Check(CountElements(waypointGpx.Text, "wpt") == expected, "one wpt per waypoint");
    Check(!waypointGpx.BaseName.empty() && waypointGpx.BaseName.find('/') == std::string::npos &&
              waypointGpx.BaseName.find('\0') == std::string::npos,
          "the file name stays in the folder");
  } else {
    Check(waypointGpx.Text.empty(), "no text for a waypoint outside the document");
  }
  const GpxText routeGpx = RouteGpxText(routes, links, first);
  if (first < 0 || first < routes.RowCount()) {
    CountElements(routeGpx.Text, "rtept");
    Check(!routeGpx.BaseName.empty() && routeGpx.BaseName.find('/') == std::string::npos &&
              routeGpx.BaseName.find('\0') == std::string::npos,
          "the file name stays in the folder");
  } else {
    Check(routeGpx.Text.empty(), "no text for a route outside the document");
  }
  return 0;
}
