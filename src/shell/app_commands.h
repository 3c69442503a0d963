#pragma once
// The application's own commands: opening documents (from the desktop, File >
// Open and File > Open Recent), Clear Menu, Preferences, the user manual, and
// the enabling of the File menu.
#include <cstdint>
#include <string>
#include <vector>

class QEvent;

namespace vesk {

// A document handed over by the desktop. Files that are not documents are
// ignored without a message, before the save-changes question.
void App_Event_OpenDocument(const std::string& path);
void App_Event_EnableMenuItems();

bool App_FileOpen_Action();
bool App_FilePreferences_Action();
bool App_OpenRecentFileName_Action(int32_t index);
bool App_OpenRecentClearMenu_Action();
bool App_HelpUserManual_Action();

// A path named on the command line, made absolute against the folder the
// program was started in.
std::string WholePath(const std::string& path);

// What a later start of the program hands over: its documents are opened one
// at a time as documents from the desktop are (each waits for a wait or a
// dialog), files that are not documents are passed over, and the front window
// (the main window, or the dialog in front of it) comes to the front.
void TakeHandOver(const std::vector<std::string>& paths);
// Whether the event is the request to open the next document handed over.
bool Is_Handed_Over_Request(const QEvent& event);
// Opens the next document handed over.
void Open_Next_Handed_Over();
// Whether documents handed over wait to be opened.
bool Handed_Over_Documents_Waiting();

// Documents handed over before the start-up has finished wait for it.
void Queue_OpenDocument(const std::string& path);
void Open_Queued_Documents();

// Test seam: the folder that holds the program (the user manual's folder).
void SetProgramFolderForTesting(const std::string& folder);

}  // namespace vesk
