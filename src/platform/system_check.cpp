/*
 * Answers the start-up's version check from a test override or the built-in minimum, and works out
 * the version text that diagnostics show from the os-release and debian_version files.
 * RunningSystemVersion reads the files, SystemVersionText chooses between VERSION_ID and a Debian
 * point release, and QSysInfo is asked only when both files say nothing. The override is
 * process-wide state that SetSystemVersionForTesting sets and clears.
 */
#include "platform/system_check.h"

#include <QString>
#include <QSysInfo>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace vesk {

namespace {
// Empty means no override; while it holds a value, SystemVersion answers that value instead of the
// minimum.
std::optional<int32_t> testVersion;

// Both files are a few lines; more than this is not one of them.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// Reads at most kMaxFileBytes, then shrinks the buffer to what was read; a missing file reads
// nothing, so gcount is 0 and the text is empty.
std::string fileText(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::string text(kMaxFileBytes, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The value of an os-release assignment, its shell quotes taken off.
std::string osReleaseValue(const std::string& text, const std::string& key) {
  // Each matching line clears value, so the last assignment wins. VERSION_ID="12" gives raw "12"
  // in quotes, and the loop stops at the closing quote to give 12; a backslash takes the next
  // character as it stands, except inside single quotes.
  std::istringstream lines(text);
  std::string line, value;
  while (std::getline(lines, line)) {
    line = trimmed(line);
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    const std::string raw = line.substr(key.size() + 1);
    value.clear();
    const char quote = !raw.empty() && (raw[0] == '"' || raw[0] == '\'') ? raw[0] : '\0';
    for (std::size_t i = quote ? 1 : 0; i < raw.size() && raw[i] != quote; ++i) {
      if (quote != '\'' && raw[i] == '\\' && i + 1 < raw.size()) ++i;
      value += raw[i];
    }
  }
  return value;
}

// Only digits and dots, not starting with a dot, so a codename such as bookworm/sid fails.
bool versionNumber(const std::string& text) {
  return !text.empty() && text.front() != '.' &&
         std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

}  // namespace

int32_t SystemVersion() { return testVersion.value_or(kMinimumSystemVersion); }

void SetSystemVersionForTesting(std::optional<int32_t> version) { testVersion = version; }

std::string SystemVersionText(const std::string& osRelease, const std::string& debianVersion) {
  const std::string id = osReleaseValue(osRelease, "VERSION_ID");
  const std::string debian = trimmed(debianVersion);
  // Without a VERSION_ID, debian_version's trimmed text is the answer, empty when that file had
  // none.
  if (id.empty()) return debian;
  // Debian's os-release names the major release only; its point release is
  // in debian_version. Elsewhere that file names a codename ("bookworm/sid").
  if (versionNumber(debian) && debian.compare(0, id.size() + 1, id + ".") == 0) return debian;
  // The prefix check needs id plus a dot: id 12 with 120.1, or with bookworm/sid, gives 12.
  return id;
}

std::string RunningSystemVersion() {
  std::string osRelease = fileText("/etc/os-release");
  // Some systems keep os-release only under /usr/lib.
  if (osRelease.empty()) osRelease = fileText("/usr/lib/os-release");
  std::string version = SystemVersionText(osRelease, fileText("/etc/debian_version"));
  // Qt's placeholder "unknown" is not reported as a version.
  if (version.empty() && QSysInfo::productVersion() != QLatin1String("unknown"))
    version = QSysInfo::productVersion().toStdString();
  return version;
}

}  // namespace vesk
