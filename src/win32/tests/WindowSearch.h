#pragma once

#include <windows.h>

// Finds a window of palkeep.exe as another program does: by its process and window class.
namespace test {

namespace detail {

struct Search {
    DWORD process;
    const wchar_t* className;
    HWND found = nullptr;
};

inline BOOL CALLBACK matchWindow(HWND window, LPARAM search)
{
    auto& s = *reinterpret_cast<Search*>(search);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (owner == s.process && lstrcmpW(name, s.className) == 0 && IsWindowVisible(window)) {
        s.found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace detail

// The process's visible top-level window of that class, waited for up to `seconds`;
// nullptr when none showed.
inline HWND waitForWindow(DWORD process, const wchar_t* className, int seconds)
{
    for (int tries = 0; tries < seconds * 100; ++tries) {
        detail::Search search{process, className};
        EnumWindows(detail::matchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        Sleep(10);
    }
    return nullptr;
}

} // namespace test
