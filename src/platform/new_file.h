#pragma once
// A file written whole before it gets its name: no half-written file ever
// carries a real name. It is named where nothing stands yet, or, for a file
// the program keeps up to date itself, put in the place of the one there in
// one step.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace vesk {

class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  // A file that was never named is removed.
  ~NewFile();

  // Makes the unnamed (or hidden, temporary) file in folder; false when the
  // folder takes no new file.
  bool Create(const std::string& folder);
  // Gives the file these permission bits, not narrowed by the umask; false on
  // any error, and the file is then removed.
  bool SetPermissions(mode_t mode);
  // Writes bytes after those written before; false on any error, and the file
  // is then removed.
  bool Write(std::string_view bytes);
  // Puts every byte written on disk and closes the file; false on any error
  // (some file systems find a disk full only here), and the file is then
  // removed.
  bool Finish();
  // Write and Finish.
  bool WriteAll(std::string_view bytes);

  enum class Naming { Named, Taken, Failed };
  // Gives the written file the name path, when no item (not even a dangling
  // link) is there: Taken when one is, Failed for any other error.
  Naming Name(const std::string& path);
  // Gives the written file the name path in one step, in place of what stands
  // there; false on any error, which leaves that as it was. path must lie in
  // the folder the file was made in.
  bool Replace(const std::string& path);

  // Tests: make files as on a file system without unnamed files.
  static bool NamedTemporaryForTesting;

 private:
  void discard();
  void named();

  int fd_ = -1;
  bool unnamed_ = false;  // made with O_TMPFILE: it has no name in the folder yet
  std::string tempPath_;  // else its hidden temporary name
  bool written_ = false;
};

enum class NewFileResult {
  Written,
  CannotCreate,  // the folder refuses a new file, or the name is taken
  WriteFailed,   // a write or the close failed; nothing is left behind
};

// Writes bytes as the new file path, never replacing anything.
NewFileResult WriteNewFile(const std::string& path, const std::string& bytes);

}  // namespace vesk
