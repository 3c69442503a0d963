/*
 * Gives bounded, 1-based access to record bytes. FloatField, Int16Field and FloatBytes go through
 * offset 0 of the shared scratch block M, so M must exist before they are called and each call
 * overwrites its first bytes. The variable part is walked string by string with FindNul, and
 * ReplaceVariableString rebuilds the record around one string.
 */
#include "records/record_fields.h"

#include "records/module_state.h"

namespace vesk {

namespace {

// Record size 10, pos 7: offset 6 fits, and width 4 fits exactly while 5 does not. pos equal to
// size plus 1 passes with width 0, and the first test keeps the subtraction from running below
// zero.
bool holds(const std::string& record, int32_t pos, std::size_t width) {
  return pos >= 1 && static_cast<std::size_t>(pos) - 1 <= record.size() &&
         width <= record.size() - (static_cast<std::size_t>(pos) - 1);
}

}  // namespace

std::optional<std::string> FieldBytes(const std::string& record, int32_t pos, std::size_t width) {
  if (!holds(record, pos, width)) return std::nullopt;
  return record.substr(static_cast<std::size_t>(pos) - 1, width);
}

std::string FieldText(const std::string& record, int32_t pos, std::size_t width) {
  // Unlike FieldBytes, a short tail is returned: size 10, pos 8 and width 6 give 3 bytes.
  if (pos < 1 || static_cast<std::size_t>(pos) > record.size()) return {};
  return record.substr(static_cast<std::size_t>(pos) - 1, width);
}

bool PutFieldBytes(std::string& record, int32_t pos, const std::string& bytes) {
  if (!holds(record, pos, bytes.size())) return false;
  record.replace(static_cast<std::size_t>(pos) - 1, bytes.size(), bytes);
  return true;
}

std::optional<float> FloatField(const std::string& record, int32_t pos) {
  auto bytes = FieldBytes(record, pos, 4);
  if (!bytes) return std::nullopt;
  M->SetStringValue(0, *bytes);
  return M->SingleValue(0);
}

std::optional<int16_t> Int16Field(const std::string& record, int32_t pos) {
  auto bytes = FieldBytes(record, pos, 2);
  if (!bytes) return std::nullopt;
  M->SetStringValue(0, *bytes);
  return M->Int16Value(0);
}

std::string FloatBytes(float value) {
  M->SetSingleValue(0, value);
  return M->StringValue(0, 4);
}

int32_t FindNul(const std::string& record, int32_t pos) {
  if (pos < 1 || static_cast<std::size_t>(pos) > record.size()) return 0;
  std::size_t at = record.find('\0', static_cast<std::size_t>(pos) - 1);
  // Turns the 0-based find result into a 1-based position, which leaves 0 free to mean none.
  return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

std::string VariableString::Text(const std::string& record) const {
  if (!Found()) return {};
  return record.substr(static_cast<std::size_t>(Start) - 1, static_cast<std::size_t>(End - Start));
}

VariableString FindVariableString(const std::string& record, int32_t first, int32_t ordinal) {
  VariableString found;
  if (first < 1 || ordinal < 1) return found;
  int32_t start = first;
  // Record "AB\0CD\0", first 1, ordinal 2: the first pass finds the NUL at 3 and moves start to 4,
  // the second finds it at 6, giving Start 4, End 6 and text CD.
  for (int32_t i = 1; i <= ordinal; ++i) {
    int32_t end = FindNul(record, start);
    if (end == 0) {
      found.Result = VariableString::Status::NoDelimiter;
      return found;
    }
    if (i == ordinal) {
      found = {VariableString::Status::Found, start, end};
      return found;
    }
    // A record that ends with this string lacks the one sought.
    if (static_cast<std::size_t>(end) >= record.size()) return found;
    start = end + 1;
  }
  return found;
}

std::string ReplaceVariableString(const std::string& record, const VariableString& found,
                                  const std::string& text) {
  // End is 1-based, so substr(End) starts just past the old NUL; the record grows or shrinks by
  // the change in the string's length.
  return record.substr(0, static_cast<std::size_t>(found.Start) - 1) + text + '\0' +
         record.substr(static_cast<std::size_t>(found.End));
}

std::string RightTrim(const std::string& text) {
  // A string of only white space, or an empty one, gives the empty string.
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace vesk
