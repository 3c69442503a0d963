#include "documents/document_file.h"

#include <sys/stat.h>

#include <QComboBox>
#include <QLabel>
#include <cstdio>
#include <filesystem>

#include "device/protocol_table.h"
#include "documents/preference_state.h"
#include "documents/recent_files.h"
#include "documents/record_menus.h"
#include "documents/status_line.h"
#include "platform/dialogs.h"
#include "platform/new_file.h"
#include "platform/popup_menu.h"
#include "platform/text.h"
#include "records/class_tables.h"
#include "records/module_state.h"
#include "records/record_layouts.h"
#include "records/show_message.h"
#include "shell/window1.h"

namespace vesk {

namespace {

constexpr size_t kMaximumCount = 65535;
const char* const kExtension = ".Vesk";

std::string fileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// ---- Writing

void putCount(std::string& out, size_t value) {
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}

// Codes are four characters; anything else is made four so the layout holds.
void putCode(std::string& out, const std::string& code) { out += (code + "    ").substr(0, 4); }

void putCounted(std::string& out, const std::string& bytes) {
  putCount(out, bytes.size());
  out += bytes;
}

// What keeps the document from fitting the 2-byte counts and lengths, or nothing.
std::string limitMessage() {
  if (WaypointArray.size() > kMaximumCount)
    return "Vesk is unable to save this document: it holds more than 65,535 waypoints.";
  if (RouteCount != 0 && RouteArray.Rows.size() > kMaximumCount)
    return "Vesk is unable to save this document: its routes hold more than 65,535 records.";
  bool tooLong = false;
  for (const std::string& record : WaypointArray) tooLong = tooLong || record.size() > kMaximumCount;
  if (RouteCount != 0)
    for (const RouteRow& row : RouteArray.Rows)
      tooLong = tooLong || (row[0].empty() ? row[1] : row[0]).size() > kMaximumCount;
  if (tooLong) return "Vesk is unable to save this document: it holds a record longer than 65,535 bytes.";
  return {};
}

std::string documentBytes() {
  std::string out;
  out.push_back(static_cast<char>(VeskVersionMajor));
  out.push_back(static_cast<char>(VeskVersionMinor));
  out.push_back(static_cast<char>(VeskVersionRevision));
  out.push_back('\0');
  putCode(out, WaypointArrayRecordType);
  putCount(out, WaypointArray.size());
  for (const std::string& record : WaypointArray) putCounted(out, record);
  if (RouteCount != 0) {
    putCode(out, RouteArrayTransferProtocol);
    putCode(out, RouteArrayRecordType);
    putCount(out, RouteArray.Rows.size());
    for (const RouteRow& row : RouteArray.Rows) {
      bool header = !row[0].empty();
      out.push_back(header ? '\0' : '\1');
      putCounted(out, header ? row[0] : row[1]);
    }
  }
  return out;
}

// ---- Reading

struct Damaged {};
struct ReadError {};

class DocumentReader {
 public:
  explicit DocumentReader(std::FILE* file) : file_(file) {}

  std::string Bytes(size_t count) {
    std::string bytes(count, '\0');
    if (count != 0 && std::fread(bytes.data(), 1, count, file_) != count) {
      if (std::ferror(file_)) throw ReadError{};
      throw Damaged{};
    }
    return bytes;
  }
  uint8_t Byte() { return static_cast<uint8_t>(Bytes(1)[0]); }
  size_t Count() {
    std::string b = Bytes(2);
    return static_cast<size_t>(static_cast<uint8_t>(b[0])) << 8 | static_cast<uint8_t>(b[1]);
  }
  std::string Counted() { return Bytes(Count()); }
  bool AtEnd() {
    int c = std::fgetc(file_);
    if (c == EOF) {
      if (std::ferror(file_)) throw ReadError{};
      return true;
    }
    std::ungetc(c, file_);
    return false;
  }

