#pragma once

#include <windows.h>

namespace palkeep::win32 {

// The tie between a window and the object that handles its messages: the class registered on
// first use, the window made, and each message handed to HandleMessage.
class BaseWindow {
public:
    BaseWindow() = default;
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;
    // Destroys the window quietly: the object no longer hears of it.
    virtual ~BaseWindow();

    // Null once the window has been destroyed.
    HWND hwnd() const { return m_hwnd; }

protected:
    // Registers `className` on first use (with the program's icon) and makes the window at
    // `place` on the screen. Messages reach HandleMessage from the first one on.
    void create(const wchar_t* className, const wchar_t* title, DWORD style, const RECT& place, HWND owner,
                HMENU menu);

    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window is going: the last message it gets, after its controls have gone.
    virtual void destroyed() {}

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;
};

} // namespace palkeep::win32
