#pragma once

#include <string>
#include <string_view>

// What the windows show of the work and the list, beside the boxes: the progress window's
// captions, the reason a session end waits, the list's description and tooltip.
namespace palkeep {

inline constexpr std::string_view readingCaption = "Reading the friends list\u2026";
inline constexpr std::string_view savingCaption = "Saving the friends list\u2026";
// Why the session's end waits, as the system shows it beside the program.
inline constexpr std::string_view sessionWaitReason = "Palkeep is saving your friends list.";

// What a screen reader says of the list kept in `friendsFile`: whose friends, and how to delete.
std::string listDescriptionText(const std::string& friendsFile);
// The list's tooltip: the friends file in use.
std::string listToolTipText(const std::string& friendsFile);

} // namespace palkeep
