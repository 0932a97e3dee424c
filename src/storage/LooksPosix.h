#pragma once

#include "storage/FileSystem.h"

#include <string>
#include <vector>

// The POSIX file system's looks for the search (FileSystem.h says what each gives).
namespace palkeep::fs::posix {

Result<Look> look(const std::string& path, Links links);
Result<std::vector<Listed>> list(const std::string& folder);
Result<std::string> linkTarget(const std::string& path);
Result<std::string> canonicalPath(const std::string& path);
Result<std::string> absolutePath(const std::string& path);
Result<std::string> systemText(const std::string& path);

} // namespace palkeep::fs::posix
