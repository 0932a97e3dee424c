#pragma once

#include "friends/FriendTable.h"

#include <string_view>

namespace palkeep {

enum class AddOutcome {
    Added,
    TableFull,
    BoxEmpty,
    // The friends file could not give the name back as that one entry:
    HasComma,
    StartsWithQuote,
    HasLineBreak,
    HasUnsupportedCharacter,
};

// Trims spaces from the typed text and appends it as the last entry, unless the
// table is full, the box is empty, or the file could not hold the name.
AddOutcome AddFriend(FriendTable& table, std::u16string_view typed);

enum class DeleteOutcome {
    Deleted,
    NoSuchRow, // reported as an invalid argument
};

// Removes the entry shown in list row `row` (counted from 0) and closes the gap, unless no
// entry stands in that row.
DeleteOutcome DeleteFriend(FriendTable& table, int row);

} // namespace palkeep
