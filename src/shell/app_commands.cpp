#include "shell/app_commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QRadioButton>
#include <deque>
#include <filesystem>
#include <system_error>
#include <vector>

#include "documents/document_file.h"
#include "documents/preference_state.h"
#include "documents/recent_files.h"
#include "platform/dialogs.h"
#include "records/module_state.h"
#include "records/show_message.h"
#include "shell/app.h"
#include "shell/desktop_open.h"
#include "shell/menu_bar.h"
#include "shell/preferences_window.h"
#include "shell/shell_state.h"
#include "shell/window1.h"

namespace vesk {
namespace {

std::vector<std::string> queuedDocuments;
bool startupDone = false;
// Documents later starts handed over, not yet opened: a start was told they
// were taken.
std::deque<std::string> handedOver;

QEvent::Type handedOverRequest() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void requestNextHandedOver() { QCoreApplication::postEvent(&App(), new QEvent(handedOverRequest())); }

std::string programFolderForTesting;

std::string programFolder() {
  if (!programFolderForTesting.empty()) return programFolderForTesting;
  return QCoreApplication::applicationDirPath().toStdString();
}

// Loads path; on success it becomes the first recent document. Every attempt
// ends with all waypoints and routes chosen.
void openDocument(const std::string& path) {
  if (!Open_File(path)) {
    Update_Recent_File(path);
    Set_Window_Title();
  }
  Window1Class& window = Window1();
  // The switch judges the Send button; the status line stays as the open left
  // it.
  const QString status = window.Label5->text();
  window.RadioButton1->setChecked(false);
  window.RadioButton2->setChecked(false);
  window.RadioButton3->setChecked(true);
  window.Label5->setText(status);
}

}  // namespace

void App_Event_OpenDocument(const std::string& path) {
  // The extension marks a document here, as type and creator codes do on the
  // Mac; a file that will not be opened asks nothing.
  if (!HasDocumentEnding(path)) return;
  if (ChangeFlag && Save_Changes_Prompt()) return;
  // A path named on the command line may be relative to where the program
  // was started; the recent list keeps it whole, so it opens from anywhere.
  openDocument(WholePath(path));
}

std::string WholePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path whole = std::filesystem::absolute(path, error);
  return error ? path : whole.lexically_normal().string();
}

void TakeHandOver(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (HasDocumentEnding(path)) handedOver.push_back(path);
  if (!handedOver.empty()) requestNextHandedOver();
  QWidget* front = QApplication::activeModalWidget();
  if (!front && Window1Exists() && !Window1().isHidden()) front = &Window1();
  if (!front) return;
  front->setWindowState((front->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  front->raise();
  front->activateWindow();
}

bool Is_Handed_Over_Request(const QEvent& event) { return event.type() == handedOverRequest(); }

void Open_Next_Handed_Over() {
  if (handedOver.empty()) return;
  const std::string path = handedOver.front();
  handedOver.pop_front();
  // The next one waits for a dialog that this one brings.
  if (!handedOver.empty()) requestNextHandedOver();
  Queue_OpenDocument(path);
}

bool Handed_Over_Documents_Waiting() { return !handedOver.empty(); }

void App_Event_EnableMenuItems() {
  FileAbout().setEnabled(true);
  FileOpen().setEnabled(true);
  MenuItem& recent = FileOpenRecent();
  if (RecentFileArray.empty()) {
    recent.setEnabled(false);
    return;
  }
  recent.setEnabled(true);
  for (int32_t i = 0; i < recent.Count(); ++i) recent.Child(i)->setEnabled(true);
}

bool App_FileOpen_Action() {
  if (ChangeFlag && Save_Changes_Prompt()) return true;
  FileDialogRequest request;
  request.InitialFolder = PreferenceDocumentFolder;
  request.Filter = kDocumentFilter;
  if (std::optional<std::string> path = Presenter().GetOpenFile(request)) openDocument(*path);
  return true;
}

bool App_FilePreferences_Action() {
  PreferencesWindowClass& window = PreferencesWindow();
  // The stored place is that of the content, as the window reports its moves.
  window.setGeometry(PreferencesWindowLeft, PreferencesWindowTop, window.width(), window.height());
  window.show();
  window.raise();
  window.activateWindow();
  return true;
}

bool App_OpenRecentFileName_Action(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(RecentFileArray.size())) return true;
  // The chosen entry is taken before the question: saving the changes puts
  // that document first in the list and moves every entry down one place.
  const std::string path = RecentFileArray[index];
  // The menu shows each "&" doubled; a message shows the name as it is.
  const std::string text = Shown_File_Name(path);
  if (ChangeFlag && Save_Changes_Prompt()) return true;
  if (path.empty() || path.front() != '/') {
    Show_Message("Vesk was unable to open " + text + ".");
    return true;
  }
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    Show_Message("Vesk was unable to open " + text + ".  The file has been renamed, moved or deleted.");
    return true;
  }
  openDocument(path);
  return true;
}

bool App_OpenRecentClearMenu_Action() {
  RecentFileArray.clear();
  // With an empty list only the separator and "Clear Menu" remain.
  Update_Recent_File_Menu();
  return true;
}

bool App_HelpUserManual_Action() {
  const std::string manual = programFolder() + "/User Manual.pdf";
  std::error_code error;
  // A command that does nothing looks broken: the user is told which file is
  // missing.
  if (!std::filesystem::is_regular_file(manual, error)) {
    Show_Message("Vesk was unable to find " + manual + ".");
    return true;
  }
  OpenWithDesktop(manual, "Open it with a PDF viewer.");
  return true;
}

void Queue_OpenDocument(const std::string& path) {
  if (startupDone) {
    App_Event_OpenDocument(path);
  } else {
    queuedDocuments.push_back(path);
  }
}

void Open_Queued_Documents() {
  startupDone = true;
  std::vector<std::string> paths;
  paths.swap(queuedDocuments);
  for (const std::string& path : paths) App_Event_OpenDocument(path);
}

void SetProgramFolderForTesting(const std::string& folder) { programFolderForTesting = folder; }

}  // namespace vesk
