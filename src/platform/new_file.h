#pragma once
// Writing a new file whole: the bytes go to a temporary file in the target
// folder first, which then takes the file's name without replacing anything,
// so no half-written file ever stands under the real name.
#include <string>

namespace vesk {

enum class NewFileResult {
  Written,
  CannotCreate,  // the folder refuses a new file, or the name is taken
  WriteFailed,   // a write or the close failed; nothing is left behind
};

NewFileResult WriteNewFile(const std::string& path, const std::string& bytes);

}  // namespace vesk
