// The Product Data and Protocol Array packets of identification, as the packet
// layer hands them over.
//
// Input: up to four packets, each a kind byte (bit 0 set: Product
// Data, clear: Protocol Array) and its counted data.
#include <cctype>
#include <string>

#include "device/identification.h"
#include "device/link_state.h"
#include "device/packet_layer.h"
#include "device/protocol_table.h"
#include "fuzz_support.h"
#include "records/module_state.h"

namespace {

using namespace vesk;
using fuzz::Check;

// Puts the frame where Receive_Packet takes it from and takes it.
void Take(uint8_t id, const std::string& data) {
  // Places the frame in InBuffer and raises DataReceivedFlag, so that Receive_Packet takes the
  // frame from there.
  InBuffer = fuzz::UnstuffedFrame(id, data);
  DataReceivedFlag = true;
  Check(Receive_Packet(id), "a sound frame is taken");
}

// Reads the byte unsigned, so the shifts below see 0xFF as 255, not -1.
uint8_t At(const std::string& data, std::size_t i) { return static_cast<uint8_t>(data[i]); }

void ProductData(const std::string& data) {
  Take(255, data);
  // The values from before the read, so a failed read can be shown to leave them alone.
  const int32_t product = ProductID, version = SoftwareVersion;
  const std::string description = GPSDescription;
  const bool failed = Take_Product_Data();
  Check(failed == (data.size() < 4), "only a packet without product id and version fails");
  if (failed) {
    Check(ProductID == product && SoftwareVersion == version && GPSDescription == description,
          "a short packet changes nothing");
    return;
  }
  // Bytes 0x34 0x12 give 4660. The version bytes 0xFF 0xFF give -1, because they are cast to
  // int16_t.
  Check(ProductID == (At(data, 0) | At(data, 1) << 8), "the product id is unsigned little-endian");
  Check(SoftwareVersion == static_cast<int16_t>(At(data, 2) | At(data, 3) << 8),
        "the software version is signed little-endian");
  // The description starts at byte 4 and stops at the first NUL from there on.
  const std::size_t end = data.find('\0', 4);
  Check(GPSDescription == (end == std::string::npos ? data.substr(4) : data.substr(4, end - 4)),
        "the description runs to its NUL, or to the end of the data without one");
}

void ProtocolArray(const std::string& data) {
  Take(253, data);
  const int messages = fuzz::Quiet().Messages;
  const bool failed = Read_Protocol_Array();
  Check(fuzz::Quiet().Messages - messages == (failed ? 1 : 0), "a failure is shown once, a success never");
  // A 4-byte list, for example, fails with exactly this message.
  if (data.size() % 3 != 0) {
    Check(failed && fuzz::Quiet().LastMessage == "The A001 Protocol Capability data length is invalid.",
          "a length that is no multiple of 3 fails");
    return;
  }
  std::size_t listed = 0;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const auto tag = static_cast<unsigned char>(data[i]);
    // Each 3-byte entry is a tag byte and a little-endian number, byte 1 plus 256 times byte 2.
    const std::string key = Protocol_Key(static_cast<char>(tag), At(data, i + 1) + 256 * At(data, i + 2));
    const std::string upper = static_cast<char>(std::toupper(tag)) + key.substr(1);
    // An entry counts as stored if its key is true, either as it was sent or with an upper-case
    // tag.
    if (ProtocolTable->Lookup(key, false) || ProtocolTable->Lookup(upper, false)) {
      ++listed;
      continue;
    }
    // The first entry not stored must be where reading stopped, with a message that names it; the
    // entries after it are not checked.
    Check(failed && fuzz::Quiet().LastMessage == "Protocol " + key + " is not a valid protocol.",
          "an entry is stored, or reading stops at it with its message");
    return;
  }
  Check(!failed && ProtocolTable->Value("A001"), "a sound list is read and A001 set");
  std::size_t trueKeys = 0;
  for (const auto& [key, value] : ProtocolTable->Entries()) {
    trueKeys += value;
    Check(key.size() >= 4 && std::isupper(static_cast<unsigned char>(key[0])) != 0,
          "every key is a letter and a number");
  }
  // Counts every true key in the table and bounds it by the stored entries plus 4.
  Check(trueKeys <= listed + 4, "only the start keys, A001 and the entries are true");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartRecordState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  // Clears the buffer and the flag so that nothing left from the previous input reaches this
  // input's first packet.
  InBuffer.clear();
  DataReceivedFlag = false;
  // A few packets show how they interact; more would only slow the run.
  for (int packets = 0; packets < 4 && !in.Empty(); ++packets) {
    const uint8_t kind = in.Byte();
    const std::string packet = in.Counted();
    if (kind & 1)
      ProductData(packet);
    else
      ProtocolArray(packet);
  }
  return 0;
}
