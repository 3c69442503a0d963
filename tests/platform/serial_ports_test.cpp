#include "platform/serial.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace vesk {
namespace {

std::vector<std::string> locations(const std::vector<SerialPortInfo>& ports) {
  std::vector<std::string> result;
  for (const SerialPortInfo& port : ports) result.push_back(port.Name + " " + port.SystemLocation);
  return result;
}

class SerialPortList : public ::testing::Test {
 protected:
  void SetUp() override { ClearTestSerialPorts(); }
  void TearDown() override { ClearTestSerialPorts(); }
  // Back to the event loop, where a held listing is let go.
  static void returnToTheLoop() { QCoreApplication::processEvents(); }
};

// The listing done while the program starts is the system's list, and ports
// added after it still come last.
TEST_F(SerialPortList, AListingStartedEarlyIsTheSystemsList) {
  const std::vector<std::string> direct = locations(SerialPorts());
  returnToTheLoop();

  PrefetchSerialPorts();
  AddTestSerialPort("sim", "/dev/pts/99");
  std::vector<std::string> expected = direct;
  expected.push_back("sim /dev/pts/99");
  EXPECT_EQ(locations(SerialPorts()), expected);

  returnToTheLoop();
  PrefetchSerialPorts();
  HideSystemSerialPorts(true);
  EXPECT_EQ(locations(SerialPorts()), std::vector<std::string>{"sim /dev/pts/99"});
}

// One handler sees one list however often it asks; the list is read again
// once control is back in the event loop.
TEST_F(SerialPortList, TheCountAndEachPortComeFromOneListing) {
  HideSystemSerialPorts(true);
  AddTestSerialPort("a", "/dev/pts/98");
  ASSERT_EQ(SerialPortCount(), 1);
  EXPECT_EQ(SerialPortAt(0)->SystemLocation, "/dev/pts/98");
  EXPECT_FALSE(SerialPortAt(1).has_value());
  // A port the test adds is seen at once: adding one lets the held list go.
  AddTestSerialPort("b", "/dev/pts/97");
  EXPECT_EQ(SerialPortCount(), 2);
  returnToTheLoop();
  EXPECT_EQ(SerialPortAt(1)->Name, "b");
}

}  // namespace
}  // namespace vesk
