#include "storage/FriendsLocation.h"

#include "storage/FileSystem.h"
#include "storage/Host.h"
#include "storage/WindowsPath.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <initializer_list>
#endif

namespace palkeep {

namespace {

namespace stdfs = std::filesystem;

stdfs::path fromUtf8(const std::string& path)
{
    return stdfs::u8path(path);
}

std::string toUtf8(const stdfs::path& path)
{
    return path.u8string();
}

LookedAt::Found whatIsAt(const std::string& file)
{
    if (file.empty())
        return LookedAt::Found::Nothing;
    std::error_code ec;
    // A link counts even when it leads nowhere: it is the file the user keeps there.
    if (stdfs::symlink_status(fromUtf8(file), ec).type() != stdfs::file_type::not_found && !ec)
        return LookedAt::Found::File;
    if (stdfs::is_directory(fromUtf8(file).parent_path(), ec))
        return LookedAt::Found::Folder;
    return LookedAt::Found::Nothing;
}

// The first place that holds a friends file; else the first whose folder exists; else the
// first place. Places with a note are this user's copies, chosen only when they hold the
// file: the service reads a copy only once it has written one.
std::size_t chosenPlace(const std::vector<LookedAt>& lookedAt)
{
    for (std::size_t i = 0; i < lookedAt.size(); ++i)
        if (lookedAt[i].found == LookedAt::Found::File)
            return i;
    for (std::size_t i = 0; i < lookedAt.size(); ++i)
        if (lookedAt[i].found == LookedAt::Found::Folder && lookedAt[i].note.empty())
            return i;
    for (std::size_t i = 0; i < lookedAt.size(); ++i)
        if (lookedAt[i].note.empty())
            return i;
    return 0;
}

std::string choiceSentence(LookedAt::Found found)
{
    switch (found) {
    case LookedAt::Found::File:
        return "That is the first place that holds a friends file.";
    case LookedAt::Found::Folder:
        return "No place holds a friends file, so palkeep creates it in the first place whose folder exists.";
    case LookedAt::Found::Nothing:
        break;
    }
    return "No place holds a friends file or its folder.";
}

// "A and B", "A, B and C" of the folders looked in.
std::string folderList(const std::vector<LookedAt>& lookedAt)
{
    std::vector<std::string> folders;
    for (const LookedAt& place : lookedAt)
        if (place.note.empty())
            folders.push_back(fs::folderOf(place.path));
    std::string list;
    for (std::size_t i = 0; i < folders.size(); ++i)
        list += (i == 0 ? "" : i + 1 == folders.size() ? " and " : ", ") + folders[i];
    return list;
}

FriendsLocation choose(std::vector<LookedAt> lookedAt, std::string driveOrigin)
{
    FriendsLocation location;
    const std::size_t chosen = chosenPlace(lookedAt);
    location.path = lookedAt[chosen].path;
    location.origin = driveOrigin.empty() ? choiceSentence(lookedAt[chosen].found)
                                          : driveOrigin + " " + choiceSentence(lookedAt[chosen].found);
    location.lookedAt = std::move(lookedAt);
    return location;
}

#ifdef _WIN32

std::string toUtf8(const std::wstring& text)
{
    return toUtf8(stdfs::path(text));
}

// A folder as the system names it for this user. Windows sets these variables from the
// known folders at logon; reading them spares loading the shell at every start, which costs
// more than the rest of the search. The shell is asked only where one is missing.
std::wstring systemFolder(const wchar_t* variable, const KNOWNFOLDERID& id)
{
    wchar_t value[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(variable, value, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        return value;

    using GetKnownFolderPath = HRESULT(WINAPI*)(const KNOWNFOLDERID&, DWORD, HANDLE, PWSTR*);
    using FreeMemory = void(WINAPI*)(void*);
    std::wstring folder;
    const HMODULE shell = ::LoadLibraryW(L"shell32.dll");
    const HMODULE com = ::LoadLibraryW(L"ole32.dll");
    if (shell && com) {
        const auto get = reinterpret_cast<GetKnownFolderPath>(
            reinterpret_cast<void (*)()>(::GetProcAddress(shell, "SHGetKnownFolderPath")));
        const auto release = reinterpret_cast<FreeMemory>(
            reinterpret_cast<void (*)()>(::GetProcAddress(com, "CoTaskMemFree")));
        PWSTR path = nullptr;
        if (get && release && SUCCEEDED(get(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) {
            folder = path;
            release(path);
        }
    }
    for (const HMODULE module : {shell, com})
        if (module)
            ::FreeLibrary(module);
    return folder;
}

// The system's own Program Files. A 32-bit palkeep on 64-bit Windows is told the one for
// 32-bit programs under that name, so it asks for the other by the name Windows gives it.
std::wstring programFiles()
{
#ifndef _WIN64
    BOOL wow64 = FALSE;
    if (::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64)
        return systemFolder(L"ProgramW6432", FOLDERID_ProgramFiles);
#endif
    return systemFolder(L"ProgramFiles", FOLDERID_ProgramFiles);
}

bool sameFolder(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring friendsFileBelow(const std::wstring& programFilesFolder)
{
    std::wstring file = programFilesFolder;
    if (!file.empty() && file.back() != L'\\')
        file += L'\\';
    for (const char c : FriendsInProgramFiles)
        file += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return file;
}

constexpr const char* perUserCopyNote = "this Windows user's copy";

// "C:\..." or "\\server\...": a path that does not depend on the current folder.
bool isAbsolute(const std::wstring& path)
{
    const auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    return (path.size() >= 3 && path[1] == L':' && slash(path[2]))
        || (path.size() >= 2 && slash(path[0]) && slash(path[1]));
}

// Where Windows keeps a standard user's copy of a file under Program Files that an old
// program without a manifest wrote: the same path below the user's VirtualStore folder.
std::wstring virtualStoreCopy(const std::wstring& file, const std::wstring& localAppData)
{
    if (localAppData.empty() || file.size() < 3 || file[1] != L':' || file[2] != L'\\')
        return {};
    return localAppData + L"\\VirtualStore" + file.substr(2);
}

#else

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && stdfs::is_directory(fromUtf8(path), ec);
}

// Where the service would read a new list: in its own folder where that is installed (at
// the first place that has it), else below the Program Files that a 64-bit prefix gives
// 32-bit programs, else at the first place.
std::string newListFolder(const DriveC& drive)
{
    for (std::string_view place : FriendsPlaces) {
        const std::string_view serviceFolder = place.substr(0, place.rfind("/common/"));
        if (isDirectory(nativePath(serviceFolder, drive)))
            return fs::folderOf(nativePath(place, drive));
    }
    const std::string_view x86 = FriendsPathX86.substr(0, FriendsPathX86.find('/', 3));
    return fs::folderOf(nativePath(isDirectory(nativePath(x86, drive)) ? FriendsPathX86 : FriendsPath, drive));
}

#endif

} // namespace

bool FriendsLocation::exists() const
{
    return whatIsAt(path) == LookedAt::Found::File;
}

#ifdef _WIN32

FriendsLocation locateFriendsFile()
{
    std::vector<std::wstring> folders{programFiles()};
    const std::wstring x86 = systemFolder(L"ProgramFiles(x86)", FOLDERID_ProgramFilesX86);
    if (!x86.empty() && !sameFolder(x86, folders.front()))
        folders.push_back(x86);
    // Wine keeps no per-user copies: the service there reads Program Files only.
    std::wstring localAppData
        = currentHost() == Host::Wine ? std::wstring() : systemFolder(L"LOCALAPPDATA", FOLDERID_LocalAppData);
    std::string relativeLocalAppData;
    if (!localAppData.empty() && !isAbsolute(localAppData)) {
        relativeLocalAppData = toUtf8(localAppData);
        localAppData.clear();
    }

    // Each place's copy, where there is one, just before the place itself.
    std::vector<LookedAt> lookedAt;
    for (const std::wstring& folder : folders) {
        const std::wstring file = friendsFileBelow(folder);
        if (const std::string copy = toUtf8(virtualStoreCopy(file, localAppData)); !copy.empty())
            lookedAt.push_back({copy, whatIsAt(copy), perUserCopyNote});
        const std::string shared = toUtf8(file);
        lookedAt.push_back({shared, whatIsAt(shared), std::string()});
    }

    FriendsLocation location = choose(std::move(lookedAt), std::string());
    const auto chosen = std::find_if(location.lookedAt.begin(), location.lookedAt.end(),
                                     [&](const LookedAt& place) { return place.path == location.path; });
    if (chosen != location.lookedAt.end() && chosen != location.lookedAt.begin() && chosen->note.empty()
        && (chosen - 1)->note == perUserCopyNote)
        location.perUserCopy = (chosen - 1)->path;
    location.relativeLocalAppData = relativeLocalAppData;
    location.missingFolderAdvice =
        "Palkeep looked for the friends list in " + folderList(location.lookedAt)
        + ". Install the gaming service, or start Palkeep with the path of the friends file: palkeep.exe FILE.";
    return location;
}

#else

FriendsLocation locateFriendsFile()
{
    const DriveC drive = locateDriveC();
    std::vector<LookedAt> lookedAt;
    for (std::string_view place : FriendsPlaces) {
        const std::string file = nativePath(place, drive);
        lookedAt.push_back({file, whatIsAt(file), std::string()});
    }
    FriendsLocation location = choose(lookedAt, drive.origin);
    if (drive.prefix.empty()) {
        location.missingFolderAdvice = drive.origin
            + " Set WINEPREFIX to the absolute path of the Wine prefix where the gaming service is installed,"
              " or start palkeep with the path of the friends file: palkeep FILE.";
        return location;
    }

    location.missingFolderAdvice = "Palkeep looked for the friends list in " + folderList(location.lookedAt) + ". "
        + drive.origin
        + " Install the gaming service in that Wine prefix, set WINEPREFIX to the prefix where it is installed,"
          " or start palkeep with the path of the friends file: palkeep FILE. To start a new list, create the folder "
        + newListFolder(drive) + ".";
    return location;
}

#endif

FriendsLocation givenFriendsFile(const std::string& argument)
{
    std::error_code ec;
    stdfs::path path = stdfs::absolute(fromUtf8(argument), ec);
    if (ec)
        path = fromUtf8(argument);
    const std::string file = toUtf8(path);
    FriendsLocation location;
    location.path = file;
    location.origin = "It was named on the command line.";
    location.lookedAt.push_back({file, whatIsAt(file), std::string()});
    location.missingFolderAdvice =
        "Palkeep was started with that friends file, but its folder does not exist. Check the path, or create the folder "
        + fs::folderOf(file) + " first.";
    return location;
}

std::string whereText(const FriendsLocation& location)
{
    std::string text;
    switch (whatIsAt(location.path)) {
    case LookedAt::Found::File:
        text = "Friends file: " + location.path + "\n";
        break;
    case LookedAt::Found::Folder:
        text = "No friends file yet. Palkeep would create it at start: " + location.path + "\n";
        break;
    case LookedAt::Found::Nothing:
        text = "No friends file found.\n";
        break;
    }
    text += location.origin + "\n";
    text += location.lookedAt.size() == 1 ? "Looked at:\n" : "Looked at, in this order:\n";
    for (const LookedAt& place : location.lookedAt) {
        text += "  " + place.path;
        if (!place.note.empty())
            text += " (" + place.note + ")";
        switch (place.found) {
        case LookedAt::Found::File:
            text += ": a friends file";
            break;
        case LookedAt::Found::Folder:
            text += ": its folder, no friends file";
            break;
        case LookedAt::Found::Nothing:
            text += ": no such folder";
            break;
        }
        text += place.path == location.path ? " (used)\n" : "\n";
    }
    return text;
}

} // namespace palkeep
