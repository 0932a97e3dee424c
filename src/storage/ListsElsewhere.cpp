#include "storage/ListsElsewhere.h"

#include "storage/FileSystem.h"
#include "storage/FriendsLocationSystem.h"

#include <algorithm>

namespace palkeep {

namespace {

bool sameLetters(const std::string& a, const std::string& b)
{
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// What in the folder of `place` is named like it, in any letter case.
void namedLike(const std::string& place, const std::string& except, std::vector<std::string>& found)
{
    const std::string name = fs::nameOf(place);
    for (const std::string& entry : search::namesIn(fs::folderOf(place))) {
        if (!sameLetters(entry, name))
            continue;
        const std::string path = place.substr(0, place.size() - name.size()) + entry;
        if (path != except && std::find(found.begin(), found.end(), path) == found.end())
            found.push_back(path);
    }
}

} // namespace

std::vector<std::string> listsElsewhere(const std::string& friendsPath, const std::vector<std::string>& otherPlaces)
{
    std::vector<std::string> found;
    if (friendsPath.empty())
        return found;
    namedLike(friendsPath, friendsPath, found);
    for (const std::string& place : otherPlaces)
        if (!place.empty() && place != friendsPath)
            namedLike(place, friendsPath, found);
    return found;
}

} // namespace palkeep
