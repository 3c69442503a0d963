#include "platform/new_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vesk {

namespace {

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Gives the temporary file its name unless the name is taken.
bool takeName(const std::string& temporary, const std::string& path) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace rename: a hard link fails on a taken
  // name as well.
  if (::link(temporary.c_str(), path.c_str()) != 0) return false;
  ::unlink(temporary.c_str());
  return true;
}

}  // namespace

NewFileResult WriteNewFile(const std::string& path, const std::string& bytes) {
  std::string pattern = folderOf(path) + ".vesk-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return NewFileResult::CannotCreate;
  const std::string temporary(name.data());
  ::fchmod(fd, 0666 & ~[] {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }());
  bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  written = (::close(fd) == 0) && written;
  if (!written) {
    ::unlink(temporary.c_str());
    return NewFileResult::WriteFailed;
  }
  if (!takeName(temporary, path)) {
    ::unlink(temporary.c_str());
    return NewFileResult::CannotCreate;
  }
  return NewFileResult::Written;
}

}  // namespace vesk
