#include "win32/Window.h"

#include "win32/Accessibility.h"
#include "win32/Text.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <iterator>
#include <string>

namespace palkeep::win32 {

namespace {

// Where a control goes, in its window's client area.
RECT controlRect(const TwipsRect& twips, int dpi, double scale)
{
    const int left = twipsToPixels(twips.left, dpi, scale);
    const int top = twipsToPixels(twips.top, dpi, scale);
    if (twips.height == 0) // a straight line: two pixels high, centred on its twips line
        return {left, top - 1, left + twipsToPixels(twips.width, dpi, scale), top + 1};
    return {left, top, left + twipsToPixels(twips.width, dpi, scale),
            top + twipsToPixels(twips.height, dpi, scale)};
}

} // namespace

bool isPushButton(HWND control)
{
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    return lstrcmpiW(name, L"Button") == 0;
}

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
    const int dpi = dpiOf(nullptr);
    const RECT rect = outerRect(dpi, 1, framePlace(dpi), style, 0);
    CreateWindowExW(0, className, title, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    owner, menu, instance, this);
}

HWND Window::addControl(const ControlDescription& wanted)
{
    const HWND control = CreateWindowExW(wanted.exStyle, wanted.className, wanted.text, WS_CHILD | WS_VISIBLE | wanted.style,
                                         0, 0, 0, 0, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(wanted.id)),
                                         GetModuleHandleW(nullptr), nullptr);
    m_controls.emplace_back(control, wanted.place);
    return control;
}

