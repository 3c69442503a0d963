#include "platform/session_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace vesk {

namespace {

constexpr char kHeader[] = "VESK-OPEN-1\n";
constexpr std::size_t kHeaderBytes = sizeof kHeader - 1;

// A client that has not said everything, or has not been answered, by then
// is dropped.
constexpr int kClientTimeMs = 5000;
// Clients served at once; more are closed at once.
constexpr int kMostClients = 16;
// How long a start looks for the running copy to take its next hand-over (or
// for the claim to come free) before it runs on its own.
constexpr auto kHandOverTime = std::chrono::seconds(10);

// The longest path a local socket takes.
constexpr std::size_t kSocketPathBytes = sizeof(sockaddr_un{}.sun_path) - 1;

void note(const std::string& text) { std::fprintf(stderr, "Vesk: %s\n", text.c_str()); }

void appendLength(std::string& out, std::size_t length) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
}

std::size_t lengthAt(const std::string& bytes) {
  std::size_t length = 0;
  for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(bytes[i]);
  return length;
}

class Taker;

struct Claim {
  int lockFd = -1;
  std::unique_ptr<Taker> taker;
  // Counts the takers started, so that the program's thread tells a start
  // only through the taker that is still running.
  std::uint64_t takers = 0;
};
Claim claim;

// Serves the claimed session's socket on a thread of its own, so that a
// hand-over is read while the program's one thread is busy in a transfer or
// a dialog. The start is answered once that thread has taken the paths.
class Taker : public QThread {
 public:
  Taker(std::string socketPath, std::function<void(const std::vector<std::string>&)> received)
      : socketPath_(std::move(socketPath)), received_(std::move(received)), id_(++claim.takers) {}

  // Whether the socket listens; once run() has got that far.
  std::future<bool> Listening() { return listening_.get_future(); }

  // Ends the thread once the answers already given have gone out.
  void Stop() {
    if (server_)
      QMetaObject::invokeMethod(
          server_, [this] { exit(); }, Qt::QueuedConnection);
    wait();
  }

 protected:
  void run() override {
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = QString::fromStdString(socketPath_);
    // The claim is held: a socket there is left by a copy that was killed.
    QLocalServer::removeServer(path);
    if (!server.listen(path)) {
      note("cannot listen on " + socketPath_ + ": " + server.errorString().toStdString());
      listening_.set_value(false);
      return;
    }
    server_ = &server;
    listening_.set_value(true);
    QObject::connect(&server, &QLocalServer::newConnection, &server, [this, &server] {
      while (QLocalSocket* socket = server.nextPendingConnection()) serve(socket);
    });
    exec();
  }

 private:
  void serve(QLocalSocket* socket) {
    if (clients_ >= kMostClients) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    ++clients_;
    // Set by whichever comes first: the program's thread taking the paths, or
    // this thread giving the start up.
    auto decided = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(socket, &QObject::destroyed, [this, decided] {
      --clients_;
      decided->store(true);
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Nothing is gathered beyond what one read takes.
    socket->setReadBufferSize(64 * 1024);
    auto reader = std::make_shared<HandOverReader>();
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, reader, decided] {
      // Once the program's thread has taken the paths, its answer is on its
      // way.
      if (reader->Current() == HandOverReader::State::Complete && decided->exchange(true)) return;
      socket->abort();
      socket->deleteLater();
    });
    timer->start(kClientTimeMs);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reader, decided] {
      if (reader->Current() != HandOverReader::State::Reading) return;
      while (socket->bytesAvailable() > 0 && reader->Current() == HandOverReader::State::Reading) {
        const QByteArray bytes = socket->read(64 * 1024);
        reader->Take(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
      }
      if (reader->Current() == HandOverReader::State::Refused) {
        socket->abort();
        socket->deleteLater();
      } else if (reader->Current() == HandOverReader::State::Complete) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [id = id_, received = received_, paths = reader->Paths(), decided,
             answerTo = QPointer<QLocalSocket>(socket)] {
              // The start is told only by the taker that still runs, and not
              // once it has been given up.
              auto running = [id] { return claim.taker && claim.taker->id_ == id; };
              if (!running() || decided->exchange(true)) return;
              try {
                received(paths);
              } catch (...) {
                // Refused: the start tries again.
                if (running()) claim.taker->answer(answerTo, false);
                throw;
              }
              if (running()) claim.taker->answer(answerTo, true);
            },
            Qt::QueuedConnection);
      }
    });
  }

  // From the program's thread.
  void answer(QPointer<QLocalSocket> socket, bool taken) {
    QMetaObject::invokeMethod(
        server_,
        [socket, taken] {
          if (!socket) return;
          if (!taken) {
            socket->abort();
            socket->deleteLater();
            return;
          }
          socket->write(&kHandOverTaken, 1);
          socket->flush();
          socket->disconnectFromServer();
        },
        Qt::QueuedConnection);
  }

  std::string socketPath_;
  std::function<void(const std::vector<std::string>&)> received_;
  const std::uint64_t id_;
  std::promise<bool> listening_;
  QLocalServer* server_ = nullptr;
  int clients_ = 0;
};

