/*
 * Gives each device test the program's start state, short reply waits, the protocol table and a
 * fresh pseudo-terminal line. Teardown closes the serial control before dropping the line and
 * resetting the packet layer.
 */
#include "device/device_fixture.h"

#include "device/packet_layer.h"
#include "device/protocol_table.h"
#include "platform/serial.h"
#include "shell/window1.h"
#include "support/program_state.h"

namespace vesk::test {

void DeviceTest::SetUp() {
  ResetProgramState();
  UseTestReplyWaits();
  Initialize_ProtocolTable();
  line = std::make_unique<PtyLine>();
}

void DeviceTest::TearDown() {
  Window1().Serial1.Close();
  line.reset();
  ResetPacketLayer();
}

void DeviceTest::OpenLine() {
  Window1().Serial1.SetSerialPort(*SerialPortAt(0));
  ASSERT_TRUE(Window1().Serial1.Open());
}

void DeviceTest::Arrive(const std::string& bytes) {
  line->Write(bytes);
  line->WaitUntilQueued(bytes.size());
  Window1().Serial1.Poll(1000);
}

}  // namespace vesk::test
