/*
 * Each path asked about has its folder listed once by namedLike, which adds every entry whose name
 * matches that path's name in ASCII letter case only. listsElsewhere shares one `found` vector
 * across all calls, so matches beside `friendsPath` come first, then those of each other place in
 * the order given. A path already in `found`, or equal to `friendsPath`, is never added again. The
 * first folder that fails to list ends the whole search with its error.
 */
#include "storage/ListsElsewhere.h"

#include <algorithm>

namespace palkeep {

namespace {

bool sameLetters(const std::string& a, const std::string& b)
{
    // Only ASCII A to Z is folded, so bytes of other letters must match exactly.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// What in the folder of `place` is named like it, in any letter case.
fs::Status namedLike(FileSystem& files, const std::string& place, const std::string& except,
                     std::vector<std::string>& found)
{
    const std::string name = fs::nameOf(place);
    const fs::Result<std::vector<std::string>> entries = files.filesIn(fs::folderOf(place));
    // A missing folder adds nothing and succeeds; any other listing failure is passed up.
    if (!entries)
        return entries.error().kind == FailureKind::FolderNotFound ? fs::Status() : fs::Status(entries.error());
    for (const std::string& entry : *entries) {
        if (!sameLetters(entry, name))
            continue;
        // The folder part of `place` is kept as written and only the name is swapped, e.g.
        // "/h/Friends.txt" with entry "friends.TXT" gives "/h/friends.TXT".
        const std::string path = place.substr(0, place.size() - name.size()) + entry;
        if (path != except && std::find(found.begin(), found.end(), path) == found.end())
            found.push_back(path);
    }
    return {};
}

} // namespace

fs::Result<std::vector<std::string>> listsElsewhere(FileSystem& files, const std::string& friendsPath,
                                                    const std::vector<std::string>& otherPlaces)
{
    std::vector<std::string> found;
    if (friendsPath.empty())
        return found;
    // `friendsPath` is both the place and the exception, so other casings beside it are kept but
    // its own spelling is skipped.
    if (const fs::Status looked = namedLike(files, friendsPath, friendsPath, found); !looked)
        return looked.error();
    // Two places in one folder list it twice, but namedLike's duplicate check keeps each path
    // once.
    for (const std::string& place : otherPlaces)
        if (!place.empty() && place != friendsPath)
            if (const fs::Status looked = namedLike(files, place, friendsPath, found); !looked)
                return looked.error();
    return found;
}

} // namespace palkeep