enum class Answer { Taken, NotThere };

// One attempt to hand the message to the copy listening at socketPath.
Answer handOver(const std::string& socketPath, const std::string& message,
                std::chrono::steady_clock::time_point deadline) {
  auto msLeft = [deadline] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                            std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(1, left.count()));
  };
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath));
  if (!socket.waitForConnected(msLeft())) return Answer::NotThere;
  socket.write(message.data(), static_cast<qint64>(message.size()));
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(msLeft())) return Answer::NotThere;
  while (socket.bytesAvailable() < 1)
    if (!socket.waitForReadyRead(msLeft())) return Answer::NotThere;
  char answer = 0;
  return socket.read(&answer, 1) == 1 && answer == kHandOverTaken ? Answer::Taken : Answer::NotThere;
}

std::string fileNamePart(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('_');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    }
  }
  // A socket's whole path must stay short.
  if (out.size() > 48)
    out = "h" + QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
                    .toHex()
                    .left(32)
                    .toStdString();
  return out;
}

}  // namespace

std::string EncodeHandOver(const std::vector<std::string>& paths) {
  std::string out(kHeader, kHeaderBytes);
  for (const std::string& path : paths) {
    appendLength(out, path.size());
    out += path;
  }
  appendLength(out, 0);
  return out;
}

std::vector<std::vector<std::string>> HandOverParts(const std::vector<std::string>& paths) {
  // The header and the end's length.
  constexpr std::size_t kFrame = kHeaderBytes + 4;
  std::vector<std::vector<std::string>> parts(1);
  std::size_t bytes = kFrame;
  for (const std::string& path : paths) {
    // An empty path would read as the end.
    if (path.empty() || path.size() > kHandOverMaxPathBytes) continue;
    if (parts.back().size() == kHandOverMaxPaths || bytes + 4 + path.size() > kHandOverMaxBytes) {
      parts.emplace_back();
      bytes = kFrame;
    }
    parts.back().push_back(path);
    bytes += 4 + path.size();
  }
  return parts;
}

HandOverReader::State HandOverReader::refuse() {
  pending_.clear();
  paths_.clear();
  return state_ = State::Refused;
}

HandOverReader::State HandOverReader::Take(std::string_view bytes) {
  if (state_ == State::Refused) return state_;
  if (state_ == State::Complete) return bytes.empty() ? state_ : refuse();
  total_ += bytes.size();
  if (total_ > kHandOverMaxBytes) return refuse();
  while (!bytes.empty()) {
    if (!headerRead_) {
      const std::size_t n = std::min(bytes.size(), kHeaderBytes - pending_.size());
      pending_.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
      if (std::string_view(kHeader, pending_.size()) != pending_) return refuse();
      if (pending_.size() < kHeaderBytes) continue;
      headerRead_ = true;
      pending_.clear();
      continue;
    }
    if (pending_.size() < 4) {
      const std::size_t n = std::min(bytes.size(), 4 - pending_.size());
      pending_.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
      if (pending_.size() < 4) continue;
      const std::size_t length = lengthAt(pending_);
      if (length == 0) {
        pending_.clear();
        state_ = State::Complete;
        return bytes.empty() ? state_ : refuse();
      }
      if (length > kHandOverMaxPathBytes || ++count_ > kHandOverMaxPaths) return refuse();
      pending_.reserve(4 + length);
      continue;
    }
    const std::size_t length = lengthAt(pending_);
    const std::size_t n = std::min(bytes.size(), 4 + length - pending_.size());
    pending_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (pending_.size() < 4 + length) continue;
    std::string path = pending_.substr(4);
    pending_.clear();
    // Only an absolute path names a document without the sender's folder.
    if (path.front() == '/' && path.find('\0') == std::string::npos) paths_.push_back(std::move(path));
  }
  return state_;
}

bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::optional<std::string> PrivateRuntimeFolder(std::size_t nameBytes) {
  auto fits = [nameBytes](const std::string& folder) {
    return folder.size() + 1 + nameBytes <= kSocketPathBytes;
  };
  const std::string runtime = qgetenv("XDG_RUNTIME_DIR").toStdString();
  if (!runtime.empty() && runtime.front() == '/' && fits(runtime) && IsPrivateFolder(runtime)) return runtime;
  const std::string own = QDir::tempPath().toStdString() + "/vesk-" + std::to_string(::geteuid());
  if (!fits(own)) return std::nullopt;
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!IsPrivateFolder(own)) return std::nullopt;
  return own;
}

std::string DisplaySessionName() {
  const QString platform = QGuiApplication::platformName();
  QByteArray display;
  if (platform == QLatin1String("xcb")) {
    display = qgetenv("DISPLAY");
    // ":1" and ":1.0" are one display.
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (colon >= 0 && dot >= 0) display.truncate(dot);
  } else if (platform.startsWith(QLatin1String("wayland"))) {
    display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty()) display = "wayland-0";
  }
  std::string name = platform.toStdString();
  if (!display.isEmpty()) name += "-" + display.toStdString();
  return name;
}

SessionStart ClaimSession(const std::string& session, std::vector<std::string>& paths,
                          std::function<void(const std::vector<std::string>&)> received) {
  const std::string name = "vesk-" + fileNamePart(session);
  const std::optional<std::string> folder = PrivateRuntimeFolder(name.size() + std::strlen(".socket"));
  if (!folder) {
    note("no private runtime folder; this copy runs on its own");
    return SessionStart::Run;
  }
  const std::string base = *folder + "/" + name;
  const std::string socketPath = base + ".socket";
  const int fd = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    note("cannot open the session's lock in " + *folder + "; this copy runs on its own");
    return SessionStart::Run;
  }
  const std::vector<std::vector<std::string>> parts = HandOverParts(paths);
  std::size_t taken = 0;
  // What the running copy has not taken is this copy's to open.
  auto keepUntaken = [&] {
    if (taken == 0) return;
    paths.clear();
    for (std::size_t i = taken; i < parts.size(); ++i)
      paths.insert(paths.end(), parts[i].begin(), parts[i].end());
  };
  auto deadline = std::chrono::steady_clock::now() + kHandOverTime;
  while (true) {
    // The lock decides: only its holder listens, so a socket without a
    // holder is stale.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      keepUntaken();
      auto taker = std::make_unique<Taker>(socketPath, std::move(received));
      std::future<bool> listening = taker->Listening();
      taker->start();
      if (!listening.get()) {
        taker->wait();
        ::close(fd);
        return SessionStart::Run;
      }
      claim.lockFd = fd;
      claim.taker = std::move(taker);
      return SessionStart::Run;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    // Another copy holds the claim: it listens, or soon will, or is ending
    // and tells nothing.
    while (taken < parts.size() &&
           handOver(socketPath, EncodeHandOver(parts[taken]), deadline) == Answer::Taken) {
      ++taken;
      deadline = std::chrono::steady_clock::now() + kHandOverTime;
    }
    if (taken == parts.size()) {
      ::close(fd);
      paths.clear();
      return SessionStart::HandedOver;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fd);
  keepUntaken();
  note("the running copy does not answer; this copy runs on its own");
  return SessionStart::Run;
}

void StopHandOvers() {
  if (!claim.taker) return;
  claim.taker->Stop();
  claim.taker.reset();
}

void ReleaseSession() {
  StopHandOvers();
  if (claim.lockFd < 0) return;
  ::close(claim.lockFd);
  claim.lockFd = -1;
}

}  // namespace vesk
