#pragma once

#include "friends/CodePage.h"
#include "storage/FriendsLocation.h"

#include <string>

// What palkeep prints on a console rather than in a box.
namespace palkeep {

// What `palkeep --where` prints: the file and why, every place looked at, and the lists
// found but not used with why not.
std::string whereText(const FriendsLocation& location);

// The line of --where that names the code page in use and where it came from.
std::string codePageLine(const codepage::Choice& choice);

// The one line on standard error when there is no display to open the windows on.
std::string noDisplayText();

} // namespace palkeep
