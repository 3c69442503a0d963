/*
 * Every accessor first calls check with its offset and byte count. It then reads or writes bytes_
 * one byte at a time, lowest byte first, so the result does not depend on the machine's byte
 * order. Signed 16-bit values pass through the unsigned ones by a cast. Floats pass through their
 * 32-bit pattern by bit_cast.
 */
#include "platform/memory_block.h"

#include <bit>
#include <cstring>

#include "platform/exceptions.h"

namespace vesk {

void MemoryBlock::check(std::size_t offset, std::size_t length) const {
  // offset is tested first, so size minus offset cannot underflow, and length is never added to
  // offset, so it cannot wrap. With size 8, offset 6 and length 4, 4 is greater than 2 and the
  // call throws.
  if (offset > bytes_.size() || length > bytes_.size() - offset)
    throw OutOfBoundsException("MemoryBlock access out of bounds");
}

float MemoryBlock::SingleValue(std::size_t offset) const {
  check(offset, 4);
  uint32_t bits = 0;
  // The bytes are taken from the highest down: 00 00 80 3F give the bits 0x3F800000, which is
  // 1.0f.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<uint8_t>(bytes_[offset + i]);
  return std::bit_cast<float>(bits);
}

void MemoryBlock::SetSingleValue(std::size_t offset, float value) {
  check(offset, 4);
  uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

uint16_t MemoryBlock::UInt16Value(std::size_t offset) const {
  check(offset, 2);
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes_[offset]) |
                               (static_cast<uint8_t>(bytes_[offset + 1]) << 8));
}

void MemoryBlock::SetUInt16Value(std::size_t offset, uint16_t value) {
  check(offset, 2);
  bytes_[offset] = static_cast<char>(value & 0xFF);
  bytes_[offset + 1] = static_cast<char>(value >> 8);
}

int16_t MemoryBlock::Int16Value(std::size_t offset) const {
  // The cast keeps the bit pattern: bytes FF FF read as 65535, which becomes -1.
  return static_cast<int16_t>(UInt16Value(offset));
}

void MemoryBlock::SetInt16Value(std::size_t offset, int16_t value) {
  SetUInt16Value(offset, static_cast<uint16_t>(value));
}

std::string MemoryBlock::StringValue(std::size_t offset, std::size_t length) const {
  check(offset, length);
  // The length constructor keeps any zero bytes inside the range.
  return std::string(bytes_.data() + offset, length);
}

void MemoryBlock::SetStringValue(std::size_t offset, const std::string& text) {
  check(offset, text.size());
  // Exactly text.size() bytes are copied; no terminator is written.
  std::memcpy(bytes_.data() + offset, text.data(), text.size());
}

}  // namespace vesk
