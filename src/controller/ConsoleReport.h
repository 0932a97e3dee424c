#pragma once

#include "friends/CodePage.h"
#include "storage/FriendsLocation.h"

#include <string>
#include <vector>

// What palkeep prints on a console rather than in a box.
namespace palkeep {

// What `palkeep --where` prints: the file and why, every place looked at, and the lists
// found but not used with why not.
std::string whereText(const FriendsLocation& location);

// Why a list found is not used, in a few words.
std::string whyNotUsed(const FriendsLocation& location, OtherList::Why why);

// The lists found but not used, a line each with when it last changed and why it is not
// used; the first few only, then how many more.
std::vector<std::string> otherListLines(const FriendsLocation& location);

// Where a way stops short: the link and where it leads, or the file where a folder should be.
std::string deadEndText(const DeadEnd& deadEnd);

// Why there is no display to open the windows on.
struct NoDisplay {
    enum class Why {
        Unset,    // neither DISPLAY nor WAYLAND_DISPLAY is set
        NoAnswer, // nothing answers where they lead
        Refused,  // the window system there would not be opened
    };
    Why why = Why::Unset;
    std::string x11;     // DISPLAY as set, empty when unset
    std::string wayland; // WAYLAND_DISPLAY as set, empty when unset
    std::string detail;  // for Refused: what the window system said, on one line
};
// The line of --where that names the code page in use and where it came from.
std::string codePageLine(const codepage::Choice& choice);

// The one line on standard error when there is no display to open the windows on.
std::string noDisplayText(const NoDisplay& display = {});

} // namespace palkeep
