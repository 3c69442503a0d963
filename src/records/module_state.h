#pragma once
// The module's shared state owned by the record layer: the document and the
// work lists, the protocol table and the selected layouts, the conversion
// state, the version bytes, the scratch block and the line-end strings.
// Every global lives for the whole run; arrays start empty and are emptied and
// refilled, never replaced.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dictionary.h"
#include "platform/memory_block.h"
#include "records/route_table.h"

namespace vesk {

using StringArray = std::vector<std::string>;
using ProtocolDictionary = Dictionary<std::string, bool>;
using TemplateDictionary = Dictionary<std::string, std::string>;
using ClassDictionary = Dictionary<int32_t, std::string>;

// The document and what is queued for sending.
extern StringArray WaypointArray;
extern int32_t WaypointCount;
extern std::string WaypointArrayRecordType;
extern RouteTable RouteArray;
extern int32_t RouteCount;
extern int32_t RouteRecordCount;
extern std::string RouteArrayRecordType;
extern std::string RouteArrayTransferProtocol;
extern StringArray WorkArray1;
extern RouteTable WorkArray2;
extern bool ChangeFlag;

// The protocol table (absent until first built) and the selected record types.
extern std::unique_ptr<ProtocolDictionary> ProtocolTable;
extern std::string WaypointRecordType;
extern std::string RouteRecordType;
extern std::string RouteLinkRecordType;
extern std::string RouteTransferProtocol;

// The selected waypoint layout: byte positions (1-based), string ordinals of
// the variable part where the matching flag says so, 0 for no such field.
extern int32_t Wpt_Type_Name;
extern bool Wpt_Type_Name_Flag;
extern int32_t Wpt_Type_Position;
extern int32_t Wpt_Type_Comment;
extern bool Wpt_Type_Comment_Flag;
extern int32_t Wpt_Type_Symbol;
extern bool Wpt_Type_Symbol_Flag;
extern int32_t Wpt_Type_Elevation;
extern bool Wpt_Type_Elevation_Flag;
extern int32_t Wpt_Type_Depth;
extern int32_t Wpt_Type_Class;
extern int32_t Wpt_Type_State;
extern int32_t Wpt_Type_Country_Code;
extern int32_t Wpt_Type_City;
extern bool Wpt_Type_City_Flag;
extern int32_t Wpt_Type_Facility;
extern bool Wpt_Type_Facility_Flag;
extern int32_t Wpt_Type_ETE;
extern int32_t Wpt_Type_Variable_Length_Fields;
extern int32_t Wpt_Type_Distance;
extern int32_t Wpt_Type_Display;
extern int32_t Wpt_Type_Display_And_Color;
extern int32_t Wpt_Type_Color;
extern int32_t Wpt_Type_Subclass;
extern bool Wpt_Type_Subclass_Flag;
extern int32_t Wpt_Type_Attribute;
extern int32_t Wpt_Type_Data_Packet;
extern int32_t Wpt_Type_Temperature;
extern int32_t Wpt_Type_Timestamp;
extern int32_t Wpt_Type_Category;
extern int32_t Wpt_Type_Address;
extern int32_t Wpt_Type_Crossroad;
extern int32_t Wpt_Type_Link;

// The selected route header and route link layouts.
extern int32_t Rte_Hdr_Type_Number;
extern int32_t Rte_Hdr_Type_Comment;
extern int32_t Rte_Hdr_Type_Name;
extern int32_t Rte_Link_Type_Class;
extern int32_t Rte_Link_Type_Subclass;
extern int32_t Rte_Link_Type_Name;

// Conversion state.
extern std::string WaypointRecordTypeFrom;
extern std::string WaypointRecordTypeTo;
extern std::string RouteRecordTypeFrom;
extern std::string RouteRecordTypeTo;
extern bool RouteFlag;
extern std::string WaypointRecord;
extern std::unique_ptr<TemplateDictionary> TemplateTable;
extern std::unique_ptr<ClassDictionary> D106ClassTable;
extern std::unique_ptr<ClassDictionary> D108ClassTable;
extern std::unique_ptr<ClassDictionary> D109ClassTable;
extern std::unique_ptr<ClassDictionary> D110ClassTable;
extern std::unique_ptr<ClassDictionary> D150ClassTable;
extern std::unique_ptr<ClassDictionary> D151ClassTable;
extern std::unique_ptr<ClassDictionary> D152ClassTable;
extern std::unique_ptr<ClassDictionary> D154ClassTable;
extern std::unique_ptr<ClassDictionary> D155ClassTable;

// The application's version numbers, 0 until start-up stores them.
extern uint8_t VeskVersionMajor;
extern uint8_t VeskVersionMinor;
extern uint8_t VeskVersionRevision;

// The 4-byte scratch block, absent until start-up creates it.
extern std::unique_ptr<MemoryBlock> M;

// One-byte strings 13 and 10, empty until start-up sets them.
extern std::string CR;
extern std::string LF;

// Every global above back to its value before start-up. Tests start each case
// from here, as a new process would.
void ResetModuleState();

}  // namespace vesk
