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
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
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

// A client that has not said everything by then is dropped.
constexpr int kClientTimeMs = 5000;
// Clients served at once; more are closed at once.
constexpr int kMostClients = 16;
// How long a start looks for the running copy (or for the claim to come
// free) before it runs on its own.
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

// Serves the claimed session's socket on a thread of its own, so that a
// hand-over is taken while the program's one thread is busy in a transfer or
// a dialog.
class Taker : public QThread {
 public:
  Taker(std::string socketPath, std::function<void(const std::vector<std::string>&)> received)
      : socketPath_(std::move(socketPath)), received_(std::move(received)) {}

  // Whether the socket listens; once run() has got that far.
  std::future<bool> Listening() { return listening_.get_future(); }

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
    QObject::connect(socket, &QObject::destroyed, [this] { --clients_; });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Nothing is gathered beyond what one read takes.
    socket->setReadBufferSize(64 * 1024);
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    timer->start(kClientTimeMs);
    auto reader = std::make_shared<HandOverReader>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reader] {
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
            QCoreApplication::instance(), [received = received_, paths = reader->Paths()] { received(paths); },
            Qt::QueuedConnection);
        socket->write(&kHandOverTaken, 1);
        socket->disconnectFromServer();
      }
    });
  }

  std::string socketPath_;
  std::function<void(const std::vector<std::string>&)> received_;
  std::promise<bool> listening_;
  int clients_ = 0;
};

struct Claim {
  int lockFd = -1;
  std::unique_ptr<Taker> taker;
};
Claim claim;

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
  auto fits = [nameBytes](const std::string& folder) { return folder.size() + 1 + nameBytes <= kSocketPathBytes; };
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

SessionStart ClaimSession(const std::string& session, const std::vector<std::string>& paths,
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
  const std::string message = EncodeHandOver(paths);
  const auto deadline = std::chrono::steady_clock::now() + kHandOverTime;
  while (true) {
    // The lock decides: only its holder listens, so a socket without a
    // holder is stale.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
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
    // Another copy holds the claim: it listens, or soon will, or is ending.
    if (handOver(socketPath, message, deadline) == Answer::Taken) {
      ::close(fd);
      return SessionStart::HandedOver;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fd);
  note("the running copy does not answer; this copy runs on its own");
  return SessionStart::Run;
}

void StopHandOvers() {
  if (!claim.taker) return;
  claim.taker->quit();
  claim.taker->wait();
  claim.taker.reset();
}

void ReleaseSession() {
  StopHandOvers();
  if (claim.lockFd < 0) return;
  ::close(claim.lockFd);
  claim.lockFd = -1;
}

}  // namespace vesk
