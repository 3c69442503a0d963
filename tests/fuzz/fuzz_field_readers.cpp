// The field readers and the name writer on any record under every waypoint and
// route header layout.
//
// Input: the waypoint type (byte mod 16), the route header type (byte mod 3),
// a counted name, a counted route header, and the rest as the waypoint record.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "records/field_readers.h"
#include "records/module_state.h"
#include "records/record_fields.h"
#include "records/record_layouts.h"

namespace {

using namespace vesk;
using fuzz::Check;

// Marks only the chosen codes true in ProtocolTable before the two Set_ calls, so each call finds
// exactly one listed type; the check after Select in LLVMFuzzerTestOneInput confirms that each
// call picked it.
void Select(std::string_view waypointCode, std::string_view routeCode) {
  for (auto code : kWaypointRecordTypeCodes) ProtocolTable->SetValue(std::string(code), code == waypointCode);
  for (auto code : kRouteHeaderRecordTypeCodes) ProtocolTable->SetValue(std::string(code), code == routeCode);
  Set_Waypoint_Record_Type();
  Set_Route_Record_Type();
}

// Each reader tells the user at most once per call.
template <typename F>
auto Once(F read) {
  // Counts the quiet sink's messages on both sides of the call, so a reader that reports twice
  // within one call fails, while any number of calls across a run is still allowed.
  const int before = fuzz::Quiet().Messages;
  auto result = read();
  Check(fuzz::Quiet().Messages - before <= 1, "a reader shows at most one message");
  return result;
}

// True exactly when RightTrim leaves the text as it is.
bool NoTrailingWhiteSpace(const std::string& text) { return text == RightTrim(text); }

// A NaN fails both arms: it never equals kNoValueMarker and isfinite rejects it.
void CheckNumber(float value) {
  Check(value == kNoValueMarker || (std::isfinite(value) && std::fabs(value) < 100000.0f),
        "an elevation or depth is the marker or a plausible number");
}

void CheckNameWriter(const std::string& record, const std::string& name) {
  const std::string written = Once([&] { return Put_Waypoint_Name(record, name); });
  // An empty result means the writer refused the name; only the message count is checked then.
  if (written.empty()) return;
  if (!Wpt_Type_Name_Flag) {
    const std::string fixed = RightTrim(name);
    // The 6 bytes change, and nothing else does. For example, with Wpt_Type_Name 3, at is 2, so
    // only 0-based bytes 2 to 7 may differ.
    Check(fixed.size() <= 6, "a fixed name is at most 6 bytes");
    Check(written.size() == record.size(), "a fixed name keeps the record's length");
    const auto at = static_cast<std::size_t>(Wpt_Type_Name) - 1;
    Check(written.substr(0, at) == record.substr(0, at) && written.substr(at + 6) == record.substr(at + 6),
          "a fixed name changes only its own 6 bytes");
    Check(Get_Waypoint_Name(written) == fixed, "a fixed name reads back as written");
    return;
  }
  // The name read back is the written name cut at its first NUL and right-trimmed, so "AB\0CD"
  // reads back as "AB".
  Check(Get_Waypoint_Name(written) == RightTrim(UpToNul(name)), "a variable name reads back as written");
  const VariableString comment =
      FindVariableString(record, Wpt_Type_Variable_Length_Fields, Wpt_Type_Comment);
  // The comment is compared only when it comes after the name and was found in the original
  // record. A longer or shorter name shifts its bytes but must not alter the comment.
  if (Wpt_Type_Comment_Flag && Wpt_Type_Comment > Wpt_Type_Name && comment.Found())
    Check(Get_Waypoint_Comment(written) == Get_Waypoint_Comment(record),
          "writing the name leaves the comment as it was");
  const VariableString old = FindVariableString(record, Wpt_Type_Variable_Length_Fields, Wpt_Type_Name);
  // tail is the length of everything from old.End on. The written record must end with those same
  // bytes, whatever length the new name has.
  const std::size_t tail = record.size() - static_cast<std::size_t>(old.End);
  Check(written.size() >= tail && written.substr(written.size() - tail) == record.substr(old.End),
        "the strings after the name follow unchanged");
}

// The readers as a plain walk over the bytes, to compare against.
namespace reference {

std::string Trim(std::string text) {
  // Only space, tab, CR and LF are stripped. A NUL or any other byte at the end stops the loop.
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.pop_back();
  return text;
}

std::string TrimDroppingOneNul(const std::string& text) {
  std::string trimmed = Trim(text);
  // The NUL is dropped after trimming, and the text is not trimmed again. So "ab \0" becomes "ab
  // ", with its space kept.
  if (!trimmed.empty() && trimmed.back() == '\0') trimmed.pop_back();
  return trimmed;
}

// 1-based position of the first NUL at or after pos; 0 when none.
std::size_t Nul(const std::string& record, std::size_t pos) {
  // The test i >= 1 makes a position of 0 return 0 at once. For example, on "ab\0" from position 1
  // the result is 3.
  for (std::size_t i = pos; i >= 1 && i <= record.size(); ++i)
    if (record[i - 1] == '\0') return i;
  return 0;
}

// The walk to the k-th string: its first byte and its NUL; nothing when a NUL
// is missing. stuck: the record ended before the string sought began, where
// what to answer is open.
struct Walk {
  bool found = false, stuck = false;
  std::size_t start = 0, end = 0;
};
Walk WalkTo(const std::string& record, std::size_t first, int k) {
  Walk w;
  w.start = first;
  // Each pass finds the NUL ending the current string, and the next string starts just after it.
  // For example, on "a\0b\0" from position 1 with k 2, the result is start 3 and end 4, which is
  // the string "b".
  for (int i = 1; i <= k; ++i) {
    w.end = Nul(record, w.start);
    // A missing NUL leaves found false. The caller then expects an empty answer and one message.
    if (w.end == 0) return w;
    if (i < k) {
      // When the NUL is the record's last byte, no later string can begin. stuck is set and start
      // stays where it is; callers skip stuck walks.
      if (w.end >= record.size())
        w.stuck = true;
      else
        w.start = w.end + 1;
    }
  }
  w.found = true;
  return w;
}

std::string Cut(const std::string& record, std::size_t pos, std::size_t width) {
  // A position outside 1 to size gives an empty string. substr clips the width at the record's
  // end.
  return pos >= 1 && pos <= record.size() ? record.substr(pos - 1, width) : std::string();
}

}  // namespace reference

// Each reader against the plain walk, wherever the answer is settled.
void CompareWithReference(const std::string& record, const std::string& header, const std::string& name) {
  namespace ref = reference;
  // The 1-based position where the record's variable-length strings begin; the walks count strings
  // from here.
  const auto first = static_cast<std::size_t>(Wpt_Type_Variable_Length_Fields);
  if (Wpt_Type_Name_Flag) {
    const ref::Walk w = ref::WalkTo(record, first, Wpt_Type_Name);
    if (!w.stuck) {
      const int before = fuzz::Quiet().Messages;
      const std::string got = Get_Waypoint_Name(record);
      // The expected name is the trimmed bytes between the string's start and its NUL. Exactly one
      // message is expected when the NUL is missing, and none when it is found.
      Check(got == (w.found ? ref::Trim(record.substr(w.start - 1, w.end - w.start)) : std::string()) &&
                fuzz::Quiet().Messages - before == (w.found ? 0 : 1),
            "Get_Waypoint_Name follows the walk");
      const std::string put = Put_Waypoint_Name(record, name);
      // A NUL in the new name ends the string there.
      const std::string text = ref::Trim(ref::Trim(name).substr(0, ref::Trim(name).find('\0')));
      // w.end is the NUL's 1-based position, so record.substr(w.end) starts just after the old
      // NUL. Only the walked string is replaced.
      Check(put == (w.found ? record.substr(0, w.start - 1) + text + '\0' + record.substr(w.end)
                            : std::string()),
            "Put_Waypoint_Name replaces the walked string");
    }
  } else {
    // A fixed name is the 6 bytes at Wpt_Type_Name, trimmed. The result is empty when that
    // position lies outside the record.
    Check(Get_Waypoint_Name(record) == ref::Trim(ref::Cut(record, Wpt_Type_Name, 6)),
          "Get_Waypoint_Name reads the fixed field");
    const std::string fixed = ref::Trim(name);
    const auto at = static_cast<std::size_t>(Wpt_Type_Name);
    // The check runs only when the whole 6-byte field (1-based at to at+5) lies inside the record.
    // The name is then padded with spaces to 6. For example, at 1 with "AB" gives "AB    "
    // followed by record.substr(6).
    if (fixed.size() <= 6 && record.size() >= at + 5)
      Check(Put_Waypoint_Name(record, name) ==
                record.substr(0, at - 1) + fixed + std::string(6 - fixed.size(), ' ') + record.substr(at + 5),
            "Put_Waypoint_Name fills the fixed field");
  }
  if (Wpt_Type_Comment_Flag) {
    const ref::Walk w = ref::WalkTo(record, first, Wpt_Type_Comment);
    if (!w.stuck)
      Check(Get_Waypoint_Comment(record) ==
                (w.found ? ref::Trim(record.substr(w.start - 1, w.end - w.start)) : std::string()),
            "Get_Waypoint_Comment follows the walk");
  } else {
    // A Wpt_Type_Comment of 0 means the layout has no comment. Otherwise the comment is up to 40
    // bytes at that position, trimmed and with one NUL dropped.
    Check(Get_Waypoint_Comment(record) ==
              (Wpt_Type_Comment == 0 ? std::string()
                                     : ref::TrimDroppingOneNul(ref::Cut(record, Wpt_Type_Comment, 40))),
          "Get_Waypoint_Comment reads the fixed field");
  }
  // The route name is checked this way only for headers with a name field and no number field. It
  // runs to the first NUL and is empty without one.
  if (Rte_Hdr_Type_Number < 1 && Rte_Hdr_Type_Name >= 1) {
    const std::size_t end = ref::Nul(header, Rte_Hdr_Type_Name);
    Check(Get_Route_Name(header) ==
              (end == 0 ? std::string()
                        : ref::Trim(header.substr(Rte_Hdr_Type_Name - 1, end - Rte_Hdr_Type_Name))),
          "Get_Route_Name reads up to the NUL");
  }
  if (Rte_Hdr_Type_Comment >= 1)
    Check(Get_Route_Comment(header) ==
              (header.empty() ? std::string() : ref::TrimDroppingOneNul(header.substr(1))),
          "Get_Route_Comment reads every byte after the number");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartRecordState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const auto waypointCode = kWaypointRecordTypeCodes[in.Byte() % kWaypointRecordTypeCodes.size()];
  const auto routeCode = kRouteHeaderRecordTypeCodes[in.Byte() % kRouteHeaderRecordTypeCodes.size()];
  const std::string name = in.Counted();
  const std::string header = in.Counted();
  const std::string record = in.Rest();
  // Everything below reads the layout globals that Select sets up.
  Select(waypointCode, routeCode);
  Check(WaypointRecordType == waypointCode && RouteRecordType == routeCode, "the layouts are selected");

  const std::string waypointName = Once([&] { return Get_Waypoint_Name(record); });
  Check(NoTrailingWhiteSpace(waypointName), "a waypoint name is right-trimmed");
  // A variable name ends at its NUL, so none can be inside it. A fixed name comes from a 6-byte
  // field.
  if (Wpt_Type_Name_Flag)
    Check(waypointName.find('\0') == std::string::npos, "a variable name holds no NUL");
  else
    Check(waypointName.size() <= 6, "a fixed name is at most 6 bytes");

  const std::string comment = Once([&] { return Get_Waypoint_Comment(record); });
  if (Wpt_Type_Comment_Flag)
    Check(comment.find('\0') == std::string::npos, "a variable comment holds no NUL");
  else
    Check(comment.size() <= 40, "a fixed comment is at most 40 bytes");

  CheckNumber(Once([&] { return Get_Waypoint_Elevation(record); }));
  CheckNumber(Once([&] { return Get_Waypoint_Depth(record); }));

  const std::string routeName = Once([&] { return Get_Route_Name(header); });
  if (Rte_Hdr_Type_Number >= 1) {
    // The number is the single byte at Rte_Hdr_Type_Number, read unsigned. So 0xFF reads as "255",
    // not "-1".
    Check(header.empty() ? routeName.empty()
                         : routeName == std::to_string(static_cast<uint8_t>(header[Rte_Hdr_Type_Number - 1])),
          "a route number reads in decimal");
  } else {
    Check(NoTrailingWhiteSpace(routeName) && routeName.find('\0') == std::string::npos,
          "a route name is right-trimmed and ends at its NUL");
  }
  const std::string routeComment = Once([&] { return Get_Route_Comment(header); });
  // A layout without a comment field must give an empty comment.
  if (Rte_Hdr_Type_Comment < 1) Check(routeComment.empty(), "only D201 headers have a comment");

  CheckNameWriter(record, name);
  CompareWithReference(record, header, name);
  return 0;
}
