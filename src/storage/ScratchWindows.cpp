#include "storage/FileSystemWindows.h"
#include "storage/ErrorsWindows.h"
#include "storage/ScratchNames.h"
#include "storage/ScratchWindows.h"
#include "storage/WindowsCalls.h"

#include <algorithm>
#include <vector>

// A save's scratch file on Windows (FileSystem::createScratch): its fresh name beside the
// target, the handle that keeps it from other saves' clean-up, and that clean-up.
namespace palkeep::fs {

namespace {

constexpr std::size_t scratchRandomLength = 8;

} // namespace

std::string WindowsFileSystem::scratchName(const std::string& target)
{
    std::string name = besideInWindowsSpelling(target, scratchStem(std::string_view(nameOf(target))));
    if (!m_suffixes.empty()) {
        name += m_suffixes.front();
        m_suffixes.pop_front();
        return name;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (std::size_t i = 0; i < scratchRandomLength; ++i)
        name += letters[m_random() % (sizeof letters - 1)];
    return name;
}

// A save killed outright leaves its scratch file. One of this target's that no handle holds
// open is such a leftover: opening it for deletion with no sharing succeeds only then, and
// closing deletes it. A running save's file is never such: the handle that creates it shares
// no deletion, and it stays open until the file is placed or removed.
void WindowsFileSystem::removeStaleScratch(const std::string& target)
{
    const std::string folder = folderOf(target);
    std::wstring stem;
    if (!toWide(scratchStem(std::string_view(nameOf(target))), stem))
        return;
    std::wstring pattern;
    if (!toWide(folder + "/", pattern))
        return;
    const std::wstring base = pattern;
    pattern += stem + L"*";
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::wstring> names;
    do {
        if (!(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            && isScratchName(std::wstring_view(entry.cFileName), std::wstring_view(stem), scratchRandomLength))
            names.push_back(base + entry.cFileName);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    for (const std::wstring& name : names) {
        const HANDLE file = ::CreateFileW(name.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
    }
}

Result<File> WindowsFileSystem::createScratch(const std::string& target)
{
    const std::string folder = folderOf(target);
    removeStaleScratch(target);
    // CREATE_NEW never opens, follows or empties what is there; a clash just draws another name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = scratchName(target);
        const Result<std::wstring> converted = wide(path);
        if (!converted)
            return converted.error();
        const std::wstring& name = *converted;
        const HANDLE created = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            if (m_beforeLock)
                m_beforeLock();
            // A second handle holds the file until it is renamed or removed: another save's
            // clean-up cannot open it for deletion meanwhile, and this save's own rename can.
            const HANDLE lock = ::CreateFileW(name.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr);
            if (lock == INVALID_HANDLE_VALUE) {
                const Error error = errorFor(::GetLastError(), folder);
                ::CloseHandle(created);
                ::DeleteFileW(name.c_str());
                return error;
            }
            m_locks->hold(path, lock);
            return File(*this, handleFrom(created), path);
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            return errorFor(code, folder);
    }
    return errorFor(ERROR_FILE_EXISTS, folder);
}

} // namespace palkeep::fs
