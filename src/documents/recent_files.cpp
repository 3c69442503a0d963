#include "documents/recent_files.h"

namespace vesk {

void Update_Recent_File(const std::string&) {}
void Update_Recent_File_Menu() {}
void Set_Window_Title() {}
std::string Shown_File_Name(const std::string& path) { return path; }

}  // namespace vesk
