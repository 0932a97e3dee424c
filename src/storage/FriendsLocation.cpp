#include "storage/FriendsLocation.h"

#include "storage/FileSystem.h"
#include "storage/Host.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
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

bool refused(const std::error_code& ec)
{
    return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
}

LookedAt::Thing thingOf(stdfs::file_type type)
{
    switch (type) {
    case stdfs::file_type::directory:
        return LookedAt::Thing::Folder;
    case stdfs::file_type::fifo:
        return LookedAt::Thing::Fifo;
    case stdfs::file_type::block:
    case stdfs::file_type::character:
        return LookedAt::Thing::Device;
    case stdfs::file_type::socket:
        return LookedAt::Thing::Socket;
    default:
        return LookedAt::Thing::Other;
    }
}

// The first folder on the way to `file` that palkeep may not look into.
std::string shutFolderOn(const stdfs::path& file)
{
    stdfs::path folder;
    for (const stdfs::path& part : file.parent_path()) {
        std::error_code ec;
        const stdfs::path next = folder / part;
        (void)stdfs::symlink_status(next, ec);
        if (refused(ec))
            return toUtf8(folder);
        folder = next;
    }
    return toUtf8(file.parent_path());
}

const LookedAt* chosenIn(const std::vector<LookedAt>& lookedAt, const std::string& path)
{
    const auto chosen = std::find_if(lookedAt.begin(), lookedAt.end(),
                                     [&](const LookedAt& place) { return place.path == path; });
    return chosen == lookedAt.end() ? nullptr : &*chosen;
}

// Where the service is installed (index of its Program Files folder), the place beside it;
// else the first that holds a friends file, then the first that holds something else of
// that name, then the first whose folder exists or is shut, then the first. Copies count
// only where they hold something: the service reads a copy only once it has written one.
std::size_t chosenPlace(const std::vector<LookedAt>& lookedAt, int service)
{
    const auto candidate = [&](std::size_t i) { return service < 0 || lookedAt[i].programFiles == service; };
    const auto first = [&](auto&& fits) {
        for (std::size_t i = 0; i < lookedAt.size(); ++i)
            if (candidate(i) && fits(lookedAt[i]))
                return i;
        return lookedAt.size();
    };
    using Found = LookedAt::Found;
    for (const std::size_t i :
         {first([](const LookedAt& p) { return p.holdsList(); }),
          first([](const LookedAt& p) { return p.found == Found::NotAFile; }),
          first([](const LookedAt& p) { return !p.perUserCopy && (p.found == Found::Folder || p.found == Found::Shut); }),
          first([](const LookedAt& p) { return !p.perUserCopy; })})
        if (i < lookedAt.size())
            return i;
    return 0;
}

// The lists found but not used, and why each is not.
void noteOtherLists(FriendsLocation& location, const std::vector<std::pair<std::string, int>>& lists, int service)
{
    const LookedAt* used = location.used();
    for (const auto& [path, programFiles] : lists) {
        if (path == location.path || !used)
            continue;
        OtherList::Why why = OtherList::Why::EarlierPlace;
        if (programFiles == used->programFiles)
            why = used->perUserCopy ? OtherList::Why::UserCopyFirst : OtherList::Why::LookAlike;
        else if (service >= 0)
            why = OtherList::Why::ServiceElsewhere;
        location.otherLists.push_back({path, why});
    }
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

// "C:\", "D:\": a drive's root, which a VirtualStore copy mirrors below the user's folder.
bool hasDriveRoot(const std::wstring& path)
{
    return path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
}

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
    if (!hasDriveRoot(localAppData) || !hasDriveRoot(file))
        return {};
    return localAppData + L"\\VirtualStore" + file.substr(2);
}

std::wstring fullPath(const std::wstring& given)
{
    // GetFullPathNameW keeps \\server\share\... and \\?\... as they are, which the
    // runtime's own absolute() does not.
    const DWORD size = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return given;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return given;
    full.resize(length);
    return full;
}

#else

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && stdfs::is_directory(fromUtf8(path), ec);
}

#endif

} // namespace

LookedAt lookAt(const std::string& file)
{
    LookedAt place;
    place.path = file;
    if (file.empty())
        return place;
    std::error_code ec;
    const stdfs::path path = fromUtf8(file);
    const stdfs::file_status link = stdfs::symlink_status(path, ec);
    if (!ec && link.type() != stdfs::file_type::not_found) {
        const stdfs::file_status target = stdfs::status(path, ec);
        if (stdfs::is_symlink(link) && (ec || target.type() == stdfs::file_type::not_found))
            place.found = LookedAt::Found::BrokenLink;
        else if (target.type() == stdfs::file_type::regular)
            place.found = LookedAt::Found::File;
        else {
            place.found = LookedAt::Found::NotAFile;
            place.thing = thingOf(target.type());
        }
        return place;
    }
    if (refused(ec)) {
        place.found = LookedAt::Found::Shut;
        place.shutFolder = shutFolderOn(path);
        return place;
    }
    ec.clear();
    if (stdfs::is_directory(path.parent_path(), ec))
        place.found = LookedAt::Found::Folder;
    return place;
}

