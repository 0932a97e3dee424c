#pragma once

#include "friends/FriendEdits.h"

#include <string>
#include <string_view>

// What the user is told of adding and deleting a friend.
namespace palkeep {

// The count the start shows.
std::string countMessage(int count);
// The two refusals whose words are fixed, shown as they are.
inline constexpr std::string_view tableFullMessage
    = "you Have 100 friends sorry there is no more room, please consult your provider.";
inline constexpr std::string_view boxEmptyMessage = "You must type something in first";
// Why "Add New Friend" did not add `typed`; empty for Added.
std::string addRefusedText(AddOutcome outcome, std::u16string_view typed);
// HasUnsupportedCharacter's text, for code page `page`.
std::string unsupportedCharacterText(std::u16string_view typed, int page);
// Before a row goes: the name as the row shows it, cut for a message.
std::string deletingMessage(const std::string& shownName);

} // namespace palkeep
