/*
 * Reads waypoint and route fields through the layout positions and flags held in module state, and
 * writes the waypoint name back. A set flag makes the position an ordinal into the variable part
 * of NUL-ended strings, found through FindVariableString; otherwise it is a fixed 1-based byte
 * position. A missing delimiter is shown through Show_Message and reads as the empty string, and
 * numbers outside a plausible range read as the no-value marker.
 */
#include "records/field_readers.h"

#include <cmath>
#include <optional>

#include "records/module_state.h"
#include "records/record_fields.h"
#include "records/record_layouts.h"
#include "records/show_message.h"

namespace vesk {

namespace {

// Right-trimmed, then one closing NUL dropped.
std::string trimmedDroppingOneNul(const std::string& text) {
  // RightTrim does not count NUL as white space, so "ABC\0" gives ABC, but spaces before the NUL
  // stay: "ABC  \0" gives "ABC  ".
  std::string result = RightTrim(text);
  if (!result.empty() && result.back() == '\0') result.pop_back();
  return result;
}

// A variable-part string right-trimmed; the message when its NUL is missing.
std::string readVariableString(const std::string& record, int32_t ordinal, const char* message) {
  VariableString found = FindVariableString(record, Wpt_Type_Variable_Length_Fields, ordinal);
  // Only a string without its NUL shows the message; an absent string reads as empty without one,
  // since Text returns nothing unless found.
  if (found.Result == VariableString::Status::NoDelimiter) {
    Show_Message(message);
    return {};
  }
  return RightTrim(found.Text(record));
}

// Values of 100000 or more in magnitude, infinities and NaN carry no value.
float plausible(std::optional<float> value) {
  // 99999 passes; 100000, NaN (its comparison is false) or nullopt all give the marker.
  return value && std::fabs(*value) < 100000.0f ? *value : kNoValueMarker;
}

}  // namespace

std::string Get_Waypoint_Name(const std::string& record) {
  if (Wpt_Type_Name_Flag)
    return readVariableString(record, Wpt_Type_Name,
                              "An error occurred while reading a waypoint record.  The name field "
                              "delimiter was not found.");
  return RightTrim(FieldText(record, Wpt_Type_Name, kFixedNameWidth));
}

std::string Get_Route_Name(const std::string& header) {
  // A number position takes precedence over a name; byte 0x0C gives "12", and a header too short
  // for the byte gives the empty string.
  if (Rte_Hdr_Type_Number >= 1) {
    auto number = FieldBytes(header, Rte_Hdr_Type_Number, 1);
    return number ? std::to_string(static_cast<unsigned char>((*number)[0])) : std::string();
  }
  if (Rte_Hdr_Type_Name < 1) return {};
  int32_t end = FindNul(header, Rte_Hdr_Type_Name);
  // FindNul also answers 0 when the name position lies beyond the header; end minus the position
  // is the name's length before its NUL.
  if (end == 0) {
    Show_Message("An error occurred while reading a route record.  The name field delimiter was not found.");
    return {};
  }
  return RightTrim(header.substr(static_cast<std::size_t>(Rte_Hdr_Type_Name) - 1,
                                 static_cast<std::size_t>(end - Rte_Hdr_Type_Name)));
}

std::string Put_Waypoint_Name(const std::string& record, const std::string& name) {
  const char* failure =
      "An error occurred while converting a waypoint record.  A field delimiter was not found.";
  if (Wpt_Type_Name_Flag) {
    // Any status other than Found, absent included, fails here, unlike in the readers.
    VariableString found = FindVariableString(record, Wpt_Type_Variable_Length_Fields, Wpt_Type_Name);
    if (!found.Found()) {
      Show_Message(failure);
      return {};
    }
    // A NUL inside the name would end the string early and shift the rest.
    return ReplaceVariableString(record, found, RightTrim(UpToNul(name)));
  }
  std::string fixed = RightTrim(name);
  // Measured after trimming, so trailing spaces never count; a shorter name is padded with spaces
  // to the full width.
  if (fixed.size() > kFixedNameWidth) {
    Show_Message(kNameTooLongForFixedField);
    return {};
  }
  fixed.resize(kFixedNameWidth, ' ');
  std::string result = record;
  // Fails when the record ends before the whole fixed field.
  if (!PutFieldBytes(result, Wpt_Type_Name, fixed)) {
    Show_Message(failure);
    return {};
  }
  return result;
}

std::string Get_Waypoint_Comment(const std::string& record) {
  if (Wpt_Type_Comment_Flag)
    return readVariableString(record, Wpt_Type_Comment,
                              "An error occurred while reading a waypoint record.  The comment "
                              "field delimiter was not found.");
  // A position of 0 means this layout has no comment.
  if (Wpt_Type_Comment == 0) return {};
  return trimmedDroppingOneNul(FieldText(record, Wpt_Type_Comment, kFixedCommentWidth));
}

std::string Get_Route_Comment(const std::string& header) {
  // The position only gates the read: the comment is always taken from the second byte to the end
  // of the header.
  if (Rte_Hdr_Type_Comment < 1 || header.empty()) return {};
  return trimmedDroppingOneNul(header.substr(1));
}

float Get_Waypoint_Elevation(const std::string& record) {
  if (Wpt_Type_Elevation == 0) return kNoValueMarker;
  // With the flag set the field is a 4-byte float; otherwise a signed 16-bit integer widened to
  // float.
  if (Wpt_Type_Elevation_Flag) return plausible(FloatField(record, Wpt_Type_Elevation));
  auto value = Int16Field(record, Wpt_Type_Elevation);
  return plausible(value ? std::optional<float>(*value) : std::nullopt);
}

float Get_Waypoint_Depth(const std::string& record) {
  // Depth is always read as a float; a record too short for it gives the marker.
  if (Wpt_Type_Depth == 0) return kNoValueMarker;
  return plausible(FloatField(record, Wpt_Type_Depth));
}

}  // namespace vesk