bool FriendsLocation::exists() const
{
    return lookAt(path).found == LookedAt::Found::File;
}

bool FriendsLocation::serviceInstalled() const
{
    std::error_code ec;
    return !serviceFolder.empty() && stdfs::is_directory(fromUtf8(serviceFolder), ec);
}

const LookedAt* FriendsLocation::used() const
{
    return chosenIn(lookedAt, path);
}

#ifdef _WIN32

FriendsLocation locateFriendsFile()
{
    FriendsLocation location;
    location.drive = locateDriveC();
    std::vector<std::wstring> folders{programFiles()};
    const std::wstring x86 = systemFolder(L"ProgramFiles(x86)", FOLDERID_ProgramFilesX86);
    if (!x86.empty() && !sameFolder(x86, folders.front()))
        folders.push_back(x86);
    // Wine keeps no per-user copies: the service there reads Program Files only.
    std::wstring localAppData
        = currentHost() == Host::Wine ? std::wstring() : systemFolder(L"LOCALAPPDATA", FOLDERID_LocalAppData);
    if (!localAppData.empty() && !isAbsolute(localAppData)) {
        location.relativeLocalAppData = toUtf8(localAppData);
        localAppData.clear();
    }

    // Each place's copy, where there is one, just before the place itself.
    int service = -1;
    std::vector<std::pair<std::string, int>> lists;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const int group = static_cast<int>(i);
        const std::wstring file = friendsFileBelow(folders[i]);
        if (const std::string copy = toUtf8(virtualStoreCopy(file, localAppData)); !copy.empty()) {
            LookedAt place = lookAt(copy);
            place.perUserCopy = true;
            place.programFiles = group;
            location.lookedAt.push_back(place);
        }
        LookedAt place = lookAt(toUtf8(file));
        place.programFiles = group;
        location.lookedAt.push_back(place);
        const std::string serviceFolder = fs::folderOf(fs::folderOf(place.path));
        std::error_code ec;
        // The 32-bit service is installed below Program Files (x86) where there is one.
        if (stdfs::is_directory(fromUtf8(serviceFolder), ec) && (service < 0 || group > service)) {
            service = group;
            location.serviceFolder = serviceFolder;
        }
    }
    for (const LookedAt& place : location.lookedAt)
        if (place.holdsList())
            lists.emplace_back(place.path, place.programFiles);

    const std::size_t chosen = chosenPlace(location.lookedAt, service);
    location.path = location.lookedAt[chosen].path;
    if (chosen > 0 && !location.lookedAt[chosen].perUserCopy && location.lookedAt[chosen - 1].perUserCopy)
        location.perUserCopy = location.lookedAt[chosen - 1].path;
    noteOtherLists(location, lists, service);
    return location;
}

#else

FriendsLocation locateFriendsFile()
{
    FriendsLocation location;
    location.drive = locateDriveC();
    const DriveC& drive = location.drive;
    if (drive.prefix.empty())
        return location;

    // The 32-bit service is installed below Program Files (x86) where its folder is there.
    int service = -1;
    for (const int i : {1, 0}) {
        const std::string folder = nativePath(serviceFolderOf(WineFriendsPlaces[i]), drive);
        if (isDirectory(folder)) {
            service = i;
            location.serviceFolder = folder;
            break;
        }
    }

    std::vector<std::pair<std::string, int>> lists;
    for (int i = 0; i < 2; ++i) {
        LookedAt place = lookAt(nativePath(WineFriendsPlaces[i], drive));
        std::vector<LookedAt> spellings;
        for (const std::string& spelling : everySpelling(WineFriendsPlaces[i], drive))
            if (LookedAt other = lookAt(spelling); other.holdsList()) {
                lists.emplace_back(other.path, i);
                spellings.push_back(other);
            }
        // With no service to read it, a list that a look-alike folder holds is still the
        // user's list: better used than passed by.
        if (service < 0 && !place.holdsList() && !spellings.empty())
            place = spellings.front();
        place.programFiles = i;
        location.lookedAt.push_back(place);
    }
    location.path = location.lookedAt[chosenPlace(location.lookedAt, service)].path;
    noteOtherLists(location, lists, service);
    return location;
}

#endif

FriendsLocation givenFriendsFile(const std::string& argument)
{
    std::string file;
#ifdef _WIN32
    file = toUtf8(fullPath(fromUtf8(argument).wstring()));
#else
    std::error_code ec;
    stdfs::path path = stdfs::absolute(fromUtf8(argument), ec);
    file = toUtf8(ec ? fromUtf8(argument) : path);
#endif
    FriendsLocation location;
    location.path = file;
    location.source = FriendsLocation::Source::Named;
    location.lookedAt.push_back(lookAt(file));
    return location;
}

} // namespace palkeep
