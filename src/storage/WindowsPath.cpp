#include "storage/WindowsPath.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace palkeep {

#ifdef _WIN32

DriveC locateDriveC()
{
    return {std::string(), "Drive C is this system's own drive C."};
}

std::string nativePath(std::string_view windowsPath, const DriveC&)
{
    return std::string(windowsPath);
}

#else

namespace {

namespace stdfs = std::filesystem;

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

stdfs::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = getpwuid(getuid()))
        return user->pw_dir;
    return "/";
}

// The other entries of `folder` named `name` up to letter case, in name order, so that the
// choice is the same on every run.
std::vector<std::string> otherSpellings(const stdfs::path& folder, const std::string& name)
{
    std::vector<std::string> others;
    std::error_code ec;
    for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (candidate != name && equalsIgnoringAsciiCase(candidate, name))
            others.push_back(std::move(candidate));
    }
    std::sort(others.begin(), others.end());
    return others;
}

std::vector<std::string> componentsOf(std::string_view rest)
{
    std::vector<std::string> names;
    while (!rest.empty()) {
        const auto slash = rest.find_first_of("/\\");
        if (slash != 0)
            names.emplace_back(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return names;
}

struct Mapping {
    stdfs::path path;
    std::size_t existing = 0; // how many of the components are there
};

// names[i...] below root. Of several spellings of one component, the one that leads
// furthest wins; then the exact spelling, then name order. Missing components keep their
// spelling. Each existing folder is visited once per spelling, so the work is bounded by
// what is on disk.
Mapping mapFrom(const stdfs::path& root, const std::vector<std::string>& names, std::size_t i)
{
    Mapping best{root};
    for (std::size_t k = i; k < names.size(); ++k)
        best.path /= names[k];
    if (i == names.size())
        return best;
    const auto tryEntry = [&](const std::string& entry) {
        Mapping candidate = mapFrom(root / entry, names, i + 1);
        ++candidate.existing;
        if (candidate.existing > best.existing)
            best = std::move(candidate);
        return best.existing == names.size() - i;
    };
    // The exact spelling first, asked for by name: a folder that may be entered but not listed
    // still counts, and where it leads all the way the folder need not be listed at all.
    std::error_code ec;
    if (stdfs::symlink_status(root / names[i], ec).type() != stdfs::file_type::not_found && !ec
        && tryEntry(names[i]))
        return best;
    for (const std::string& entry : otherSpellings(root, names[i]))
        if (tryEntry(entry))
            break;
    return best;
}

// `windowsPath` after its "X:/" under `root`; `complete` tells whether every component
// was there.
stdfs::path mapUnder(const stdfs::path& root, std::string_view rest, bool& complete)
{
    const std::vector<std::string> names = componentsOf(rest);
    Mapping mapping = mapFrom(root, names, 0);
    complete = mapping.existing == names.size();
    return std::move(mapping.path);
}

// The friends file of a prefix, at the first of the places that holds one.
std::optional<stdfs::path> friendsFileIn(const stdfs::path& prefix)
{
    for (std::string_view place : FriendsPlaces) {
        bool complete = false;
        const stdfs::path file = mapUnder(prefix / "drive_c", place.substr(3), complete);
        std::error_code ec;
        if (complete && stdfs::is_regular_file(file, ec))
            return file;
    }
    return std::nullopt;
}

// Where Wine launchers keep their prefixes, in the order that settles ties.
struct LauncherFolder {
    const char* underHome;
    const char* inEach; // the prefix inside each entry, when it is not the entry itself
};
constexpr LauncherFolder launcherFolders[] = {
    {"Games", ""},
    {"Games/Heroic/Prefixes", ""},
    {".local/share/bottles/bottles", ""},
    {".var/app/com.usebottles.bottles/data/bottles/bottles", ""},
    {".PlayOnLinux/wineprefix", ""},
    {".steam/steam/steamapps/compatdata", "pfx"},
    {".local/share/Steam/steamapps/compatdata", "pfx"},
};

std::optional<stdfs::path> newestLauncherPrefix(const stdfs::path& home)
{
    std::optional<stdfs::path> newest;
    stdfs::file_time_type newestTime;
    for (const LauncherFolder& launcher : launcherFolders) {
        std::vector<stdfs::path> prefixes;
        std::error_code ec;
        for (stdfs::directory_iterator it(home / launcher.underHome, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->is_directory(typeError))
                prefixes.push_back(*launcher.inEach ? it->path() / launcher.inEach : it->path());
        }
        std::sort(prefixes.begin(), prefixes.end());
        for (const stdfs::path& prefix : prefixes) {
            const auto file = friendsFileIn(prefix);
            if (!file)
                continue;
            const auto changed = stdfs::last_write_time(*file, ec);
            // Strictly newer only: on a tie the earlier prefix keeps its place.
            if (!ec && (!newest || changed > newestTime)) {
                newest = prefix;
                newestTime = changed;
            }
        }
    }
    return newest;
}

std::string driveFolderText(const stdfs::path& prefix)
{
    return (prefix / "drive_c").string();
}

} // namespace

DriveC locateDriveC()
{
    const char* winePrefix = std::getenv("WINEPREFIX");
    if (winePrefix && *winePrefix) {
        const stdfs::path prefix(winePrefix);
        if (!prefix.is_relative())
            return {prefix.string(),
                    "Drive C is " + driveFolderText(prefix) + ", because WINEPREFIX is " + winePrefix + "."};
        return {std::string(), "WINEPREFIX \"" + std::string(winePrefix)
                                   + "\" is not an absolute path, so there is no drive C: Wine refuses a"
                                     " relative prefix, and so does palkeep."};
    }

    const std::string unset = winePrefix ? "WINEPREFIX is empty" : "WINEPREFIX is not set";
    const stdfs::path home = homeFolder();
    const stdfs::path usual = home / ".wine";
    if (friendsFileIn(usual))
        return {usual.string(),
                "Drive C is " + driveFolderText(usual) + ", because " + unset + " and it holds the friends file."};
    if (const auto launcher = newestLauncherPrefix(home))
        return {launcher->string(), "Drive C is " + driveFolderText(*launcher) + ", because " + unset + ", "
                                        + driveFolderText(usual)
                                        + " holds no friends file, and of the launchers' Wine prefixes"
                                          " this one's friends file changed last."};
    return {usual.string(), "Drive C is " + driveFolderText(usual) + ", because " + unset
                                + " and no Wine prefix holds a friends file."};
}

std::string nativePath(std::string_view windowsPath, const DriveC& drive)
{
    if (windowsPath.size() < 3 || windowsPath[1] != ':')
        return std::string(windowsPath);
    if (drive.prefix.empty())
        return std::string();

    const std::string driveFolder = std::string("drive_") + char(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    bool complete = false;
    return mapUnder(stdfs::path(drive.prefix) / driveFolder, windowsPath.substr(3), complete).string();
}

#endif

std::string nativePath(std::string_view windowsPath)
{
    return nativePath(windowsPath, locateDriveC());
}

} // namespace palkeep
