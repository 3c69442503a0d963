#pragma once
// The class tables of the waypoint types with a class byte: class code to
// description, each type numbering its classes its own way. Their entries
// stand in the table of waypoint types (record_layouts.h).
#include <string>
#include <string_view>

namespace vesk {

// Builds anew the table of every class-carrying type true in ProtocolTable;
// the others keep what they hold.
void Initialize_Class_Tables();

// The description of the class byte under the first class-carrying type true
// in ProtocolTable; "Non-user" for a D106 code without one; the empty string
// when no such type is true, its table is not built or lacks the code.
std::string Get_Class_Description(const std::string& classByte);

// Makes waypoint type on current in place of off (the same code for both
// stays true), selects its layout and builds its class tables.
void SelectWaypointLayout(std::string_view off, std::string_view on);

// Every class table absent again, as before the first build.
void ReleaseClassTables();

}  // namespace vesk
