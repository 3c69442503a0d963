// vesk-sim: runs the simulated receiver standalone. The first line on stdout
// is the pty path to open; the program serves until killed (SIGINT/SIGTERM)
// or until --sessions transfers have completed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "simulated_receiver.h"

namespace {

// Prints the option list on stderr; main also calls it when an option is unknown or a value-taking
// option comes last without its value, and then exits with status 2.
void Usage() {
  std::fprintf(stderr,
               "usage: vesk-sim [options]\n"
               "  --product ID          product id (default 1000)\n"
               "  --version N           software version (default 300)\n"
               "  --description TEXT    description\n"
               "  --protocols K,K,...   A001 keys (default: a typical list for the types below)\n"
               "  --no-protocols        send no capability list (the host uses its fallback)\n"
               "  --link L001|L002      link protocol (default L001)\n"
               "  --command A010|A011   command protocol (default A010)\n"
               "  --waypoint-type DXXX  waypoint record type (default D108)\n"
               "  --waypoints N         generated waypoints (default 10)\n"
               "  --routes N            generated routes (default 2)\n"
               "  --route-points N      waypoints per route (default 3)\n"
               "  --route-header DXXX   route header type (default D202)\n"
               "  --route-protocol AXXX A200 or A201 (default A201)\n"
               "  --ext-product-data N  Extended Product Data packets before the list (default 0)\n"
               "  --pace                bytes leave at 9600 baud\n"
               "  --pace-chunk N        bytes per paced write (default 16; 1 is closest to a real line)\n"
               "  --sessions N          exit after N completed transfers\n"
               "  --log                 print each frame from the host on stderr at exit\n"
               "  --stats               print the bytes that went on the line each way on stderr at exit\n");
}

// Splits a comma-separated key list and drops empty pieces, e.g. "A,,B," gives {"A", "B"}.
std::vector<std::string> SplitKeys(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  // `<=` lets the piece after the last comma be read; when start equals the size, the piece is
  // empty and find returns npos, so the loop ends.
  while (start <= s.size()) {
    const size_t comma = s.find(',', start);
    const std::string k = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!k.empty()) out.push_back(k);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vesk::sim;
  ReceiverConfig cfg;
  std::string wpt_type = "D108", hdr_type = "D202", route_protocol = "A201", link = "L001", command = "A010";
  int waypoints = 10, routes = 2, points = 3, sessions = 0, ext = 0;
  bool no_protocols = false, log = false, stats = false;
  std::string protocols;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the option's value and moves i past it, so the for loop does not read the value as an
    // option.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--product")
      cfg.product_id = static_cast<uint16_t>(std::stoi(next()));
    else if (a == "--version")
      cfg.software_version = static_cast<int16_t>(std::stoi(next()));
    else if (a == "--description")
      cfg.description = next();
    else if (a == "--protocols")
      protocols = next();
    else if (a == "--no-protocols")
      no_protocols = true;
    else if (a == "--link")
      link = next();
    else if (a == "--command")
      command = next();
    else if (a == "--waypoint-type")
      wpt_type = next();
    else if (a == "--waypoints")
      waypoints = std::stoi(next());
    else if (a == "--routes")
      routes = std::stoi(next());
    else if (a == "--route-points")
      points = std::stoi(next());
    else if (a == "--route-header")
      hdr_type = next();
    else if (a == "--route-protocol")
      route_protocol = next();
    else if (a == "--ext-product-data")
      ext = std::stoi(next());
    else if (a == "--pace")
      cfg.pace_9600 = true;
    else if (a == "--pace-chunk")
      cfg.pace_chunk = std::stoi(next());
    else if (a == "--sessions")
      sessions = std::stoi(next());
    else if (a == "--log")
      log = true;
    else if (a == "--stats")
      stats = true;
    else {
      Usage();
      return 2;
    }
  }
  // Only the exact strings "L002" and "A011" select those protocols; any other value gives L001 or
  // A010. The raw strings still go to StandardProtocols below.
  cfg.link = link == "L002" ? Link::L002 : Link::L001;
  cfg.command = command == "A011" ? Command::A011 : Command::A010;
  // An explicit --protocols list is used exactly as given. Without it, the typical list is built
  // from the record types, so it matches the generated waypoints and routes. --no-protocols leaves
  // the list empty, so no Protocol Array is sent.
  if (!no_protocols)
    cfg.protocols = protocols.empty() ? StandardProtocols(wpt_type, hdr_type, route_protocol, link, command)
                                      : SplitKeys(protocols);
  // Each Extended Product Data packet carries a NUL-ended string "EXT1", "EXT2" and so on,
  // numbered from 1.
  for (int i = 0; i < ext; ++i) cfg.ext_product_data.push_back("EXT" + std::to_string(i + 1) + '\0');
  cfg.waypoints = MakeWaypoints(waypoints, wpt_type);
  cfg.routes = MakeRoutes(routes, points, wpt_type, hdr_type, route_protocol);

  // Signals are taken synchronously; the receiver's thread inherits the mask.
  sigset_t set;
  // Blocking SIGINT and SIGTERM must happen before Start(). A thread created with them unblocked
  // could take the signal, and its default action would end the process before Stop() and the
  // reports run.
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  SimulatedReceiver gps(cfg);
  if (!gps.Start()) {
    std::perror("vesk-sim: no pseudo-terminal");
    return 1;
  }
  // The path is flushed at once because stdout may be a pipe whose reader waits for this first
  // line before opening the pty.
  std::printf("%s\n", gps.SlavePath().c_str());
  std::fflush(stdout);

  // A 100 ms tick bounds how late the loop sees a completed transfer or a closed line.
  const timespec tick{0, 100 * 1000 * 1000};
  // With sessions 0, the only ways out are a signal or a CloseLine fault.
  while (sessions == 0 || gps.CompletedTransfers() < sessions) {
    // sigtimedwait returns the signal number when SIGINT or SIGTERM is pending, and -1 on
    // time-out, so only a real signal breaks the loop.
    if (sigtimedwait(&set, nullptr, &tick) > 0) break;
    // After a CloseLine fault the pty path is gone, so serving on would reach no host.
    if (gps.LineClosed()) break;
  }
  // Stop() comes before the logs are read, so the reports show the final state of a stopped
  // receiver.
  gps.Stop();
  if (log) {
    for (const Frame& f : gps.ReceivedFrames()) {
      std::fprintf(stderr, "host: id %3u size %3zu%s\n", f.id, f.data.size(),
                   f.checksum_ok ? "" : " bad checksum");
    }
  }
  if (stats) {
    // Frames as they went on the line, stuffed; bytes of Garbage faults are not counted.
    auto line_bytes = [](const std::vector<Frame>& frames) {
      size_t n = 0;
      // Byte counts are rebuilt by encoding each logged frame again, stuffing included, not taken
      // from the bytes actually written.
      for (const Frame& f : frames) n += EncodeFrame(f.id, f.data).size();
      return n;
    };
    const std::vector<Frame> host = gps.ReceivedFrames(), receiver = gps.SentFrames();
    std::fprintf(stderr, "line: host %zu bytes in %zu frames, receiver %zu bytes in %zu frames\n",
                 line_bytes(host), host.size(), line_bytes(receiver), receiver.size());
  }
  // This per-upload summary is printed on every exit, whether or not --log or --stats was given.
  for (const Upload& u : gps.Uploads())
    std::fprintf(stderr, "upload: announced %d, accepted %zu, %s\n", u.announced, u.packets.size(),
                 u.complete ? "complete" : "incomplete");
  return 0;
}
