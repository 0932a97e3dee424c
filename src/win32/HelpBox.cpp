/*
 * Shows a piece of text in a popup with a read-only, selectable text box and an OK button, and
 * waits in its own message loop until the popup is gone. The constructor creates both controls and
 * calls layOut, which makes a font for the DPI, measures the wrapped text and places the controls
 * and the window within the monitor's work area. layOut runs again when the DPI changes. OK,
 * Escape and closing from the frame all destroy the window, and showHelpBox builds the box, runs
 * it and drops it.
 */
#include "win32/HelpBox.h"

#include "win32/MessageBox.h"
#include "win32/Text.h"
#include "win32/Twips.h"
#include "win32/Window.h"

#include <commctrl.h>

#include <algorithm>

namespace palkeep::win32 {

namespace {

constexpr wchar_t className[] = L"PalkeepHelpBox";
constexpr DWORD boxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// An edit control's lines end in "\r\n".
std::wstring withLineBreaks(const std::wstring& text)
{
    std::wstring lines;
    for (const wchar_t c : text) {
        // A lone "\n" gets a "\r" before it, and one already after "\r" does not: "a\nb" becomes
        // "a\r\nb", while "a\r\nb" is left as it is.
        if (c == L'\n' && (lines.empty() || lines.back() != L'\r'))
            lines += L'\r';
        lines += c;
    }
    return lines;
}

} // namespace

HelpBox::HelpBox(const std::wstring& text)
{
    const int dpi = dpiOf(nullptr);
    // The 100 by 100 rectangle is only a start; layOut gives the window its real size and place.
    create(className, MessageTitle, boxStyle, {0, 0, 100, 100}, nullptr, nullptr);
    // Read-only: the text can be selected and copied, as a box's with Ctrl+C.
    CreateWindowExW(0, L"EDIT", withLineBreaks(text).c_str(),
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0, 0,
                    hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(textId)), GetModuleHandleW(nullptr), nullptr);
    CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, hwnd(),
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), GetModuleHandleW(nullptr), nullptr);
    // With no inner margins, the width the edit control wraps at is all of its width.
    SendMessageW(this->text(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    layOut(dpi);
}

HelpBox::~HelpBox()
{
    // The controls go before the font they are drawn in.
    if (hwnd())
        DestroyWindow(hwnd());
    if (m_font)
        DeleteObject(m_font);
}

void HelpBox::layOut(int dpi)
{
    // The new font goes to both controls before the old one is deleted, so neither control is ever
    // left drawing with a deleted font.
    const HFONT font = createSystemFont(dpi);
    SendMessageW(text(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(ok(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (m_font)
        DeleteObject(m_font);
    m_font = font;

    // What the text and OK need in this font, measured as the edit control wraps.
    const std::wstring said = windowText(text());
    HDC dc = GetDC(hwnd());
    const HGDIOBJ before = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Measured by the edit control itself, as wide as asked and without a scroll bar: its own
    // wrapping is what shows.
    const HWND edit = text();
    SetWindowLongPtrW(edit, GWL_STYLE, GetWindowLongPtrW(edit, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_VSCROLL));
    // SWP_FRAMECHANGED makes the style change take effect, so the scroll bar no longer takes width
    // while the text is measured.
    SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    const auto heightAt = [edit, &metrics](int width) {
        // A height of 30000 pixels keeps the height from limiting anything, so the line count
        // depends on the width alone; for example, 5 lines of tmHeight 16 gives 80.
        SetWindowPos(edit, nullptr, 0, 0, width, 30000, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        return static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0)) * static_cast<int>(metrics.tmHeight);
    };
    const auto widthOf = [dc](const wchar_t* part, int length) {
        SIZE size{};
        GetTextExtentPoint32W(dc, part, length, &size);
        return static_cast<int>(size.cx);
    };
    layout::TextBoxNeed need;
    // About 70 characters a line, as a reader takes them in; no wider than its longest line.
    int longest = 0;
    // Each pass measures one line up to the next "\r\n", or to the end where find gives npos. from
    // then skips the two break characters, and once it passes the end the loop stops. Empty text
    // leaves longest at 0.
    for (std::size_t from = 0; from < said.size();) {
        const std::size_t end = std::min(said.find(L"\r\n", from), said.size());
        longest = std::max(longest, widthOf(said.c_str() + from, static_cast<int>(end - from)));
        from = end + 2;
    }
    // With an average character width of 7 pixels, no line is asked to be wider than 490.
    need.width = std::min(longest, 70 * static_cast<int>(metrics.tmAveCharWidth));
    need.height = heightAt;
    need.line = metrics.tmHeight;
    const RECT margins = buttonTextMargins(dpi);
    const int label = widthOf(L"OK", 2);
    // The button is at least 75 by 23 at 96 DPI, which is 150 by 46 at 192 DPI, and grows if "OK"
    // and the theme's margins need more.
    need.button = {
        std::max<int>(MulDiv(75, dpi, 96), label + margins.left + margins.right + MulDiv(16, dpi, 96)),
        std::max<int>(MulDiv(23, dpi, 96), static_cast<int>(metrics.tmHeight) + margins.top + margins.bottom)};
    need.margin = MulDiv(11, dpi, 96);
    // SM_CXVSCROLL is given at the system DPI, so it is rescaled to the DPI being laid out for.
    need.scrollBar = MulDiv(GetSystemMetrics(SM_CXVSCROLL), dpi, dpiOf(nullptr));

    const SIZE outer = windowSizeFor({100, 100}, boxStyle, 0, false, dpi);
    // The frame is whatever the outer size adds to a 100 by 100 client area.
    const layout::PixelSize frame{outer.cx - 100, outer.cy - 100};
    const RECT area = workAreaOf(hwnd());
    const layout::PixelSize free{area.right - area.left, area.bottom - area.top};
    const layout::TextBoxPlacement box = layout::textBoxWithinArea(need, frame, free);
    SelectObject(dc, before);
    ReleaseDC(hwnd(), dc);

    m_scrolls = box.scrolls;
    const LONG_PTR style = GetWindowLongPtrW(text(), GWL_STYLE);
    // The text box keeps its vertical scroll bar only when the text cannot fit in the free area.
    SetWindowLongPtrW(text(), GWL_STYLE, box.scrolls ? style | WS_VSCROLL : style & ~static_cast<LONG_PTR>(WS_VSCROLL));
    SetWindowPos(text(), nullptr, box.text.left, box.text.top, box.text.width, box.text.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SetWindowPos(ok(), nullptr, box.button.left, box.button.top, box.button.width, box.button.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const int width = box.client.width + frame.width;
    const int height = box.client.height + frame.height;
    // The window is centred on the work area, then moved back onto it if it sticks out.
    const layout::PixelPoint at = layout::keptOnArea(
        {area.left + (free.width - width) / 2, area.top + (free.height - height) / 2, width, height},
        {area.left, area.top, free.width, free.height});
    SetWindowPos(hwnd(), nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void HelpBox::run()
{
    ShowWindow(hwnd(), SW_SHOW);
    SetForegroundWindow(hwnd());
    SetFocus(ok());
    MSG message{};
    // IsDialogMessageW gives Tab between the controls, Enter as IDOK through the default button,
    // and Escape as IDCANCEL.
    while (hwnd() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(hwnd(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

LRESULT HelpBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            DestroyWindow(hwnd());
            return 0;
        }
        break;
    case WM_CLOSE:
        DestroyWindow(hwnd());
        return 0;
    case WM_DPICHANGED:
        // LOWORD(wParam) is the new DPI. The window's size and place come from layOut, not from
        // the rectangle the message suggests.
        layOut(LOWORD(wParam));
        return 0;
    }
    return BaseWindow::HandleMessage(message, wParam, lParam);
}

void showHelpBox(const std::string& text)
{
    // The box is destroyed when this returns, and its destructor destroys the window too if it is
    // still there.
    HelpBox box(fromUtf8(text));
    box.run();
}

} // namespace palkeep::win32
