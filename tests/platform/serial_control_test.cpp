// The serial control on a pseudo-terminal: the line as a receiver needs it,
// bytes passed unchanged both ways, and a hang-up told from a silent line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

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
    SetModemLineRequestForTest(nullptr);
    SetDrainForTest(nullptr);
    serial.Close();
    if (master >= 0) close(master);
    close(slave);
  }

  // Waits until `count` bytes from the other end wait unread at the port; the
  // bound ends only a hang.
  void WaitUntilQueued(std::size_t count) {
    const auto hang = Clock::now() + std::chrono::seconds(60);
    int queued = 0;
    while (ioctl(slave, FIONREAD, &queued) == 0 && static_cast<std::size_t>(queued) < count &&
           Clock::now() < hang)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Polls until `count` bytes have arrived; the bound only ends a hang.
  void PollFor(std::size_t count) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (arrived.size() < count && Clock::now() < end) serial.Poll(100);
  }

  // The next `count` bytes that the port sent.
  std::string Sent(std::size_t count) {
    std::string sent;
    char buffer[8192];
    while (sent.size() < count) {
      const ssize_t n = read(master, buffer, std::min(sizeof buffer, count - sent.size()));
      if (n <= 0) break;
      sent.append(buffer, static_cast<std::size_t>(n));
    }
    return sent;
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
  EXPECT_EQ(Sent(bytes.size()), bytes);

  ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  PollFor(bytes.size());
  EXPECT_EQ(arrived, bytes);
  EXPECT_FALSE(serial.LineLost());
}

TEST_F(SerialControl, FlushDropsWhatArrivedAndWasNotDelivered) {
  ASSERT_TRUE(serial.Open());
  ASSERT_EQ(write(master, "old", 3), 3);
  WaitUntilQueued(3);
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

// A driver with modem lines sets DTR as asked. One without them (a
// pseudo-terminal, a USB serial driver without modem control such as
// garmin_gps) refuses the request as not its kind, ENOTTY or, on older
// kernels, EINVAL: its port opens and carries bytes. Any other refusal fails
// the open and leaves the port free.
TEST_F(SerialControl, PortsWithoutModemLinesOpenAndWork) {
  struct Case {
    const char* driver;
    int answer;
    bool dtr;
    bool opens;
    unsigned long request;
  };
  const Case cases[] = {
      {"modem lines, DTR low", 0, false, true, TIOCMBIC},
      {"modem lines, DTR high", 0, true, true, TIOCMBIS},
      {"a device error", EIO, false, false, TIOCMBIC},
      {"no modem lines", ENOTTY, false, true, TIOCMBIC},
      {"no modem lines, older kernel", EINVAL, false, true, TIOCMBIC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    unsigned long request = 0;
    int bits = 0;
    SetModemLineRequestForTest([&](unsigned long r, int b) {
      request = r;
      bits = b;
      return c.answer;
    });
    serial.DTR = c.dtr;
    EXPECT_EQ(serial.Open(), c.opens);
    EXPECT_EQ(request, c.request);
    EXPECT_EQ(bits, TIOCM_DTR);
    if (c.opens) {
      serial.Write("\x10\x06");
      serial.XmitWait();
      EXPECT_EQ(Sent(2), "\x10\x06");
      ASSERT_EQ(write(master, "\x10\x03", 2), 2);
      PollFor(2);
      EXPECT_EQ(arrived, "\x10\x03");
    }
    serial.Close();
    arrived.clear();
  }
}

// A port that stops sending (here its output is suspended, as a held
// handshake or a wedged adapter leaves it) ends the write as a lost line,
// never as a short write that looks done.
TEST_F(SerialControl, AStalledWriteIsALostLine) {
  ASSERT_TRUE(serial.Open());
  ASSERT_EQ(tcflow(slave, TCOOFF), 0);

  serial.Write("\x10\xfe\x00\x02\x10\x03");
  EXPECT_TRUE(serial.LineLost());
  serial.XmitWait();
  serial.Close();
  EXPECT_FALSE(serial.LineLost());
}

// A port that takes a short frame into its buffer and then stops sending (a
// wedged adapter) leaves its drain waiting for ever; here the drain is played
// by a wait that a signal ends (or the test, should another thread's wait be
// cut short instead). The wait for the frame's sending ends as a lost line by
// itself, and no other thread's wait is cut short meanwhile.
TEST_F(SerialControl, AStalledDrainIsALostLine) {
  int resumed[2];
  int finished[2];
  ASSERT_EQ(pipe(resumed), 0);
  ASSERT_EQ(pipe(finished), 0);
  SetDrainForTest([&](int) {
    pollfd p{resumed[0], POLLIN, 0};
    return poll(&p, 1, -1) > 0 ? 0 : -1;
  });
  bool opened = false;
  bool taken = false;
  bool lost = false;
  std::thread port([&] {
    opened = serial.Open();
    if (opened) {
      serial.Write("\x10\x0a\x02\x06\x00\xee\x10\x03");
      taken = !serial.LineLost();
      serial.XmitWait();
      lost = serial.LineLost();
    }
    const char end = 0;
    (void)!write(finished[1], &end, 1);
  });
  char end = 1;
  const ssize_t waited = read(finished[0], &end, 1);
  if (waited != 1) {
    (void)!write(resumed[1], &end, 1);
  }
  port.join();
  for (const int fd : {resumed[0], resumed[1], finished[0], finished[1]}) close(fd);

  EXPECT_EQ(waited, 1) << "another thread's wait was cut short";
  ASSERT_TRUE(opened);
  EXPECT_TRUE(taken);
  EXPECT_TRUE(lost);
  serial.Close();
  EXPECT_FALSE(serial.LineLost());
}

// A second program on the port, run as root too, is kept out at once, and
// the first goes on using the line; once the first closes, the port opens.
// A serial program that locks the port the same way keeps it as well.
TEST_F(SerialControl, ASecondOpenerIsKeptOut) {
  ASSERT_TRUE(serial.Open());
  Serial second;
  second.SetSerialPort(serial.Port());
  EXPECT_FALSE(second.Open());
  serial.Write("\x10\x06");
  serial.XmitWait();
  EXPECT_EQ(Sent(2), "\x10\x06");
  serial.Close();
  ASSERT_TRUE(second.Open());
  second.Close();

  const int other = open(serial.Port().SystemLocation.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(serial.Open());
  close(other);
  EXPECT_TRUE(serial.Open());
}

}  // namespace
}  // namespace vesk
