#pragma once
// A small block of raw bytes through which numbers become record bytes and
// back. Multi-byte values are little-endian, the byte order of the records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

class MemoryBlock {
 public:
  explicit MemoryBlock(std::size_t size) : bytes_(size, '\0') {}

  std::size_t Size() const { return bytes_.size(); }

  float SingleValue(std::size_t offset) const;
  void SetSingleValue(std::size_t offset, float value);
  int16_t Int16Value(std::size_t offset) const;
  void SetInt16Value(std::size_t offset, int16_t value);
  uint16_t UInt16Value(std::size_t offset) const;
  void SetUInt16Value(std::size_t offset, uint16_t value);

  // Raw bytes: length bytes from offset, and a copy of text into the block.
  std::string StringValue(std::size_t offset, std::size_t length) const;
  void SetStringValue(std::size_t offset, const std::string& text);

 private:
  void check(std::size_t offset, std::size_t length) const;
  std::vector<char> bytes_;
};

}  // namespace vesk
