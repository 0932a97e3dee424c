#pragma once

// Where a way to a place stops short: a link that leads nowhere (with the mount point a drive
// is missing from), or a file where a folder should be (DeadEnds.cpp, where drive C is a Wine
// prefix).
#include <string>

namespace palkeep {

class FileSystem;
FileSystem& systemFileSystem(); // FileSystem.h

struct DeadEnd {
    enum class Kind { None, BrokenLink, File };
    Kind kind = Kind::None;
    std::string path;   // the link, or the file
    std::string target; // for a link: where it leads, as the link says it
    // For a link: the mount point its target lies under that the system knows of (its mount
    // table or fstab, /media, /run/media, /mnt) and where no drive is mounted now; empty when
    // there is none, and mounting a drive would not bring the target back.
    std::string mountPoint;

    explicit operator bool() const { return kind != Kind::None; }
};

#ifndef _WIN32
// The mount point that `target` lies under which the system knows of (the mount points of
// `mountTable` and `fstab`, /media, /run/media, /mnt: the deepest that holds it) when no
// drive is mounted there now; empty otherwise, and where the tables cannot be read.
std::string unmountedDriveFor(const std::string& target, const std::string& mountTable = "/proc/self/mounts",
                              const std::string& fstab = "/etc/fstab", FileSystem& files = systemFileSystem());

// Where the way from the root to `path` stops short: the first link on it that leads
// nowhere, or the first file where a folder should be; none when it does not, or where a look
// on the way fails.
DeadEnd deadEndOn(const std::string& path, FileSystem& files = systemFileSystem());
#endif

} // namespace palkeep
