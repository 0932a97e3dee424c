#include "storage/FileSystemRecorder.h"
#include "storage/FileSystemWindows.h"

#include <windows.h>

#include <deque>
#include <random>

namespace palkeep::fs {

namespace {

using testing::Fault;

// Paths arrive in UTF-8 and are used as written: Windows takes forward slashes as well.
bool toWide(const std::string& text, std::wstring& wide)
{
    wide.clear();
    if (text.empty())
        return true;
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (n <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(n));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), n) == n;
}

std::string toUtf8(const wchar_t* text, int length)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

// The system's own words for code, without the line break it ends them with.
std::string reasonFor(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                              | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? toUtf8(text, static_cast<int>(length)) : std::string();
    ::LocalFree(text);
    const auto end = reason.find_last_not_of(" \t\r\n");
    reason.erase(end == std::string::npos ? 0 : end + 1);
    const auto start = reason.find_first_not_of(" \t\r\n");
    reason.erase(0, start == std::string::npos ? reason.size() : start);
    if (reason.empty())
        reason = "Error " + std::to_string(code);
    return reason;
}

FailureKind kindOf(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return FailureKind::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
        return FailureKind::FolderNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return FailureKind::AccessRefused;
    default:
        return FailureKind::OtherFileFailure;
    }
}

bool failWith(DWORD code, const std::string& path)
{
    return detail::fail(kindOf(code), static_cast<int>(code), path, reasonFor(code));
}

// The code of the call that just failed.
bool failed(const std::string& path)
{
    return failWith(::GetLastError(), path);
}

bool injectedFailure(const std::optional<Fault>& fault, const std::string& path)
{
    if (fault != Fault::Fail)
        return false;
    failWith(static_cast<DWORD>(detail::injectedCode()), path);
    return true;
}

HANDLE handleOf(Handle file)
{
    return reinterpret_cast<HANDLE>(file);
}

Handle handleFrom(HANDLE file)
{
    return file == INVALID_HANDLE_VALUE ? NoHandle : reinterpret_cast<Handle>(file);
}

bool wide(const std::string& path, std::wstring& result)
{
    return toWide(path, result) || failWith(ERROR_NO_UNICODE_TRANSLATION, path);
}

bool infoFromHandle(HANDLE file, FileInfo& info)
{
    BY_HANDLE_FILE_INFORMATION st {};
    if (!::GetFileInformationByHandle(file, &st))
        return false;
    info = FileInfo();
    info.regular = !(st.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ::GetFileType(file) == FILE_TYPE_DISK;
    info.size = (std::uint64_t(st.nFileSizeHigh) << 32) | st.nFileSizeLow;
    return true; // no permission bits or group: an ACL governs the file
}

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ReadFile and WriteFile take a DWORD count.
DWORD chunk(std::size_t size, const std::optional<Fault>& fault)
{
    if (fault == Fault::Short)
        size = size > 1 ? size / 2 : size;
    return static_cast<DWORD>(size < 0x40000000 ? size : 0x40000000);
}

std::deque<std::string>& givenSuffixes()
{
    static std::deque<std::string> suffixes;
    return suffixes;
}

std::string scratchName(const std::string& folder)
{
    std::string name = folder + "/.Friends.txt.palkeep-";
    if (!givenSuffixes().empty()) {
        name += givenSuffixes().front();
        givenSuffixes().pop_front();
        return name;
    }
    thread_local std::mt19937_64 random {std::random_device {}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int i = 0; i < 8; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

} // namespace

bool createIfMissing(const std::string& path)
{
    const auto fault = detail::enter("create", path);
    if (injectedFailure(fault, path))
        return false;
    std::wstring name;
    if (!wide(path, name))
        return false;
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, shareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return true;
    }
    const DWORD code = ::GetLastError();
    // Whatever is there already (a file, a folder) is left for the open to judge.
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS || ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    return failWith(code, path);
}

Handle openForReading(const std::string& path, FileInfo& info)
{
    const auto fault = detail::enter("open", path);
    if (injectedFailure(fault, path))
        return NoHandle;
    std::wstring name;
    if (!wide(path, name))
        return NoHandle;
    // Others may go on reading, writing, even replacing the file while it is read.
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        // Opening a folder as a file is refused as access denied; say what it really is.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            detail::fail(FailureKind::OtherFileFailure, 0, path, "Is a directory");
        else
            failWith(code, path);
        return NoHandle;
    }
    // A pipe or a device (CON, a COM port) could hold the program up: only disk files are read.
    FileInfo opened;
    const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
    const bool known = disk && infoFromHandle(file, opened);
    const DWORD code = ::GetLastError();
    if (!known || !opened.regular) {
        ::CloseHandle(file);
        if (disk && !known)
            failWith(code, path);
        else
            detail::fail(FailureKind::OtherFileFailure, 0, path, "Not a regular file");
        return NoHandle;
    }
    info = opened;
    detail::opened(handleFrom(file), path);
    return handleFrom(file);
}

