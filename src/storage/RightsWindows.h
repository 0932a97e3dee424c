#pragma once

#include "storage/FileSystem.h"

#include <cstdint>
#include <optional>
#include <string>

// Who owns a file on Windows (and under Wine) and what this user may do to it: the facts the
// Windows file system's calls report (FileSystem::checkWritable and ownerLostBySave say what
// each means). `name` is `path` made UTF-16.
namespace palkeep::fs {

// What FileInfo::owner holds on Windows: 0, or under Wine a number that says another Unix user
// owns the file, which no Windows call can give back to them.
std::uint32_t ownerNumberOf(const std::wstring& name);

// A file could not be made at `path`, where nothing is, with `error`: where the folder lets
// this user add nothing, it says so, with who owns the folder.
void addCreateRefusal(Error& error, const std::string& path);

// Whether this user may write the file and put a new file in its place, or no file is there;
// where not, `refused` (access denied to the file) is given why, and who may.
bool mayWriteAndReplace(const std::wstring& name, Error& refused);

// Why a rename over the file was refused as access denied: another program holds it open, or
// this user may not replace it (and who may).
Error replaceDenied(const std::string& path, const std::wstring& name);

// The owner a save takes the file from: under Wine another Unix user, none otherwise.
std::optional<Owner> ownerSaveTakesFrom(const FileInfo& info);

} // namespace palkeep::fs
