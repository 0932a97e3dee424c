#pragma once

#include "friends/Failure.h"
#include "storage/FriendsLocation.h"
#include "storage/FriendsStore.h"

#include <string>

namespace palkeep {

// A path (or any name from the system) as a text shows it: its control characters escaped,
// so that none moves a console's cursor, changes its colours or breaks a box's line. C0
// controls and DEL become "\xHH", C1 controls (as UTF-8) "\u00HH"; all else is kept.
std::string shownPath(const std::string& path);

// A box's text with the control characters of the paths and names in it escaped as shownPath
// does, all but the line break ('\r') that lays out the box itself.
std::string shownBoxText(const std::string& text);

// The search's result with every path in it as shownPath shows it: what --where and the
// boxes report from, so that a line break in a path is escaped there too.
FriendsLocation shownPaths(FriendsLocation location);
// The same for a failure, and for what a load or a save ended with.
Failure shownFailure(Failure failure);
LoadResult shownLoad(LoadResult loaded);
SaveResult shownSave(SaveResult saved);

} // namespace palkeep
