// The least a Win32 program can do that palkeep does at start: one window, one message box.
#include <windows.h>

namespace {

// Only WM_DESTROY is handled: posting the quit message ends the GetMessageW loop, so closing the
// window ends the program.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // A system colour is given as a brush by its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"floor";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, L"floor", L"floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 258, 157,
                                        nullptr, nullptr, instance, nullptr);
    ShowWindow(window, show);
    // The box runs its own modal loop and returns only once OK is pressed; the main loop starts
    // after that.
    MessageBoxW(window, L"You currently have 100 friends.", L"MS-Palkeep", MB_OK);
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on failure; testing for > 0 ends the loop on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