bool infoOf(const std::string& path, FileInfo& info)
{
    const auto fault = detail::enter("stat", path);
    if (injectedFailure(fault, path))
        return false;
    std::wstring name;
    if (!wide(path, name))
        return false;
    // No access asked for, so no one's sharing stands in the way; folders open too.
    const HANDLE file = ::CreateFileW(name.c_str(), 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failed(path);
    const bool ok = infoFromHandle(file, info) || failed(path);
    ::CloseHandle(file);
    return ok;
}

std::string resolveLinks(const std::string& path)
{
    std::wstring name;
    if (!toWide(path, name))
        return path;
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    const HANDLE file = ::CreateFileW(name.c_str(), 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return path;
    std::wstring target(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
    if (n >= target.size()) {
        target.resize(n);
        n = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(file);
    if (n == 0 || n >= target.size())
        return path;
    target.resize(n);
    // The answer comes as \\?\C:\...; the plain form is the one the rest of the program uses.
    if (target.rfind(L"\\\\?\\UNC\\", 0) == 0)
        target.replace(0, 8, L"\\\\");
    else if (target.rfind(L"\\\\?\\", 0) == 0)
        target.erase(0, 4);
    return toUtf8(target.data(), static_cast<int>(target.size()));
}

bool checkWritable(const std::string& path)
{
    const auto fault = detail::enter("checkWritable", path);
    if (injectedFailure(fault, path))
        return false;
    std::wstring name;
    if (!wide(path, name))
        return false;
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true; // nothing there to protect; the save's own calls report what is wrong
    // MoveFileExW would replace a read-only file all the same, since only its folder counts.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return failWith(ERROR_ACCESS_DENIED, path);
    return true;
}

Handle createScratch(const std::string& folder, std::string& scratchPath)
{
    const auto fault = detail::enter("createScratch", folder + "/.Friends.txt.palkeep-XXXXXX");
    if (injectedFailure(fault, folder))
        return NoHandle;
    // CREATE_NEW never opens, follows or empties what is there; a clash just draws another name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = scratchName(folder);
        std::wstring name;
        if (!wide(path, name))
            return NoHandle;
        const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            scratchPath = path;
            detail::opened(handleFrom(file), path);
            return handleFrom(file);
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            failWith(code, folder);
            return NoHandle;
        }
    }
    failWith(ERROR_FILE_EXISTS, folder);
    return NoHandle;
}

bool copyPermissions(Handle file, const FileInfo&)
{
    const auto fault = detail::enter("copyPermissions", file);
    if (injectedFailure(fault, detail::pathOf(file)))
        return false;
    // The scratch file was made in the friends file's folder and took that folder's inherited
    // ACL, as the friends file did when it was made: there are no permission bits to carry
    // over, and copying an explicit ACL would need rights a standard user does not have.
    return true;
}

long readFile(Handle file, char* buffer, std::size_t size)
{
    const auto fault = detail::enter("read", file);
    if (injectedFailure(fault, detail::pathOf(file)))
        return -1;
    // Fault::Interrupted has nothing to do here: Windows calls are not cut short by signals.
    DWORD n = 0;
    if (!::ReadFile(handleOf(file), buffer, chunk(size, fault), &n, nullptr)) {
        failed(detail::pathOf(file));
        return -1;
    }
    return static_cast<long>(n);
}

long writeFile(Handle file, const char* data, std::size_t size)
{
    const auto fault = detail::enter("write", file);
    if (injectedFailure(fault, detail::pathOf(file)))
        return -1;
    DWORD n = 0;
    if (!::WriteFile(handleOf(file), data, chunk(size, fault), &n, nullptr)) {
        failed(detail::pathOf(file));
        return -1;
    }
    return static_cast<long>(n);
}

bool syncFile(Handle file)
{
    const auto fault = detail::enter("sync", file);
    if (injectedFailure(fault, detail::pathOf(file)))
        return false;
    return ::FlushFileBuffers(handleOf(file)) || failed(detail::pathOf(file));
}

bool closeFile(Handle file)
{
    const auto fault = detail::enter("close", file);
    const std::string path = detail::pathOf(file);
    detail::closed(file);
    const bool ok = ::CloseHandle(handleOf(file)); // the handle must not leak even when a test fails the call
    if (injectedFailure(fault, path))
        return false;
    return ok || failed(path);
}

bool replaceFile(const std::string& from, const std::string& to)
{
    const auto fault = detail::enter("replace", to);
    if (injectedFailure(fault, to))
        return false;
    std::wstring source, target;
    if (!wide(from, source) || !wide(to, target))
        return false;
    // One rename over the old file, so the friends file is never missing. A virus scanner or
    // an indexer that has the file open refuses it for a moment: try again for about a second.
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD code = ::GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 20)
            return failWith(code, to);
        ::Sleep(50);
    }
}

bool removeFile(const std::string& path)
{
    const auto fault = detail::enter("remove", path);
    if (injectedFailure(fault, path))
        return false;
    std::wstring name;
    if (!wide(path, name))
        return false;
    return ::DeleteFileW(name.c_str()) || failed(path);
}

bool syncFolder(const std::string& folder)
{
    const auto fault = detail::enter("syncFolder", folder);
    if (injectedFailure(fault, folder))
        return false;
    // Nothing more to do: MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk,
    // and Windows gives ordinary programs no way to flush a folder.
    return true;
}

void testing::useScratchSuffixes(std::vector<std::string> suffixes)
{
    givenSuffixes().assign(suffixes.begin(), suffixes.end());
}

} // namespace palkeep::fs
