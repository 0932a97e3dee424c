#include "storage/FileSystemWindows.h"
#include "storage/ErrorsWindows.h"
#include "storage/Host.h"
#include "storage/RightsWindows.h"
#include "storage/ScratchNames.h"
#include "storage/ScratchWindows.h"
#include "storage/WindowsCalls.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace palkeep::fs {

namespace {

bool infoFromHandle(HANDLE file, FileInfo& info)
{
    BY_HANDLE_FILE_INFORMATION st{};
    if (!::GetFileInformationByHandle(file, &st))
        return false;
    info = FileInfo();
    info.regular = !(st.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ::GetFileType(file) == FILE_TYPE_DISK;
    info.size = (std::uint64_t(st.nFileSizeHigh) << 32) | st.nFileSizeLow;
    return true; // no permission bits, owner or group: an ACL governs the file
}

// ReadFile and WriteFile take a DWORD count.
DWORD chunk(std::size_t size)
{
    return static_cast<DWORD>(size < 0x40000000 ? size : 0x40000000);
}

// Whether `final` (a final path, without its \\?\ part) names the same place as `given`,
// once that is made a full path: letter case and slashes aside.
bool sameFile(const std::wstring& final, const std::wstring& given)
{
    const DWORD n = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return true;
    std::wstring full(n, L'\0');
    const DWORD m = ::GetFullPathNameW(given.c_str(), n, full.data(), nullptr);
    if (m == 0 || m >= n)
        return true;
    full.resize(m); // slashes turned the Windows way
    return ::CompareStringOrdinal(final.c_str(), static_cast<int>(final.size()), full.c_str(),
                                  static_cast<int>(full.size()), TRUE)
        == CSTR_EQUAL;
}

// The final path of what `name` leads to, as Windows gives it (\\?\C:\..., \\?\UNC\...,
// under Wine \\?\unix\... outside every drive); empty when it cannot be opened.
std::wstring finalPathOf(const std::wstring& name)
{
    const HANDLE file = ::CreateFileW(name.c_str(), 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::wstring target(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
    if (n >= target.size()) {
        target.resize(n);
        n = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(file);
    if (n == 0 || n >= target.size())
        return {};
    target.resize(n);
    return target;
}

} // namespace

WindowsFileSystem::WindowsFileSystem(std::function<void()> beforeScratchLock, std::vector<std::string> scratchSuffixes)
    : m_locks(std::make_unique<Locks>())
    , m_suffixes(scratchSuffixes.begin(), scratchSuffixes.end())
    , m_beforeLock(std::move(beforeScratchLock))
{
}

std::unique_ptr<FileSystem> windowsFileSystem(std::function<void()> beforeScratchLock,
                                              std::vector<std::string> scratchSuffixes)
{
    return std::make_unique<WindowsFileSystem>(std::move(beforeScratchLock), std::move(scratchSuffixes));
}

WindowsFileSystem::~WindowsFileSystem() = default;

Status WindowsFileSystem::createFolders(const std::string& folder)
{
    const Result<std::wstring> converted = wide(folder);
    if (!converted)
        return converted.error();
    const std::wstring& name = *converted;
    // From the first folder below the drive ("C:\") or share down to the last.
    const std::size_t start = name.rfind(L":\\", 2) != std::wstring::npos ? 3 : 0;
    for (std::size_t end = name.find_first_of(L"\\/", start);; end = name.find_first_of(L"\\/", end + 1)) {
        const std::wstring part = name.substr(0, end);
        if (!part.empty() && !::CreateDirectoryW(part.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return failed(toUtf8(part.c_str(), static_cast<int>(part.size())));
        if (end == std::wstring::npos)
            return {};
    }
}

Result<bool> WindowsFileSystem::createIfMissing(const std::string& path)
{
    const Result<std::wstring> converted = wide(path);
    if (!converted)
        return converted.error();
    const std::wstring& name = *converted;
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, shareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return true;
    }
    const DWORD code = ::GetLastError();
    // Whatever is there already (a file, a folder) is left for the open to judge.
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS
        || ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    Error error = errorFor(code, path);
    addCreateRefusal(error, path);
    return error;
}

Result<OpenedFile> WindowsFileSystem::openForReading(const std::string& path)
{
    const Result<std::wstring> converted = wide(path);
    if (!converted)
        return converted.error();
    const std::wstring& name = *converted;
    // Others may go on reading, writing, even replacing the file while it is read.
    const HANDLE opened = ::CreateFileW(name.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_ACCESS_DENIED && isFolder(name))
            return folderInPlace(path);
        return errorFor(code, path);
    }
    // A pipe or a device (CON, a COM port) could hold the program up: only disk files are read.
    FileInfo found;
    const bool disk = ::GetFileType(opened) == FILE_TYPE_DISK;
    const bool known = disk && infoFromHandle(opened, found);
    const DWORD code = ::GetLastError();
    if (!known || !found.regular) {
        ::CloseHandle(opened);
        if (disk && !known)
            return errorFor(code, path);
        return Error::of(Found::NotRegular, path);
    }
    return OpenedFile{File(*this, handleFrom(opened), path), found};
}

Result<FileInfo> WindowsFileSystem::infoOf(const std::string& path)
{
    const Result<std::wstring> converted = wide(path);
    if (!converted)
        return converted.error();
    const std::wstring& name = *converted;
    // No access asked for, so no one's sharing stands in the way; folders open too.
    const HANDLE file = ::CreateFileW(name.c_str(), 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failed(path);
    FileInfo info;
    const bool known = infoFromHandle(file, info);
    const Error error = known ? Error() : failed(path);
    ::CloseHandle(file);
    if (!known)
        return error;
    info.owner = ownerNumberOf(name);
    return info;
}

Result<std::string> WindowsFileSystem::resolveLinks(const std::string& path)
{
    const Result<std::wstring> converted = wide(path);
    if (!converted)
        return converted.error();
    const std::wstring& name = *converted;
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return path; // nothing there, so no link either
        return errorFor(code, path);
    }
    // Wine shows a Unix symbolic link as the plain file it leads to, no reparse point, but
    // the final path of the file opened through it names the file the link leads to.
    const bool wineLink = currentHost() == Host::Wine && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !wineLink)
        return path;
    std::wstring target = finalPathOf(name);
    if (target.empty())
        return path;
    if (wineLink) {
        // No link at the file itself when it is where its folder leads (a share, or a folder
        // link, which the save follows as well): the path as given, not Wine's name for it.
        const std::string folder = folderOf(path);
        std::wstring folderName;
        if (toWide(folder, folderName)) {
            std::wstring there = finalPathOf(folderName);
            std::wstring file;
            if (!there.empty() && toWide(nameOf(path), file)) {
                if (there.back() != L'\\')
                    there += L'\\';
                there += file;
                if (::CompareStringOrdinal(there.c_str(), static_cast<int>(there.size()), target.c_str(),
                                           static_cast<int>(target.size()), TRUE)
                    == CSTR_EQUAL)
                    return path;
            }
        }
    }
    // The answer comes as \\?\C:\...; the plain form is the one the rest of the program uses.
    // A file outside every drive keeps Wine's own full name, \\?\unix\..., which Wine opens.
    if (target.rfind(L"\\\\?\\UNC\\", 0) == 0)
        target.replace(0, 8, L"\\\\");
    else if (target.rfind(L"\\\\?\\", 0) == 0 && target.size() > 5 && target[5] == L':')
        target.erase(0, 4);
    if (wineLink && sameFile(target, name))
        return path; // no link: the path as given, not Wine's spelling of it
    return toUtf8(target.data(), static_cast<int>(target.size()));
}

// The same hidden file and byte as the Linux program's lock: Wine turns this lock into a
// record lock on that byte, so palkeep.exe under Wine and palkeep on Linux take turns too.
Result<File> WindowsFileSystem::lockList(const std::string& target)
{
    const std::string path = besideInWindowsSpelling(target, lockName(std::string_view(nameOf(target))));
    const Result<std::wstring> converted = wide(path);
    if (!converted)
        return converted.error();
    // Opened for writing as well: Wine takes a read lock only on a file opened for reading.
    const HANDLE file = ::CreateFileW(converted->c_str(), GENERIC_READ | GENERIC_WRITE, shareAll, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT || code == ERROR_PATH_NOT_FOUND)
            return File(); // no file may be made here: nor may the scratch file, and the save says why
        return errorFor(code, path);
    }
    OVERLAPPED byte{};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &byte)) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(file);
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
            return errorFor(ERROR_LOCK_VIOLATION, path);
        if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION)
            return File(); // a disk without locks: saved as before there were any
        return errorFor(code, path);
    }
    return File(*this, handleFrom(file), path);
}

