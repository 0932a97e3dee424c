#pragma once

#include <string>
#include <vector>

namespace palkeep {

// One place palkeep looked for the friends file, and what it found there.
struct LookedAt {
    enum class Found {
        File,   // something named Friends.txt (in any letter case) is there
        Folder, // only its folder is: the file is created there at start
        Nothing,
    };
    std::string path;
    Found found = Found::Nothing;
    std::string note; // what the place is, where that needs saying ("this Windows user's copy")
};

// The friends file palkeep loads and saves in this run, and why that one.
struct FriendsLocation {
    // Empty when there is no file to use (no drive C): no file call opens an empty path.
    std::string path;
    // Plain sentences for the user: where drive C is and why, which place and why.
    std::string origin;
    // Every place looked at, in order; the one chosen is among them.
    std::vector<LookedAt> lookedAt;
    // For a missing folder: where palkeep looked, and what the user can do (one paragraph).
    std::string missingFolderAdvice;
    // On Windows, where this user's own copy of the list goes when only an administrator may
    // replace `path` (the copy the service reads when this user runs it); empty elsewhere, under
    // Wine (which keeps no such copies) and when `path` is already that copy.
    std::string perUserCopy;
    // On Windows, LOCALAPPDATA when it is set to a relative path: refused, so that no copy is
    // looked for under the current folder; empty otherwise.
    std::string relativeLocalAppData;

    bool exists() const;
};

// Searches the places the service keeps its friends file: on Windows below the system's two
// Program Files folders (this user's VirtualStore copy of each first), elsewhere in the Wine
// prefix that locateDriveC() picks. The first place that holds a friends file wins; then
// the first whose folder exists; else the first place, whose folder is missing.
FriendsLocation locateFriendsFile();

// The file the user named, relative to the current folder.
FriendsLocation givenFriendsFile(const std::string& argument);

// What `palkeep --where` prints: the file and why, then every place looked at.
std::string whereText(const FriendsLocation& location);

} // namespace palkeep
