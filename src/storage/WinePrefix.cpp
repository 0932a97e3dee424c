// Drive C where it is a Wine prefix: which prefix, of WINEPREFIX, ~/.wine and the launchers'.
#include "storage/WinePrefix.h"

#include "storage/FileSystem.h"
#include "storage/FriendsPlaces.h"
#include "storage/UnixPaths.h"
#include "storage/WineSpelling.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace palkeep {

namespace {

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = getpwuid(getuid()))
        return user->pw_dir;
    return "/";
}

// What is at path, links followed: Nothing where the look fails too.
fs::Look lookAtPath(FileSystem& files, const std::string& path)
{
    const fs::Result<fs::Look> look = files.look(path, fs::Links::Follow);
    return look ? *look : fs::Look();
}

// What a prefix holds that the search weighs: its friends lists (every spelling, at either
// place) and the service's folders, each with when the newest changed.
struct Probe {
    std::vector<std::string> lists;
    std::optional<fs::Time> newestList;
    std::optional<fs::Time> newestService;
};

void noteTime(std::optional<fs::Time>& newest, const fs::Time& changed)
{
    if (!newest || changed > *newest)
        newest = changed;
}

// The service's folders first, then the lists below them only: each folder on the way is
// listed once per place, which keeps a search over many prefixes quick.
Probe probe(FileSystem& files, const std::string& prefix)
{
    Probe found;
    if (lookAtPath(files, unixpath::joined(prefix, "drive_c")).kind != fs::Kind::Folder)
        return found;
    for (std::string_view place : WineFriendsPlaces) {
        const std::vector<std::string> names = spelling::componentsOf(place.substr(3));
        const std::vector<std::string> serviceNames = spelling::componentsOf(serviceFolderOf(place).substr(3));
        const std::vector<std::string> below(names.begin() + static_cast<std::ptrdiff_t>(serviceNames.size()),
                                             names.end());
        std::vector<std::string> services;
        spelling::collectSpellings(spelling::driveFolderOf(prefix, place), serviceNames, 0, services, files);
        for (const std::string& service : services) {
            const fs::Look folder = lookAtPath(files, service);
            if (folder.kind != fs::Kind::Folder)
                continue;
            noteTime(found.newestService, folder.changed);
            std::vector<std::string> lists;
            spelling::collectSpellings(service, below, 0, lists, files);
            for (std::string& list : lists)
                if (const fs::Look file = lookAtPath(files, list); file.kind == fs::Kind::File) {
                    noteTime(found.newestList, file.changed);
                    found.lists.push_back(std::move(list));
                }
        }
    }
    return found;
}

// Where Wine launchers keep their prefixes, in the order that settles ties.
enum class Inside {
    Entry,         // each entry is a prefix
    Pfx,           // each entry's pfx folder is (Steam's Proton)
    PfxWhereThere, // the pfx folder where an entry has one (a game under Proton), else the entry
};
struct LauncherFolder {
    const char* underHome;
    Inside inside;
};
constexpr LauncherFolder launcherFolders[] = {
    {"Games", Inside::Entry},
    {"Games/Heroic/Prefixes", Inside::PfxWhereThere},
    {"Games/Heroic/Prefixes/default", Inside::PfxWhereThere},
    {".local/share/bottles/bottles", Inside::Entry},
    {".var/app/com.usebottles.bottles/data/bottles/bottles", Inside::Entry},
    {".PlayOnLinux/wineprefix", Inside::Entry},
    {".steam/steam/steamapps/compatdata", Inside::Pfx},
    {".local/share/Steam/steamapps/compatdata", Inside::Pfx},
    {".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata", Inside::Pfx},
    {"snap/steam/common/.local/share/Steam/steamapps/compatdata", Inside::Pfx},
    {".cxoffice", Inside::Entry},
    {".local/share/wineprefixes", Inside::Entry},
};

struct Candidate {
    std::string path;
    Probe found;
};

