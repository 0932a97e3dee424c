#pragma once

#include "storage/FriendsLocation.h"

#include <string>

// What palkeep prints on a console rather than in a box.
namespace palkeep {

// What `palkeep --where` prints: the file and why, every place looked at, and the lists
// found but not used with why not.
std::string whereText(const FriendsLocation& location);

// The one line on standard error when there is no display to open the windows on.
std::string noDisplayText();

} // namespace palkeep
