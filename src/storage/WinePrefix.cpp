// Drive C where it is a Wine prefix: which prefix, and each path spelled as Wine reads it.
#include "storage/WinePrefix.h"

#include "storage/FriendsPlaces.h"
#include "friends/CTypeLocale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palkeep {

namespace {

namespace stdfs = std::filesystem;

char asciiLower(unsigned char c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

// The code set Wine reads Unix names in: the character type locale's, as Wine sets it from
// the environment. Asked on the first look-up, made at start before any other thread runs.
bool namesReadAsAscii()
{
    static const bool ascii = [] {
        std::string codeSet = environmentCType().codeSet;
        // Wine names a code set by its letters and digits alone.
        codeSet.erase(std::remove_if(codeSet.begin(), codeSet.end(), [](unsigned char c) { return !std::isalnum(c); }),
                      codeSet.end());
        return equalsIgnoringAsciiCase(codeSet, "ANSIX341968");
    }();
    return ascii;
}

// Whether Wine takes the Unix name `entry` for `name` (letters, digits and punctuation of
// ASCII, as every name palkeep looks for is). Wine compares the names as Windows text
// regardless of letter case: a byte above ASCII stands for a letter outside it, which never
// matches one of ASCII (not even a dotless i), except in an ASCII locale, where Wine reads it
// as its low seven bits.
bool winesSpelling(std::string_view entry, std::string_view name)
{
    const bool ascii = namesReadAsAscii();
    return entry.size() == name.size()
        && std::equal(entry.begin(), entry.end(), name.begin(), [ascii](unsigned char x, unsigned char y) {
               if (x >= 0x80 && ascii)
                   x &= 0x7f;
               return x < 0x80 && asciiLower(x) == asciiLower(y);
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

// The entries of `folder` that Wine takes for `name`, in the order the folder lists them
// (readdir's, which Wine follows): every one, or the first alone.
std::vector<std::string> spellingsIn(const stdfs::path& folder, const std::string& name, bool firstOnly)
{
    std::vector<std::string> spellings;
    std::error_code ec;
    for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (winesSpelling(candidate, name)) {
            spellings.push_back(std::move(candidate));
            if (firstOnly)
                break;
        }
    }
    return spellings;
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

// names[i...] below root, as Wine resolves them, one component at a time and never going
// back: the exact spelling where the system finds it by that name (through links), else the
// first entry the folder lists that Wine takes for it (a link by the exact name that leads
// nowhere among them), though a later one would lead further. A component Wine does not
// find, and those after it, keep their spelling.
stdfs::path mapFrom(const stdfs::path& root, const std::vector<std::string>& names, std::size_t i)
{
    stdfs::path path = root;
    bool found = true;
    for (; i < names.size(); ++i) {
        std::error_code ec;
        // Asked for by name: a folder that may be entered but not listed still counts.
        if (!found || stdfs::exists(stdfs::status(path / names[i], ec))) {
            path /= names[i];
            continue;
        }
        const std::vector<std::string> first = spellingsIn(path, names[i], true);
        found = !first.empty();
        path /= found ? first.front() : names[i];
    }
    return path;
}

void collectSpellings(const stdfs::path& root, const std::vector<std::string>& names, std::size_t i,
                      std::vector<std::string>& found)
{
    if (i == names.size()) {
        found.push_back(root.string());
        return;
    }
    // Every spelling, in name order, the exact one last, so that the lists come in the same
    // order on every run.
    std::vector<std::string> entries = spellingsIn(root, names[i], false);
    entries.erase(std::remove(entries.begin(), entries.end(), names[i]), entries.end());
    std::sort(entries.begin(), entries.end());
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

// What a prefix holds that the search weighs: its friends lists (every spelling, at either
// place) and the service's folders, each with when the newest changed.
struct Probe {
    std::vector<std::string> lists;
    std::optional<stdfs::file_time_type> newestList;
    std::optional<stdfs::file_time_type> newestService;
};

void noteTime(std::optional<stdfs::file_time_type>& newest, const stdfs::path& path)
{
    std::error_code ec;
    const auto changed = stdfs::last_write_time(path, ec);
    if (!ec && (!newest || changed > *newest))
        newest = changed;
}

// The service's folders first, then the lists below them only: each folder on the way is
// listed once per place, which keeps a search over many prefixes quick.
Probe probe(const stdfs::path& prefix)
{
    Probe found;
    std::error_code ec;
    if (!stdfs::is_directory(prefix / "drive_c", ec))
        return found;
    for (std::string_view place : WineFriendsPlaces) {
        const std::vector<std::string> names = componentsOf(place.substr(3));
        const std::vector<std::string> serviceNames = componentsOf(serviceFolderOf(place).substr(3));
        const std::vector<std::string> below(names.begin() + static_cast<std::ptrdiff_t>(serviceNames.size()),
                                             names.end());
        std::vector<std::string> services;
        collectSpellings(driveFolderOf(prefix, place), serviceNames, 0, services);
        for (const std::string& service : services) {
            if (!stdfs::is_directory(service, ec))
                continue;
            noteTime(found.newestService, service);
            std::vector<std::string> lists;
            collectSpellings(service, below, 0, lists);
            for (std::string& list : lists)
                if (stdfs::is_regular_file(list, ec)) {
                    noteTime(found.newestList, list);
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
    stdfs::path path;
    Probe found;
};

// Every prefix, ~/.wine first, then the launchers' in the order above, each folder's in
// name order; one reached again through a link is left out. Links that lead nowhere, in
// place of a prefix or a launcher's folder, are noted.
std::vector<Candidate> everyPrefix(const stdfs::path& home, std::vector<DeadEnd>& deadEnds)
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
    const auto add = [&](const stdfs::path& prefix) {
        std::error_code ec;
        const stdfs::path real = stdfs::canonical(prefix, ec);
        const std::string key = ec ? prefix.string() : real.string();
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return;
        seen.push_back(key);
        all.push_back({prefix, probe(prefix)});
    };
    const stdfs::path usual = home / ".wine";
    noteDeadEnd(deadEndOn(usual.string()));
    add(usual);
    for (const LauncherFolder& launcher : launcherFolders) {
        const stdfs::path folder = home / launcher.underHome;
        noteDeadEnd(deadEndOn(folder.string()));
        std::vector<stdfs::path> entries;
        std::error_code ec;
        for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->is_directory(typeError))
                entries.push_back(it->path());
            else if (it->is_symlink(typeError))
                noteDeadEnd(deadEndOn(it->path().string()));
        }
        std::sort(entries.begin(), entries.end());
        for (const stdfs::path& entry : entries) {
            std::error_code typeError;
            const bool pfx = launcher.inside == Inside::Pfx
                || (launcher.inside == Inside::PfxWhereThere && stdfs::is_directory(entry / "pfx", typeError));
            add(pfx ? entry / "pfx" : entry);
        }
    }
    return all;
}

// The prefix whose `time` is newest, the earlier one on a tie; nothing where none has one.
std::optional<std::size_t> newestOf(const std::vector<Candidate>& prefixes, std::size_t from,
                                    std::optional<stdfs::file_time_type> Probe::*time)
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

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        if (c == ' ' || c == '\t') {
            if (!field.empty())
                fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\\' && i + 3 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
            // The tables write a space in a mount point as \040.
            field += static_cast<char>(std::stoi(line.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            field += c;
        }
    }
    return fields;
}

// The mount points a table names (the second field of each line), with the type of each.
std::vector<std::pair<std::string, std::string>> mountPointsIn(const std::string& table)
{
    std::vector<std::pair<std::string, std::string>> points;
    std::ifstream in(table);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> fields = splitFields(line);
        if (fields.size() >= 3 && fields[0][0] != '#' && fields[1][0] == '/')
            points.emplace_back(stdfs::path(fields[1]).lexically_normal().string(), fields[2]);
    }
    return points;
}

bool isUnder(const std::string& path, const std::string& folder)
{
    if (folder == "/" || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/';
}

} // namespace

std::optional<std::int64_t> lastChanged(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtime);
}

std::string unmountedDriveFor(const std::string& target, const std::string& mountTable, const std::string& fstab)
{
    const std::string path = stdfs::path(target).lexically_normal().string();
    std::vector<std::string> mounted;
    std::vector<std::string> known = {"/media", "/run/media", "/mnt"};
    for (const auto& [point, type] : mountPointsIn(mountTable)) {
        // An automount point is listed before its drive is mounted there.
        if (type != "autofs")
            mounted.push_back(point);
        known.push_back(point);
    }
    for (const auto& [point, type] : mountPointsIn(fstab))
        known.push_back(point);
    std::string deepest;
    for (const std::string& point : known)
        if (isUnder(path, point) && point.size() > deepest.size())
            deepest = point;
    if (deepest.empty() || std::find(mounted.begin(), mounted.end(), deepest) != mounted.end())
        return {};
    return deepest;
}

DeadEnd deadEndOn(const std::string& path)
{
    stdfs::path way;
    for (const stdfs::path& part : stdfs::path(path)) {
        way /= part;
        std::error_code ec;
        const stdfs::file_status link = stdfs::symlink_status(way, ec);
        if (ec || link.type() == stdfs::file_type::not_found)
            return {}; // missing, or not to be looked into: the way does not stop short
        stdfs::file_type type = link.type();
        if (type == stdfs::file_type::symlink) {
            const stdfs::file_status target = stdfs::status(way, ec);
            if (target.type() == stdfs::file_type::not_found || ec == std::errc::too_many_symbolic_link_levels
                || ec == std::errc::not_a_directory) {
                DeadEnd deadEnd;
                deadEnd.kind = DeadEnd::Kind::BrokenLink;
                deadEnd.path = way.string();
                const stdfs::path leadsTo = stdfs::read_symlink(way, ec);
                deadEnd.target = leadsTo.string();
                deadEnd.mountPoint = unmountedDriveFor((way.parent_path() / leadsTo).lexically_normal().string());
                return deadEnd;
            }
            if (ec)
                return {};
            type = target.type();
        }
        if (type != stdfs::file_type::directory) {
            DeadEnd deadEnd;
            deadEnd.kind = DeadEnd::Kind::File;
            deadEnd.path = way.string();
            return deadEnd;
        }
    }
    return {};
}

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
    drive.usualPrefix = (home / ".wine").string();
    const std::vector<Candidate> prefixes = everyPrefix(home, drive.deadEnds);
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
    drive.prefix = prefixes[chosen].path.string();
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

std::string nativePath(std::string_view windowsPath, const DriveC& drive)
{
    if (!isDriveLetterPath(windowsPath))
        return std::string(windowsPath);
    if (drive.prefix.empty())
        return std::string();
    const std::vector<std::string> names = componentsOf(windowsPath.substr(3));
    return mapFrom(driveFolderOf(drive.prefix, windowsPath), names, 0).string();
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
    return mapFrom("/", names, 0).string();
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
