#pragma once
// The protocol table's built-in keys and the fallback capabilities of
// receivers that send no capability list.
#include <cstdint>
#include <optional>
#include <string>

namespace vesk {

// Makes ProtocolTable a new table of the built-in keys with their start
// values: true for "A000", "L000" and "P000", false for the rest.
void Initialize_ProtocolTable();

// Fills ProtocolTable from the fallback table for ProductID and
// SoftwareVersion; true, after telling the user, when it cannot.
bool Initialize_Device_Protocol();

// A protocol key: the tag, then the number with three digits, or four from
// 1000 on ("L001", "A1000").
std::string Protocol_Key(char tag, int32_t number);

// The fallback table's protocol string for a product, or nothing when the
// product is not in it.
std::optional<std::string> Fallback_Protocol_String(int32_t productId, int32_t softwareVersion);

}  // namespace vesk
