// Takes the README's pictures of the Windows program: starts palkeep.exe on a few names,
// and saves its count box, its main window and its help window as BMP files, copied from the
// screen as shown. Run under Wine on a display (scripts/windows-screenshots.sh).
//   screenshots_win32 PALKEEP_EXE FOLDER
#include "win32/Form1.h"
#include "win32/tests/WindowSearch.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using palkeep::win32::Form1;
using palkeep::win32::Form2;

// Waits through test::waitForWindow for a window of the given class owned by the process. If none
// appears it exits with 1, because every later step needs that window.
HWND waitForWindow(DWORD process, const wchar_t* className)
{
    if (const HWND window = test::waitForWindow(process, className, 30))
        return window;
    std::fwprintf(stderr, L"no %ls window\n", className);
    std::exit(1);
}

// The window as the screen shows it, frame included, as a 24-bit BMP file.
void capture(HWND window, const std::wstring& path)
{
    // The pixels are copied from the screen itself, so the window is first brought to the front
    // and repainted, frame and children included.
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    Sleep(1500); // the window manager and the display catch up
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    // Keeps the DC's previous object so the bitmap can be selected out again before GetDIBits
    // reads it.
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    // A positive height gives bottom-up rows, the order a BMP file stores by default.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // Each row is padded to a multiple of 4 bytes. For example, width 101 needs 303 bytes, padded
    // to 304.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<std::size_t>(stride) * height);
    GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER file{};
    // The BMP signature.
    file.bfType = 0x4D42;
    // At 24 bits there is no colour table, so the pixels follow the two headers directly.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out) {
        std::fwprintf(stderr, L"cannot write %ls\n", path.c_str());
        std::exit(1);
    }
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    std::fclose(out);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: screenshots_win32 PALKEEP_EXE FOLDER\n");
        return 2;
    }
    const std::wstring folder = argv[2];

    // Makes both folder levels and then writes the names file the program starts on. If a folder
    // already exists, CreateDirectoryW fails and the file is written anyway.
    const std::wstring friendsFolder = L"C:/program files/microsoft internet gaming zone/common";
    CreateDirectoryW(L"C:/program files/microsoft internet gaming zone", nullptr);
    CreateDirectoryW(friendsFolder.c_str(), nullptr);
    const HANDLE file = CreateFileW((friendsFolder + L"/Friends.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const char names[] = "Ann\r\nBj\xF6rn\r\n\"Smith, John\"\r\nZo\xEB\r\nQuelbrin\r\n";
    DWORD written = 0;
    // sizeof names - 1 leaves out the array's terminating null.
    WriteFile(file, names, sizeof names - 1, &written, nullptr);
    CloseHandle(file);

    // Quoting keeps an executable path with spaces as one command-line word.
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
        std::fwprintf(stderr, L"cannot start %ls\n", argv[1]);
        return 1;
    }

    // #32770 is the standard dialog class. The program's first window is its count message box.
    const HWND box = waitForWindow(child.dwProcessId, L"#32770");
    capture(box, folder + L"/windows-message-box.bmp");
    // Posting IDOK closes the box without waiting for it, so the main window can appear next.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));

    const HWND main = waitForWindow(child.dwProcessId, Form1::ClassName);
    Sleep(500);
    capture(main, folder + L"/windows-main-window.bmp");

    // Sends the Help menu command as WM_COMMAND with Form1::Help as the id.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(Form1::Help, 0), 0);
    const HWND help = waitForWindow(child.dwProcessId, Form2::ClassName);
    capture(help, folder + L"/windows-help-window.bmp");

    // Closes the main window, waits up to 10 seconds for the process to end, then releases both
    // handles.
    PostMessageW(main, WM_CLOSE, 0, 0);
    WaitForSingleObject(child.hProcess, 10000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return 0;
}
