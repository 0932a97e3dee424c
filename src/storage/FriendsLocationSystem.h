#pragma once

// Inside the search for the friends file: what the shared part (FriendsLocation.cpp) and each
// system's part (FriendsLocationPosix.cpp, FriendsLocationWindows.cpp) give each other.
#include "storage/FriendsLocation.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace palkeep::search {

// Each system's part.

// A folder, or a link to one, is at `path`.
bool isFolder(const std::string& path, FileSystem& files);

// The file the user named, made absolute against the current folder.
std::string absolutePath(const std::string& argument, FileSystem& files);

// The shared part.

// Which of the places looked at is used, given the Program Files group where the service is
// installed (-1 where it is not).
std::size_t chosenPlace(const std::vector<LookedAt>& lookedAt, int service);

// Notes in `location` the lists found (path and Program Files group) that it does not use,
// with those it noted already (from other Wine prefixes), each with when it changed, and
// puts them in the order they are told in.
void noteOtherLists(FriendsLocation& location, const std::vector<std::pair<std::string, int>>& lists, int service,
                    FileSystem& files);

} // namespace palkeep::search
