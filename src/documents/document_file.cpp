/*
 * Connects the codec to the running program. Save_File gathers the global waypoint and route
 * arrays into a DocumentContent, checks its limits and writes it to a new file; Open_File clears
 * the window, reads a regular file through FileSource, moves the record types into the globals
 * with selectTypes, then the records into the arrays and menus. Both report failures through
 * Show_Message and return true when nothing was saved or loaded. Save_Changes_Prompt stands before
 * actions that would drop unsaved work and may call Save_File.
 */
#include "documents/document_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "device/protocol_table.h"
#include "documents/document_codec.h"
#include "documents/preference_state.h"
#include "documents/recent_files.h"
#include "documents/record_menus.h"
#include "documents/status_line.h"
#include "platform/dialogs.h"
#include "platform/new_file.h"
#include "platform/popup_menu.h"
#include "platform/regular_file.h"
#include "platform/text.h"
#include "records/class_tables.h"
#include "records/module_state.h"
#include "records/record_layouts.h"
#include "records/show_message.h"
#include "shell/window1.h"

namespace vesk {

namespace {

// Everything after the last '/'; a path without one is returned whole.
std::string fileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Route codes and rows are copied only when a route exists, matching what DocumentFileBytes
// writes.
DocumentContent currentDocument() {
  DocumentContent content;
  content.WaypointType = WaypointArrayRecordType;
  content.Waypoints = WaypointArray;
  content.RouteCount = RouteCount;
  if (RouteCount != 0) {
    content.RouteProtocol = RouteArrayTransferProtocol;
    content.RouteHeaderType = RouteArrayRecordType;
    content.Routes = RouteArray;
  }
  return content;
}

// Reads the file as it goes: a large file of other bytes is refused after its
// first few, not read whole.
class FileSource : public DocumentSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  // A short read is End unless the stream reports an error; out is resized to count either way.
  Result Take(std::size_t count, std::string& out) override {
    out.resize(count);
    if (std::fread(out.data(), 1, count, file_) == count) return Result::Read;
    return std::ferror(file_) ? Result::Error : Result::End;
  }
  Result Peek() override {
    // Reads one byte and pushes it back, so the next Take still sees it.
    int c = std::fgetc(file_);
    if (c == EOF) return std::ferror(file_) ? Result::Error : Result::End;
    std::ungetc(c, file_);
    return Result::Read;
  }

 private:
  std::FILE* file_;
};

void setTrue(const std::string& code) { ProtocolTable->SetValue(code, true); }

// The record types and the protocol table follow each code as far as the file
// was read, also when it was then found damaged.
void selectTypes(const DocumentContent& content, DocumentReading reading) {
  // Each step stores a code, then stops if it is not a document code: an unknown code stays in the
  // record type but never reaches the protocol table or the array types.
  if (content.WaypointType.empty()) return;
  WaypointRecordType = content.WaypointType;
  if (!IsDocumentWaypointType(content.WaypointType)) return;
  setTrue(WaypointRecordType);
  Set_Waypoint_Record_Type();
  Initialize_Class_Tables();
  // The array's type follows only once the count after the code was read.
  if (content.WaypointCountRead) WaypointArrayRecordType = WaypointRecordType;

  // No route section: after a full load the route types come from the current selection; after an
  // empty or damaged read they stay as they were.
  if (content.RouteProtocol.empty()) {
    if (reading != DocumentReading::Loaded) return;
    Set_Route_Record_Type();
    RouteArrayRecordType = RouteRecordType;
    RouteArrayTransferProtocol = RouteTransferProtocol;
    return;
  }
  RouteTransferProtocol = content.RouteProtocol;
  if (!IsDocumentRouteProtocol(RouteTransferProtocol)) return;
  setTrue(RouteTransferProtocol);
  // The link record type is switched on for A201 and off for A200.
  ProtocolTable->SetValue(std::string(kRouteLinkRecordTypeCode), RouteTransferProtocol == "A201");
  if (content.RouteHeaderType.empty()) return;
  RouteRecordType = content.RouteHeaderType;
  if (!IsDocumentRouteHeaderType(content.RouteHeaderType)) return;
  setTrue(RouteRecordType);
  Set_Route_Record_Type();
  RouteArrayRecordType = RouteRecordType;
  RouteArrayTransferProtocol = RouteTransferProtocol;
}

// Counts go to 0 together with the arrays they describe.
void clearDocument() {
  WaypointArray.clear();
  RouteArray.Clear();
  WaypointCount = 0;
  RouteCount = 0;
  RouteRecordCount = 0;
}

}  // namespace

bool HasDocumentEnding(const std::string& path) {
  // ASCII-only folding: other characters must match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const std::string_view ending(kDocumentEnding);
  // A path that is only ".Vesk" also counts as having the ending.
  if (path.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), path.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [&](char a, char b) { return lower(a) == lower(b); });
}

