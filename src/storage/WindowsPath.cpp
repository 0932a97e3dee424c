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

// The entry of `folder` named `name` up to letter case, or nothing. An exact match wins,
// then the first in name order, so the choice is the same on every run.
std::optional<std::string> matchingEntry(const stdfs::path& folder, const std::string& name)
{
    std::error_code ec;
    if (stdfs::exists(folder / name, ec))
        return name;
    std::optional<std::string> best;
    for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (equalsIgnoringAsciiCase(candidate, name) && (!best || candidate < *best))
            best = std::move(candidate);
    }
    return best;
}

// `windowsPath` after its "X:/" under `root`; `complete` tells whether every component
// was there. Missing ones keep their spelling.
stdfs::path mapUnder(stdfs::path root, std::string_view rest, bool& complete)
{
    complete = true;
    while (!rest.empty()) {
        const auto slash = rest.find_first_of("/\\");
        const std::string name(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (name.empty())
            continue;
        const auto match = complete ? matchingEntry(root, name) : std::nullopt;
        complete = complete && match;
        root /= match ? *match : name;
    }
    return root;
}

std::optional<stdfs::path> friendsFileIn(const stdfs::path& prefix)
{
    bool complete = false;
    const stdfs::path file = mapUnder(prefix / "drive_c", FriendsPath.substr(3), complete);
    std::error_code ec;
    if (complete && stdfs::is_regular_file(file, ec))
        return file;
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
