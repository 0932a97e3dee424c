#include "win32/Form2.h"

#include "win32/Text.h"

#include <algorithm>

namespace palkeep::win32 {

static_assert(layout::sameName(layout::helpControls[Form2::Command1 - Form2::List1].name, "Command1")
                  && layout::sameName(layout::helpControls[Form2::Line2 - Form2::List1].name, "Line2"),
              "the ids follow the window table");

Form2::Form2(HWND owner, std::function<void()> onOk)
    : m_onOk(std::move(onOk))
    , m_listBackground(CreateSolidBrush(RGB(192, 192, 0)))
{
    create(ClassName, fromUtf8(layout::helpWindow.caption).c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, owner,
           nullptr);
    addControls(layout::helpWindow, List1);
    const HWND list = control(List1);
    for (const char* row : layout::helpRows)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fromUtf8(row).c_str()));

    // Where that face is missing, the system maps it to its nearest sans serif.
    setLabelFont(Label2, [](int dpi) { return createFont(L"MS Sans Serif", 18, FW_BOLD, dpi); });
    m_focus = list;
    applyLayout(dpiOf(hwnd()));
}

DWORD Form2::extraStyle(const layout::ControlTable& control) const
{
    // The rows are longer than the list is wide: let them scroll sideways.
    return control.kind == layout::ControlKind::List ? WS_HSCROLL : 0;
}

Form2::~Form2()
{
    DeleteObject(m_listBackground);
}

void Form2::afterLayout(int dpi)
{
    // The rows are longer than the list is wide: let them scroll sideways.
    const HWND list = control(List1);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    int widest = 0;
    for (const char* row : layout::helpRows) {
        const std::wstring text = fromUtf8(row);
        widest = std::max<int>(widest, textExtent(font, text.c_str(), static_cast<int>(text.size())).cx);
    }
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + MulDiv(4, dpi, 96)), 0);
}

LRESULT Form2::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORLISTBOX:
        if (reinterpret_cast<HWND>(lParam) == control(List1)) {
            SetBkColor(reinterpret_cast<HDC>(wParam), RGB(192, 192, 0));
            return reinterpret_cast<LRESULT>(m_listBackground);
        }
        break;
    case WM_COMMAND:
        // OK, Escape anywhere in the window, and Enter on OK leave help alike.
        if ((LOWORD(wParam) == Command1 && HIWORD(wParam) == BN_CLICKED) || LOWORD(wParam) == IDCANCEL
            || (LOWORD(wParam) == IDOK && GetFocus() == control(Command1))) {
            m_onOk();
            ShowWindow(hwnd(), SW_HIDE);
            return 0;
        }
        break;
    }
    return Window::handle(message, wParam, lParam);
}

} // namespace palkeep::win32
