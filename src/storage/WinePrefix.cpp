// Drive C where it is a Wine prefix: which prefix, and each path spelled as Wine reads it.
#include "storage/WinePrefix.h"

#include "storage/FriendsPlaces.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace palkeep {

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

bool isThere(const stdfs::path& path)
{
    std::error_code ec;
    return stdfs::symlink_status(path, ec).type() != stdfs::file_type::not_found && !ec;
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

// names[i...] below root, as Wine resolves them: the exact spelling wherever it exists.
// Wine takes some other spelling where it does not; of those, the one that leads furthest
// wins here, then name order. Missing components keep their spelling. Each existing folder
// is visited once per spelling, so the work is bounded by what is on disk.
Mapping mapFrom(const stdfs::path& root, const std::vector<std::string>& names, std::size_t i)
{
    Mapping best{root};
    for (std::size_t k = i; k < names.size(); ++k)
        best.path /= names[k];
    if (i == names.size())
        return best;
    // Asked for by name: a folder that may be entered but not listed still counts.
    if (isThere(root / names[i])) {
        Mapping exact = mapFrom(root / names[i], names, i + 1);
        ++exact.existing;
        return exact;
    }
    for (const std::string& entry : otherSpellings(root, names[i])) {
        Mapping candidate = mapFrom(root / entry, names, i + 1);
        ++candidate.existing;
        if (candidate.existing > best.existing)
            best = std::move(candidate);
        if (best.existing == names.size() - i)
            break;
    }
    return best;
}

void collectSpellings(const stdfs::path& root, const std::vector<std::string>& names, std::size_t i,
                      std::vector<std::string>& found)
{
    if (i == names.size()) {
        found.push_back(root.string());
        return;
    }
    std::vector<std::string> entries = otherSpellings(root, names[i]);
    if (isThere(root / names[i]))
        entries.push_back(names[i]);
    for (const std::string& entry : entries)
        collectSpellings(root / entry, names, i + 1, found);
}

stdfs::path driveFolderOf(const stdfs::path& prefix, std::string_view windowsPath)
{
    return prefix / (std::string("drive_") + char(std::tolower(static_cast<unsigned char>(windowsPath[0]))));
}

bool isDriveLetterPath(std::string_view windowsPath)
{
    return windowsPath.size() >= 3 && windowsPath[1] == ':';
}

// When each path that exists changed last, the newest.
std::optional<stdfs::file_time_type> newestOf(const std::vector<std::string>& paths,
                                              bool (*fits)(const stdfs::path&, std::error_code&))
{
    std::optional<stdfs::file_time_type> newest;
    for (const std::string& path : paths) {
        std::error_code ec;
        if (!fits(path, ec))
            continue;
        const auto changed = stdfs::last_write_time(path, ec);
        if (!ec && (!newest || changed > *newest))
            newest = changed;
    }
    return newest;
}

std::vector<std::string> spellingsIn(const stdfs::path& prefix, bool serviceFolders)
{
    std::vector<std::string> all;
    const DriveC drive{prefix.string(), DriveC::Why::WinePrefix, {}, false, {}};
    for (std::string_view place : WineFriendsPlaces)
        for (std::string& path : everySpelling(serviceFolders ? serviceFolderOf(place) : place, drive))
            all.push_back(std::move(path));
    return all;
}

bool isListFile(const stdfs::path& path, std::error_code& ec)
{
    return stdfs::is_regular_file(path, ec);
}

bool isFolder(const stdfs::path& path, std::error_code& ec)
{
    return stdfs::is_directory(path, ec);
}

// When the prefix's friends file changed last, at either place in any spelling; nothing
// when it has none.
std::optional<stdfs::file_time_type> listIn(const stdfs::path& prefix)
{
    return newestOf(spellingsIn(prefix, false), isListFile);
}

// When the service's folder in the prefix changed last; nothing where it is not installed.
std::optional<stdfs::file_time_type> serviceIn(const stdfs::path& prefix)
{
    return newestOf(spellingsIn(prefix, true), isFolder);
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
    {".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata", "pfx"},
};

// The launcher prefix where `probe` finds what changed last; ties go to the earlier one.
std::optional<stdfs::path> newestLauncherPrefix(const stdfs::path& home,
                                                std::optional<stdfs::file_time_type> (*probe)(const stdfs::path&))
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
            const auto changed = probe(prefix);
            // Strictly newer only: on a tie the earlier prefix keeps its place.
            if (changed && (!newest || *changed > newestTime)) {
                newest = prefix;
                newestTime = *changed;
            }
        }
    }
    return newest;
}

} // namespace

DriveC locateDriveC()
{
    DriveC drive;
    const char* winePrefix = std::getenv("WINEPREFIX");
    if (winePrefix && *winePrefix) {
        drive.winePrefix = winePrefix;
        if (stdfs::path(winePrefix).is_relative()) {
            drive.why = DriveC::Why::RelativeWinePrefix;
        } else {
            drive.why = DriveC::Why::WinePrefix;
            drive.prefix = winePrefix;
        }
        return drive;
    }

    drive.winePrefixEmpty = winePrefix != nullptr;
    const stdfs::path home = homeFolder();
    const stdfs::path usual = home / ".wine";
    drive.usualPrefix = usual.string();
    const auto found = [&](DriveC::Why why, const stdfs::path& prefix) {
        drive.why = why;
        drive.prefix = prefix.string();
        return drive;
    };
    if (listIn(usual))
        return found(DriveC::Why::UsualHoldsList, usual);
    if (const auto launcher = newestLauncherPrefix(home, listIn))
        return found(DriveC::Why::LauncherHoldsList, *launcher);
    if (serviceIn(usual))
        return found(DriveC::Why::UsualHasService, usual);
    if (const auto launcher = newestLauncherPrefix(home, serviceIn))
        return found(DriveC::Why::LauncherHasService, *launcher);
    return found(DriveC::Why::Usual, usual);
}

std::string nativePath(std::string_view windowsPath, const DriveC& drive)
{
    if (!isDriveLetterPath(windowsPath))
        return std::string(windowsPath);
    if (drive.prefix.empty())
        return std::string();
    const std::vector<std::string> names = componentsOf(windowsPath.substr(3));
    return mapFrom(driveFolderOf(drive.prefix, windowsPath), names, 0).path.string();
}

std::string spelledAsWineFinds(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return path;
    std::vector<std::string> names; // split at slashes only: a backslash is part of a name here
    for (std::size_t start = 1; start < path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return mapFrom("/", names, 0).path.string();
}

std::vector<std::string> everySpelling(std::string_view windowsPath, const DriveC& drive)
{
    std::vector<std::string> found;
    if (isDriveLetterPath(windowsPath) && !drive.prefix.empty())
        collectSpellings(driveFolderOf(drive.prefix, windowsPath), componentsOf(windowsPath.substr(3)), 0, found);
    std::sort(found.begin(), found.end());
    return found;
}

std::string DriveC::driveFolder() const
{
    return prefix.empty() ? std::string() : (stdfs::path(prefix) / "drive_c").string();
}

} // namespace palkeep
