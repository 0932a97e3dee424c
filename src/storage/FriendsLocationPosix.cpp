// The search for the friends file where drive C is a Wine prefix: the two places as Wine
// spells them, and what is at each, through the standard library.
#include "storage/FriendsLocation.h"
#include "storage/FriendsLocationSystem.h"
#include "storage/FriendsPlaces.h"

#include <filesystem>
#include <system_error>

namespace palkeep {

namespace {

namespace stdfs = std::filesystem;

bool refused(const std::error_code& ec)
{
    return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
}

LookedAt::Thing thingOf(stdfs::file_type type)
{
    switch (type) {
    case stdfs::file_type::directory:
        return LookedAt::Thing::Folder;
    case stdfs::file_type::fifo:
        return LookedAt::Thing::Fifo;
    case stdfs::file_type::block:
    case stdfs::file_type::character:
        return LookedAt::Thing::Device;
    case stdfs::file_type::socket:
        return LookedAt::Thing::Socket;
    default:
        return LookedAt::Thing::Other;
    }
}

// The first folder on the way to `file` that palkeep may not look into.
std::string shutFolderOn(const stdfs::path& file)
{
    stdfs::path folder;
    for (const stdfs::path& part : file.parent_path()) {
        std::error_code ec;
        const stdfs::path next = folder / part;
        (void)stdfs::symlink_status(next, ec);
        if (refused(ec))
            return folder.string();
        folder = next;
    }
    return file.parent_path().string();
}

} // namespace

bool search::isFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && stdfs::is_directory(path, ec);
}

std::string search::absolutePath(const std::string& argument)
{
    std::error_code ec;
    const stdfs::path path = stdfs::absolute(argument, ec);
    return ec ? argument : path.string();
}

LookedAt lookAt(const std::string& file)
{
    LookedAt place;
    place.path = file;
    if (file.empty())
        return place;
    std::error_code ec;
    const stdfs::path path = file;
    const stdfs::file_status link = stdfs::symlink_status(path, ec);
    if (!ec && link.type() != stdfs::file_type::not_found) {
        const stdfs::file_status target = stdfs::status(path, ec);
        if (stdfs::is_symlink(link) && (ec || target.type() == stdfs::file_type::not_found))
            place.found = LookedAt::Found::BrokenLink;
        else if (target.type() == stdfs::file_type::regular)
            place.found = LookedAt::Found::File;
        else {
            place.found = LookedAt::Found::NotAFile;
            place.thing = thingOf(target.type());
        }
        return place;
    }
    if (refused(ec)) {
        place.found = LookedAt::Found::Shut;
        place.shutFolder = shutFolderOn(path);
        return place;
    }
    if (search::isFolder(path.parent_path().string()))
        place.found = LookedAt::Found::Folder;
    else
        place.deadEnd = deadEndOn(path.parent_path().string());
    return place;
}

FriendsLocation locateFriendsFile()
{
    FriendsLocation location;
    location.drive = locateDriveC();
    const DriveC& drive = location.drive;
    if (drive.prefix.empty())
        return location;

    // The 32-bit service is installed below Program Files (x86) where its folder is there.
    int service = -1;
    for (const int i : {1, 0}) {
        const std::string folder = nativePath(serviceFolderOf(WineFriendsPlaces[i]), drive);
        if (search::isFolder(folder)) {
            service = i;
            location.serviceFolder = folder;
            break;
        }
    }

    std::vector<std::pair<std::string, int>> lists;
    for (int i = 0; i < 2; ++i) {
        LookedAt place = lookAt(nativePath(WineFriendsPlaces[i], drive));
        std::vector<LookedAt> spellings;
        for (const std::string& spelling : everySpelling(WineFriendsPlaces[i], drive))
            if (LookedAt other = lookAt(spelling); other.holdsList()) {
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
    search::noteOtherLists(location, lists, service);
    return location;
}

} // namespace palkeep
