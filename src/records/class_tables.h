#pragma once
// The class tables of the nine waypoint types with a class byte: class code
// to description, each type numbering its classes its own way.
#include <string>

namespace vesk {

// Builds anew the table of every class-carrying type true in ProtocolTable;
// the others keep what they hold.
void Initialize_Class_Tables();

// The description of the class byte under the first class-carrying type true
// in ProtocolTable; "Non-user" for a D106 code without one; the empty string
// when no such type is true, its table is not built or lacks the code.
std::string Get_Class_Description(const std::string& classByte);

}  // namespace vesk
