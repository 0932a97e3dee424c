#pragma once

#include "storage/FileSystem.h"
#include "storage/HeldLocks.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace palkeep::fs {

// A save's scratch file on POSIX systems (FileSystem::createScratch): made beside its target
// under a fresh name (ScratchNames.h), locked from the moment another save can see it, and
// the leftovers of saves killed outright cleaned up first. Files it hands out close through
// `files`; a lock is held until its file is placed or removed.
class PosixScratch {
public:
    // The test hooks are those of posixFileSystem (FileSystemPosix.h).
    PosixScratch(FileSystem& files, std::function<void()> beforeLock, bool namedOnly, int modesFail);

    Result<File> create(const std::string& target);

    // Scratch file -> the descriptor holding its lock.
    HeldLocks<int, ::close>& locks() { return m_locks; }

    bool changeMode(int fd, mode_t permissions);

private:
    std::string randomPart();
    Result<File> hold(int fd, const std::string& name, const std::string& folder);
    std::optional<File> linkLocked(int fd, const std::string& folder, const std::string& stem);
    Result<File> createNamedScratch(const std::string& folder, const std::string& stem);
    void removeStaleScratch(const std::string& folder, const std::string& stem);

    FileSystem& m_files;
    std::function<void()> m_beforeLock;
    bool m_namedOnly = false;
    int m_modesFail = 0; // every change of mode fails with this errno, as on a disk without modes
    HeldLocks<int, ::close> m_locks;
};

} // namespace palkeep::fs
