/*
 * Checks that a MemoryBlock reads and writes floats and 16-bit integers as fixed byte sequences,
 * agrees with the raw bytes set through its string accessors, and throws OutOfBoundsException for
 * any access that reaches past its size.
 */
#include "platform/memory_block.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/exceptions.h"

namespace vesk {
namespace {

// The marker must hold in both directions: the four bytes read as exactly 1.0e25f, and writing
// 1.0e25f gives back the same four bytes.
TEST(MemoryBlock, NoValueMarkerBytesAreTheFloatNearestTenToThe25th) {
  MemoryBlock m(4);
  m.SetStringValue(0, std::string("\x51\x59\x04\x69", 4));
  EXPECT_EQ(m.SingleValue(0), 1.0e25f);
  m.SetSingleValue(0, 1.0e25f);
  EXPECT_EQ(m.StringValue(0, 4), std::string("\x51\x59\x04\x69", 4));
}

TEST(MemoryBlock, FloatsRoundTripThroughLittleEndianBytes) {
  MemoryBlock m(4);
  struct Case {
    float value;
    const char* bytes;
  };
  for (const Case& c : {Case{0.0f, "\x00\x00\x00\x00"}, Case{1.0f, "\x00\x00\x80\x3F"},
                        Case{-2.5f, "\x00\x00\x20\xC0"}, Case{123.456f, "\x79\xE9\xF6\x42"}}) {
    m.SetSingleValue(0, c.value);
    EXPECT_EQ(m.StringValue(0, 4), std::string(c.bytes, 4)) << c.value;
    m.SetStringValue(0, std::string(c.bytes, 4));
    EXPECT_EQ(m.SingleValue(0), c.value);
  }
}

TEST(MemoryBlock, Int16RoundTripsSignedAndUnsigned) {
  MemoryBlock m(4);
  struct Case {
    int16_t value;
    const char* bytes;
  };
  for (const Case& c : {Case{0, "\x00\x00"}, Case{1, "\x01\x00"}, Case{-1, "\xFF\xFF"},
                        Case{32767, "\xFF\x7F"}, Case{-32768, "\x00\x80"}, Case{300, "\x2C\x01"}}) {
    // The value is written at offset 2 and the bytes are put back at offset 0, so the offsets must
    // be honoured.
    m.SetInt16Value(2, c.value);
    EXPECT_EQ(m.StringValue(2, 2), std::string(c.bytes, 2)) << c.value;
    m.SetStringValue(0, std::string(c.bytes, 2));
    EXPECT_EQ(m.Int16Value(0), c.value);
  }
  // The two bytes that read as -1 when signed read as 65535 when unsigned.
  m.SetStringValue(0, std::string("\xFF\xFF", 2));
  EXPECT_EQ(m.UInt16Value(0), 65535);
}

// The block has 4 bytes. A float at 1 needs bytes 1 to 4. An int16 at 3 needs bytes 3 and 4. Three
// bytes at 2 need bytes 2 to 4. Offset 5 is beyond the end even for a zero length.
TEST(MemoryBlock, AccessPastTheEndThrows) {
  MemoryBlock m(4);
  EXPECT_THROW(m.SingleValue(1), OutOfBoundsException);
  EXPECT_THROW(m.SetInt16Value(3, 0), OutOfBoundsException);
  EXPECT_THROW(m.SetStringValue(2, "abc"), OutOfBoundsException);
  EXPECT_THROW(m.StringValue(5, 0), OutOfBoundsException);
}

}  // namespace
}  // namespace vesk
