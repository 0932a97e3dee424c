#pragma once

#include "storage/FileSystem.h"

#include <windows.h>

#include <string>

// How the Windows file system tells its errors: a GetLastError() code made the failure kind,
// the refusal and the system's words (systemError, FileSystem.h, is the same for other file
// systems).
namespace palkeep::fs {

Error errorFor(DWORD code, const std::string& path);

// The code of the call that just failed.
Error failed(const std::string& path);

// Windows refuses a folder where a file is wanted as access denied, which is no question of
// rights: it is said as what it is, in the words Linux uses.
bool isFolder(const std::wstring& name);
Error folderInPlace(const std::string& path);

} // namespace palkeep::fs
