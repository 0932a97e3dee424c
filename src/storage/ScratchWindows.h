#pragma once

#include "storage/FileSystemWindows.h"
#include "storage/HeldLocks.h"

#include <windows.h>

namespace palkeep::fs {

// Scratch file -> the handle that keeps it from other saves' clean-up until it is placed or removed.
class WindowsFileSystem::Locks : public HeldLocks<HANDLE, ::CloseHandle> {};

} // namespace palkeep::fs
