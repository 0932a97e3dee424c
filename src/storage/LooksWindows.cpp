// The looks of the search on the Win32 calls: what is at a path with when it changed, a
// folder's listing, and a path made whole. Windows has no links to read by hand and no mount
// tables.
#include "storage/ErrorsWindows.h"
#include "storage/FileSystemWindows.h"
#include "storage/WindowsCalls.h"

#include <windows.h>

#include <cwchar>

namespace palkeep::fs {

namespace {

Time timeOf(const FILETIME& time)
{
    // 100-nanosecond steps since 1601.
    const std::int64_t steps = static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32)
                                                         | time.dwLowDateTime);
    return {steps / 10000000 - 11644473600LL, static_cast<std::int32_t>(steps % 10000000 * 100)};
}

// Under Wine a Unix link whose target is gone has a name in its folder, yet no attributes:
// the folder is searched for the name, but Wine finds nothing it leads to.
bool listedButLeadsNowhere(const std::wstring& name)
{
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW(name.c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        ::FindClose(find);
        return false;
    }
    return ::GetLastError() == ERROR_NO_MORE_FILES;
}

Result<std::string> fullPathOf(const std::string& path)
{
    const Result<std::wstring> given = wide(path);
    if (!given)
        return given.error();
    // GetFullPathNameW keeps \\server\share\... and \\?\... as they are.
    const DWORD size = ::GetFullPathNameW(given->c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return failed(path);
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(given->c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return length == 0 ? failed(path) : errorFor(ERROR_INSUFFICIENT_BUFFER, path);
    return toUtf8(full.data(), static_cast<int>(length));
}

} // namespace

Result<Look> WindowsFileSystem::look(const std::string& path, Links links)
{
    const Result<std::wstring> name = wide(path);
    if (!name)
        return name.error();
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(name->c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND && links == Links::Stop && listedButLeadsNowhere(*name))
            return Look{Kind::Link, {}};
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return Look();
        return errorFor(code, path);
    }
    return Look{data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::Folder : Kind::File,
                timeOf(data.ftLastWriteTime)};
}

Result<std::vector<Listed>> WindowsFileSystem::list(const std::string& folder)
{
    const Result<std::wstring> converted = wide(folder);
    if (!converted)
        return converted.error();
    std::wstring pattern = *converted;
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/')
        pattern += L'\\';
    pattern += L'*';
    std::vector<Listed> entries;
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) // a folder with nothing in it, not even "."
            return entries;
        Error error = errorFor(code, folder);
        if (error.kind == FailureKind::FileNotFound)
            error.kind = FailureKind::FolderNotFound;
        return error;
    }
    do {
        const DWORD attributes = entry.dwFileAttributes;
        Listed listed{toUtf8(entry.cFileName, static_cast<int>(std::wcslen(entry.cFileName))), Kind::File};
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            listed.kind = Kind::Link;
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            listed.kind = Kind::Folder;
        if (listed.name != "." && listed.name != "..")
            entries.push_back(std::move(listed));
    } while (::FindNextFileW(find, &entry));
    const DWORD code = ::GetLastError();
    ::FindClose(find);
    if (code != ERROR_NO_MORE_FILES)
        return errorFor(code, folder);
    return entries;
}

Result<std::string> WindowsFileSystem::linkTarget(const std::string& path)
{
    return errorFor(ERROR_NOT_SUPPORTED, path);
}

Result<std::string> WindowsFileSystem::canonicalPath(const std::string& path)
{
    return fullPathOf(path);
}

Result<std::string> WindowsFileSystem::absolutePath(const std::string& path)
{
    return fullPathOf(path);
}

Result<std::string> WindowsFileSystem::systemText(const std::string& path)
{
    return errorFor(ERROR_NOT_SUPPORTED, path);
}

} // namespace palkeep::fs
