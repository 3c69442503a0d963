#pragma once
// A temporary home and Preferences folder for the run of one test, so the
// program's preference file never touches the real ones.
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <string>

namespace vesk::test {

class PreferenceFolder {
 public:
  PreferenceFolder() : oldHome_(get("HOME")), oldConfig_(get("XDG_CONFIG_HOME")) {
    setenv("HOME", (Root() + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", Folder().c_str(), 1);
  }
  ~PreferenceFolder() {
    put("HOME", oldHome_);
    put("XDG_CONFIG_HOME", oldConfig_);
  }
  PreferenceFolder(const PreferenceFolder&) = delete;
  PreferenceFolder& operator=(const PreferenceFolder&) = delete;

  std::string Root() const { return dir_.path().toStdString(); }
  // Not there until the program makes it.
  std::string Folder() const { return Root() + "/config"; }
  std::string File(const std::string& name) const { return Folder() + "/" + name; }

 private:
  static std::optional<std::string> get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void put(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

  QTemporaryDir dir_;
  std::optional<std::string> oldHome_;
  std::optional<std::string> oldConfig_;
};

}  // namespace vesk::test
