#include "friends/FriendEdits.h"

#include "friends/CodePage.h"

namespace palkeep {

namespace {

std::u16string_view trimSpaces(std::u16string_view text)
{
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

// Mirrors what the reader treats as structure; anything else comes back as typed.
AddOutcome checkStorable(std::string_view name)
{
    if (name.find(',') != std::string_view::npos)
        return AddOutcome::HasComma;
    if (name.find_first_of("\r\n") != std::string_view::npos)
        return AddOutcome::HasLineBreak;
    if (!name.empty() && name.front() == '"')
        return AddOutcome::StartsWithQuote;
    return AddOutcome::Added;
}

} // namespace

AddOutcome AddFriend(FriendTable& table, std::u16string_view typed)
{
    if (table.FriendCount >= FriendTable::Capacity)
        return AddOutcome::TableFull;
    if (typed.empty())
        return AddOutcome::BoxEmpty;

    const auto name = codepage::encode(trimSpaces(typed));
    if (!name)
        return AddOutcome::HasUnsupportedCharacter;
    if (const auto problem = checkStorable(*name); problem != AddOutcome::Added)
        return problem;

    table.setSlot(table.FriendCount + 1, *name);
    ++table.FriendCount;
    return AddOutcome::Added;
}

DeleteOutcome DeleteFriend(FriendTable& table, int row)
{
    if (row < 0 || row >= table.FriendCount)
        return DeleteOutcome::NoSuchRow;

    const int removed = row + 1;
    table.setSlot(removed, std::string());
    --table.FriendCount;
    // The last old value stays above the count as a leftover; it is never shown or saved.
    for (int j = removed; j <= table.FriendCount; ++j)
        table.setSlot(j, table.slot(j + 1));
    return DeleteOutcome::Deleted;
}

} // namespace palkeep
