#include "storage/WindowsPath.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace palkeep {

#ifdef _WIN32

std::string nativePath(std::string_view windowsPath)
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

stdfs::path driveFolder(char letter)
{
    const std::string drive = std::string("drive_") + char(std::tolower(static_cast<unsigned char>(letter)));
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return stdfs::path(prefix) / drive;
    return homeFolder() / ".wine" / drive;
}

// The entry of `folder` named `name` up to letter case; an exact match wins, then the
// first in name order, so the choice is the same on every run.
std::string matchingEntry(const stdfs::path& folder, const std::string& name)
{
    std::error_code ec;
    if (stdfs::exists(folder / name, ec))
        return name;
    std::string best;
    for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (equalsIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    return best.empty() ? name : best;
}

} // namespace

std::string nativePath(std::string_view windowsPath)
{
    if (windowsPath.size() < 3 || windowsPath[1] != ':')
        return std::string(windowsPath);

    stdfs::path result = driveFolder(windowsPath[0]);
    std::string_view rest = windowsPath.substr(3);
    while (!rest.empty()) {
        const auto slash = rest.find_first_of("/\\");
        const std::string name(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (!name.empty())
            result /= matchingEntry(result, name);
    }
    return result.string();
}

#endif

} // namespace palkeep
