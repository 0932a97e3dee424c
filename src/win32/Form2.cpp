#include "win32/Form2.h"

#include <algorithm>

namespace palkeep::win32 {

namespace {

const wchar_t* const instructions[] = {
    L"To begin adding friends, simply type in a friends name in the blank box provided",
    L"Then click Add New Friend, and continue until you have all your friends in the list.",
    L"Finally select SAVE which will save the data to your friends.txt file and then EXIT.",
    L"NOTE: If you select EXIT before SAVE then your new entries will NOT be saved.",
    L"You can delete a friend by simply Double Clicking on their name.",
};

} // namespace

Form2::Form2(HWND owner, std::function<void()> onOk)
    : m_onOk(std::move(onOk))
    , m_listBackground(CreateSolidBrush(RGB(192, 192, 0)))
{
    create(ClassName, L"Help", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, owner, nullptr);

    constexpr DWORD label = SS_LEFT | SS_NOPREFIX;
    constexpr DWORD line = SS_ETCHEDHORZ;
    const HWND list = addControl({List1, L"LISTBOX", L"",
                                  WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                                  WS_EX_CLIENTEDGE, {0, 0, 5772, 1200}});
    addControl({Label1, L"STATIC", L"Written by:", label, 0, {0, 1320, 1212, 252}});
    addControl({Command1, L"BUTTON", L"OK", WS_TABSTOP | BS_PUSHBUTTON, 0, {3600, 1320, 2052, 1332}});
    addControl({Label2, L"STATIC", L"Quelbrin", label, 0, {480, 1920, 2772, 612}});
    addControl({Label3, L"STATIC", L"Thanks go to:  Tovask and all those who tested the first funny version.", label,
                0, {240, 2880, 5652, 252}});
    addControl({Line1, L"STATIC", L"", line, 0, {240, 1680, 3360 - 240, 0}});
    addControl({Line2, L"STATIC", L"", line, 0, {240, 2640, 3360 - 240, 0}});

    for (const wchar_t* row : instructions)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));

    // Where that face is missing, the system maps it to its nearest sans serif.
    setLabelFont(Label2, [](int dpi) { return createFont(L"MS Sans Serif", 18, FW_BOLD, dpi); });
    m_focus = list;
    applyLayout(dpiOf(hwnd()));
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
    for (const wchar_t* row : instructions)
        widest = std::max<int>(widest, textExtent(font, row, lstrlenW(row)).cx);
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
        if (LOWORD(wParam) == Command1 && HIWORD(wParam) == BN_CLICKED) {
            m_onOk();
            ShowWindow(hwnd(), SW_HIDE);
            return 0;
        }
        break;
    }
    return Window::handle(message, wParam, lParam);
}

} // namespace palkeep::win32
