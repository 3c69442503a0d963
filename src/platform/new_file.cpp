#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>

namespace vesk {

namespace {

std::string withSlash(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// The folder part of path, ending with "/".
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// A hidden name in folder for a file of this program, another at each call.
std::string hiddenName(const std::string& folder, std::random_device& random) {
  char name[40];
  std::snprintf(name, sizeof name, ".vesk-%d-%08x.tmp", static_cast<int>(::getpid()), random());
  return withSlash(folder) + name;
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
    std::string path = hiddenName(folder, random);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      tempPath_ = path;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool NewFile::SetPermissions(mode_t mode) {
  if (fd_ < 0 || written_ || ::fchmod(fd_, mode) != 0) {
    discard();
    return false;
  }
  return true;
}

bool NewFile::Write(std::string_view bytes) {
  if (fd_ < 0 || written_) return false;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      discard();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool NewFile::Finish() {
  if (fd_ < 0 || written_) return false;
  // Some file systems take the bytes and find out only here that there is no
  // room for them; EINVAL: one that has nothing to put on disk.
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    discard();
    return false;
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

bool NewFile::WriteAll(std::string_view bytes) { return Write(bytes) && Finish(); }

// The bytes are on disk before the file gets its name: a failing close can no
// longer lose them.
void NewFile::named() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  tempPath_.clear();
  unnamed_ = false;
  written_ = false;
}

NewFile::Naming NewFile::Name(const std::string& path) {
  if (!written_) return Naming::Failed;
  if (unnamed_) {
    // linkat never replaces: an existing item, a dangling link included, is EEXIST.
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return errno == EEXIST ? Naming::Taken : Naming::Failed;
  } else if (::link(tempPath_.c_str(), path.c_str()) == 0) {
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
  named();
  return Naming::Named;
}

bool NewFile::Replace(const std::string& path) {
  if (!written_) return false;
  if (unnamed_ && tempPath_.empty()) {
    // Only a named file can be renamed: the unnamed one gets a hidden name
    // beside path first.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    std::random_device random;
    for (int attempt = 0; tempPath_.empty() && attempt < 100; ++attempt) {
      std::string hidden = hiddenName(folderOf(path), random);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0)
        tempPath_ = hidden;
      else if (errno != EEXIST)
        return false;
    }
    if (tempPath_.empty()) return false;
  }
  if (::rename(tempPath_.c_str(), path.c_str()) != 0) return false;
  tempPath_.clear();
  named();
  return true;
}

NewFileResult WriteNewFile(const std::string& path, const std::string& bytes) {
  NewFile file;
  if (!file.Create(folderOf(path))) return NewFileResult::CannotCreate;
  if (!file.WriteAll(bytes)) return NewFileResult::WriteFailed;
  return file.Name(path) == NewFile::Naming::Named ? NewFileResult::Written : NewFileResult::CannotCreate;
}

}  // namespace vesk
