// CPU cost of waiting for a receiver that does not answer.
//
//   build/bench/bench_serial_wait_cpu [seconds]
//
// Sends a Product Request and waits the program's full reply wait (300 ticks,
// 5 s, unless seconds is given) on three lines: a silent receiver on a
// pseudo-terminal, a line whose other end has hung up, and a port that is not
// open. Prints the wall time, the CPU time of the process and the share of
// one core for each; a wait that blocks on the line stays far below 5 %. On
// the hung-up line the wait ends at once: its wall time is the figure.
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "device/link_state.h"
#include "device/packet_layer.h"
#include "documents/preference_state.h"
#include "platform/serial.h"
#include "shell/window1.h"

namespace {

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void measure(const char* name, const std::function<void()>& prepare) {
  using namespace vesk;
  prepare();
  InBuffer.clear();
  DataReceivedFlag = false;
  Format_Packet(254, "");
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  Send_Packet();
  const double cpu = cpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // A wait that ended at once has no share of a core worth printing.
  if (Line_Lost())
    std::printf("%-22s wall %6.3f s   cpu %6.3f s   the line lost: the wait ended at once\n", name, wall,
                cpu);
  else
    std::printf("%-22s wall %6.3f s   cpu %6.3f s   %5.2f %% of one core%s\n", name, wall, cpu,
                100.0 * cpu / wall, DataReceivedFlag ? "   (a frame arrived?)" : "");
  Window1().Serial1.Close();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vesk;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  PreferenceWaitTime = 0;
  if (argc > 1) SetReplyWaitBase(static_cast<int32_t>(std::atof(argv[1]) * 60));

  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  termios settings{};
  tcgetattr(slave, &settings);
  cfmakeraw(&settings);
  tcsetattr(slave, TCSANOW, &settings);
  HideSystemSerialPorts(true);
  AddTestSerialPort("bench", ttyname(slave));

  auto openLine = [] {
    Window1().Serial1.SetSerialPort(*SerialPortAt(0));
    if (!Window1().Serial1.Open()) std::fprintf(stderr, "the pseudo-terminal did not open\n");
  };
  measure("silent receiver", openLine);
  measure("other end hung up", [&] {
    openLine();
    close(master);
    close(slave);
  });
  measure("port not open", [] {});
  return 0;
}
