#include "documents/preference_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "documents/preference_codec.h"
#include "documents/preference_defaults.h"
#include "documents/preference_state.h"
#include "documents/recent_files.h"
#include "platform/new_file.h"
#include "platform/regular_file.h"
#include "records/show_message.h"

namespace vesk {

namespace {

namespace fs = std::filesystem;

// Older names of the same file, in the order they are looked for.
constexpr const char* kOlderNames[] = {".com.fendaro.Vesk.plist", "com.fendaro.Vesk.plist",
                                       "net.pelloran.Vesk.plist"};
constexpr const char* kTextFormName = "Vesk.txt";
constexpr const char* kNoFolderMessage = "Vesk is unable to access the Preferences folder.";

enum class Presence { Missing, Present, Unreachable };

// Unreachable: the folder cannot be searched, so nothing is known of the name.
Presence presence(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  if (status.type() == fs::file_type::not_found) return Presence::Missing;
  return ec ? Presence::Unreachable : Presence::Present;
}

fs::path toPath(const std::string& bytes) { return fs::path(bytes); }
std::string nameOf(const fs::path& file) { return file.filename().string(); }

// A FIFO or a device under the name is not opened: it could make the start
// wait for ever.
bool openRegular(const fs::path& file, QFile& in) {
  const int fd = OpenRegularFile(file.string());
  if (fd < 0) return false;
  if (in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
  ::close(fd);
  return false;
}

// The settings of the file over values, as far as they could be read. A file
// far larger than any preference file is unreadable at once, and no more
// than that bound is ever read, whatever the file does meanwhile.
PreferenceReading readPreferenceFile(const fs::path& file, bool textForm, PreferenceValues& values) {
  QFile in;
  if (!openRegular(file, in) || in.size() > kLargestPreferenceFile) return PreferenceReading::Failed;
  if (!textForm) return ReadPreferenceList(in, values);
  const std::optional<QByteArray> bytes = ReadWithinBound(in);
  if (!bytes) return PreferenceReading::Failed;
  return ReadPreferenceText(*bytes, values);
}

// A new file to take the place of path, made beside it with the permissions
// of what stands at from (the file it replaces, or the one it copies).
bool createFor(NewFile& out, const fs::path& path, const fs::path& from) {
  struct stat status {};
  return out.Create(path.parent_path().string()) &&
         (::stat(from.c_str(), &status) != 0 || out.SetPermissions(status.st_mode & 07777));
}

// The bytes of file copied to copy in pieces, written whole before they take
// copy's place, so that no more than a piece is held; a file over the bound,
// which no reader of ours takes, is not copied. False when no whole copy was
// made. A file emptied meanwhile holds nothing to keep: the copy stays.
bool copyWithinBound(const fs::path& file, const fs::path& copy) {
  QFile in;
  if (!openRegular(file, in) || in.size() > kLargestPreferenceFile) return false;
  NewFile out;
  bool any = false;
  if (!createFor(out, copy, file) || !ReadPiecesWithinBound(in, [&](QByteArrayView piece) {
        any = true;
        return out.Write(std::string_view(piece.data(), piece.size()));
      }))
    return false;
  return out.Finish() && (!any || out.Replace(copy.string()));
}

// A preference file that cannot be read whole is kept, the latest one alone,
// beside the file that replaces it, so that nothing the user wrote into it is
// lost. False when no copy could be made: the file must then stay.
bool keepUnreadable(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // Nothing there, or a link to nothing: nothing to keep. An empty file holds
  // nothing either, and never takes the place of a copy that does.
  if (status.type() == fs::file_type::not_found) return true;
  if (status.type() == fs::file_type::regular && fs::file_size(file, ec) == 0 && !ec) return true;
  PreferenceValues scratch = PreferenceValues::Current();
  if (readPreferenceFile(file, false, scratch) != PreferenceReading::Failed) return true;
  const fs::path copy = file.parent_path() / kUnreadablePreferenceFileName;
  // A second name for the file itself is its exact copy, made without reading
  // it (a FIFO or a huge file included); it replaces the older copy in one step.
  const fs::path linked = file.parent_path() / ("." + std::string(kUnreadablePreferenceFileName) + "." +
                                                std::to_string(::getpid()));
  fs::remove(linked, ec);
  if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    fs::rename(linked, copy, ec);
    const bool kept = !ec;
    // A rename between two names of one file (a copy kept by a save that
    // stopped before its end) leaves both names.
    fs::remove(linked, ec);
    return kept;
  }
  // Where the file system gives no second name (the file lies on another
  // one, reached through a link), the bytes are copied.
  return copyWithinBound(file, copy);
}

// The file that file names: links followed to their end, a link to nothing
// included, so that a preference file linked from elsewhere stays a link. A
// chain of links without an end is the name itself.
fs::path linkTarget(const fs::path& file) {
  fs::path at = file;
  for (int links = 0; links < 40; ++links) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return at;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return file;
}

// The new file is written whole beside the old one, every byte of it on
// disk, and only then put in its place in one step, so a failed write
// leaves the old file as it was; an old file that cannot be read whole is
// kept first. A file made read-only is not replaced.
bool writeFile() {
  const std::optional<std::string> folder = Preferences_Folder_Path();
  const fs::path file = folder ? toPath(*folder + kPreferenceFileName) : fs::path();
  if (!folder || presence(file) == Presence::Unreachable) {
    Show_Message(kNoFolderMessage);
    return false;
  }
  const QByteArray bytes = PreferenceListBytes(PreferenceValues::Current());
  const fs::path target = linkTarget(file);
  const bool readOnly = ::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0;
  NewFile out;
  if (readOnly || !createFor(out, target, target) ||
      !out.WriteAll(std::string_view(bytes.constData(), bytes.size())) || !keepUnreadable(file) ||
      !out.Replace(target.string())) {
    Show_Message(std::string("An error occurred while writing ") + kPreferenceFileName + ".");
    return false;
  }
  return true;
}

// The file read is replaced by the preference file; a file of another name
// goes only once its replacement is written.
void writeAnew(const fs::path& read) {
  if (writeFile() && nameOf(read) != kPreferenceFileName) {
    std::error_code ec;
    fs::remove(read, ec);
  }
  Update_Recent_File_Menu();
}

void readFile(const fs::path& file, bool textForm) {
  PreferenceValues values = PreferenceValues::Current();
  const PreferenceReading reading = readPreferenceFile(file, textForm, values);
  // What was taken before a fault stays taken.
  values.Apply();
  if (reading == PreferenceReading::WriteAnew) return writeAnew(file);
  Update_Recent_File_Menu();
  if (reading == PreferenceReading::Failed)
    Show_Message("An error occurred while reading " + nameOf(file) + ".");
}

}  // namespace

std::optional<std::string> Preferences_Folder_Path() {
  const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (location.isEmpty() || !QDir().mkpath(location) || !QFileInfo(location).isDir()) return std::nullopt;
  std::string path = QFile::encodeName(QFileInfo(location).absoluteFilePath()).toStdString();
  if (path.back() != '/') path += '/';
  return path;
}

void Get_Preferences() {
  Set_Preference_Defaults();
  const std::optional<std::string> folder = Preferences_Folder_Path();
  if (!folder) {
    Show_Message(kNoFolderMessage);
    return;
  }
  auto look = [&](const char* name) {
    const fs::path file = toPath(*folder + name);
    return std::pair{file, presence(file)};
  };

  auto [current, state] = look(kPreferenceFileName);
  if (state == Presence::Unreachable) {
    Show_Message(kNoFolderMessage);
    return;
  }
  if (state == Presence::Present) return readFile(current, false);

  for (const char* older : kOlderNames) {
    auto [file, found] = look(older);
    if (found == Presence::Unreachable) {
      Show_Message(kNoFolderMessage);
      return;
    }
    if (found == Presence::Missing) continue;
    // Taken over under the current name; when the rename leaves it where it
    // was, it is read under its own name rather than looked for again.
    std::error_code ec;
    fs::rename(file, current, ec);
    return readFile(presence(current) == Presence::Present ? current : file, false);
  }

  auto [text, textFound] = look(kTextFormName);
  if (textFound == Presence::Unreachable) {
    Show_Message(kNoFolderMessage);
    return;
  }
  if (textFound == Presence::Present) return readFile(text, true);

  Save_Preferences();
  Update_Recent_File_Menu();
}

void Save_Preferences() {
  // Before start-up has filled the globals there is nothing to keep.
  if (!Preference_Defaults_Set()) return;
  writeFile();
}

}  // namespace vesk
