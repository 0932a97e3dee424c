#pragma once

#include "friends/Failure.h"
#include "friends/FriendTable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace palkeep {

// What a load found: whether it read the whole file, and what that file held, so that a
// save can tell whether someone else has changed the file since.
struct LoadResult {
    std::optional<Failure> failure;
    int fieldsRead = 0;
    std::uint64_t size = 0; // of the bytes read
    std::uint64_t hash = 0; // of the same bytes
    // False when the load ended early: the table then lacks names the file still holds.
    bool complete() const { return !failure; }
};

// Creates the friends file when nothing is there (an existing file, even a read-only one,
// is only read), then reads every field into the table. Only a regular file is read, and
// never past the size it had when opened. `beforeFirstField` runs once, when the file turns
// out not to be empty. On a failure the entries read so far stay and FriendCount counts
// them; the file is released.
LoadResult LoadFriends(FriendTable& table, const std::string& friendsPath,
                       const std::function<void()>& beforeFirstField);

enum class SaveOutcome {
    Saved,
    SavedNotFlushed, // the file holds the new list, but the folder could not be flushed
    Failed,          // the file keeps its old bytes
    Refused,         // the load was incomplete: saving would drop the names not read
    KeptChanged,     // the file had changed since the load, and the user kept it
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    std::optional<Failure> failure; // why, for Failed and SavedNotFlushed
};

// Writes the table to a fresh scratch file beside the file the friends path leads to (through
// symbolic links), gives it that file's permissions, flushes it to disk and renames it over
// that file in one step, then flushes the folder: the file always holds a whole list. On a
// failure the scratch file is removed and the friends file keeps its bytes.
SaveResult SaveFriends(const FriendTable& table, const std::string& friendsPath);

// The save the user asks for after `loaded`: refused when that load was incomplete; when
// the file holds other bytes than those loaded, saves only if `replaceChanged` returns true
// (a file removed since is simply written again).
// After a save `loaded` describes the file as written.
SaveResult SaveFriends(const FriendTable& table, const std::string& friendsPath, LoadResult& loaded,
                       const std::function<bool()>& replaceChanged);

// What the user is told of a save that did not happen or did not fully happen.
std::string saveRefusedText(const LoadResult& loaded, const std::string& friendsPath);
std::string changedFileQuestion(const std::string& friendsPath);
std::string notFlushedText(const Failure& failure);

} // namespace palkeep
