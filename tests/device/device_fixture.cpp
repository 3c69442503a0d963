#include "device/device_fixture.h"

#include "device/link_state.h"
#include "device/packet_layer.h"
#include "device/protocol_table.h"
#include "documents/preference_state.h"
#include "platform/cursor.h"
#include "platform/serial.h"
#include "shell/window1.h"

namespace vesk::test {

void DeviceTest::SetUp() {
  Empty_InBuffer();
  Packet.clear();
  PacketID = 0;
  DataLength = 0;
  DataReceivedFlag = false;
  StartTime = 0;
  RetryFlag = false;
  ProductID = 0;
  SoftwareVersion = 0;
  GPSDescription.clear();
  TraceFlag = false;
  TraceArray.clear();
  SetReplyWaitBase(kTestReplyWaitBase);
  PreferenceWaitTime = kTestPreferenceWaitTime;
  SetApplicationCursor(MouseCursor::Standard);
  Initialize_ProtocolTable();
  line = std::make_unique<PtyLine>();
}

void DeviceTest::TearDown() {
  Window1().Serial1.Close();
  line.reset();
  SetReplyWaitBase(300);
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
