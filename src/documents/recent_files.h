#pragma once
// The recent-document list, the File > Open Recent entries and the window title.
#include <string>

namespace vesk {

// Puts path at the front of RecentFileArray and rebuilds the Open Recent entries.
void Update_Recent_File(const std::string& path);
// Replaces the Open Recent entries by one per entry of RecentFileArray.
void Update_Recent_File_Menu();
// The main window's title becomes the shown name of the most recent document.
void Set_Window_Title();

// The name a path is shown by: the text after its last "/", less one ".Vesk".
std::string Shown_File_Name(const std::string& path);

}  // namespace vesk
