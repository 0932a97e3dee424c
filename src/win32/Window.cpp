#include "win32/Window.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace palkeep::win32 {

namespace {

constexpr int smallestReadablePoints = 6;

bool isLabel(HWND control)
{
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    return lstrcmpiW(name, L"Static") == 0 && GetWindowTextLengthW(control) > 0;
}

std::wstring windowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

Window::~Window()
{
    releaseFonts();
    if (m_hwnd) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

void Window::create(const wchar_t* className, const wchar_t* title, DWORD style, HWND owner, HMENU menu)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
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
    m_hasMenu = menu != nullptr;
    // Made in its place at the system DPI, which most monitors have: the layout then moves it
    // only onto a monitor of another DPI. Each move costs trips to the window server on Wine.
    const RECT rect = outerRect(dpiOf(nullptr), style, 0);
    CreateWindowExW(0, className, title, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    owner, menu, instance, this);
}

HWND Window::addControl(const ControlSpec& spec)
{
    const HWND control = CreateWindowExW(spec.exStyle, spec.className, spec.text, WS_CHILD | WS_VISIBLE | spec.style,
                                         0, 0, 0, 0, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)),
                                         GetModuleHandleW(nullptr), nullptr);
    m_controls.emplace_back(control, spec.place);
    return control;
}

void Window::setLabelFont(int id, FontMaker maker)
{
    m_labelFonts.emplace_back(id, std::move(maker));
}

void Window::showWindow()
{
    ShowWindow(m_hwnd, IsIconic(m_hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(m_hwnd);
}

void Window::applyLayout(int dpi)
{
    releaseFonts();
    const HFONT font = m_fonts.emplace_back(createSystemFont(dpi));

    const TwipsRect place = frame();
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE));
    const SIZE client{twipsToPixels(place.width, dpi), twipsToPixels(place.height, dpi)};
    const RECT outer = outerRect(dpi, style, exStyle);
    SIZE size{outer.right - outer.left, outer.bottom - outer.top};
    RECT now{};
    GetWindowRect(m_hwnd, &now);
    if (!EqualRect(&now, &outer))
        SetWindowPos(m_hwnd, nullptr, outer.left, outer.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame drawn can differ from the one computed (a menu bar that wraps, a frame still
    // at the old DPI): the client area is what must match.
    RECT got{};
    GetClientRect(m_hwnd, &got);
    if (got.right != client.cx || got.bottom != client.cy) {
        size.cx += client.cx - got.right;
        size.cy += client.cy - got.bottom;
        SetWindowPos(m_hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }

    for (const auto& [control, twips] : m_controls) {
        RECT rect = twipsToPixels(twips, dpi);
        if (twips.height == 0) {
            // A straight line: two pixels high, centred on its twips line.
            rect.top -= 1;
            rect.bottom = rect.top + 2;
        }
        SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    for (const auto& [control, twips] : m_controls) {
        if (!isLabel(control))
            continue;
        const int id = GetDlgCtrlID(control);
        const auto special = std::find_if(m_labelFonts.begin(), m_labelFonts.end(),
                                          [id](const auto& entry) { return entry.first == id; });
        fitLabel(control, special != m_labelFonts.end() ? special->second : FontMaker(createSystemFont), dpi);
    }
    afterLayout(dpi);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

RECT Window::outerRect(int dpi, DWORD style, DWORD exStyle) const
{
    const TwipsRect place = frame();
    const SIZE size = windowSizeFor({twipsToPixels(place.width, dpi), twipsToPixels(place.height, dpi)}, style,
                                    exStyle, m_hasMenu, dpi);
    const int left = twipsToPixels(place.left, dpi);
    const int top = twipsToPixels(place.top, dpi);
    return {left, top, left + size.cx, top + size.cy};
}

void Window::fitLabel(HWND label, const FontMaker& maker, int dpi)
{
    RECT client{}, box{};
    GetClientRect(m_hwnd, &client);
    GetWindowRect(label, &box);
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&box), 2);
    // Some labels reach past their window's edge; only the part inside is seen.
    const int room = std::min(box.right, client.right) - box.left;
    const std::wstring text = windowText(label);

    HFONT font = nullptr;
    constexpr int mostPointsSmaller = 6;
    for (int smaller = 0; smaller <= mostPointsSmaller; ++smaller) {
        font = m_fonts.emplace_back(maker(dpi, smaller));
        LOGFONTW description{};
        GetObjectW(font, sizeof description, &description);
        const int points = MulDiv(std::abs(description.lfHeight), 72, dpi);
        if (textExtent(font, text.c_str(), static_cast<int>(text.size())).cx <= room
            || points - 1 < smallestReadablePoints)
            break;
    }
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void Window::releaseFonts()
{
    for (const HFONT font : m_fonts)
        DeleteObject(font);
    m_fonts.clear();
}

LRESULT Window::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(m_hwnd, focus))
                m_focus = focus;
        }
        // Activating gives the window the focus, which WM_SETFOCUS hands on.
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
        if (m_focus && IsWindow(m_focus))
            SetFocus(m_focus);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        applyLayout(LOWORD(wParam));
        SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        return 0;
    }
    default:
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window->m_hwnd = nullptr;
        window->m_controls.clear();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return window->handle(message, wParam, lParam);
}

} // namespace palkeep::win32
