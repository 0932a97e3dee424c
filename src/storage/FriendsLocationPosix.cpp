// The search for the friends file where drive C is a Wine prefix: the two places as Wine
// spells them, and what is at each, through the FileSystem.
#include "storage/FileSystem.h"
#include "storage/FriendsLocation.h"
#include "storage/FriendsLocationSystem.h"
#include "storage/FriendsPlaces.h"
#include "storage/UnixPaths.h"

#include <cerrno>

namespace palkeep {

namespace {

bool refused(const fs::Error& error)
{
    return error.code == EACCES || error.code == EPERM;
}

LookedAt::Thing thingOf(fs::Kind kind)
{
    switch (kind) {
    case fs::Kind::Folder:
        return LookedAt::Thing::Folder;
    case fs::Kind::Fifo:
        return LookedAt::Thing::Fifo;
    case fs::Kind::Device:
        return LookedAt::Thing::Device;
    case fs::Kind::Socket:
        return LookedAt::Thing::Socket;
    default:
        return LookedAt::Thing::Other;
    }
}

// The first folder on the way to `file` that palkeep may not look into.
std::string shutFolderOn(const std::string& file, FileSystem& files)
{
    const std::string parent = unixpath::parentOf(file);
    std::string folder;
    std::vector<std::string> parts = unixpath::partsOf(parent);
    if (!parent.empty() && parent.front() == '/')
        parts.insert(parts.begin(), "/");
    for (const std::string& part : parts) {
        const std::string next = unixpath::joined(folder, part);
        const fs::Result<fs::Look> look = files.look(next, fs::Links::Stop);
        if (!look && refused(look.error()))
            return folder;
        folder = next;
    }
    return parent;
}

} // namespace

bool search::isFolder(const std::string& path, FileSystem& files)
{
    if (path.empty())
        return false;
    const fs::Result<fs::Look> look = files.look(path, fs::Links::Follow);
    return look && look->kind == fs::Kind::Folder;
}

std::string search::absolutePath(const std::string& argument, FileSystem& files)
{
    const fs::Result<std::string> path = files.absolutePath(argument);
    return path ? *path : argument;
}

LookedAt lookAt(const std::string& file, FileSystem& files)
{
    LookedAt place;
    place.path = file;
    if (file.empty())
        return place;
    const fs::Result<fs::Look> link = files.look(file, fs::Links::Stop);
    if (link && link->kind != fs::Kind::Nothing) {
        fs::Kind kind = link->kind;
        if (kind == fs::Kind::Link) {
            const fs::Result<fs::Look> target = files.look(file, fs::Links::Follow);
            kind = target ? target->kind : fs::Kind::Nothing;
        }
        if (link->kind == fs::Kind::Link && kind == fs::Kind::Nothing)
            place.found = LookedAt::Found::BrokenLink;
        else if (kind == fs::Kind::File)
            place.found = LookedAt::Found::File;
        else {
            place.found = LookedAt::Found::NotAFile;
            place.thing = thingOf(kind);
        }
        return place;
    }
    if (!link && refused(link.error())) {
        place.found = LookedAt::Found::Shut;
        place.shutFolder = shutFolderOn(file, files);
        return place;
    }
    // A loop of links leads nowhere, as a link to nothing does: the way there says where.
    if (!link && link.error().code != ELOOP) {
        place.found = LookedAt::Found::Unseen;
        place.unseen = link.error().failure();
        return place;
    }
    const std::string parent = unixpath::parentOf(file);
    if (search::isFolder(parent, files))
        place.found = LookedAt::Found::Folder;
    else
        place.deadEnd = deadEndOn(parent, files);
    return place;
}

FriendsLocation locateFriendsFile(FileSystem& files)
{
    FriendsLocation location;
    location.drive = locateDriveC(files);
    const DriveC& drive = location.drive;
    if (drive.prefix.empty())
        return location;

    // The 32-bit service is installed below Program Files (x86) where its folder is there.
    int service = -1;
    for (const int i : {1, 0}) {
        const std::string folder = nativePath(serviceFolderOf(WineFriendsPlaces[i]), drive, files);
        if (search::isFolder(folder, files)) {
            service = i;
            location.serviceFolder = folder;
            break;
        }
    }

    std::vector<std::pair<std::string, int>> lists;
    for (int i = 0; i < 2; ++i) {
        LookedAt place = lookAt(nativePath(WineFriendsPlaces[i], drive, files), files);
        std::vector<LookedAt> spellings;
        for (const std::string& spelling : everySpelling(WineFriendsPlaces[i], drive, files))
            if (LookedAt other = lookAt(spelling, files); other.holdsList()) {
                lists.emplace_back(other.path, i);
                spellings.push_back(other);
            }
        // With no service to read it, a list that a look-alike folder holds is still the
        // user's list: better used than passed by.
        if (service < 0 && !place.holdsList() && !spellings.empty())
            place = spellings.front();
        place.programFiles = i;
        location.lookedAt.push_back(place);
    }
    location.path = location.lookedAt[search::chosenPlace(location.lookedAt, service)].path;
    for (const std::string& list : drive.listsElsewhere)
        location.otherLists.emplace_back(list, OtherList::Why::OtherPrefix);
    search::noteOtherLists(location, lists, service, files);
    return location;
}

} // namespace palkeep
