#pragma once
// The program's document file type.
#include <memory>

#include "platform/file_type.h"

namespace vesk {

struct FileTypes1Class {
  // Documents: "Vesk File", extension "Vesk"; absent until start-up makes it.
  std::unique_ptr<FileType> pVesk;

  void _Initialize();
  void Release();
};

extern FileTypes1Class FileTypes1;

}  // namespace vesk