Result<std::optional<Owner>> WindowsFileSystem::ownerLostBySave(const FileInfo& info)
{
    return ownerSaveTakesFrom(info);
}

Status WindowsFileSystem::checkWritable(const std::string& path)
{
    const Result<std::wstring> converted = wide(path);
    if (!converted)
        return converted.error();
    Error error = errorFor(ERROR_ACCESS_DENIED, path);
    if (mayWriteAndReplace(*converted, error))
        return {};
    return error;
}

Status WindowsFileSystem::copyPermissions(const File&, const std::optional<FileInfo>&)
{
    // The scratch file was made in the friends file's folder and took that folder's inherited
    // ACL, as the friends file did when it was made: there are no permission bits to carry
    // over, and copying an explicit ACL would need rights a standard user does not have.
    return {};
}

Result<std::size_t> WindowsFileSystem::read(const File& file, char* buffer, std::size_t size)
{
    DWORD n = 0;
    if (!::ReadFile(handleOf(file), buffer, chunk(size), &n, nullptr))
        return failed(file.path());
    return std::size_t(n);
}

Result<std::size_t> WindowsFileSystem::write(const File& file, const char* data, std::size_t size)
{
    DWORD n = 0;
    if (!::WriteFile(handleOf(file), data, chunk(size), &n, nullptr))
        return failed(file.path());
    return std::size_t(n);
}

