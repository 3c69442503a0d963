/*
 * Holds the single document file type, built by _Initialize at start-up and dropped by Release.
 */
#include "shell/file_types.h"

namespace vesk {

FileTypes1Class FileTypes1;

void FileTypes1Class::_Initialize() {
  pVesk = std::make_unique<FileType>();
  pVesk->Name = "Vesk File";
  pVesk->Extensions = "Vesk";
  pVesk->MacType = "Vesk";
  pVesk->MacCreator = "Vesk";
}

void FileTypes1Class::Release() { pVesk.reset(); }

}  // namespace vesk
