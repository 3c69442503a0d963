/*
 * Builds the status line's text from the document's counts, or from the row chosen in the waypoint
 * or route menu. Set_StatusText only assigns StatusText and shows nothing itself.
 */
#include "documents/status_line.h"

#include "documents/positions.h"
#include "documents/preference_state.h"
#include "platform/number_format.h"
#include "platform/popup_menu.h"
#include "records/module_state.h"
#include "shell/window1.h"

namespace vesk {

namespace {

std::string unitWord() {
  if (PreferenceUnits == "Metric") return " km";
  if (PreferenceUnits == "Nautical") return " nm";
  if (PreferenceUnits == "Statute") return " mi";
  // Any other unit preference gives no unit word, so the distance shows bare.
  return {};
}

}  // namespace

std::string Counted_Noun(int32_t count, const std::string& noun) {
  // Only exactly 1 takes the singular, so 0 gives "0 waypoints" and 2 gives "2 waypoints".
  return Str(count) + " " + noun + (count == 1 ? "" : "s");
}

void Set_StatusText(const std::string& kind) {
  if (kind == "RecordCount") {
    StatusText = Counted_Noun(WaypointCount, "waypoint") + " and " + Counted_Noun(RouteCount, "route");
  } else if (kind == "Position") {
    int32_t index = ChosenRowTag(*Window1().PopupMenu2);
    // A tag below zero or past the array's end leaves the earlier StatusText as it was.
    if (index < 0 || index >= static_cast<int32_t>(WaypointArray.size())) return;
    StatusText = "Position: " + Get_Position(WaypointArray[static_cast<size_t>(index)], false);
  } else if (kind == "Distance") {
    int32_t header = ChosenRowTag(*Window1().PopupMenu3);
    // The header is checked only for being negative before Get_Distance takes it.
    if (header < 0) return;
    StatusText = "Total distance: " + Format(Get_Distance(header), "#,###,##0.00") + unitWord();
  }
}

}  // namespace vesk
