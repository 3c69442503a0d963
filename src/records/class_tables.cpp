/*
 * Builds and looks up each type's class dictionary from kWaypointTypes; only types marked true in
 * ProtocolTable are built or consulted. SelectWaypointLayout switches the record type, then the
 * layout, then the tables, in that order.
 */
#include "records/class_tables.h"

#include <memory>
#include <utility>

#include "records/module_state.h"
#include "records/record_layouts.h"

namespace vesk {

void Initialize_Class_Tables() {
  for (const WaypointTypeFacts& type : kWaypointTypes) {
    if (!type.HasClasses() || !CodeIsTrue(type.Code())) continue;
    auto table = std::make_unique<ClassDictionary>();
    for (const ClassEntry& entry : type.Classes.Entries) table->SetValue(entry.Code, entry.Description);
    *type.Classes.Table = std::move(table);
  }
}

std::string Get_Class_Description(const std::string& classByte) {
  if (classByte.empty()) return {};
  int32_t code = static_cast<unsigned char>(classByte[0]);
  for (const WaypointTypeFacts& type : kWaypointTypes) {
    if (!type.HasClasses() || !CodeIsTrue(type.Code())) continue;
    const ClassDictionary* table = type.Classes.Table->get();
    // The first true class-carrying type decides the answer; later types are never consulted, even
    // when this type's table is absent.
    if (!table) return {};
    if (table->HasKey(code)) return table->Value(code);
    // D106 names only its user class; every other code is a non-user one.
    return type.Classes.Table == &D106ClassTable ? "Non-user" : "";
  }
  return {};
}

void SelectWaypointLayout(std::string_view off, std::string_view on) {
  // The tables are built from ProtocolTable, so the switch must come before
  // Initialize_Class_Tables.
  SwitchRecordTypeCode(off, on);
  Set_Waypoint_Record_Type();
  Initialize_Class_Tables();
}

void ReleaseClassTables() {
  for (const WaypointTypeFacts& type : kWaypointTypes)
    if (type.HasClasses()) type.Classes.Table->reset();
}

}  // namespace vesk
