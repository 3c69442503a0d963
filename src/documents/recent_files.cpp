#include "documents/recent_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "documents/document_file.h"
#include "documents/preference_state.h"
#include "platform/text.h"
#include "shell/menu_bar.h"
#include "shell/window1.h"

namespace vesk {
namespace {

constexpr std::size_t kRecentFileLength = 8;

// Menu texts show "&&" as one "&".
std::string doubleAmpersands(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

}  // namespace

std::string Shown_File_Name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (HasDocumentEnding(name)) name.erase(name.size() - std::strlen(kDocumentEnding));
  return name;
}

void Update_Recent_File(const std::string& path) {
  auto found = std::find(RecentFileArray.begin(), RecentFileArray.end(), path);
  if (found != RecentFileArray.end()) {
    std::rotate(RecentFileArray.begin(), found, found + 1);
  } else {
    // The list grows up to eight entries; past that the oldest drops out, also
    // from a longer list read from the preference file.
    if (RecentFileArray.size() < kRecentFileLength) RecentFileArray.emplace_back();
    std::move_backward(RecentFileArray.begin(), RecentFileArray.end() - 1, RecentFileArray.end());
    RecentFileArray.front() = path;
  }
  Update_Recent_File_Menu();
}

void Update_Recent_File_Menu() {
  MenuItem& menu = FileOpenRecent();
  // The separator and "Clear Menu" always stay the last two children.
  for (int32_t i = menu.Count() - 3; i >= 0; --i) menu.Remove(i);
  for (std::size_t i = 0; i < RecentFileArray.size(); ++i) {
    auto* item = new OpenRecentFileName;
    item->Index = static_cast<int32_t>(i);
    item->setText(ToScreenText(doubleAmpersands(Shown_File_Name(RecentFileArray[i]))));
    menu.Insert(static_cast<int32_t>(i), item);
  }
}

void Set_Window_Title() {
  if (RecentFileArray.empty()) return;
  Window1().setWindowTitle(ToScreenText(Shown_File_Name(RecentFileArray.front())));
}

}  // namespace vesk
