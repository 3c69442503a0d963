/*
 * Converts the document's waypoint records into the receiver's type, in WorkArray1. Because the
 * Wpt_Type_ globals are shared, convertOne first selects the source layout and reads the carried
 * fields into SourceFields. It then selects the target layout and writes those fields over the
 * target's template record, after the class byte and the converted name. That switch order must
 * stay as it is, or reads and writes would use the wrong positions. Records of the receiver's own
 * type are copied unchanged.
 */
#include "records/waypoint_conversion.h"

#include <optional>
#include <string>
#include <string_view>

#include "records/class_tables.h"
#include "records/field_readers.h"
#include "records/module_state.h"
#include "records/record_fields.h"
#include "records/record_layouts.h"
#include "records/show_message.h"
#include "records/symbol_maps.h"

namespace vesk {

namespace {

// In the D150 to D155 tables, code 0 is "Airport"; only airports carry a 2-byte elevation.
constexpr uint8_t kAirportClass = 0;

// The facts of a waypoint type code; a code that names no type has none of
// the fields, classes or symbols asked for.
const WaypointTypeFacts& facts(std::string_view code) {
  // Value-initialised: every position is 0, the symbol kind is None, the class table is null and
  // AviationClasses is false.
  static constexpr WaypointTypeFacts kUnknown{};
  const WaypointTypeFacts* type = FindWaypointType(code);
  return type ? *type : kUnknown;
}

// The code of description in the target's class table, when it has one.
std::optional<uint8_t> aviationClassCode(const std::string& description) {
  if (description == "User" || description == "User Symbol-only" || description == "Locked")
    return std::nullopt;
  const WaypointTypeFacts& to = facts(WaypointRecordTypeTo);
  // Both sides must be D150 or later, the only rows with AviationClasses set, so Table below is
  // non-null.
  if (!facts(WaypointRecordTypeFrom).AviationClasses || !to.AviationClasses) return std::nullopt;
  const ClassDictionary* table = to.Classes.Table->get();
  if (!table) return std::nullopt;
  // Tries codes 0 to Count()-1. For example, "NDB" (code 2 in D150) is not found in D151's table,
  // so the waypoint falls back to D151's user class, 2.
  for (int32_t code = 0; code < static_cast<int32_t>(table->Count()); ++code)
    if (table->Lookup(code, "") == description) return static_cast<uint8_t>(code);
  return std::nullopt;
}

// What is carried from a source record, read under the source layout. A field
// the record does not hold in full is absent and leaves the default bytes.
struct SourceFields {
  // Set only when the class maps into the target; it also decides whether facility, city, state
  // and country are carried.
  std::optional<uint8_t> AviationClass;
  std::optional<std::string> Facility, City, State, Country, AirportElevation;
  std::string Name;
  std::optional<std::string> Position;
  SymbolKind Symbol = SymbolKind::None;
  uint16_t SymbolValue = 0;
  float Elevation = kNoValueMarker;
  std::string Comment;
  float Depth = kNoValueMarker;
};

// Must run while the source layout is selected.
void readSource(const std::string& source, SourceFields& f) {
  if (Wpt_Type_Class != 0) {
    if (auto classByte = FieldBytes(source, Wpt_Type_Class, 1))
      f.AviationClass = aviationClassCode(Get_Class_Description(*classByte));
  }
  if (f.AviationClass) {
    f.Facility = FieldBytes(source, Wpt_Type_Facility, kFacilityWidth);
    f.City = FieldBytes(source, Wpt_Type_City, kCityWidth);
    f.State = FieldBytes(source, Wpt_Type_State, kStateWidth);
    f.Country = FieldBytes(source, Wpt_Type_Country_Code, kCountryCodeWidth);
    if (*f.AviationClass == kAirportClass) f.AirportElevation = FieldBytes(source, Wpt_Type_Elevation, 2);
  }
}

void readRest(const std::string& source, SourceFields& f) {
  f.Position = FieldBytes(source, Wpt_Type_Position, 8);
  if (Wpt_Type_Symbol != 0) {
    // The symbol flag selects 2 bytes instead of 1. For example, bytes 0x04 0x20 assemble low byte
    // first into 0x2004, which is 8196.
    if (auto symbol = FieldBytes(source, Wpt_Type_Symbol, Wpt_Type_Symbol_Flag ? 2 : 1)) {
      f.Symbol = facts(WaypointRecordTypeFrom).Symbol;
      f.SymbolValue = static_cast<uint8_t>((*symbol)[0]);
      if (symbol->size() == 2)
        f.SymbolValue |= static_cast<uint16_t>(static_cast<uint8_t>((*symbol)[1]) << 8);
    }
  }
  if (Wpt_Type_Elevation != 0) {
    // A flagged elevation is a float; otherwise it is a 16-bit integer.
    if (Wpt_Type_Elevation_Flag) {
      f.Elevation = FloatField(source, Wpt_Type_Elevation).value_or(kNoValueMarker);
    } else if (auto value = Int16Field(source, Wpt_Type_Elevation)) {
      f.Elevation = static_cast<float>(*value);
    }
  }
  if (Wpt_Type_Comment_Flag) {
    f.Comment =
        RightTrim(FindVariableString(source, Wpt_Type_Variable_Length_Fields, Wpt_Type_Comment).Text(source));
  } else if (Wpt_Type_Comment != 0) {
    f.Comment = FieldText(source, Wpt_Type_Comment, kFixedCommentWidth);
  }
  if (Wpt_Type_Depth != 0) f.Depth = FloatField(source, Wpt_Type_Depth).value_or(kNoValueMarker);
}

// An absent field leaves the template's bytes unchanged.
void putIfPresent(std::string& record, int32_t pos, const std::optional<std::string>& bytes) {
  if (bytes) PutFieldBytes(record, pos, *bytes);
}

// Writes the low byte first. For a 1-byte field only the low byte is written; MapSymbol already
// keeps such values below 256.
std::string symbolBytes(uint16_t value, bool twoBytes) {
  std::string bytes(1, static_cast<char>(value & 0xFF));
  if (twoBytes) bytes += static_cast<char>(value >> 8);
  return bytes;
}

// Writes the fields after the name into the target record; false when a
// field cannot be written (the message has been shown).
bool writeFields(std::string& record, const SourceFields& f) {
  putIfPresent(record, Wpt_Type_Position, f.Position);
  if (Wpt_Type_Symbol != 0) {
    // A source without a symbol has kind None, so the target receives code 18 or index 0.
    SymbolKind target = facts(WaypointRecordTypeTo).Symbol;
    PutFieldBytes(record, Wpt_Type_Symbol,
                  symbolBytes(MapSymbol(f.Symbol, f.SymbolValue, target), Wpt_Type_Symbol_Flag));
  }
  if (Wpt_Type_Elevation != 0) {
    // A float elevation is always written, with the marker when it is unknown. An integer
    // elevation is written only when carried from an airport.
    if (Wpt_Type_Elevation_Flag)
      PutFieldBytes(record, Wpt_Type_Elevation, FloatBytes(f.Elevation));
    else
      putIfPresent(record, Wpt_Type_Elevation, f.AirportElevation);
  }
  // An empty comment leaves the template's comment in place.
  if (!f.Comment.empty() && Wpt_Type_Comment_Flag) {
    VariableString found = FindVariableString(record, Wpt_Type_Variable_Length_Fields, Wpt_Type_Comment);
    if (!found.Found()) {
      Show_Message("An error occurred while converting the " + f.Name +
                   " waypoint.  A field delimiter was not found.");
      return false;
    }
    // Up to its first NUL: a NUL carried over would split the string.
    record = ReplaceVariableString(record, found, UpToNul(f.Comment));
  } else if (!f.Comment.empty() && Wpt_Type_Comment != 0) {
    // A comment longer than 40 bytes is refused rather than cut. For example, a long D108 comment
    // cannot go into a D100 record.
    if (f.Comment.size() > kFixedCommentWidth) {
      Show_Message("Waypoint comments for this GPS cannot be longer than 40 characters.");
      return false;
    }
    PutFieldBytes(record, Wpt_Type_Comment, f.Comment);
  }
  if (Wpt_Type_Depth != 0) PutFieldBytes(record, Wpt_Type_Depth, FloatBytes(f.Depth));
  if (f.AviationClass) {
    putIfPresent(record, Wpt_Type_Facility, f.Facility);
    putIfPresent(record, Wpt_Type_City, f.City);
    putIfPresent(record, Wpt_Type_State, f.State);
    putIfPresent(record, Wpt_Type_Country_Code, f.Country);
  }
  return true;
}

// Converts source into WorkArray1(i); false after a failure.
bool convertOne(const std::string& source, std::size_t i) {
  // Turns the target code off and the source code on, so the source layout is current for reading.
  SelectWaypointLayout(WaypointRecordTypeTo, WaypointRecordTypeFrom);
  SourceFields f;
  readSource(source, f);
  f.Name = Get_Waypoint_Name(source);
  if (f.Name.empty()) return false;
  readRest(source, f);

  // Reselects the target layout; every step below writes at target positions.
  SelectWaypointLayout(WaypointRecordTypeFrom, WaypointRecordTypeTo);
  std::string& record = WorkArray1[i];
  record = TemplateTable->Value(WaypointRecordTypeTo);
  // The class byte is either the mapped aviation class or the target's user class.
  if (Wpt_Type_Class != 0)
    PutFieldBytes(
        record, Wpt_Type_Class,
        std::string(
            1, static_cast<char>(f.AviationClass.value_or(facts(WaypointRecordTypeTo).Classes.UserClass))));
  // A name too long for a fixed name field is refused there.
  std::string named = Put_Waypoint_Name(record, ConvertedWaypointName(f.Name));
  // An empty result means the name was refused.
  if (named.empty()) return false;
  record = named;
  if (!writeFields(record, f)) return false;
  // The record must fit in one packet.
  if (record.size() > kMaxRecordLength) {
    Show_Message("An error occurred while converting the " + f.Name +
                 " waypoint.  The converted record is longer than 255 bytes.");
    return false;
  }
  return true;
}

}  // namespace

// Follows the layout that is current when called: in convertOne, the target's. For a NUL-ended
// name it keeps the text up to the first NUL and trims the right side, so "camp 1\0x" becomes
// "CAMP 1"; a fixed name is only upper-cased.
std::string ConvertedWaypointName(const std::string& name) {
  std::string converted = Wpt_Type_Name_Flag ? RightTrim(UpToNul(name)) : name;
  for (char& c : converted)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return converted;
}

// A negative index converts every waypoint.
bool Convert_Waypoints(int32_t index) {
  if (index >= 0 && static_cast<std::size_t>(index) >= WaypointArray.size()) {
    Show_Message("An error occurred while converting a waypoint record.  The chosen waypoint was not found.");
    return true;
  }
  // Existing entries of WorkArray1 are overwritten.
  WorkArray1.resize(index < 0 ? WaypointArray.size() : 1);
  const bool sameType = WaypointRecordTypeFrom == WaypointRecordTypeTo;
  for (std::size_t i = 0; i < WorkArray1.size(); ++i) {
    const std::string& source = WaypointArray[index < 0 ? i : static_cast<std::size_t>(index)];
    // The receiver's own type: rebuilding the record from the default one
    // would only lose the fields that are not carried.
    if (sameType)
      WorkArray1[i] = source;
    else if (!convertOne(source, i))
      return true;
  }
  // Leaves the target layout selected, as convertOne would have; nothing is selected when
  // WorkArray1 is empty.
  if (sameType && !WorkArray1.empty()) SelectWaypointLayout(WaypointRecordTypeFrom, WaypointRecordTypeTo);
  return false;
}

}  // namespace vesk
