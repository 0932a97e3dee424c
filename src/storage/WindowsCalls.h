#pragma once

#include "storage/ErrorsWindows.h"

#include "friends/Utf.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

// What the Windows file calls share: the sharing every open allows, paths made UTF-16, and
// the HANDLE in a File.
namespace palkeep::fs {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

inline constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Paths arrive in UTF-8 and are used as written: Windows takes forward slashes as well. A
// path that is not UTF-8 is refused rather than guessed at. Never inlined: -Os copies it
// whole into a file that calls it once, which makes palkeep.exe larger.
[[gnu::noinline]] inline bool toWide(const std::string& text, std::wstring& wide)
{
    const std::optional<std::u16string> utf16 = utf::toUtf16Strict(text);
    if (!utf16)
        return false;
    wide.assign(utf16->begin(), utf16->end());
    return true;
}

inline std::string toUtf8(const wchar_t* text, int length)
{
    return utf::toUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length)));
}

inline std::string toUtf8(const std::wstring& text)
{
    return toUtf8(text.data(), static_cast<int>(text.size()));
}

// For a look, where a path that is not UTF-8 names nothing (empty): a name guessed at would
// be another file's.
inline std::wstring wideOrNothing(const std::string& text)
{
    std::wstring result;
    return toWide(text, result) ? result : std::wstring();
}

inline Result<std::wstring> wide(const std::string& path)
{
    std::wstring result;
    if (!toWide(path, result))
        return errorFor(ERROR_NO_UNICODE_TRANSLATION, path);
    return result;
}

inline HANDLE handleOf(const File& file)
{
    return reinterpret_cast<HANDLE>(file.handle());
}

inline Handle handleFrom(HANDLE file)
{
    return file == INVALID_HANDLE_VALUE ? NoHandle : reinterpret_cast<Handle>(file);
}

// The file named `name` in the folder of `target`, with backslashes only, as the messages that
// may name it show Windows paths.
inline std::string besideInWindowsSpelling(const std::string& target, const std::string& name)
{
    std::string path = folderOf(target) + "\\" + name;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

} // namespace palkeep::fs
