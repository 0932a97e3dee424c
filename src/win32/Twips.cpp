/*
 * Supplies the DPI-aware pieces of window layout: the DPI of a window, outer window sizes, fonts
 * scaled to a DPI, push-button text margins and text measurement. Functions that newer Windows
 * versions add are looked up by name at run time and cached in function-local statics, and each
 * falls back to a system-DPI equivalent when absent, so the code also runs where they are missing.
 */
#include "win32/Twips.h"

#include "win32/Text.h"

#include <uxtheme.h>
#include <vssym32.h>

namespace palkeep::win32 {

namespace {

// Per-monitor DPI arrived with Windows 10; on older systems the system DPI stands for all.
template <typename Function>
Function userFunction(const char* name)
{
    // A null result means the function is missing; the double cast goes through a generic function
    // pointer so FARPROC converts to the wanted signature.
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
using GetThemeMarginsFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, int, LPCRECT, MARGINS*);
using CloseThemeDataFn = HRESULT(WINAPI*)(HTHEME);

// The system DPI from the screen's vertical logical pixels per inch, the fallback for every
// per-DPI call here.
int systemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

} // namespace

int dpiOf(HWND window)
{
    static const auto getDpiForWindow = userFunction<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        // GetDpiForWindow returns 0 for an invalid window; that case also falls back to the system
        // DPI.
        if (const UINT dpi = getDpiForWindow(window))
            return static_cast<int>(dpi);
    }
    return systemDpi();
}

SIZE windowSizeFor(SIZE client, DWORD style, DWORD exStyle, bool hasMenu, int dpi)
{
    static const auto adjustForDpi = userFunction<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, client.cx, client.cy};
    if (adjustForDpi)
        adjustForDpi(&rect, style, hasMenu, exStyle, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&rect, style, hasMenu, exStyle);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

HFONT createSystemFont(int dpi)
{
    static const auto parametersForDpi = userFunction<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW& font = metrics.lfMessageFont;
    const bool atDpi = parametersForDpi && parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    if (!atDpi) {
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            return createFont(L"MS Shell Dlg 2", 8, FW_NORMAL, dpi);
        // Without the per-DPI call the metrics are at the system DPI: a height of -12 at 96 DPI
        // scaled to 144 DPI becomes -18.
        font.lfHeight = MulDiv(font.lfHeight, dpi, systemDpi());
    }
    return CreateFontIndirectW(&font);
}

HFONT createFont(const wchar_t* face, int points, int weight, int dpi, bool outline)
{
    LOGFONTW font{};
    // A negative height asks for the character height, not the cell: 9 points at 144 DPI gives
    // -MulDiv(9, 144, 72) = -18 pixels.
    font.lfHeight = -MulDiv(points, dpi, 72);
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    if (outline)
        font.lfOutPrecision = OUT_OUTLINE_PRECIS;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

HFONT createFont(const layout::FontTable& font, int dpi)
{
    // A table font with an outline face is made from that face, asking for outline precision.
    const char* face = font.outlineFace ? font.outlineFace : font.face;
    return createFont(fromUtf8(face).c_str(), font.points, font.bold ? FW_BOLD : FW_NORMAL, dpi,
                      font.outlineFace != nullptr);
}

RECT buttonTextMargins(int dpi)
{
    // Looked up in the theme library the themed controls have loaded already; where there is
    // none (themes off, or no manifest), the classic bevel and focus frame stand.
    const HMODULE theme = GetModuleHandleW(L"uxtheme.dll");
    const auto open = reinterpret_cast<OpenThemeDataFn>(
        reinterpret_cast<void (*)()>(theme ? GetProcAddress(theme, "OpenThemeData") : nullptr));
    const auto margins = reinterpret_cast<GetThemeMarginsFn>(
        reinterpret_cast<void (*)()>(theme ? GetProcAddress(theme, "GetThemeMargins") : nullptr));
    const auto close = reinterpret_cast<CloseThemeDataFn>(
        reinterpret_cast<void (*)()>(theme ? GetProcAddress(theme, "CloseThemeData") : nullptr));
    // The margins are the theme's pixels at 96 DPI, whatever the DPI: grown here as the text is.
    RECT room{3, 3, 3, 3};
    if (open && margins && close) {
        if (const HTHEME button = open(nullptr, L"BUTTON")) {
            MARGINS content{};
            if (SUCCEEDED(margins(button, nullptr, BP_PUSHBUTTON, PBS_NORMAL, TMT_CONTENTMARGINS, nullptr, &content)))
                room = {content.cxLeftWidth, content.cyTopHeight, content.cxRightWidth, content.cyBottomHeight};
            close(button);
        }
    }
    // Scaled from 96 DPI: a 3-pixel margin at 120 DPI becomes MulDiv(3, 120, 96) = 4, rounded from
    // 3.75.
    return {MulDiv(room.left, dpi, 96), MulDiv(room.top, dpi, 96), MulDiv(room.right, dpi, 96),
            MulDiv(room.bottom, dpi, 96)};
}

SIZE textExtent(HFONT font, const wchar_t* text, int length)
{
    // A memory DC measures as the screen does, without asking Wine's server for the screen.
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, length, &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The height is the font's full line height, not the extent's, so strings of any characters
    // measure the same height.
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    DeleteDC(dc);
    return size;
}

} // namespace palkeep::win32
