#pragma once

// Inside the search where drive C is a Wine prefix: what the choice of prefix (WinePrefix.cpp)
// takes from the spelling of paths as Wine finds them (WineSpelling.cpp).
#include "storage/FileSystem.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace palkeep::spelling {

// The names of a Windows path below its drive, split at either slash.
std::vector<std::string> componentsOf(std::string_view rest);

// The prefix's folder of the drive `windowsPath` starts with: drive_c for "C:/...".
std::string driveFolderOf(const std::string& prefix, std::string_view windowsPath);

// Adds to `found` every path below `root` that spells names[i...] in some letter case and
// exists whole: at each level the other spellings in name order, the exact one last.
void collectSpellings(const std::string& root, const std::vector<std::string>& names, std::size_t i,
                      std::vector<std::string>& found, FileSystem& files);

} // namespace palkeep::spelling
