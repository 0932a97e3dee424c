/*
 * Ties each window to the BaseWindow that made it: create registers the class once and passes the
 * object as the creation parameter, and windowProc stores it in the window's user data at
 * WM_NCCREATE and hands later messages to HandleMessage. At WM_NCDESTROY the tie is cut and
 * destroyed is called; the destructor cuts it before destroying the window, so the object hears
 * nothing more.
 */
#include "win32/BaseWindow.h"

namespace palkeep::win32 {

BaseWindow::~BaseWindow()
{
    if (m_hwnd) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

void BaseWindow::create(const wchar_t* className, const wchar_t* title, DWORD style, const RECT& place, HWND owner,
                        HMENU menu)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Only the first create for a class name registers it; later ones reuse the class as
    // registered.
    if (!GetClassInfoExW(instance, className, &windowClass)) {
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
        windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                            GetSystemMetrics(SM_CXSMICON),
                                                            GetSystemMetrics(SM_CYSMICON), 0));
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = className;
        RegisterClassExW(&windowClass);
    }
    // Passing this lets windowProc find the object at WM_NCCREATE, so m_hwnd is set before
    // CreateWindowExW returns.
    CreateWindowExW(0, className, title, style, place.left, place.top, place.right - place.left,
                    place.bottom - place.top, owner, menu, instance, this);
}

LRESULT BaseWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

LRESULT CALLBACK BaseWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* window = static_cast<BaseWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    // Messages before WM_NCCREATE, or after the tie is cut, find no object and go to the default
    // procedure.
    auto* window = reinterpret_cast<BaseWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Cleared before destroyed() runs, so a message sent meanwhile goes to the default
        // procedure.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window->destroyed();
        window->m_hwnd = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return window->HandleMessage(message, wParam, lParam);
}

} // namespace palkeep::win32
