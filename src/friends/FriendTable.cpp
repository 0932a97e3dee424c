/*
 * Maps the table's 1-based slot numbers onto its 0-based array, checking each number, and reads an
 * entry with no value as the empty text.
 */
#include "friends/FriendTable.h"

#include "friends/Failure.h"

namespace palkeep {

std::string_view textForm(const EntryValue& entry)
{
    return entry ? std::string_view(*entry) : std::string_view();
}

bool entryEquals(const EntryValue& entry, std::string_view text)
{
    return textForm(entry) == text;
}

std::size_t FriendTable::indexOf(int k)
{
    if (k < 1 || k > Capacity)
        throw FailureError(FailureKind::IndexOutOfRange);
    // Slot 1 is index 0 and slot 100 is index 99.
    return static_cast<std::size_t>(k - 1);
}

const EntryValue& FriendTable::slot(int k) const
{
    return Friends[indexOf(k)];
}

void FriendTable::setSlot(int k, EntryValue value)
{
    Friends[indexOf(k)] = std::move(value);
}

} // namespace palkeep
