#include "records/class_tables.h"

#include <initializer_list>
#include <memory>
#include <utility>

#include "records/module_state.h"
#include "records/record_layouts.h"

namespace vesk {

namespace {

using Entries = std::initializer_list<std::pair<int32_t, const char*>>;

const Entries D106Entries = {{0, "User"}};

const Entries D108Entries = {
    {0, "User"},
    {64, "Aviation Airport"},
    {65, "Aviation Intersection"},
    {66, "Aviation NDB"},
    {67, "Aviation VOR"},
    {68, "Aviation Airport Runway"},
    {69, "Aviation Airport Intersection"},
    {70, "Aviation Airport NDB"},
    {128, "Map Point"},
    {129, "Map Area"},
    {130, "Map Intersection"},
    {131, "Map Address"},
    {132, "Map Line"},
};

const Entries D150Entries = {{0, "Airport"},
                             {1, "Intersection"},
                             {2, "NDB"},
                             {3, "VOR"},
                             {4, "User"},
                             {5, "Airport Runway Threshold"},
                             {6, "Airport Intersection"},
                             {7, "Locked"}};
const Entries D151Entries = {{0, "Airport"}, {1, "VOR"}, {2, "User"}, {3, "Locked"}};
// D152 and D155 number their classes alike.
const Entries D152Entries = {{0, "Airport"}, {1, "Intersection"}, {2, "NDB"},
                             {3, "VOR"},     {4, "User"},         {5, "Locked"}};
const Entries D154Entries = {{0, "Airport"},
                             {1, "Intersection"},
                             {2, "NDB"},
                             {3, "VOR"},
                             {4, "User"},
                             {5, "Airport Runway Threshold"},
                             {6, "Airport Intersection"},
                             {7, "Airport NDB"},
                             {8, "User Symbol-only"},
                             {9, "Locked"}};

struct ClassTableEntry {
  const char* Code;
  std::unique_ptr<ClassDictionary>* Table;
  const Entries* Descriptions;
};

// In the order in which the types are tested.
const ClassTableEntry ClassTables[] = {
    {"D106", &D106ClassTable, &D106Entries}, {"D108", &D108ClassTable, &D108Entries},
    {"D109", &D109ClassTable, &D108Entries}, {"D110", &D110ClassTable, &D108Entries},
    {"D150", &D150ClassTable, &D150Entries}, {"D151", &D151ClassTable, &D151Entries},
    {"D152", &D152ClassTable, &D152Entries}, {"D154", &D154ClassTable, &D154Entries},
    {"D155", &D155ClassTable, &D152Entries},
};

}  // namespace

void Initialize_Class_Tables() {
  for (const ClassTableEntry& entry : ClassTables) {
    if (!CodeIsTrue(entry.Code)) continue;
    auto table = std::make_unique<ClassDictionary>();
    for (const auto& [code, description] : *entry.Descriptions) table->SetValue(code, description);
    *entry.Table = std::move(table);
  }
}

std::string Get_Class_Description(const std::string& classByte) {
  if (classByte.empty()) return {};
  int32_t code = static_cast<unsigned char>(classByte[0]);
  for (const ClassTableEntry& entry : ClassTables) {
    if (!CodeIsTrue(entry.Code)) continue;
    const ClassDictionary* table = entry.Table->get();
    if (!table) return {};
    if (table->HasKey(code)) return table->Value(code);
    // D106 names only its user class; every other code is a non-user one.
    return entry.Table == &D106ClassTable ? "Non-user" : "";
  }
  return {};
}

}  // namespace vesk
