#pragma once

#include "friends/Failure.h"
#include "storage/WinePrefix.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Where the friends file is: facts only. The messages put them in words.
namespace palkeep {

// One place palkeep looked for the friends file, and what it found there.
struct LookedAt {
    enum class Found {
        File,       // a friends file named Friends.txt (in any letter case), or a link to one
        BrokenLink, // a link named so whose target is gone: still the file kept in this place
        NotAFile,   // something else named so: `thing` says what
        Folder,     // only its folder: the file is created there at start
        Shut,       // a folder on the way that palkeep may not enter: `shutFolder`
        Unseen,     // the look itself failed otherwise (a disk error, a name too long): `unseen` says why
        Nothing,    // its folder is missing
    };
    enum class Thing { None, Folder, Fifo, Device, Socket, Other };

    std::string path;
    Found found = Found::Nothing;
    Thing thing = Thing::None;
    std::string shutFolder;
    Failure unseen; // for Unseen
    bool perUserCopy = false; // this Windows user's VirtualStore copy of the place after it
    int programFiles = 0;     // which Program Files folder the place is below, in looking order
    // For Nothing: where the way to the place stops short (a link that leads nowhere, a file
    // where a folder should be), if it does.
    DeadEnd deadEnd;

    bool holdsList() const { return found == Found::File || found == Found::BrokenLink; }
};

// A friends list that palkeep found but does not use, and why not.
struct OtherList {
    enum class Why {
        ServiceElsewhere, // the service is installed beside the list used, which it reads
        LookAlike,        // another spelling of the same place, which Wine does not read through
        EarlierPlace,     // no service is installed, and an earlier place holds a list
        UserCopyFirst,    // this Windows user's copy is the list the service shows this user
        OtherPrefix,      // in another Wine prefix than the one searched: drive.why says why that one
        UnreadCopy,       // a VirtualStore copy under Wine, which nobody reads there
    };
    std::string path;
    Why why = Why::EarlierPlace;
    // When it last changed, in seconds since 1970; nothing when that cannot be told.
    std::optional<std::int64_t> changed;

    OtherList() = default;
    OtherList(std::string path, Why why, std::optional<std::int64_t> changed = std::nullopt)
        : path(std::move(path))
        , why(why)
        , changed(changed)
    {
    }
};

// The friends file palkeep loads and saves in this run, and why that one.
struct FriendsLocation {
    enum class Source { Searched, Named };

    // Empty when there is no file to use (no drive C): no file call opens an empty path.
    std::string path;
    Source source = Source::Searched;
    // The drive C searched, and why that one.
    DriveC drive;
    // Every place looked at, in order; the one chosen is among them.
    std::vector<LookedAt> lookedAt;
    // The folder of the installed service in the drive searched, empty where it is not installed.
    std::string serviceFolder;
    // Lists found that this run does not use: those that changed after the list used first,
    // newest first, then the rest in the order found.
    std::vector<OtherList> otherLists;
    // On Windows, where this user's own copy of the list goes when only an administrator may
    // replace `path` (the copy the service reads when this user runs it); empty elsewhere, under
    // Wine (which keeps no such copies) and when `path` is already that copy.
    std::string perUserCopy;
    // On Windows, LOCALAPPDATA when it is set to a relative path: refused, so that no copy is
    // looked for under the current folder; empty otherwise.
    std::string relativeLocalAppData;

    // A friends file was at `path` when the search looked: a fact of the search, not a new
    // look. What is there later is asked of the FileSystem.
    bool exists() const;
    // The search found the service's folder, and it was not found gone since.
    bool serviceInstalled() const { return !serviceFolder.empty() && !serviceGone; }
    // Set where the service's folder was looked at again after the search (a save may come long
    // after it) and was no longer there.
    bool serviceGone = false;
    // The place looked at that `path` is, if any.
    const LookedAt* used() const;
};

// Searches the places the service keeps its friends file: on Windows below the system's two
// Program Files folders (this user's VirtualStore copy of each first), elsewhere in the Wine
// prefix that locateDriveC() picks, each place as Wine spells it. Where the service is
// installed (its folder exists, below Program Files (x86) first), the place beside it wins,
// with or without a list. Else the first place that holds a friends file (in any spelling),
// then the first holding something else of that name, then the first whose folder exists,
// else the first place, whose folder is missing. Every look goes through `files`.
FriendsLocation locateFriendsFile(FileSystem& files = systemFileSystem());

// The file the user named, relative to the current folder. On Windows UNC paths
// (\\server\share\...) and \\?\ paths are kept as they are.
FriendsLocation givenFriendsFile(const std::string& argument, FileSystem& files = systemFileSystem());

// What is at `file` now, as the search would say. A look that fails tells nothing of what is
// there: where it is refused, the place is Shut; otherwise Unseen, with why.
LookedAt lookAt(const std::string& file, FileSystem& files = systemFileSystem());

} // namespace palkeep
