#pragma once

#include "storage/FileSystem.h"

#include <string>

// How the POSIX file system tells its errors: an errno made the failure kind, the refusal and
// the system's words (systemError, FileSystem.h, is the same for other file systems).
namespace palkeep::fs {

Error errorFor(int code, const std::string& path);

// The errno of the call that just failed.
Error failed(const std::string& path);

// A call on a folder: reported against the folder, its kind as for a file in it (a missing
// folder is "folder not found", not "file not found").
Error failedInFolder(int code, const std::string& folder);

} // namespace palkeep::fs
