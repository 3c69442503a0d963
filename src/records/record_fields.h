#pragma once
// Bounded access to the fields of a record byte string. Records come from the
// receiver and from document files with any length and any content, so every
// access checks that the bytes exist. Positions are the 1-based byte
// positions of the layouts; a position below 1 names no field.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vesk {

// The width bytes from pos, when the record holds all of them.
std::optional<std::string> FieldBytes(const std::string& record, int32_t pos, std::size_t width);

// Up to width bytes from pos: fewer when the record ends sooner, none when pos
// lies outside the record.
std::string FieldText(const std::string& record, int32_t pos, std::size_t width);

// Overwrites the bytes from pos with bytes when the record holds the whole
// field; false (record unchanged) otherwise.
bool PutFieldBytes(std::string& record, int32_t pos, const std::string& bytes);

// The 32-bit float or signed 16-bit integer at pos, read through the scratch
// block M; nullopt when the record does not hold the field in full.
std::optional<float> FloatField(const std::string& record, int32_t pos);
std::optional<int16_t> Int16Field(const std::string& record, int32_t pos);

// The four record bytes of a 32-bit float, made through M.
std::string FloatBytes(float value);

// 1-based position of the first NUL byte at or after pos; 0 when none.
int32_t FindNul(const std::string& record, int32_t pos);

// The ordinal-th NUL-ended string of the variable part that begins at byte
// first. Absent: no variable part, or the record ends before that string
// begins. NoDelimiter: a string on the way has no closing NUL.
struct VariableString {
  enum class Status { Found, NoDelimiter, Absent };
  Status Result = Status::Absent;
  int32_t Start = 0;  // 1-based first byte of the string
  int32_t End = 0;    // 1-based position of its NUL

  bool Found() const { return Result == Status::Found; }
  std::string Text(const std::string& record) const;
};
VariableString FindVariableString(const std::string& record, int32_t first, int32_t ordinal);

// Replaces the string found (and its NUL) by text and one NUL.
std::string ReplaceVariableString(const std::string& record, const VariableString& found,
                                  const std::string& text);

// Trailing spaces, tabs, CR and LF removed; a NUL is not white space.
std::string RightTrim(const std::string& text);

// The text up to its first NUL: what a NUL-ended string can hold of it.
std::string UpToNul(const std::string& text);

// The single-precision marker of a float field without a value.
inline constexpr float kNoValueMarker = static_cast<float>(1.0e25);

}  // namespace vesk
