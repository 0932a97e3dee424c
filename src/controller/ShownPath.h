#pragma once

#include <string>

namespace palkeep {

// A path (or any name from the system) as a text shows it: its control characters escaped,
// so that none moves a console's cursor, changes its colours or breaks a box's line. C0
// controls and DEL become "\xHH", C1 controls (as UTF-8) "\u00HH"; all else is kept.
std::string shownPath(const std::string& path);

} // namespace palkeep
