#pragma once
// The application's resource folder: "Resources" beside the executable.
#include <optional>
#include <string>

namespace vesk {

// The folder's path with a trailing "/", or nothing when there is no such
// folder.
std::optional<std::string> ResourcesFolder();

// Test seam: a folder to use instead; nothing restores the real one.
void SetResourcesFolderForTesting(std::optional<std::string> folder);

}  // namespace vesk
