#pragma once
// A file written whole before it gets its name, and named only where nothing
// stands yet: no half-written file ever carries a real name, and nothing is
// ever written over.
#include <string>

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
  // Writes all bytes and closes the file; false on any error, and the file is
  // then removed.
  bool WriteAll(const std::string& bytes);

  enum class Naming { Named, Taken, Failed };
  // Gives the written file the name path, when no item (not even a dangling
  // link) is there: Taken when one is, Failed for any other error.
  Naming Name(const std::string& path);

  // Tests: make files as on a file system without unnamed files.
  static bool NamedTemporaryForTesting;

 private:
  void discard();

  int fd_ = -1;
  bool unnamed_ = false;   // made with O_TMPFILE: it has no name in the folder yet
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
