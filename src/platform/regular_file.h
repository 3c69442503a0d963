#pragma once
// Opening a file that is to be read whole: only a regular file (or a link to
// one) is opened, and the open never waits, so a FIFO or a device standing
// under a file's name is refused at once instead of blocking the program.
#include <string>

namespace vesk {

// A descriptor open for reading, or -1 when path cannot be opened or is not a
// regular file. The caller closes it.
int OpenRegularFile(const std::string& path);

}  // namespace vesk
