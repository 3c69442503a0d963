#pragma once
// A document file type. Mac OS type and creator codes are kept as data only;
// files on this system are told apart by their extension.
#include <string>

namespace vesk {

struct FileType {
  std::string Name;
  std::string Extensions;  // without the dot
  std::string MacType;
  std::string MacCreator;
};

}  // namespace vesk
