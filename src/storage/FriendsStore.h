#pragma once

#include "friends/Failure.h"
#include "friends/FriendTable.h"

#include <functional>
#include <optional>
#include <string>

namespace palkeep {

struct LoadResult {
    std::optional<Failure> failure;
    // False when the load ended early: the table then lacks names the file still holds.
    bool complete() const { return !failure; }
};

// Creates the friends file when it is missing, then reads every field into the table.
// `beforeFirstField` runs once, when the file turns out not to be empty. On a failure
// the entries read so far stay and FriendCount counts them; the file is released.
LoadResult LoadFriends(FriendTable& table, const std::string& friendsPath,
                       const std::function<void()>& beforeFirstField);

// Writes the table to a fresh scratch file beside the friends file, flushes it to disk and
// renames it over the friends file in one step, so the friends file always holds a whole
// list. On a failure the scratch file is removed and the friends file keeps its bytes.
std::optional<Failure> SaveFriends(const FriendTable& table, const std::string& friendsPath);

} // namespace palkeep
