#pragma once
// One running copy of the program for a user's desktop session. The first
// start claims the session (a lock file held for its life) and listens on a
// local socket in the user's private runtime folder; a later start on the same
// display hands its documents to that copy and ends.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The bounds of one hand-over: what lies beyond them is not a hand-over of
// this program's, and is dropped whole.
constexpr std::size_t kHandOverMaxPaths = 256;
constexpr std::size_t kHandOverMaxPathBytes = 4096;
constexpr std::size_t kHandOverMaxBytes = 256 * 1024;

// A hand-over on the wire: a header, each path as a 4-byte big-endian length
// and its bytes, then a length of 0 as the end. The taker answers the end with
// one byte, kHandOverTaken, once the program has taken the paths.
std::string EncodeHandOver(const std::vector<std::string>& paths);
constexpr char kHandOverTaken = 0x06;

// The paths in order, in as few parts as the bounds allow, each part one
// hand-over; no paths make one empty part. A path longer than any hand-over
// takes (no file has so long a path) is left out.
std::vector<std::vector<std::string>> HandOverParts(const std::vector<std::string>& paths);

// Reads a hand-over as its bytes arrive, never holding more than one path.
class HandOverReader {
 public:
  enum class State { Reading, Complete, Refused };
  // Takes the next bytes. Bytes past the end, a bound passed or a header not
  // this program's refuse the whole hand-over.
  State Take(std::string_view bytes);
  State Current() const { return state_; }
  // Once complete: the absolute paths, in order; any other path is passed
  // over.
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  State refuse();
  State state_ = State::Reading;
  std::string pending_;
  std::size_t total_ = 0;
  std::size_t count_ = 0;
  bool headerRead_ = false;
  std::vector<std::string> paths_;
};

// The user's private runtime folder, where a socket named with nameBytes
// bytes fits in the path a local socket takes: XDG_RUNTIME_DIR, else (or when
// its path is too long) a folder of the user's own in the temporary folder,
// made with mode 0700 when missing. Nothing when that folder is not the
// user's own, others may enter it, or its path is too long too.
std::optional<std::string> PrivateRuntimeFolder(std::size_t nameBytes);
// A directory (links not followed), owned by this user, closed to others.
bool IsPrivateFolder(const std::string& path);

// The session's name: the platform and its display (the X display without
// its screen, the Wayland display), the platform alone where it has none
// (offscreen). Needs the application object.
std::string DisplaySessionName();

enum class SessionStart {
  Run,        // this process runs: it holds the claim, or no session could be had
  HandedOver  // the running copy has taken all the paths: this process ends
};

// Claims the session for this process, or hands the absolute paths to the copy
// that holds it (none: that copy only comes to the front), in as many
// hand-overs as they need. Two starts at the same moment end with one claim.
// With the claim, `received` is called on the event loop of the calling thread
// with the absolute paths of each hand-over (possibly none), while the program
// does anything, waits included; the start is told they were taken only once
// it has returned, and is told nothing when hand-overs stop first. A client
// that has not been answered after a few seconds is dropped. A start that is
// not told keeps trying until the claim comes free or the running copy has
// not answered for ten seconds, and then runs with the paths not taken, which
// stay in `paths`. Before the application object's event loop runs; once per
// process.
SessionStart ClaimSession(const std::string& session, std::vector<std::string>& paths,
                          std::function<void(const std::vector<std::string>&)> received);
// No hand-over is taken after this, and none waiting for the program's
// thread is told it was; the claim is held until ReleaseSession, so a start
// meanwhile waits for it and then runs. From the calling thread of
// ClaimSession.
void StopHandOvers();
// Stops taking hand-overs and gives the claim up.
void ReleaseSession();

}  // namespace vesk
