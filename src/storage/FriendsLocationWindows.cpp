// The search for the friends file on Windows: below the system's two Program Files folders,
// this user's VirtualStore copy of each first, and what is at each place, through the
// FileSystem. Paths are UTF-8 outside this file and UTF-16 inside, converted by the pair the
// Windows calls share (WindowsCalls.h).
#include "storage/FriendsLocation.h"
#include "storage/FriendsLocationSystem.h"
#include "storage/FriendsPlaces.h"
#include "storage/FileSystem.h"
#include "storage/Host.h"
#include "storage/WindowsCalls.h"

#include <windows.h>

#include <shlobj.h>

#include <initializer_list>
#include <optional>

namespace palkeep {

namespace {

using fs::toUtf8;
using fs::wideOrNothing;

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// How much of `path` is its root: "C:\", "C:", "\\server\", "\\?\", "\".
std::size_t rootLength(const std::wstring& path)
{
    if (path.size() >= 2 && path[1] == L':')
        return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        std::size_t end = 2;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        return end < path.size() ? end + 1 : end;
    }
    return !path.empty() && isSeparator(path[0]) ? 1 : 0;
}

// Drive and folder from the root, as "C:\Users" or "\\server\share" are; "C:Users" and
// "\Users" depend on the current drive or folder.
bool isAbsolute(const std::wstring& path)
{
    const std::size_t root = rootLength(path);
    if (path.size() >= 2 && path[1] == L':')
        return root == 3;
    return root > 2 && isSeparator(path[root - 1]);
}

// The folder `path` is in, without the separators before its name; a root stays whole.
std::wstring parentOf(const std::wstring& path)
{
    const std::size_t root = rootLength(path);
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash < root)
        return path.substr(0, root);
    std::size_t end = slash;
    while (end > root && isSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

// What the file system says is at `path`: where the look fails, nothing, and why.
struct Seen {
    fs::Kind kind = fs::Kind::Nothing;
    std::optional<Failure> failure;
    // The system's code for why the look failed.
    DWORD error() const { return failure ? static_cast<DWORD>(failure->code) : ERROR_SUCCESS; }
};

Seen seen(FileSystem& files, const std::wstring& path, fs::Links links = fs::Links::Follow)
{
    const fs::Result<fs::Look> look = files.look(toUtf8(path), links);
    if (!look)
        return {fs::Kind::Nothing, look.error().failure()};
    return {look->kind, std::nullopt};
}

bool refused(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_NETWORK_ACCESS_DENIED;
}

bool isFolderAt(FileSystem& files, const std::wstring& path)
{
    return seen(files, path).kind == fs::Kind::Folder;
}

// The first folder on the way to `file` that palkeep may not look into.
std::wstring shutFolderOn(FileSystem& files, const std::wstring& file)
{
    const std::wstring parent = parentOf(file);
    std::size_t reached = rootLength(parent);
    while (reached < parent.size()) {
        std::size_t next = parent.find_first_of(L"\\/", reached);
        if (next == std::wstring::npos)
            next = parent.size();
        if (next > reached && refused(seen(files, parent.substr(0, next)).error()))
            return parent.substr(0, reached);
        reached = next;
        while (reached < parent.size() && isSeparator(parent[reached]))
            ++reached;
    }
    return parent;
}

// The file that stands where a folder on the way to `file` should be, if one does: no folder
// can be made there.
std::wstring fileOnTheWay(FileSystem& files, const std::wstring& file)
{
    const std::size_t root = rootLength(file);
    for (std::wstring folder = parentOf(file); folder.size() > root; folder = parentOf(folder)) {
        const fs::Kind kind = seen(files, folder).kind;
        if (kind != fs::Kind::Nothing)
            return kind == fs::Kind::Folder ? std::wstring() : folder;
    }
    return {};
}

// The known folders asked for, as knownfolders.h spells them: taken from the uuid library
// instead, they would bring all 40 KB of its ids into the program.
constexpr KNOWNFOLDERID ProgramFilesId = {0x905e63b6, 0xc1bf, 0x494e, {0xb2, 0x9c, 0x65, 0xb7, 0x32, 0xd3, 0xd2, 0x1a}};
constexpr KNOWNFOLDERID ProgramFilesX86Id = {
    0x7c5a40ef, 0xa0fb, 0x4bfc, {0x87, 0x4a, 0xc0, 0xf2, 0xe0, 0xb9, 0xfa, 0x8e}};
constexpr KNOWNFOLDERID LocalAppDataId = {0xf1b32785, 0x6fba, 0x4fcf, {0x9d, 0x55, 0x7b, 0x8e, 0x7f, 0x15, 0x70, 0x91}};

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
        return systemFolder(L"ProgramW6432", ProgramFilesId);
#endif
    return systemFolder(L"ProgramFiles", ProgramFilesId);
}

bool sameFolder(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The service's installer spells its folder so. Windows finds it in any spelling; Wine opens
// the exact one first, so under Wine this is the one the service reads, not a hand-made copy
// in another spelling beside it.
constexpr std::string_view InstalledBelowProgramFiles = WineFriendsPath.substr(WineFriendsPath.find('/', 3) + 1);

std::wstring friendsFileBelow(const std::wstring& programFilesFolder)
{
    std::wstring file = programFilesFolder;
    if (!file.empty() && file.back() != L'\\')
        file += L'\\';
    for (const char c : InstalledBelowProgramFiles)
        file += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return file;
}

// "C:\", "D:\": a drive's root, which a VirtualStore copy mirrors below the user's folder.
bool hasDriveRoot(const std::wstring& path)
{
    return path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
}

// Where Windows keeps a standard user's copy of a file under Program Files that an old
// program without a manifest wrote: the same path below the user's VirtualStore folder.
std::wstring virtualStoreCopy(const std::wstring& file, const std::wstring& localAppData)
{
    if (!hasDriveRoot(localAppData) || !hasDriveRoot(file))
        return {};
    return localAppData + L"\\VirtualStore" + file.substr(2);
}

} // namespace

bool search::isFolder(const std::string& path, FileSystem& files)
{
    return !path.empty() && isFolderAt(files, wideOrNothing(path));
}

std::string search::absolutePath(const std::string& argument, FileSystem& files)
{
    // GetFullPathNameW keeps \\server\share\... and \\?\... as they are. Not UTF-8: kept as
    // given, for the file calls to refuse by name.
    const fs::Result<std::string> path = files.absolutePath(argument);
    return path ? *path : argument;
}

LookedAt lookAt(const std::string& file, FileSystem& files)
{
    LookedAt place;
    place.path = file;
    if (file.empty())
        return place;
    const std::wstring path = wideOrNothing(file);
    // Under Wine a Unix link whose target is gone has a name in its folder, yet no attributes:
    // the look at the name itself tells it.
    const Seen at = seen(files, path, currentHost() == Host::Wine ? fs::Links::Stop : fs::Links::Follow);
    if (at.kind == fs::Kind::Link) {
        place.found = LookedAt::Found::BrokenLink;
        return place;
    }
    if (at.kind != fs::Kind::Nothing) {
        if (at.kind == fs::Kind::Folder) {
            place.found = LookedAt::Found::NotAFile;
            place.thing = LookedAt::Thing::Folder;
        } else {
            place.found = LookedAt::Found::File;
        }
        return place;
    }
    if (refused(at.error())) {
        place.found = LookedAt::Found::Shut;
        place.shutFolder = toUtf8(shutFolderOn(files, path));
        return place;
    }
    // A loop of links leads nowhere, as a link to nothing does.
    if (at.failure && at.error() != ERROR_CANT_RESOLVE_FILENAME) {
        place.found = LookedAt::Found::Unseen;
        place.unseen = *at.failure;
        return place;
    }
    if (isFolderAt(files, parentOf(path)))
        place.found = LookedAt::Found::Folder;
    else if (const std::wstring file = fileOnTheWay(files, path); !file.empty())
        place.deadEnd = {DeadEnd::Kind::File, toUtf8(file), {}, {}};
    return place;
}

FriendsLocation locateFriendsFile(FileSystem& files)
{
    FriendsLocation location;
    location.drive = locateDriveC(files);
    std::vector<std::wstring> folders{programFiles()};
    const std::wstring x86 = systemFolder(L"ProgramFiles(x86)", ProgramFilesX86Id);
    if (!x86.empty() && !sameFolder(x86, folders.front()))
        folders.push_back(x86);
    // Wine keeps no per-user copies: the service there reads Program Files only. A copy an
    // older palkeep or another program left there is only named, as a list nobody reads.
    const bool wine = currentHost() == Host::Wine;
    std::wstring localAppData = systemFolder(L"LOCALAPPDATA", LocalAppDataId);
    if (!localAppData.empty() && !isAbsolute(localAppData)) {
        if (!wine)
            location.relativeLocalAppData = toUtf8(localAppData);
        localAppData.clear();
    }
    std::vector<std::string> unreadCopies;

    // Each place's copy, where there is one, just before the place itself.
    int service = -1;
    std::vector<std::pair<std::string, int>> lists;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const int group = static_cast<int>(i);
        const std::wstring file = friendsFileBelow(folders[i]);
        if (const std::string copy = toUtf8(virtualStoreCopy(file, localAppData)); !copy.empty() && wine) {
            if (lookAt(copy, files).holdsList())
                unreadCopies.push_back(copy);
        } else if (!copy.empty()) {
            LookedAt place = lookAt(copy, files);
            place.perUserCopy = true;
            place.programFiles = group;
            location.lookedAt.push_back(place);
        }
        LookedAt place = lookAt(toUtf8(file), files);
        place.programFiles = group;
        location.lookedAt.push_back(place);
        const std::string serviceFolder = fs::folderOf(fs::folderOf(place.path));
        // The 32-bit service is installed below Program Files (x86) where there is one.
        if (search::isFolder(serviceFolder, files) && (service < 0 || group > service)) {
            service = group;
            location.serviceFolder = serviceFolder;
        }
    }
    for (const LookedAt& place : location.lookedAt)
        if (place.holdsList())
            lists.emplace_back(place.path, place.programFiles);

    const std::size_t chosen = search::chosenPlace(location.lookedAt, service);
    location.path = location.lookedAt[chosen].path;
    if (chosen > 0 && !location.lookedAt[chosen].perUserCopy && location.lookedAt[chosen - 1].perUserCopy)
        location.perUserCopy = location.lookedAt[chosen - 1].path;
    search::noteOtherLists(location, lists, service, files);
    for (const std::string& copy : unreadCopies)
        location.otherLists.push_back({copy, OtherList::Why::UnreadCopy});
    return location;
}

} // namespace palkeep
