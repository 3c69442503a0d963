#pragma once
// GPX 1.1 export of the document's waypoints and routes into the document folder.
#include <cstdint>
#include <functional>
#include <string>

#include "records/module_state.h"

namespace vesk {

// first 0 or more: the one waypoint at that index of WaypointArray; below 0:
// every waypoint. Writes a new file and shows the result in the status line,
// or a failure with Show_Message.
void Export_Waypoints(int32_t first);
// first 0 or more: the route whose header is at that row of RouteArray; below
// 0: every route.
void Export_Routes(int32_t first);

// The whole text of a GPX file, and the file's base name: the record's name
// for one record ("Waypoint" or "Route" when it reads empty), "Waypoints" or
// "Routes" for all. Nothing (empty text) for an index outside the records.
// Built from the records given, read under the selected layouts, with no
// window and no file.
struct GpxText {
  std::string Text;
  std::string BaseName;
};
GpxText WaypointGpxText(const StringArray& waypoints, int32_t first);
// links: every second row after a header is a route link (A201).
GpxText RouteGpxText(const RouteTable& routes, bool links, int32_t first);

// Record bytes as XML character data in UTF-8 (valid UTF-8 kept, other bytes
// read as Latin-1): markup characters escaped, characters XML cannot hold left out.
void AppendXmlText(std::string& out, const std::string& bytes);

// Tests: runs just before the written file is given the name path.
void SetGpxNamingHookForTesting(std::function<void(const std::string& path)> hook);

}  // namespace vesk
