#pragma once
// The application's own commands: opening documents (from the desktop, File >
// Open and File > Open Recent), Clear Menu, Preferences, the user manual, and
// the enabling of the File menu.
#include <cstdint>
#include <string>
#include <vector>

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

// What a later start of the program hands over: its documents reach the
// application as documents opened from the desktop do, and the front window
// (the main window, or the dialog in front of it) comes to the front.
void TakeHandOver(const std::vector<std::string>& paths);

// Documents handed over before the start-up has finished wait for it.
void Queue_OpenDocument(const std::string& path);
void Open_Queued_Documents();

// Test seam: the folder that holds the program (the user manual's folder).
void SetProgramFolderForTesting(const std::string& folder);

}  // namespace vesk
