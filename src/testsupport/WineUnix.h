#pragma once

// For Windows suites run under Wine: the Unix side of drive C, which Wine's own calls hide
// (links, letter case, owners). Wine starts a Unix program like any other.
#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace wineunix {

// Whether the suite runs under Wine, which tells through a call of its own.
inline bool underWine()
{
    return ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name") != nullptr;
}

// The Unix path of a Windows one (which need not exist below an existing folder).
inline std::string unixPath(const std::wstring& windowsPath)
{
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    REQUIRE(static_cast<bool>(unixName));
    char* name = unixName(windowsPath.c_str());
    REQUIRE(name != nullptr);
    std::string path(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return path;
}

// Runs the shell's command line and gives its exit status. Wine may
// report a Unix program ended before it has, so the status is waited for in a file.
inline int shell(const std::string& command)
{
    static int count = 0;
    const std::string done = "/tmp/palkeep-shell-" + std::to_string(::GetCurrentProcessId()) + "-"
        + std::to_string(++count);
    // By Wine's own Unix names, which need no drive Z:.
    std::wstring doneWindows = L"\\\\?\\unix" + std::wstring(done.begin(), done.end());
    std::replace(doneWindows.begin(), doneWindows.end(), L'/', L'\\');
    const std::string script = "(" + command + "); echo $? >" + done + ".new; mv " + done + ".new " + done;
    std::wstring line = L"/bin/sh -c \"";
    for (const char c : script)
        line += c == '"' ? std::wstring(L"\\\"") : std::wstring(1, static_cast<wchar_t>(c)); // Windows' quoting
    line += L'"';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    REQUIRE(::CreateProcessW(L"\\\\?\\unix\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    HANDLE file;
    while ((file = ::CreateFileW(doneWindows.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr))
           == INVALID_HANDLE_VALUE)
        ::Sleep(10);
    char text[16] = {};
    DWORD n = 0;
    ::ReadFile(file, text, sizeof text - 1, &n, nullptr);
    ::CloseHandle(file);
    return std::atoi(text);
}

} // namespace wineunix
