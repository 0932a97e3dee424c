#pragma once

#include <string>
#include <string_view>

namespace palkeep {

// Where the gaming service keeps its friends file, in the order palkeep looks: the system's
// own Program Files first, then the one for 32-bit programs, where the service's installer
// puts it on a 64-bit system (and in a 64-bit Wine prefix, Wine's default).
inline constexpr std::string_view FriendsPath = "C:/program files/microsoft internet gaming zone/common/Friends.txt";
inline constexpr std::string_view FriendsPathX86
    = "C:/Program Files (x86)/microsoft internet gaming zone/common/Friends.txt";
inline constexpr std::string_view FriendsPlaces[] = {FriendsPath, FriendsPathX86};

// The same file below a Program Files folder.
inline constexpr std::string_view FriendsInProgramFiles = FriendsPath.substr(FriendsPath.find('/', 3) + 1);

// The same two places as a Wine prefix spells them: Wine names its own Program Files folders
// so, and the service's installer its folder. Wine resolves a path to its exact spelling
// first, so these spellings are the ones the service reads through.
inline constexpr std::string_view WineFriendsPath
    = "C:/Program Files/Microsoft Internet Gaming Zone/common/Friends.txt";
inline constexpr std::string_view WineFriendsPathX86
    = "C:/Program Files (x86)/Microsoft Internet Gaming Zone/common/Friends.txt";
inline constexpr std::string_view WineFriendsPlaces[] = {WineFriendsPath, WineFriendsPathX86};

// The service's own folder in a place: the place without "/common/Friends.txt".
constexpr std::string_view serviceFolderOf(std::string_view place)
{
    return place.substr(0, place.rfind("/common/"));
}

// Whether `path` lies below a Program Files folder of its drive ("C:\\Program Files (x86)\\...").
inline bool underProgramFiles(const std::string& path)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::string folded;
    for (const char c : path)
        folded += c == '\\' ? '/' : lower(c);
    if (folded.size() < 3 || folded[1] != ':' || folded[2] != '/')
        return false;
    for (const std::string_view folder : {"program files/", "program files (x86)/"})
        if (folded.compare(3, folder.size(), folder) == 0)
            return true;
    return false;
}

} // namespace palkeep
