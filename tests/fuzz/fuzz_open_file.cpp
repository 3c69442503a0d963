// Opening a document file of any bytes: no crash and no leak; either a
// document that, saved and opened again, gives the same globals, or the
// damaged-file or read-error message with the new empty document.
//
// Input: the file's bytes.
#include <QComboBox>
#include <filesystem>
#include <fstream>
#include <string>

#include "documents/document_file.h"
#include "documents/preference_state.h"
#include "fuzz_support.h"
#include "records/module_state.h"
#include "shell/window1.h"

namespace {

using namespace vesk;
using fuzz::Check;

// Answers the save dialog with the path of the copy.
class SavingPresenter : public fuzz::QuietPresenter {
 public:
  std::string SavePath;
  std::optional<std::string> GetSaveFile(const FileDialogRequest&) override { return SavePath; }
};

struct Document {
  StringArray Waypoints;
  std::vector<RouteRow> Rows;
  int32_t Waypointcount, Routecount, Rowcount;
  std::string Types;
  bool operator==(const Document&) const = default;
};

Document current() {
  std::string types = WaypointArrayRecordType;
  if (RouteCount != 0) types += RouteArrayTransferProtocol + RouteArrayRecordType;
  return {WaypointArray, RouteArray.Rows, WaypointCount, RouteCount, RouteRecordCount, types};
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    auto p = std::filesystem::temp_directory_path() / ("vesk-fuzz-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return path;
}

SavingPresenter& presenter() {
  static SavingPresenter* p = [] {
    auto* made = new SavingPresenter;
    SetPresenter(made);
    return made;
  }();
  return *p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    fuzz::StartRecordState();
    fuzz::StartApplication();
    Window1();
    return true;
  }();
  (void)started;
  SavingPresenter& p = presenter();
  const std::string input = (folder() / "Input.Vesk").string();
  const std::string copy = (folder() / "Copy.Vesk").string();
  std::filesystem::remove(copy);
  { std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)); }

  ChangeFlag = true;
  const int before = p.Messages;
  const bool failed = Open_File(input);
  Check(!ChangeFlag, "an open always leaves the document unchanged");
  if (failed) {
    Check(WaypointArray.empty() && RouteArray.Empty() && WaypointCount == 0 && RouteCount == 0,
          "a document that is not loaded is empty");
    Check(Window1().PopupMenu2->count() == 0 && Window1().PopupMenu3->count() == 0, "and so are its menus");
    if (p.Messages == before) return 0;  // a document without waypoints
    Check(p.Messages == before + 1, "a failure is told once");
    Check(endsWith(p.LastMessage, " has been damaged or is not a Vesk file.") ||
              p.LastMessage == "An error occurred while reading Input.Vesk.",
          "the failure is the damaged file or a read error");
    Check(Window1().windowTitle() == QStringLiteral("Untitled"), "the new empty document is untitled");
    return 0;
  }

  Check(WaypointCount > 0 && WaypointCount == static_cast<int32_t>(WaypointArray.size()),
        "a loaded document has its waypoints");
  Check(RouteRecordCount == RouteArray.RowCount(), "and its route rows");
  const Document loaded = current();
  PreferenceDocumentFolder = folder().string();
  p.SavePath = copy;
  ChangeFlag = true;
  Check(!Save_File(), "a loaded document can be saved");
  Check(!Open_File(copy), "the saved copy opens");
  Check(current() == loaded, "the saved copy gives the same globals");
  return 0;
}
