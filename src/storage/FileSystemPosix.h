#pragma once

#include "storage/FileSystem.h"

#include <functional>
#include <memory>

namespace palkeep::fs {

// A file system of the POSIX calls like systemFileSystem(), for tests: `beforeScratchLock` runs
// between making a scratch file and locking it, to hold a save there; `namedScratchOnly` makes
// every scratch file by name, as on a file system that cannot make a file without one;
// `modesFail` (an errno) fails every change of a file's mode, as on a disk that keeps none.
std::unique_ptr<FileSystem> posixFileSystem(std::function<void()> beforeScratchLock, bool namedScratchOnly,
                                            int modesFail = 0);

} // namespace palkeep::fs