Status WindowsFileSystem::sync(const File& file)
{
    if (!::FlushFileBuffers(handleOf(file)))
        return failed(file.path());
    return {};
}

Status WindowsFileSystem::closeHandle(Handle handle, const std::string& path)
{
    if (!::CloseHandle(reinterpret_cast<HANDLE>(handle)))
        return failed(path);
    return {};
}

Status WindowsFileSystem::replace(const std::string& from, const std::string& to)
{
    const Result<std::wstring> wideFrom = wide(from);
    if (!wideFrom)
        return wideFrom.error();
    const Result<std::wstring> wideTo = wide(to);
    if (!wideTo)
        return wideTo.error();
    const std::wstring& source = *wideFrom;
    const std::wstring& target = *wideTo;
    // One rename over the old file, so the friends file is never missing. A virus scanner or
    // an indexer that has the file open refuses it for a moment: try again for about a second.
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            m_locks->release(from);
            return {};
        }
        const DWORD code = ::GetLastError();
        if (code == ERROR_ACCESS_DENIED && isFolder(target))
            return folderInPlace(to);
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 20)
            return code == ERROR_ACCESS_DENIED ? replaceDenied(to, target) : errorFor(code, to);
        ::Sleep(50);
    }
}

Result<bool> WindowsFileSystem::exchange(const std::string&, const std::string&)
{
    return false; // Windows has no swap of two names in one step
}

Status WindowsFileSystem::remove(const std::string& path)
{
    const Result<std::wstring> converted = wide(path);
    if (!converted)
        return converted.error();
    const std::wstring& name = *converted;
    // The lock shares deletion: the file goes when the lock lets go of it.
    const bool removed = ::DeleteFileW(name.c_str());
    const DWORD code = ::GetLastError();
    m_locks->release(path);
    if (!removed)
        return errorFor(code, path);
    return {};
}

Status WindowsFileSystem::release(const std::string& scratchPath)
{
    const std::optional<BOOL> closed = m_locks->release(scratchPath);
    if (closed && !*closed)
        return failed(scratchPath);
    return {};
}

Status WindowsFileSystem::shrink(const std::string&, std::uint64_t)
{
    // Never asked for: a Windows save replaces the old file, which MoveFileExW lets go of.
    return {};
}

Status WindowsFileSystem::syncFolder(const std::string&)
{
    // Nothing to do: MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk,
    // and Windows gives ordinary programs no way to flush a folder.
    return {};
}

} // namespace palkeep::fs

palkeep::FileSystem& palkeep::systemFileSystem()
{
    static fs::WindowsFileSystem instance;
    return instance;
}
