#pragma once

#include <string>
#include <vector>

namespace palkeep {

// Where a friends list gone from `friendsPath` may be now: files in its folder named like it
// in another letter case, then files at `otherPlaces` (the other places the search looks at)
// or named like them in any letter case. Links count, wherever they lead. `friendsPath`
// itself is never among them.
std::vector<std::string> listsElsewhere(const std::string& friendsPath, const std::vector<std::string>& otherPlaces);

} // namespace palkeep
