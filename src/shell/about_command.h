#pragma once
// File > About: by the keys held, the serial-trace switch, the diagnostics
// report in the debug window, or the about window.
#include <string>
#include <utility>
#include <vector>

namespace vesk {

// The menu handler of FileAbout; true on every path.
bool FileAbout_Action();

// One report row: the label and the value.
using ReportRow = std::pair<std::string, std::string>;

// The diagnostics report's rows. Stores the system's port count in PortCount
// and, while the trace is on, empties TraceArray after listing it.
std::vector<ReportRow> Diagnostics_Report();

// Where File > About puts the about window on a screen of that available size.
std::pair<int, int> AboutWindow_Place(int availableWidth, int availableHeight);

}  // namespace vesk
