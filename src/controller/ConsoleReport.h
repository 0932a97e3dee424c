#pragma once

#include "storage/FriendsLocation.h"

#include <string>

// What palkeep prints on a console rather than in a box.
namespace palkeep {

// What `palkeep --where` prints: the file and why, every place looked at, and the lists
// found but not used with why not.
std::string whereText(const FriendsLocation& location);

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

// The one line on standard error when there is no display to open the windows on.
std::string noDisplayText(const NoDisplay& display = {});

} // namespace palkeep
