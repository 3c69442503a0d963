#pragma once
// The serial-port control and the system's list of serial ports.
#include <termios.h>
#include <time.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// One entry of the system's port list.
struct SerialPortInfo {
  std::string Name;            // shown to the user and in trace lines
  std::string SystemLocation;  // the device path that is opened
};

// The system's ports, sorted by system location so that an index stays
// stable. Ports added for tests come after the system's own.
int32_t SerialPortCount();
// The whole list at once: listing the ports reads the system's device tree,
// which is slow enough to be done once where a caller needs both.
std::vector<SerialPortInfo> SerialPorts();
// Starts listing the system's ports on a thread of its own, so that the
// listing overlaps the program's own start; the next listing takes its result.
void PrefetchSerialPorts();
// The port at a 0-based index; nothing past the end of the list.
std::optional<SerialPortInfo> SerialPortAt(int32_t index);

// Test-only: adds a port (a pseudo-terminal) to the end of the list.
void AddTestSerialPort(const std::string& name, const std::string& location);
// Test-only: removes every added port and lists the system's ports again.
void ClearTestSerialPorts();
// Test-only: leaves the system's own ports out of the list, so that a test
// sees exactly the ports it added (none, when it added none).
void HideSystemSerialPorts(bool hide);

// Test-only: answers the request that sets the modem lines (TIOCMBIS or
// TIOCMBIC with the lines' bits) in place of the port's driver, with 0 or the
// driver's error number; an empty function hands the request back to the port.
void SetModemLineRequestForTest(std::function<int(unsigned long request, int bits)> answer);
// Test-only: waits for the port's output in place of tcdrain (0, or -1 with
// errno); an empty function hands the wait back to the port.
void SetDrainForTest(std::function<int(int fd)> drainer);

class Serial {
 public:
  Serial();
  ~Serial();
  Serial(const Serial&) = delete;
  Serial& operator=(const Serial&) = delete;

  // The port that Open opens; setting one closes an open port.
  void SetSerialPort(const SerialPortInfo& port);
  const SerialPortInfo& Port() const { return port_; }

  // Line settings, applied by Open; only 9600 8N1 without handshake and with
  // DTR low is ever used.
  int32_t Baud = 9600;
  int32_t Bits = 8;
  bool CTS = false;
  bool DTR = false;
  bool XON = false;
  int32_t Stop = 1;

  // Fails at once for a port that another program holds (locked with flock,
  // as this control locks it, or kept exclusive).
  bool Open();
  bool IsOpen() const;
  // Hands every byte to the port within the time the line needs to send them
  // (and a margin); a port that does not take them in that time is a lost line.
  void Write(const std::string& bytes);
  // Returns when every written byte has left the port; a port that has not
  // sent them within the line's time for them (and the same margin) is a
  // lost line. Called on the thread that opened the port.
  void XmitWait();
  // Delivers the data-arrival event at once when bytes are buffered; else
  // blocks on the port for bytes at most maxMs (at least 1 ms) and delivers
  // them inside the call. A port that is not open sleeps out the time; a lost
  // line returns at once, and its caller stops waiting (LineLost).
  void Poll(int maxMs);
  // True once the open port has hung up or reported a device error (the
  // receiver unplugged, the adapter gone) or has stopped taking bytes: nothing
  // can pass on it any more. A silent but healthy line is never lost.
  bool LineLost() const { return lost_; }
  // Every byte received and not yet read; used inside the data-arrival event.
  std::string ReadAll();
  // Drops the bytes received and not yet delivered. Where the receiver may
  // still be sending for an earlier attempt, the packet layer lets that go by
  // through its own waits instead, so that it sees which frames went.
  void Flush();
  void Close();

  // Milliseconds the line needs to send `count` characters at its rate.
  int64_t LineMs(int64_t count) const;

  // The data-arrival event.
  std::function<void()> DataAvailable;

  // Test-only: queues bytes that the next ReadAll returns in place of the
  // line's, so the data-arrival event can be fed without a port.
  void InjectForTest(const std::string& bytes);

 private:
  // Reads what the line holds into received_; notes a hang-up or an error.
  void readLine();

  SerialPortInfo port_;
  int fd_ = -1;
  termios saved_{};  // the port's settings before Open, put back by Close
  std::string received_;
  std::deque<std::string> injected_;
  bool lost_ = false;
  int64_t unsent_ = 0;  // bytes written since the last drain
  timer_t drainTimer_{};
  bool drainTimed_ = false;  // drainTimer_ exists
};

}  // namespace vesk
