#pragma once

#include "storage/FriendsLocation.h"

#include <string>

namespace palkeep {

// A path (or any name from the system) as a text shows it: its control characters escaped,
// so that none moves a console's cursor, changes its colours or breaks a box's line. C0
// controls and DEL become "\xHH", C1 controls (as UTF-8) "\u00HH"; all else is kept.
std::string shownPath(const std::string& path);

// A box's text with the control characters of the paths and names in it escaped as shownPath
// does, all but the line break ('\r') that lays out the box itself.
std::string shownBoxText(const std::string& text);

// The search's result with every path in it as shownPath shows it: what --where reports from.
FriendsLocation shownPaths(FriendsLocation location);

} // namespace palkeep
