#pragma once

#include "storage/FileSystem.h"

#include <string>
#include <vector>

namespace palkeep {

// Where a friends list gone from `friendsPath` may be now: files in its folder named like it
// in another letter case, then files at `otherPlaces` (the other places the search looks at)
// or named like them in any letter case. Links count, wherever they lead. `friendsPath`
// itself is never among them. A folder that is missing holds none; a folder that cannot be
// listed fails the look, since its lists cannot be told.
fs::Result<std::vector<std::string>> listsElsewhere(FileSystem& files, const std::string& friendsPath,
                                                    const std::vector<std::string>& otherPlaces);

} // namespace palkeep
