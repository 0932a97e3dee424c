/*
 * Builds a window from its window table and keeps it usable: controls are created in Tab order at
 * zero size for the layout to place later, tooltips are made on demand with their text wrapped to
 * the screen's free area, and the focused control is remembered across deactivation. Screen-reader
 * names and descriptions are attached lazily, on the first WM_GETOBJECT or a screen-reader setting
 * change, and forgotten when the window is destroyed. The window is created at the system DPI and
 * laid out again on WM_DPICHANGED at the suggested place.
 */
#include "win32/Window.h"

#include "win32/Accessibility.h"
#include "win32/Text.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <iterator>
#include <string>
#include <string_view>

namespace palkeep::win32 {

bool isPushButton(HWND control)
{
    // Any control of the Button class matches, by a case-insensitive compare of its class name.
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    return lstrcmpiW(name, L"Button") == 0;
}

Window::~Window()
{
    releaseFonts();
}

void Window::create(const wchar_t* className, const wchar_t* title, DWORD style, HWND owner, HMENU menu)
{
    // Recorded so outer sizes later include a menu bar.
    m_hasMenu = menu != nullptr;
    // Made in its place at the system DPI, which most monitors have: the layout then moves it
    // only onto a monitor of another DPI. Each move costs trips to the window server on Wine.
    const int dpi = dpiOf(nullptr);
    BaseWindow::create(className, title, style, outerRect(dpi, 1, framePlace(dpi), style, 0), owner, menu);
}

HWND Window::addControl(const ControlDescription& wanted)
{
    // Created at zero size: the layout places it later from the twips rect kept in m_controls.
    const HWND control = CreateWindowExW(wanted.exStyle, wanted.className, wanted.text, WS_CHILD | WS_VISIBLE | wanted.style,
                                         0, 0, 0, 0, hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(wanted.id)),
                                         GetModuleHandleW(nullptr), nullptr);
    m_controls.emplace_back(control, wanted.place);
    return control;
}

std::wstring toolTipLines(const std::wstring& text, HFONT font, int width)
{
    const HDC dc = GetDC(nullptr);
    // Measured in the tooltip's font so the breaks match what it draws; with none, the default GUI
    // font.
    const HGDIOBJ before = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    const std::function<int(std::wstring_view)> widthOf = [dc](std::wstring_view part) {
        SIZE size{};
        GetTextExtentPoint32W(dc, part.data(), static_cast<int>(part.size()), &size);
        return static_cast<int>(size.cx);
    };
    const std::wstring_view all = text;
    std::wstring lines;
    std::size_t from = 0;
    for (const std::size_t start : layout::lineStarts(all, width, widthOf)) {
        lines.append(all.substr(from, start - from)).append(L"\r\n");
        from = start;
    }
    lines.append(all.substr(from));
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
    return lines;
}

void Window::setToolTip(HWND control, const std::wstring& text)
{
    if (!m_toolTips) {
        m_toolTips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    }
    // A tooltip wraps only at spaces, within the width it is given, and is cut at the screen's
    // edge past that: a long path is broken at its separators into lines within the work area.
    const RECT area = workAreaOf(control);
    RECT frame{};
    // Adjusting an empty text rect to a window rect gives the tooltip's frame width, which is
    // taken from the work-area width to leave the text's room.
    SendMessageW(m_toolTips, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&frame));
    const int width = std::max<int>(1, (area.right - area.left) - (frame.right - frame.left));
    const std::wstring lines = toolTipLines(text, reinterpret_cast<HFONT>(SendMessageW(m_toolTips, WM_GETFONT, 0, 0)),
                                            width);
    SendMessageW(m_toolTips, TTM_SETMAXTIPWIDTH, 0, width);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(lines.c_str());
    SendMessageW(m_toolTips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool)); // none the first time
    SendMessageW(m_toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring Window::toolTip(HWND control) const
{
    if (!m_toolTips)
        return {};
    wchar_t text[8192] = L"";
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    // TTM_GETTEXTW copies up to the given count of characters into the buffer.
    SendMessageW(m_toolTips, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return text;
}

void Window::addControls(const layout::WindowTable& table, int firstId)
{
    using layout::ControlKind;
    m_table = &table;
    m_firstId = firstId;
    std::vector<std::size_t> order;
    // `made` marks controls already put in the order, so a label shared by two tab stops appears
    // only once.
    std::vector<bool> made(table.controlCount, false);
    const auto indexOf = [&table](const layout::ControlTable* control) {
        return static_cast<std::size_t>(control - table.begin());
    };
    std::vector<const layout::ControlTable*> tabStops;
    for (const layout::ControlTable& control : table) {
        if (control.tabOrder > 0)
            tabStops.push_back(&control);
    }
    // Controls with tabOrder 0 or below are not tab stops and come after, in table order.
    std::sort(tabStops.begin(), tabStops.end(), [](auto a, auto b) { return a->tabOrder < b->tabOrder; });
    // Creation order is tab order, since dialog navigation follows z-order: tab stops A (order 1,
    // label L) and B (order 2) give L, A, B, then every other control.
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
        // The id stays firstId plus the table index, whatever the creation order; the default is a
        // STATIC with no extra style.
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
        // The text is copied to a local that lives until addControl has made the control.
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
        // Controls are found by id, which addControls set to m_firstId plus index.
        const HWND made = control(m_firstId + static_cast<int>(i));
        if (const char* name = m_table->accessibleNameOf(wanted))
            annotate({made, 0, Property::Name, fromUtf8(name)});
        if (wanted.description)
            annotate({made, 0, Property::Description, fromUtf8(wanted.description)});
    }
}

void Window::offerAnnotations()
{
    // Only once, and only after addControls gave a table.
    if (m_annotated || !m_table)
        return;
    m_annotated = true;
    annotateForScreenReaders();
}

void Window::showWindow()
{
    ShowWindow(hwnd(), IsIconic(hwnd()) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd());
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        // On deactivation, the focused control is saved if it belongs to this window, so
        // reactivation restores it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(hwnd(), focus))
                m_focus = focus;
        }
        // Activating gives the window the focus, which WM_SETFOCUS hands on.
        return BaseWindow::HandleMessage(message, wParam, lParam);
    case WM_SETFOCUS:
        // IsWindow guards against a saved control destroyed since.
        if (m_focus && IsWindow(m_focus))
            SetFocus(m_focus);
        return 0;
    case WM_GETOBJECT:
        offerAnnotations();
        return BaseWindow::HandleMessage(message, wParam, lParam);
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETSCREENREADER)
            offerAnnotations();
        return BaseWindow::HandleMessage(message, wParam, lParam);
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        // Only the suggested top-left is used; applyLayout computes the size itself from the new
        // DPI in the low word.
        const POINT at{suggested->left, suggested->top};
        applyLayout(LOWORD(wParam), &at);
        return 0;
    }
    default:
        return BaseWindow::HandleMessage(message, wParam, lParam);
    }
}

void Window::destroyed()
{
    // Annotations exist only if they were made, so there is nothing to forget otherwise.
    if (m_annotated) {
        for (const auto& placed : m_controls)
            forgetAnnotations(placed.first);
    }
    // Control handles are dropped since the controls die with the window.
    m_controls.clear();
}

} // namespace palkeep::win32
