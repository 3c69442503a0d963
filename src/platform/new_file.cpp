#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace vesk {

namespace {

std::string withSlash(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

bool NewFile::NamedTemporaryForTesting = false;

NewFile::~NewFile() { discard(); }

void NewFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  unnamed_ = false;
  written_ = false;
}

bool NewFile::Create(const std::string& folder) {
  discard();
  // An unnamed file leaves nothing behind when the program stops half-way.
  if (!NamedTemporaryForTesting) {
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      unnamed_ = true;
      return true;
    }
    // Folders whose file system has no unnamed files get a hidden temporary name.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".vesk-%d-%08x.tmp", static_cast<int>(::getpid()), random());
    std::string path = withSlash(folder) + name;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      tempPath_ = path;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool NewFile::WriteAll(const std::string& bytes) {
  if (fd_ < 0) return false;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      discard();
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (unnamed_) {
    written_ = true;  // the descriptor stays open: it is the only way to name the file
    return true;
  }
  int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    discard();
    return false;
  }
  written_ = true;
  return true;
}

NewFile::Naming NewFile::Name(const std::string& path) {
  if (!written_) return Naming::Failed;
  if (unnamed_) {
    // linkat never replaces: an existing item, a dangling link included, is EEXIST.
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return errno == EEXIST ? Naming::Taken : Naming::Failed;
    int closed = ::close(fd_);
    fd_ = -1;
    unnamed_ = false;
    written_ = false;
    // The bytes were written before the file got its name; a failing close
    // can no longer lose them.
    (void)closed;
    return Naming::Named;
  }
  if (::link(tempPath_.c_str(), path.c_str()) == 0) {
    ::unlink(tempPath_.c_str());
  } else if (errno == EEXIST) {
    return Naming::Taken;
  } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
    // File systems without hard links: a rename that refuses to replace.
    if (::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0)
      return errno == EEXIST ? Naming::Taken : Naming::Failed;
  } else {
    return Naming::Failed;
  }
  tempPath_.clear();
  written_ = false;
  return Naming::Named;
}

NewFileResult WriteNewFile(const std::string& path, const std::string& bytes) {
  const std::size_t slash = path.rfind('/');
  NewFile file;
  if (!file.Create(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1)))
    return NewFileResult::CannotCreate;
  if (!file.WriteAll(bytes)) return NewFileResult::WriteFailed;
  return file.Name(path) == NewFile::Naming::Named ? NewFileResult::Written : NewFileResult::CannotCreate;
}

}  // namespace vesk
