// The search for the friends file, the part every system shares: which place is used, and
// which lists are passed by. What is at each place comes from the system's own part.
#include "storage/FriendsLocation.h"
#include "storage/FriendsLocationSystem.h"
#include "storage/FileSystem.h"

#include <algorithm>
#include <initializer_list>

namespace palkeep {

namespace search {

// Where the service is installed (index of its Program Files folder), the place beside it;
// else the first that holds a friends file, then the first that holds something else of
// that name, then the first whose folder exists or is shut, then the first. Copies count
// only where they hold something: the service reads a copy only once it has written one.
std::size_t chosenPlace(const std::vector<LookedAt>& lookedAt, int service)
{
    const auto candidate = [&](std::size_t i) { return service < 0 || lookedAt[i].programFiles == service; };
    const auto first = [&](auto&& fits) {
        for (std::size_t i = 0; i < lookedAt.size(); ++i)
            if (candidate(i) && fits(lookedAt[i]))
                return i;
        return lookedAt.size();
    };
    using Found = LookedAt::Found;
    for (const std::size_t i :
         {first([](const LookedAt& p) { return p.holdsList(); }),
          first([](const LookedAt& p) { return p.found == Found::NotAFile; }),
          first([](const LookedAt& p) { return !p.perUserCopy && (p.found == Found::Folder || p.found == Found::Shut || p.found == Found::Unseen); }),
          first([](const LookedAt& p) { return !p.perUserCopy; })})
        if (i < lookedAt.size())
            return i;
    return 0;
}

// The lists found but not used, and why each is not.
void noteOtherLists(FriendsLocation& location, const std::vector<std::pair<std::string, int>>& lists, int service,
                    FileSystem& files)
{
    const LookedAt* used = location.used();
    for (const auto& [path, programFiles] : lists) {
        if (path == location.path || !used)
            continue;
        OtherList::Why why = OtherList::Why::EarlierPlace;
        if (programFiles == used->programFiles)
            why = used->perUserCopy ? OtherList::Why::UserCopyFirst : OtherList::Why::LookAlike;
        else if (service >= 0)
            why = OtherList::Why::ServiceElsewhere;
        location.otherLists.emplace_back(path, why);
    }
    for (OtherList& other : location.otherLists)
        other.changed = lastChanged(other.path, files);
    // A list that changed after the one used is the likeliest to be the user's: said first.
    const std::optional<std::int64_t> usedChanged = lastChanged(location.path, files);
    const auto newer = [&](const OtherList& other) {
        return other.changed && (!usedChanged || *other.changed > *usedChanged);
    };
    std::stable_sort(location.otherLists.begin(), location.otherLists.end(),
                     [&](const OtherList& a, const OtherList& b) {
                         if (newer(a) != newer(b))
                             return newer(a);
                         return newer(a) && *a.changed > *b.changed;
                     });
}

} // namespace search

std::optional<std::int64_t> lastChanged(const std::string& path, FileSystem& files)
{
    if (path.empty())
        return std::nullopt;
    const fs::Result<fs::Look> look = files.look(path, fs::Links::Follow);
    if (!look || look->kind == fs::Kind::Nothing)
        return std::nullopt;
    return look->changed.seconds;
}

bool FriendsLocation::exists() const
{
    const LookedAt* place = used();
    return place && place->found == LookedAt::Found::File;
}

const LookedAt* FriendsLocation::used() const
{
    const auto chosen = std::find_if(lookedAt.begin(), lookedAt.end(),
                                     [&](const LookedAt& place) { return place.path == path; });
    return chosen == lookedAt.end() ? nullptr : &*chosen;
}

FriendsLocation givenFriendsFile(const std::string& argument, FileSystem& files)
{
    FriendsLocation location;
    location.path = search::absolutePath(argument, files);
    location.source = FriendsLocation::Source::Named;
    location.lookedAt.push_back(lookAt(location.path, files));
    return location;
}

} // namespace palkeep