// Every prefix, ~/.wine first, then the launchers' in the order above, each folder's in
// name order; one reached again through a link is left out. Links that lead nowhere, in
// place of a prefix or a launcher's folder, are noted.
std::vector<Candidate> everyPrefix(FileSystem& files, const std::string& home, std::vector<DeadEnd>& deadEnds)
{
    std::vector<Candidate> all;
    std::vector<std::string> seen;
    const auto noteDeadEnd = [&](DeadEnd deadEnd) {
        if (deadEnd.kind != DeadEnd::Kind::BrokenLink)
            return;
        for (const DeadEnd& known : deadEnds)
            if (known.path == deadEnd.path)
                return;
        deadEnds.push_back(std::move(deadEnd));
    };
    const auto add = [&](const std::string& prefix) {
        const fs::Result<std::string> real = files.canonicalPath(prefix);
        const std::string key = real ? *real : prefix;
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return;
        seen.push_back(key);
        all.push_back({prefix, probe(files, prefix)});
    };
    const std::string usual = unixpath::joined(home, ".wine");
    noteDeadEnd(deadEndOn(usual, files));
    add(usual);
    for (const LauncherFolder& launcher : launcherFolders) {
        const std::string folder = unixpath::joined(home, launcher.underHome);
        noteDeadEnd(deadEndOn(folder, files));
        std::vector<std::string> entries;
        if (const fs::Result<std::vector<fs::Listed>> listed = files.list(folder))
            for (const fs::Listed& entry : *listed) {
                const std::string path = unixpath::joined(folder, entry.name);
                // A link counts where it leads to a folder; one that does not may lead nowhere.
                if (entry.kind == fs::Kind::Folder
                    || (entry.kind == fs::Kind::Link && lookAtPath(files, path).kind == fs::Kind::Folder))
                    entries.push_back(path);
                else if (entry.kind == fs::Kind::Link)
                    noteDeadEnd(deadEndOn(path, files));
            }
        std::sort(entries.begin(), entries.end());
        for (const std::string& entry : entries) {
            const bool pfx = launcher.inside == Inside::Pfx
                || (launcher.inside == Inside::PfxWhereThere
                    && lookAtPath(files, unixpath::joined(entry, "pfx")).kind == fs::Kind::Folder);
            add(pfx ? unixpath::joined(entry, "pfx") : entry);
        }
    }
    return all;
}

// The prefix whose `time` is newest, the earlier one on a tie; nothing where none has one.
std::optional<std::size_t> newestOf(const std::vector<Candidate>& prefixes, std::size_t from,
                                    std::optional<fs::Time> Probe::*time)
{
    std::optional<std::size_t> newest;
    for (std::size_t i = from; i < prefixes.size(); ++i) {
        const auto& changed = prefixes[i].found.*time;
        // Strictly newer only: on a tie the earlier prefix keeps its place.
        if (changed && (!newest || *changed > *(prefixes[*newest].found.*time)))
            newest = i;
    }
    return newest;
}

} // namespace

DriveC locateDriveC(FileSystem& files)
{
    DriveC drive;
    const char* winePrefix = std::getenv("WINEPREFIX");
    if (winePrefix && *winePrefix) {
        drive.winePrefix = winePrefix;
        if (winePrefix[0] != '/') {
            drive.why = DriveC::Why::RelativeWinePrefix;
        } else {
            drive.why = DriveC::Why::WinePrefix;
            drive.prefix = winePrefix;
        }
        return drive;
    }

    drive.winePrefixEmpty = winePrefix != nullptr;
    const std::string home = homeFolder();
    drive.usualPrefix = unixpath::joined(home, ".wine");
    const std::vector<Candidate> prefixes = everyPrefix(files, home, drive.deadEnds);
    // ~/.wine first, as Wine's own default; then the launchers' newest.
    std::size_t chosen = 0;
    drive.why = DriveC::Why::Usual;
    if (prefixes[0].found.newestList) {
        drive.why = DriveC::Why::UsualHoldsList;
    } else if (const auto launcher = newestOf(prefixes, 1, &Probe::newestList)) {
        chosen = *launcher;
        drive.why = DriveC::Why::LauncherHoldsList;
    } else if (prefixes[0].found.newestService) {
        drive.why = DriveC::Why::UsualHasService;
    } else if (const auto withService = newestOf(prefixes, 1, &Probe::newestService)) {
        chosen = *withService;
        drive.why = DriveC::Why::LauncherHasService;
    }
    drive.prefix = prefixes[chosen].path;
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        if (i == chosen)
            continue;
        const Probe& found = prefixes[i].found;
        drive.listsElsewhere.insert(drive.listsElsewhere.end(), found.lists.begin(), found.lists.end());
        if (found.newestService)
            ++drive.servicesElsewhere;
    }
    return drive;
}

std::string DriveC::driveFolder() const
{
    return prefix.empty() ? std::string() : unixpath::joined(prefix, "drive_c");
}

} // namespace palkeep
