#pragma once
// The application's own commands: opening documents (from the desktop, File >
// Open and File > Open Recent), Clear Menu, Preferences, the user manual, and
// the enabling of the File menu.
#include <cstdint>
#include <string>

namespace vesk {

// A document handed over by the desktop. Files that are not documents are
// ignored without a message.
void App_Event_OpenDocument(const std::string& path);
void App_Event_EnableMenuItems();

bool App_FileOpen_Action();
bool App_FilePreferences_Action();
bool App_OpenRecentFileName_Action(int32_t index);
bool App_OpenRecentClearMenu_Action();
bool App_HelpUserManual_Action();

// Documents handed over before the start-up has finished wait for it.
void Queue_OpenDocument(const std::string& path);
void Open_Queued_Documents();

// Test seam: the folder that holds the program (the user manual's folder).
void SetProgramFolderForTesting(const std::string& folder);

}  // namespace vesk