 private:
  std::FILE* file_;
};

template <size_t N>
bool isOneOf(const std::string& code, const std::array<std::string_view, N>& codes) {
  for (std::string_view c : codes)
    if (code == c) return true;
  return false;
}

void setTrue(const std::string& code) { ProtocolTable->SetValue(code, true); }

// Reads the file into the document. False: loaded; true: a file that ends
// after a waypoint count of 0, which is not loaded. Throws Damaged or ReadError.
bool readDocument(DocumentReader& in) {
  Initialize_ProtocolTable();
  in.Bytes(4);  // the writer's version is not checked

  WaypointRecordType = in.Bytes(4);
  if (!isOneOf(WaypointRecordType, WaypointRecordTypeCodes)) throw Damaged{};
  setTrue(WaypointRecordType);
  Set_Waypoint_Record_Type();
  Initialize_Class_Tables();
  size_t waypoints = in.Count();
  WaypointCount = static_cast<int32_t>(waypoints);
  WaypointArrayRecordType = WaypointRecordType;
  // A document of routes alone has a count of 0 and its route section next;
  // stopping at the 0 would lose the routes.
  if (waypoints == 0 && in.AtEnd()) return true;

  WaypointArray.reserve(waypoints);
  for (size_t i = 0; i < waypoints; ++i) WaypointArray.push_back(in.Counted());

  if (in.AtEnd()) {
    Set_Route_Record_Type();
    RouteArrayRecordType = RouteRecordType;
    RouteArrayTransferProtocol = RouteTransferProtocol;
    return false;
  }

  RouteTransferProtocol = in.Bytes(4);
  if (RouteTransferProtocol != "A200" && RouteTransferProtocol != "A201") throw Damaged{};
  setTrue(RouteTransferProtocol);
  ProtocolTable->SetValue(std::string(RouteLinkRecordTypeCode), RouteTransferProtocol == "A201");

  RouteRecordType = in.Bytes(4);
  if (!isOneOf(RouteRecordType, RouteHeaderRecordTypeCodes)) throw Damaged{};
  setTrue(RouteRecordType);
  Set_Route_Record_Type();
  size_t rows = in.Count();
  RouteRecordCount = static_cast<int32_t>(rows);
  RouteArrayRecordType = RouteRecordType;
  RouteArrayTransferProtocol = RouteTransferProtocol;

  RouteArray.Rows.reserve(rows);
  for (size_t r = 0; r < rows; ++r) {
    uint8_t tag = in.Byte();
    // Rows belong to a route: the first one starts it.
    if (tag > 1 || (r == 0 && tag != 0)) throw Damaged{};
    std::string bytes = in.Counted();
    // A header is what starts a route: it is never empty.
    if (tag == 0 && bytes.empty()) throw Damaged{};
    if (tag == 0) ++RouteCount;
    if (tag == 0)
      RouteArray.AppendRow(std::move(bytes), {});
    else
      RouteArray.AppendRow({}, std::move(bytes));
  }
  if (!in.AtEnd()) throw Damaged{};
  return false;
}

void clearDocument() {
  WaypointArray.clear();
  RouteArray.Clear();
  WaypointCount = 0;
  RouteCount = 0;
  RouteRecordCount = 0;
}

}  // namespace

bool Save_File() {
  namespace fs = std::filesystem;
  std::error_code error;
  if (PreferenceDocumentFolder.empty() || !fs::is_directory(fs::path(PreferenceDocumentFolder), error)) {
    Show_Message("Vesk is unable to access the " + PreferenceDocumentFolder + " folder.");
    return true;
  }
  // Counts and lengths are two bytes: a larger document is refused, never wrapped.
  if (std::string refusal = limitMessage(); !refusal.empty()) {
    Show_Message(refusal);
    return true;
  }

  FileDialogRequest request;
  request.InitialFolder = PreferenceDocumentFolder;
  request.SuggestedName = std::string("Untitled") + kExtension;
  request.Extension = "Vesk";
  std::optional<std::string> chosen = Presenter().GetSaveFile(request);
  if (!chosen || chosen->empty()) return true;
  std::string path = *chosen;
  if (!endsWith(path, kExtension)) path += kExtension;
  std::string name = fileName(path);

  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) {
    Show_Message("Vesk was unable to write to the file " + name + ".");
    return true;
  }

  // Written whole under no name first, then named where nothing stands: no
  // cut document ever carries a real name.
  NewFile file;
  if (!file.Create(path.substr(0, path.find_last_of('/') + 1))) {
    Show_Message("Vesk was unable to write to the file " + name + ".");
    return true;
  }
  if (!file.WriteAll(documentBytes())) {
    Show_Message("An error occurred while writing " + name + ".");
    return true;
  }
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

  ChangeFlag = false;
  Update_Recent_File(path);
  Set_Window_Title();
  return false;
}

bool Open_File(const std::string& path) {
  Window1Class& window = Window1();
  std::string name = fileName(path);
  clearDocument();
  window.setWindowTitle(QString());
  FillPopupMenu(*window.PopupMenu2, {});
  FillPopupMenu(*window.PopupMenu3, {});
  window.repaint();

  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (!file) {
    Initialize_File();
    Show_Message("Vesk is unable to open the file " + name + ".");
    return true;
  }

  std::string failure;
  bool empty = false;
  try {
    DocumentReader in(file);
    empty = readDocument(in);
  } catch (const Damaged&) {
    failure = name + " has been damaged or is not a Vesk file.";
  } catch (const ReadError&) {
    failure = "An error occurred while reading " + name + ".";
  }
  std::fclose(file);
  if (!failure.empty()) {
    Initialize_File();
    Show_Message(failure);
    return true;
  }

  if (empty) {
    ChangeFlag = false;
    window.PopupMenu2->setCurrentIndex(-1);
    window.PopupMenu3->setCurrentIndex(-1);
    return true;
  }

  Display_Waypoints();
  if (RouteRecordCount > 0) Display_Routes();
  ChangeFlag = false;
  if (window.PopupMenu2->count() > 0) window.PopupMenu2->setCurrentIndex(0);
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
