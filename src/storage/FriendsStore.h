#pragma once

#include "friends/Failure.h"
#include "friends/FriendTable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace palkeep {

class FileSystem;
FileSystem& systemFileSystem();

// What a load found: whether it read the whole file, and what that file held, so that a
// save can tell whether someone else has changed the file since.
struct LoadResult {
    std::optional<Failure> failure;
    int fieldsRead = 0;
    std::uint64_t size = 0; // of the bytes read
    std::uint64_t hash = 0; // of the same bytes
    // A file was at the name before the load, or a save has put the list there since: gone from
    // its name, it may live on under another, so a save asks before it starts a new one. False
    // where the load created the file empty.
    bool listThere = false;
    // False when the load ended early: the table then lacks names the file still holds.
    bool complete() const { return !failure; }
};

// How far a long load or save has come: bytes done of the bytes it moves in all (a save reads
// the old file back and writes the new one). Called after each piece, from the calling thread.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Creates the friends file when nothing is there (an existing file, even a read-only one,
// is only read), then reads every field into the table. Only a regular file is read, and
// never past the size it had when opened. `beforeFirstField` runs once, when the file turns
// out not to be empty. On a failure the entries read so far stay and FriendCount counts
// them; the file is released. A link to a missing file fails naming the missing file.
LoadResult LoadFriends(FriendTable& table, const std::string& friendsPath, const std::function<void()>& beforeFirstField,
                       FileSystem& files = systemFileSystem(), const Progress& progress = {});

enum class SaveOutcome {
    Saved,
    SavedNotFlushed, // the file holds the new list, but the folder could not be flushed
    Failed,          // the file keeps its old bytes
    Refused,         // the load was incomplete: saving would drop the names not read
    KeptChanged,     // the file had changed or gone since the load, and the user left it so
    KeptOwned,       // the file belongs to another user, and the user left it theirs
};

// Where a failed save stopped.
enum class SaveStep {
    Looking,        // at the file: what it holds now, who owns it
    Changing,       // the file may not be changed (read-only, or on a read-only disk)
    NewFile,        // writing the new list to a new file beside it; the failure names that file's
                    // folder, since the file is removed again
    Replacing,      // putting the new file in the old one's place
    NewFileGone,    // someone else removed the new file before it took the old one's place; the
                    // failure names the new file
    KeptChanging,   // the file changed again each time the save looked before replacing it
    NotAFile,       // something else than a file (a folder, a device) is now at the file's name
    OthersFileKept, // another program wrote the file during the save, and its file could not be
                    // put back: it stays under the name the failure gives
    OtherSaving,    // another palkeep was saving the same file all the while this one waited its turn
};

// What the friends file holds after a save that failed once the new list had been in place.
enum class FileHolds {
    Unknown,   // it could not be read
    NewList,   // the list this save wrote
    OtherList, // another program's list
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    std::optional<Failure> failure; // why, for Failed and SavedNotFlushed
    SaveStep step = SaveStep::Looking; // for Failed
    FileHolds holds = FileHolds::Unknown; // for OthersFileKept: looked at after the save
};

// A question a save asks before it goes on, with the facts it found: Yes goes on.
struct SaveQuestion {
    enum class Kind {
        ReplaceChanged, // the file holds other bytes than those last loaded or saved
        WriteWhereGone, // nothing is at the file's name any more: write the list there as a new file?
        TakeFromOwner,  // the file belongs to `owner`, and a save would make it the user's
    };
    Kind kind = Kind::ReplaceChanged;
    std::string path; // the friends path the save was given
    Owner owner = {}; // for TakeFromOwner
    // For WriteWhereGone: the lists found elsewhere (ListsElsewhere.h), or the failure of that
    // look, where nothing is said to be found or not; and the other places looked in.
    std::vector<std::string> elsewhere = {};
    std::optional<Failure> notLooked = {};
    std::vector<std::string> lookedAt = {};
};

// What a save is handed beside the list: who answers its questions, where else a list gone
// from its name may be, and where it tells how far it has come.
struct SaveAsking {
    // Answers each question; empty: every one is answered No.
    std::function<bool(const SaveQuestion&)> ask;
    // The other places the search looks at, where a list gone from its name may be now.
    std::vector<std::string> otherPlaces;
    Progress progress;
};

// Saves of one file take turns, across processes: a save first takes the file's lock
// (FileSystem::lockList), waiting a few seconds at most while another save holds it, and holds
// it to the end, its questions included; a save that does not get its turn fails as
// SaveStep::OtherSaving. The friends path is spelt as Wine finds it, whatever the letter case.
//
// Writes the table to a fresh scratch file beside the file the friends path leads to (through
// symbolic links, to a missing file too), gives it that file's permissions and owner (a new
// file's mode where there is none), flushes it to disk and renames it over that file in one
// step, then flushes the folder: the file always holds a whole list. On a failure the scratch
// file is removed and the friends file keeps its bytes.
//
// Refused when `loaded` is incomplete. When the file holds other bytes than those loaded, is
// gone from its name (where `loaded` says a list was there), or belongs to another user the
// save would take it from, it saves only if the asker says so; the file is checked again
// immediately before it is replaced and, where the system can swap the two files in one step,
// once more in what the swap took out, which is swapped back if another program got in
// meanwhile, and the user is asked again. After a save `loaded` describes the file as written.
SaveResult SaveFriends(const FriendTable& table, const std::string& friendsPath, LoadResult& loaded,
                       const SaveAsking& asking, FileSystem& files = systemFileSystem());

} // namespace palkeep
