#include "win32/Form2.h"

#include "win32/Text.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace palkeep::win32 {

namespace {

const layout::ColourTable& listColours()
{
    return *layout::helpWindow.control("List1").colours;
}

COLORREF colour(const layout::Rgb& rgb)
{
    return RGB(rgb.red, rgb.green, rgb.blue);
}

// Escape anywhere in the window, which the dialog keys turn into IDCANCEL, and what it does.
constexpr const layout::KeyTable& escapeKey = layout::helpWindow.keyOf(nullptr, "Command1");
static_assert(escapeKey.key == layout::Key::Escape && !escapeKey.ctrl, "the dialog keys give Escape alone");

} // namespace

Form2::Form2(HWND owner, std::function<void()> onOk)
    : m_onOk(std::move(onOk))
    , m_listBackground(CreateSolidBrush(colour(listColours().background)))
{
    create(ClassName, fromUtf8(layout::helpWindow.caption).c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, owner,
           nullptr);
    addControls(layout::helpWindow, firstId);
    const HWND list = control(List1);
    for (const char* row : layout::helpRows)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fromUtf8(row).c_str()));
    m_focus = list;
    applyLayout(dpiOf(hwnd()));
}

DWORD Form2::extraStyle(const layout::ControlTable& control) const
{
    // The instructions wrap at the list's width, each row as tall as its lines.
    return control.kind == layout::ControlKind::List ? LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS : 0;
}

Form2::~Form2()
{
    DeleteObject(m_listBackground);
}

namespace {

// Room between a row's text and its edges, as a list draws its own rows.
int rowMargin(int dpi)
{
    return MulDiv(2, dpi, 96);
}

// The list's sunken edges, top and bottom or left and right.
int listEdges(int dpi)
{
    return 2 * MulDiv(2, dpi, 96);
}

} // namespace

int Form2::rowTextWidth(int listWidth, int dpi)
{
    return layout::rowTextWidth(listWidth, listEdges(dpi), MulDiv(GetSystemMetrics(SM_CXVSCROLL), dpi, 96),
                                rowMargin(dpi));
}

int Form2::rowTextHeight(const wchar_t* row, int width) const
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control(List1), WM_GETFONT, 0, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    RECT rect{0, 0, std::max(width, 1), 0};
    DrawTextW(dc, row, -1, &rect, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    // A word longer than the row shows as wide as it is: that does not fit.
    return rect.right > width ? layout::neverFits : static_cast<int>(rect.bottom);
}

layout::RowsHeight Form2::rowsHeight(int width, int dpi) const
{
    const int textWidth = rowTextWidth(width, dpi);
    std::vector<int> texts;
    for (const char* row : layout::helpRows)
        texts.push_back(rowTextHeight(fromUtf8(row).c_str(), textWidth));
    return layout::rowsHeight(texts, rowMargin(dpi), listEdges(dpi));
}

std::function<int(int width)> Form2::rowsHeightOf(const layout::ControlTable& wanted, int dpi) const
{
    // The instructions show every row at once, whole, with nothing to scroll either way.
    if (&wanted != &layout::helpWindow.control("List1"))
        return {};
    return [this, dpi](int width) { return rowsHeight(width, dpi).all; };
}

