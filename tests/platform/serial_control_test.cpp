// The serial control on a pseudo-terminal: the line as a receiver needs it,
// bytes passed unchanged both ways, and a hang-up told from a silent line.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/serial.h"

namespace vesk {
namespace {

using Clock = std::chrono::steady_clock;

class SerialControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The other end raw too, so the bytes the test writes arrive as written.
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    serial.SetSerialPort({"test", ttyname(slave)});
    serial.DataAvailable = [this] { arrived += serial.ReadAll(); };
  }
  void TearDown() override {
    serial.Close();
    if (master >= 0) close(master);
    close(slave);
  }

  // Polls until `count` bytes have arrived or a second has passed.
  void PollFor(std::size_t count) {
    const auto end = Clock::now() + std::chrono::seconds(1);
    while (arrived.size() < count && Clock::now() < end) serial.Poll(100);
  }

  int master = -1;
  int slave = -1;  // held, so the line stays up between opens
  Serial serial;
  std::string arrived;
};

TEST_F(SerialControl, LineIsSetUpAsAReceiverNeedsItAndGivenBackOnClose) {
  termios before{};
  tcgetattr(slave, &before);
  ASSERT_TRUE(serial.Open());
  termios line{};
  tcgetattr(slave, &line);
  EXPECT_EQ(cfgetospeed(&line), B9600);
  EXPECT_EQ(cfgetispeed(&line), B9600);
  EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL | CREAD),
            static_cast<tcflag_t>(CS8 | CLOCAL | CREAD));
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(line.c_oflag & OPOST, 0u);
  serial.Close();
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// Every byte value, DLE, CR, LF, XON and XOFF among them, goes both ways
// unchanged, also more bytes than one read takes.
TEST_F(SerialControl, EveryByteValuePassesUnchangedBothWays) {
  std::string bytes;
  for (int round = 0; round < 20; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  ASSERT_TRUE(serial.Open());

  serial.Write(bytes);
  serial.XmitWait();
  std::string written;
  char buffer[8192];
  while (written.size() < bytes.size()) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    written.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(written, bytes);

  ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  PollFor(bytes.size());
  EXPECT_EQ(arrived, bytes);
  EXPECT_FALSE(serial.LineLost());
}

TEST_F(SerialControl, FlushDropsWhatArrivedAndWasNotDelivered) {
  ASSERT_TRUE(serial.Open());
  ASSERT_EQ(write(master, "old", 3), 3);
  usleep(50 * 1000);
  serial.Flush();
  ASSERT_EQ(write(master, "new", 3), 3);
  PollFor(3);
  EXPECT_EQ(arrived, "new");
}

// A silent line waits out the time asked for; a hung-up one answers at once
// and stays lost until the port is opened again.
TEST_F(SerialControl, HangUpIsToldFromSilence) {
  ASSERT_TRUE(serial.Open());
  auto start = Clock::now();
  serial.Poll(300);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
  EXPECT_FALSE(serial.LineLost());

  close(master);
  master = -1;
  start = Clock::now();
  serial.Poll(3000);
  serial.Poll(3000);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
  EXPECT_TRUE(serial.LineLost());
  serial.Write("more");
  serial.XmitWait();
  EXPECT_TRUE(serial.LineLost());
  serial.Close();
  EXPECT_FALSE(serial.LineLost());
}

}  // namespace
}  // namespace vesk
