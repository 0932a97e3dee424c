#pragma once

#include "storage/FileSystem.h"

#include <optional>
#include <string>
#include <sys/types.h>

// Who owns a file on POSIX systems and what this user may do to it: the facts the POSIX file
// system's calls report (FileSystem::checkWritable and ownerLostBySave say what each means).
namespace palkeep::fs {

// The owner by user name, or by number where the system knows no name for it.
Owner ownerOf(uid_t user);

// A file could not be made at `path`, where nothing is, with `error`: where the folder lets
// this user add nothing, it says so, with who owns the folder (no one where it is the user's
// own folder, which they may make writable).
void addCreateRefusal(Error& error, const std::string& path);

// Whether this user may write the file at `path` and put a new file in its place: nothing
// where they may, or where nothing is there; otherwise why not, and who may.
Status mayWriteAndReplace(const std::string& path);

// The owner a save by this user takes the file from: none where it is theirs, or for root,
// whose save gives the file back to its owner.
std::optional<Owner> ownerSaveTakesFrom(const FileInfo& info);

// The mode bits a file created now gets: 0666 less the process's umask.
mode_t newFileMode();

} // namespace palkeep::fs
