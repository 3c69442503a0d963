// Start-up time of the program against a trivial Qt Widgets program.
//
//   build/bench/bench_startup [--runs N] [--program PATH] [--trivial PATH]
//
// Starts a private Xvfb server and, in turn, the program and a trivial Qt
// Widgets program (one window with a label, built beside this benchmark), each
// N times (default 10), after one start of each that is not counted (the first
// start writes the default preferences). The clock runs from just before the
// process is forked; two moments are taken from the X server:
//   shown     the first window the process maps;
//   answering the window answers a _NET_WM_PING sent as soon as it is shown,
//             i.e. the start-up work queued behind the window's show() is done
//             and the event loop runs (its first paint is handled by then).
// Each process is then ended with SIGTERM. Prints the median, least and most
// of each figure and the ratio of the medians to the trivial program's; the
// trivial program is also timed with a menu bar, which is Qt's own cost.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The private X server, ended on the way out whatever happens.
pid_t serverPid = -1;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "bench_startup: %s\n", message.c_str());
  if (serverPid > 0) kill(serverPid, SIGTERM);
  std::exit(1);
}

// A private X server on a display number it picks itself.
struct XServer {
  pid_t pid = -1;
  std::string display;

  XServer() {
    int fds[2];
    if (pipe(fds) != 0) fail("pipe");
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDERR_FILENO);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    serverPid = pid;
    char buffer[32] = {};
    ssize_t length = 0;
    for (ssize_t n; length < static_cast<ssize_t>(sizeof buffer) - 1 &&
                    (n = read(fds[0], buffer + length, sizeof buffer - 1 - length)) > 0;) {
      length += n;
      if (std::memchr(buffer, '\n', length)) break;
    }
    close(fds[0]);
    if (length == 0) fail("Xvfb did not start (is it installed?)");
    display = ":" + std::to_string(std::atoi(buffer));
  }
  ~XServer() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

struct Times {
  double shown;
  double answering;
};

class Watcher {
 public:
  explicit Watcher(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) fail("cannot connect to " + display);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Windows mapped show up as substructure events; the answer to a ping is
    // sent to the root as a structure event.
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    wmProtocols_ = atom("WM_PROTOCOLS");
    netWmPing_ = atom("_NET_WM_PING");
    xcb_flush(connection_);
  }
  ~Watcher() { xcb_disconnect(connection_); }

  // Starts argv with the given environment and times it up to its answer.
  Times time(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    drain();
    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      std::vector<char*> env;
      for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
      env.push_back(nullptr);
      execve(args[0], args.data(), env.data());
      _exit(127);
    }
    Times times{};
    xcb_window_t window = XCB_NONE;
    const uint32_t token = ++pings_;
    while (true) {
      xcb_generic_event_t* event = next(pid);
      uint8_t type = event->response_type & 0x7F;
      if (type == XCB_MAP_NOTIFY && window == XCB_NONE) {
        auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (!map->override_redirect) {
          times.shown = msSince(start);
          window = map->window;
          ping(window, token);
        }
      } else if (type == XCB_CLIENT_MESSAGE && window != XCB_NONE) {
        auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->type == wmProtocols_ && message->data.data32[0] == netWmPing_ &&
            message->data.data32[1] == token) {
          times.answering = msSince(start);
          std::free(event);
          break;
        }
      }
      std::free(event);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return times;
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) fail(std::string("no atom ") + name);
    xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
  }

  void ping(xcb_window_t window, uint32_t token) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = wmProtocols_;
    message.data.data32[0] = netWmPing_;
    message.data.data32[1] = token;  // stands in for the time stamp
    message.data.data32[2] = window;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

  // The next event; gives up when the process ends or after 30 s.
  xcb_generic_event_t* next(pid_t pid) {
    Clock::time_point start = Clock::now();
    while (true) {
      if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) return event;
      if (xcb_connection_has_error(connection_)) fail("lost the X server");
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) fail("the program ended before its window answered");
      if (msSince(start) > 30000) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        fail("no window within 30 s");
      }
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&fd, 1, 100);
    }
  }

  void drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t wmProtocols_;
  xcb_atom_t netWmPing_;
  uint32_t pings_ = 0;
};

struct Summary {
  double median, least, most;
};

Summary summarize(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  std::string program;
  std::string trivial;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--program" && i + 1 < argc) {
      program = argv[++i];
    } else if (arg == "--trivial" && i + 1 < argc) {
      trivial = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--program PATH] [--trivial PATH]\n", argv[0]);
      return 2;
    }
  }
  std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
  if (program.empty()) program = (here.parent_path() / "vesk").string();
  const bool trivialBuiltIn = trivial.empty();
  if (trivialBuiltIn) trivial = (here / "bench_startup_trivial").string();
  for (const std::string& path : {program, trivial})
    if (access(path.c_str(), X_OK) != 0) fail(path + " is not built");

  XServer server;
  Watcher watcher(server.display);

  char home[] = "/tmp/vesk-bench-startup-XXXXXX";
  if (!mkdtemp(home)) fail("mkdtemp");
  // A runtime folder of its own: each start finds no copy running to hand
  // over to, as the program started alone does.
  const std::string runtime = std::string(home) + "/runtime";
  if (mkdir(runtime.c_str(), 0700) != 0) fail("mkdir " + runtime);
  std::vector<std::string> environment = {
      "DISPLAY=" + server.display, "QT_QPA_PLATFORM=xcb", std::string("HOME=") + home,
      std::string("XDG_CONFIG_HOME=") + home + "/.config", "XDG_RUNTIME_DIR=" + runtime, "PATH=/usr/bin:/bin"};
  if (const char* lang = std::getenv("LANG")) environment.push_back(std::string("LANG=") + lang);

  // The program, the yardstick, and (the built-in yardstick only) the
  // yardstick with a menu bar, which shows what Qt's menu bar costs.
  struct Contender {
    std::string label;
    std::vector<std::string> argv;
    std::vector<double> shown, answering;
  };
  std::vector<Contender> contenders = {
      {std::filesystem::path(program).filename().string(), {program}, {}, {}},
      {std::filesystem::path(trivial).filename().string(), {trivial}, {}, {}}};
  if (trivialBuiltIn) contenders.push_back({"  the same with a menu bar", {trivial, "--menu-bar"}, {}, {}});

  // The first start of each is left out: it writes the preferences and fills
  // the disk cache.
  for (Contender& c : contenders) watcher.time(c.argv, environment);
  for (int run = 0; run < runs; ++run) {
    // In turn, so that all meet the same load.
    for (Contender& c : contenders) {
      Times t = watcher.time(c.argv, environment);
      c.shown.push_back(t.shown);
      c.answering.push_back(t.answering);
    }
  }
  std::filesystem::remove_all(home);

  std::printf("Start-up under Xvfb, %d starts each, ms (median [least, most]), and the ratio of the median\n"
              "to the second's:\n",
              runs);
  const double yardShown = summarize(contenders[1].shown).median;
  const double yardAnswering = summarize(contenders[1].answering).median;
  for (const Contender& c : contenders) {
    Summary s = summarize(c.shown);
    Summary a = summarize(c.answering);
    std::printf("  %-26s shown %6.1f [%6.1f, %6.1f] %5.2f   answering %6.1f [%6.1f, %6.1f] %5.2f\n", c.label.c_str(),
                s.median, s.least, s.most, s.median / yardShown, a.median, a.least, a.most, a.median / yardAnswering);
  }
  return 0;
}