bool Save_File() {
  namespace fs = std::filesystem;
  std::error_code error;
  // An empty or missing preference folder stops the save before any dialog.
  if (PreferenceDocumentFolder.empty() || !fs::is_directory(fs::path(PreferenceDocumentFolder), error)) {
    Show_Message("Vesk is unable to access the " + PreferenceDocumentFolder + " folder.");
    return true;
  }
  // Counts and lengths are two bytes: a larger document is refused, never wrapped.
  const DocumentContent document = currentDocument();
  if (std::string refusal = DocumentLimitMessage(document); !refusal.empty()) {
    Show_Message(refusal);
    return true;
  }

  FileDialogRequest request;
  request.InitialFolder = PreferenceDocumentFolder;
  request.SuggestedName = std::string("Untitled") + kDocumentEnding;
  request.Filter = kDocumentFilter;
  std::optional<std::string> chosen = Presenter().GetSaveFile(request);
  if (!chosen || chosen->empty()) return true;
  std::string path = *chosen;
  // "Trip" becomes "Trip.Vesk"; "Trip.vesk" is kept as it is.
  if (!HasDocumentEnding(path)) path += kDocumentEnding;
  std::string name = fileName(path);

  struct stat existing {};
  // Any existing entry at the path refuses the save, a symbolic link included, since lstat does
  // not follow it; nothing is overwritten.
  if (::lstat(path.c_str(), &existing) == 0) {
    Show_Message("Vesk was unable to write to the file " + name + ".");
    return true;
  }

  // Written whole under no name first, then named where nothing stands: no
  // cut document ever carries a real name.
  NewFile file;
  // The folder is the path up to and including its last '/'.
  if (!file.Create(path.substr(0, path.find_last_of('/') + 1))) {
    Show_Message("Vesk was unable to write to the file " + name + ".");
    return true;
  }
  if (!file.WriteAll(DocumentFileBytes(document))) {
    Show_Message("An error occurred while writing " + name + ".");
    return true;
  }
  // Taken: something got the name after the lstat check.
  switch (file.Name(path)) {
    case NewFile::Naming::Named:
      break;
    case NewFile::Naming::Taken:
      Show_Message("Vesk was unable to write to the file " + name + ".");
      return true;
    case NewFile::Naming::Failed:
      Show_Message("An error occurred while writing " + name + ".");
      return true;
  }

  // Only a named file clears the changed state and enters the recent list.
  ChangeFlag = false;
  Update_Recent_File(path);
  Set_Window_Title();
  return false;
}

bool Open_File(const std::string& path) {
  Window1Class& window = Window1();
  std::string name = fileName(path);
  // The window is emptied before the file is opened, so every failure below leaves no document
  // shown.
  clearDocument();
  window.setWindowTitle(QString());
  FillPopupMenu(*window.PopupMenu2, {});
  FillPopupMenu(*window.PopupMenu3, {});
  window.repaint();

  // A FIFO or a device under a document's name is not opened: reading it
  // could wait for ever.
  const int fd = OpenRegularFile(path);
  std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (!file) {
    // fdopen failed, so the descriptor is still open and closed here.
    if (fd >= 0) ::close(fd);
    Initialize_File();
    Show_Message("Vesk is unable to open the file " + name + ".");
    return true;
  }

  // A fresh protocol table before reading, so selectTypes marks only this file's codes.
  Initialize_ProtocolTable();
  DocumentContent content;
  FileSource source(file);
  const DocumentReading reading = ReadDocumentFile(source, content);
  // The file is closed before any message is shown.
  std::fclose(file);
  // Runs for damaged reads too, following the codes read before the damage.
  selectTypes(content, reading);
  if (reading == DocumentReading::Damaged || reading == DocumentReading::ReadError) {
    Initialize_File();
    Show_Message(reading == DocumentReading::Damaged ? name + " has been damaged or is not a Vesk file."
                                                     : "An error occurred while reading " + name + ".");
    return true;
  }

  // Empty: types are selected but no records load; true tells the caller nothing was loaded.
  if (reading == DocumentReading::Empty) {
    ChangeFlag = false;
    window.PopupMenu2->setCurrentIndex(-1);
    window.PopupMenu3->setCurrentIndex(-1);
    // The counts of the document just closed would speak of records no longer here.
    window.Label5->setText(QString());
    return true;
  }
  WaypointArray = std::move(content.Waypoints);
  WaypointCount = static_cast<int32_t>(WaypointArray.size());
  RouteArray.Rows = std::move(content.Routes.Rows);
  RouteCount = content.RouteCount;
  // RouteRecordCount is taken from the rows just moved in.
  RouteRecordCount = RouteArray.RowCount();

  Display_Waypoints();
  if (RouteRecordCount > 0) Display_Routes();
  ChangeFlag = false;
  if (window.PopupMenu2->count() > 0) window.PopupMenu2->setCurrentIndex(0);
  // The route menu gets a selection only when rows were loaded and it has items.
  window.PopupMenu3->setCurrentIndex(RouteRecordCount > 0 && window.PopupMenu3->count() > 0 ? 0 : -1);
  Set_StatusText("RecordCount");
  window.Label5->setText(ToScreenText(StatusText));
  return false;
}

bool Save_Changes_Prompt() {
  MessageDialog dialog;
  dialog.ActionButton = {"Save", true};
  dialog.CancelButton.Visible = true;
  dialog.AlternateActionButton = {"Don\u2019t Save", true};
  dialog.Message = "Do you want to save the changes that were made to this document?";
  dialog.Explanation = "The changes will be lost if you don't save them.";
  // Save returns Save_File's result, so a cancelled or failed save stops the caller too; Don't
  // Save returns false and lets the caller go on.
  switch (dialog.ShowModal()) {
    case DialogAnswer::Action:
      return Save_File();
    case DialogAnswer::Alternate:
      return false;
    case DialogAnswer::Cancel:
      break;
  }
  return true;
}

}  // namespace vesk