std::optional<layout::Placement> Form2::fitToArea(int dpi, double textScale, layout::PixelSize frame,
                                                  layout::PixelSize area) const
{
    std::vector<layout::HeightNeed> needs;
    for (int id = List1; id <= Line2; ++id) {
        const HWND made = control(id);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(made, WM_GETFONT, 0, 0));
        switch (id) {
        case List1:
            needs.push_back({[this, dpi](int width) { return rowsHeight(width, dpi).all; },
                             [this, dpi](int width) { return rowsHeight(width, dpi).tallest; }});
            break;
        case Command1: {
            // One line, inside the room the button's theme keeps around it.
            const std::wstring text = windowText(made);
            const SIZE size = textExtent(font, text.c_str(), static_cast<int>(text.size()));
            const RECT padding = buttonTextMargins(dpi);
            needs.push_back(layout::oneLineNeed(
                {{size.cx, size.cy}, {padding.left + padding.right, padding.top + padding.bottom}, {}}));
            break;
        }
        case Line1:
        case Line2:
            needs.emplace_back();
            break;
        default: // a label, its words wrapped at its width as it draws them
            needs.push_back({[text = windowText(made), font](int width) {
                                 HDC dc = CreateCompatibleDC(nullptr);
                                 const HGDIOBJ old = SelectObject(dc, font);
                                 RECT rect{0, 0, std::max(width, 1), 0};
                                 DrawTextW(dc, text.c_str(), -1, &rect,
                                           DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT);
                                 SelectObject(dc, old);
                                 DeleteDC(dc);
                                 return rect.right > width ? layout::neverFits : static_cast<int>(rect.bottom);
                             },
                             {}});
            break;
        }
    }
    return layout::fitWithinArea(layout::helpWindow, needs, dpi, textScale, frame, area);
}

void Form2::afterLayout(int dpi)
{
    const HWND list = control(List1);
    RECT rect{};
    GetWindowRect(list, &rect);
    const int width = rowTextWidth(rect.right - rect.left, dpi);
    for (int row = 0; row < static_cast<int>(std::size(layout::helpRows)); ++row) {
        const int text = rowTextHeight(fromUtf8(layout::helpRows[row]).c_str(), width);
        const int height = std::min(255, layout::rowHeight(text, rowMargin(dpi)));
        SendMessageW(list, LB_SETITEMHEIGHT, static_cast<WPARAM>(row), height);
    }
    InvalidateRect(list, nullptr, TRUE);
}

void Form2::drawRow(const DRAWITEMSTRUCT& item) const
{
    if (item.itemID == static_cast<UINT>(-1))
        return;
    const bool selected = item.itemState & ODS_SELECTED;
    RECT rect = item.rcItem;
    FillRect(item.hDC, &rect, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : m_listBackground);
    const int length = static_cast<int>(SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0));
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()))));
    const int dpi = dpiOf(hwnd());
    InflateRect(&rect, -rowMargin(dpi), -rowMargin(dpi));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : colour(listColours().text));
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_WORDBREAK | DT_NOPREFIX);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

LRESULT Form2::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MEASUREITEM: {
        // Measured again once the layout gives the list its width and font.
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        item->itemHeight = 16;
        return TRUE;
    }
    case WM_DRAWITEM:
        if (wParam == List1) {
            drawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    case WM_GETMINMAXINFO: {
        // The system would keep the window within the size of the primary screen: the layout
        // has made it fit its own monitor's free area already, or as small as its texts allow.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const SIZE laidOut = laidOutSize();
        limits->ptMaxTrackSize.x = std::max<LONG>(limits->ptMaxTrackSize.x, laidOut.cx);
        limits->ptMaxTrackSize.y = std::max<LONG>(limits->ptMaxTrackSize.y, laidOut.cy);
        return 0;
    }
    case WM_CTLCOLORLISTBOX:
        if (reinterpret_cast<HWND>(lParam) == control(List1)) {
            SetBkColor(reinterpret_cast<HDC>(wParam), colour(listColours().background));
            return reinterpret_cast<LRESULT>(m_listBackground);
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            const int does = controlId(layout::helpWindow, firstId, escapeKey.does);
            return HandleMessage(WM_COMMAND, MAKEWPARAM(does, BN_CLICKED), reinterpret_cast<LPARAM>(control(does)));
        }
        // OK, and Enter on OK, leave help alike.
        if ((LOWORD(wParam) == Command1 && HIWORD(wParam) == BN_CLICKED)
            || (LOWORD(wParam) == IDOK && GetFocus() == control(Command1))) {
            m_onOk();
            ShowWindow(hwnd(), SW_HIDE);
            return 0;
        }
        break;
    }
    return Window::HandleMessage(message, wParam, lParam);
}

} // namespace palkeep::win32
