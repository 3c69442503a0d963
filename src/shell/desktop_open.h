#pragma once
// Files and links handed to the desktop's default application.
#include <string>

namespace vesk {

// Opens target (an absolute path or a URL) with the desktop's application for
// it. When the desktop cannot open it, at once or when its opener fails
// later, the user is shown the target, so it can be opened by hand, and the
// advice (a whole sentence).
void OpenWithDesktop(const std::string& target, const std::string& advice);

}  // namespace vesk
