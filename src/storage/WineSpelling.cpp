// Paths in a Wine prefix spelled as Wine finds them: each name in its exact spelling where it
// exists, else the first entry its folder lists that is the same in another letter case.
#include "storage/WineSpelling.h"
#include "storage/UnixPaths.h"
#include "storage/WinePrefix.h"

#include "friends/CTypeLocale.h"

#include <algorithm>
#include <cctype>

namespace palkeep {

namespace {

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

// Something is at path, followed through links or not.
bool isThere(FileSystem& files, const std::string& path, fs::Links links)
{
    const fs::Result<fs::Look> look = files.look(path, links);
    return look && look->kind != fs::Kind::Nothing;
}

// The entries of `folder` that Wine takes for `name`, in the order the folder lists them
// (readdir's, which Wine follows): every one, or the first alone. A folder that cannot be
// listed holds none.
std::vector<std::string> spellingsIn(FileSystem& files, const std::string& folder, const std::string& name,
                                     bool firstOnly)
{
    std::vector<std::string> spellings;
    const fs::Result<std::vector<fs::Listed>> entries = files.list(folder);
    if (!entries)
        return spellings;
    for (const fs::Listed& entry : *entries)
        if (winesSpelling(entry.name, name)) {
            spellings.push_back(entry.name);
            if (firstOnly)
                break;
        }
    return spellings;
}

// names[i...] below root, as Wine resolves them, one component at a time and never going
// back: the exact spelling where the system finds it by that name (through links), else the
// first entry the folder lists that Wine takes for it (a link by the exact name that leads
// nowhere among them), though a later one would lead further. A component Wine does not
// find, and those after it, keep their spelling.
std::string mapFrom(FileSystem& files, const std::string& root, const std::vector<std::string>& names)
{
    std::string path = root;
    bool found = true;
    for (const std::string& name : names) {
        // Asked for by name: a folder that may be entered but not listed still counts.
        if (!found || isThere(files, unixpath::joined(path, name), fs::Links::Follow)) {
            path = unixpath::joined(path, name);
            continue;
        }
        const std::vector<std::string> first = spellingsIn(files, path, name, true);
        found = !first.empty();
        path = unixpath::joined(path, found ? first.front() : name);
    }
    return path;
}

bool isDriveLetterPath(std::string_view windowsPath)
{
    return windowsPath.size() >= 3 && windowsPath[1] == ':';
}

} // namespace

std::vector<std::string> spelling::componentsOf(std::string_view rest)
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

std::string spelling::driveFolderOf(const std::string& prefix, std::string_view windowsPath)
{
    return unixpath::joined(prefix,
                            std::string("drive_") + char(std::tolower(static_cast<unsigned char>(windowsPath[0]))));
}

void spelling::collectSpellings(const std::string& root, const std::vector<std::string>& names, std::size_t i,
                                std::vector<std::string>& found, FileSystem& files)
{
    if (i == names.size()) {
        found.push_back(root);
        return;
    }
    // Every spelling, in name order, the exact one last, so that the lists come in the same
    // order on every run.
    std::vector<std::string> entries = spellingsIn(files, root, names[i], false);
    entries.erase(std::remove(entries.begin(), entries.end(), names[i]), entries.end());
    std::sort(entries.begin(), entries.end());
    if (isThere(files, unixpath::joined(root, names[i]), fs::Links::Stop))
        entries.push_back(names[i]);
    for (const std::string& entry : entries)
        collectSpellings(unixpath::joined(root, entry), names, i + 1, found, files);
}

std::string nativePath(std::string_view windowsPath, const DriveC& drive, FileSystem& files)
{
    if (!isDriveLetterPath(windowsPath))
        return std::string(windowsPath);
    if (drive.prefix.empty())
        return std::string();
    return mapFrom(files, spelling::driveFolderOf(drive.prefix, windowsPath),
                   spelling::componentsOf(windowsPath.substr(3)));
}

std::string spelledAsWineFinds(const std::string& path, FileSystem& files)
{
    if (path.empty() || path.front() != '/')
        return path;
    // Split at slashes only: a backslash is part of a name here.
    return mapFrom(files, "/", unixpath::partsOf(path));
}

std::vector<std::string> everySpelling(std::string_view windowsPath, const DriveC& drive, FileSystem& files)
{
    std::vector<std::string> found;
    if (isDriveLetterPath(windowsPath) && !drive.prefix.empty())
        spelling::collectSpellings(spelling::driveFolderOf(drive.prefix, windowsPath),
                                   spelling::componentsOf(windowsPath.substr(3)), 0, found, files);
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace palkeep