void Window::setToolTip(HWND control, const std::wstring& text)
{
    if (!m_toolTips) {
        m_toolTips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    }
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(m_toolTips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool)); // none the first time
    SendMessageW(m_toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring Window::toolTip(HWND control) const
{
    if (!m_toolTips)
        return {};
    wchar_t text[1024] = L"";
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    SendMessageW(m_toolTips, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return text;
}

void Window::addControls(const layout::WindowTable& table, int firstId)
{
    using layout::ControlKind;
    m_table = &table;
    m_firstId = firstId;
    std::vector<std::size_t> order;
    std::vector<bool> made(table.controlCount, false);
    const auto indexOf = [&table](const layout::ControlTable* control) {
        return static_cast<std::size_t>(control - table.begin());
    };
    std::vector<const layout::ControlTable*> tabStops;
    for (const layout::ControlTable& control : table) {
        if (control.tabOrder > 0)
            tabStops.push_back(&control);
    }
    std::sort(tabStops.begin(), tabStops.end(), [](auto a, auto b) { return a->tabOrder < b->tabOrder; });
    for (const layout::ControlTable* control : tabStops) {
        if (const layout::ControlTable* label = table.labelOf(*control); label && !made[indexOf(label)]) {
            order.push_back(indexOf(label));
            made[indexOf(label)] = true;
        }
        order.push_back(indexOf(control));
        made[indexOf(control)] = true;
    }
    for (std::size_t i = 0; i < table.controlCount; ++i) {
        if (!made[i])
            order.push_back(i);
    }

    for (const std::size_t i : order) {
        const layout::ControlTable& control = table.controls[i];
        ControlDescription wanted{firstId + static_cast<int>(i), L"STATIC", nullptr, 0, 0, control.place};
        switch (control.kind) {
        case ControlKind::Label:
            wanted.style = SS_LEFT | SS_NOPREFIX;
            break;
        case ControlKind::List:
            wanted.className = L"LISTBOX";
            wanted.style = WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
            wanted.exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::TextBox:
            wanted.className = L"EDIT";
            wanted.style = ES_AUTOHSCROLL;
            wanted.exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::Button:
            wanted.className = L"BUTTON";
            wanted.style = BS_PUSHBUTTON;
            break;
        case ControlKind::Line:
            wanted.style = SS_ETCHEDHORZ;
            break;
        }
        if (control.tabOrder > 0)
            wanted.style |= WS_TABSTOP;
        wanted.style |= extraStyle(control);
        // A list shows no text of its own: it carries its name, for what reads it from there.
        const char* name = table.accessibleNameOf(control);
        const std::wstring text = fromUtf8(control.kind == ControlKind::List && name ? name : control.text);
        wanted.text = text.c_str();
        addControl(wanted);
    }
}

void Window::annotateForScreenReaders()
{
    using Property = Annotation::Property;
    for (std::size_t i = 0; i < m_table->controlCount; ++i) {
        const layout::ControlTable& wanted = m_table->controls[i];
        const HWND made = control(m_firstId + static_cast<int>(i));
        if (const char* name = m_table->accessibleNameOf(wanted))
            annotate({made, 0, Property::Name, fromUtf8(name)});
        if (wanted.description)
            annotate({made, 0, Property::Description, fromUtf8(wanted.description)});
    }
}

void Window::offerAnnotations()
{
    if (m_annotated || !m_table)
        return;
    m_annotated = true;
    annotateForScreenReaders();
}

void Window::showWindow()
{
    ShowWindow(m_hwnd, IsIconic(m_hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(m_hwnd);
}

void Window::applyLayout(int dpi, const POINT* at)
{
    releaseFonts();
    const HFONT font = m_fonts.emplace_back(createSystemFont(dpi));
    for (const auto& [control, twips] : m_controls) {
        const layout::FontTable* wanted = m_table->controls[GetDlgCtrlID(control) - m_firstId].font;
        const HFONT own = wanted ? m_fonts.emplace_back(createFont(*wanted, dpi)) : font;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);
    }

    const POINT topLeft = at ? *at : framePlace(dpi);
    placeAll(dpi, 1, topLeft);
    double scale = fittingScale(dpi, true);
    const TwipsRect twips = frame();
    const RECT outer = outerRect(dpi, 1, topLeft, static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_STYLE)),
                                 static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE)));
    const layout::PixelSize frameSize{outer.right - outer.left - twipsToPixels(twips.width, dpi),
                                      outer.bottom - outer.top - twipsToPixels(twips.height, dpi)};
    const RECT area = workArea();
    const layout::PixelSize areaSize{area.right - area.left, area.bottom - area.top};
    if (const std::optional<layout::Placement> fitted = fitToArea(dpi, scale, frameSize, areaSize)) {
        placeAll(dpi, fitted->scale, topLeft, &*fitted);
    } else {
        // No larger than the free area holds, where what scrolls can take the cut.
        if (scale > 1)
            scale = layout::scaleWithinArea(scale, fittingScale(dpi, false), {twips.width, twips.height}, dpi,
                                            frameSize, areaSize);
        if (scale > 1)
            placeAll(dpi, scale, topLeft);
    }
    keepOnWorkArea();
    afterLayout(dpi);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void Window::placeAll(int dpi, double scale, POINT topLeft, const layout::Placement* fitted)
{
    const TwipsRect twips = frame();
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE));
    const SIZE client = fitted ? SIZE{fitted->client.width, fitted->client.height}
                               : SIZE{twipsToPixels(twips.width, dpi, scale), twipsToPixels(twips.height, dpi, scale)};
    const RECT outer = outerRect(dpi, client, topLeft, style, exStyle);
    SIZE size{outer.right - outer.left, outer.bottom - outer.top};
    m_laidOut = size;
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
        m_laidOut = size;
        SetWindowPos(m_hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }

    for (const auto& [control, twipsPlace] : m_controls) {
        RECT rect = controlRect(twipsPlace, dpi, scale);
        if (fitted) {
            const layout::PixelRect& place = fitted->places[static_cast<std::size_t>(GetDlgCtrlID(control) - m_firstId)];
            rect = twipsPlace.height == 0 ? RECT{place.left, place.top - 1, place.left + place.width, place.top + 1}
                                          : RECT{place.left, place.top, place.left + place.width, place.top + place.height};
        }
        SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

double Window::fittingScale(int dpi, bool rows) const
{
    // What each text needs, in the font just given, and what its control keeps for itself
    // (edges, scroll bars; the room a button's theme keeps around its text).
    std::vector<layout::TextNeed> needs(m_table->controlCount);
    const RECT buttonPadding = buttonTextMargins(dpi);
    for (const auto& [control, twipsPlace] : m_controls) {
        const std::size_t index = static_cast<std::size_t>(GetDlgCtrlID(control) - m_firstId);
        const layout::ControlTable& wanted = m_table->controls[index];
        if (wanted.kind == layout::ControlKind::Line)
            continue;
        // A list's own text is its name for screen readers, never drawn: only its rows' height counts.
        std::wstring text = wanted.kind == layout::ControlKind::List ? std::wstring() : windowText(control);
        text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
        const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        RECT outer{}, inner{};
        GetWindowRect(control, &outer);
        GetClientRect(control, &inner);
        const RECT padding = wanted.kind == layout::ControlKind::Button ? buttonPadding : RECT{};
        const SIZE size = textExtent(font, text.c_str(), static_cast<int>(text.size()));
        needs[index] = {{size.cx, size.cy},
                        {outer.right - outer.left - inner.right + padding.left + padding.right,
                         outer.bottom - outer.top - inner.bottom + padding.top + padding.bottom},
                        rowsHeightOf(wanted, dpi)};
    }
    return layout::textScale(*m_table, needs, dpi, rows);
}

namespace {
std::optional<RECT> workAreaForTesting;
} // namespace

void setWorkAreaForTesting(const RECT* area)
{
    workAreaForTesting = area ? std::optional<RECT>(*area) : std::nullopt;
}

RECT Window::workArea() const
{
    if (workAreaForTesting)
        return *workAreaForTesting;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
        return {0, 0, INT_MAX / 4, INT_MAX / 4};
    return monitor.rcWork;
}

void Window::keepOnWorkArea()
{
    const RECT area = workArea();
    RECT outer{};
    GetWindowRect(m_hwnd, &outer);
    const layout::PixelPoint to = layout::keptOnArea(
        {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top},
        {area.left, area.top, area.right - area.left, area.bottom - area.top});
    if (to.x != outer.left || to.y != outer.top)
        SetWindowPos(m_hwnd, nullptr, to.x, to.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

POINT Window::framePlace(int dpi) const
{
    const TwipsRect place = frame();
    return {twipsToPixels(place.left, dpi), twipsToPixels(place.top, dpi)};
}

RECT Window::outerRect(int dpi, double scale, POINT topLeft, DWORD style, DWORD exStyle) const
{
    const TwipsRect place = frame();
    return outerRect(dpi, SIZE{twipsToPixels(place.width, dpi, scale), twipsToPixels(place.height, dpi, scale)},
                     topLeft, style, exStyle);
}

RECT Window::outerRect(int dpi, SIZE client, POINT topLeft, DWORD style, DWORD exStyle) const
{
    const SIZE size = windowSizeFor(client, style, exStyle, m_hasMenu, dpi);
    return {topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy};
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
    case WM_GETOBJECT:
        offerAnnotations();
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETSCREENREADER)
            offerAnnotations();
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        const POINT at{suggested->left, suggested->top};
        applyLayout(LOWORD(wParam), &at);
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
        if (window->m_annotated) {
            for (const auto& placed : window->m_controls)
                forgetAnnotations(placed.first);
        }
        window->m_hwnd = nullptr;
        window->m_controls.clear();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return window->handle(message, wParam, lParam);
}

} // namespace palkeep::win32
