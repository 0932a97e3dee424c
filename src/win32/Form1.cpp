#include "win32/Form1.h"

#include "win32/Accessibility.h"
#include "win32/MessageBox.h"
#include "win32/MessageLoop.h"
#include "win32/Text.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

namespace palkeep::win32 {

namespace {

static_assert(layout::sameName(layout::mainControls[Form1::lstFriend - Form1::Label1].name, "lstFriend")
                  && layout::sameName(layout::mainControls[Form1::Command2 - Form1::Label1].name, "Command2"),
              "the ids follow the window table");

// The list class's own procedure, which Form1::listProc hands messages on to.
WNDPROC listDefault = nullptr;

} // namespace

Form1::Form1(FriendsLocation location, FileSystem& files)
    : m_controller(std::move(location), files)
{
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, Help, fromUtf8(layout::helpMenuItem.text).c_str());
    create(ClassName, fromUtf8(layout::mainWindow.caption).c_str(),
           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, nullptr, menu);
    addControls(layout::mainWindow, Label1);
    const HWND box = control(txtFriend);
    const HWND list = control(lstFriend);

    SendMessageW(box, EM_SETLIMITTEXT, 0, 0); // no limit but the system's
    // Subclassed by its window procedure: SetWindowSubclass finds its data in a window
    // property at every message, a trip to the window server on Wine for each row added.
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    listDefault = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Form1::listProc)));
    m_focus = box;
    applyLayout(dpiOf(hwnd()));

    ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, 'S', cmdExit},
        {FVIRTKEY, VK_F1, Help},
    };
    m_keys = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
    addAccelerators(hwnd(), m_keys);
    showProgressAfter(Controller::progressDelay);
    m_controller.askWith([this](const std::string& question) { return askQuestion(hwnd(), fromUtf8(question)); });
}

Form1::~Form1()
{
    if (hwnd())
        removeAccelerators(hwnd());
    DestroyAcceleratorTable(m_keys);
}

void Form1::showProgressAfter(std::chrono::milliseconds after)
{
    m_controller.showProgressWith([this](const std::string& what, int thousandths) { showProgress(what, thousandths); },
                                  after);
}

void Form1::showProgress(const std::string& what, int thousandths)
{
    if (thousandths < 0) {
        if (m_progress) {
            EnableWindow(hwnd(), TRUE);
            DestroyWindow(m_progress);
            m_progress = nullptr;
        }
        return;
    }
    if (!m_progress) {
        // Plain system classes: a caption over a label and a bar, centred on the main window.
        const int dpi = dpiOf(hwnd());
        const int width = MulDiv(320, dpi, 96);
        const int height = MulDiv(100, dpi, 96);
        RECT main{};
        GetWindowRect(hwnd(), &main);
        m_progress = CreateWindowExW(WS_EX_DLGMODALFRAME, L"STATIC", L"MS-Palkeep", WS_POPUP | WS_CAPTION,
                                     (main.left + main.right - width) / 2, (main.top + main.bottom - height) / 2,
                                     width, height, hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
        RECT client{};
        GetClientRect(m_progress, &client);
        const int margin = MulDiv(10, dpi, 96);
        const int line = MulDiv(20, dpi, 96);
        const HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd(), WM_GETFONT, 0, 0));
        const HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, margin, margin,
                                           client.right - 2 * margin, line, m_progress, nullptr, nullptr, nullptr);
        const HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, margin, 2 * margin + line,
                                         client.right - 2 * margin, line, m_progress, nullptr, nullptr, nullptr);
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SendMessageW(bar, PBM_SETRANGE32, 0, 1000);
        // The main window takes no input while the work goes on; the progress window is all there is.
        EnableWindow(hwnd(), FALSE);
        ShowWindow(m_progress, SW_SHOW);
    }
    SetWindowTextW(GetWindow(m_progress, GW_CHILD), fromUtf8(what).c_str());
    SendMessageW(FindWindowExW(m_progress, nullptr, PROGRESS_CLASSW, nullptr), PBM_SETPOS, static_cast<WPARAM>(thousandths), 0);
    processPendingMessages();
}

void Form1::annotateForScreenReaders()
{
    Window::annotateForScreenReaders();
    annotateListDescription();
    annotate({hwnd(), 1, Annotation::Property::Description, fromUtf8(layout::helpMenuItem.description)});
}

void Form1::annotateListDescription()
{
    annotate({control(lstFriend), 0, Annotation::Property::Description, fromUtf8(m_controller.listDescription())});
}

void Form1::load()
{
    play(m_controller.start([this] { showWindow(); }));
    showWindow();
    SetFocus(control(txtFriend));
}

void Form1::play(const Reply& reply)
{
    const HWND list = control(lstFriend);
    for (const Step& step : reply) {
        switch (step.kind) {
        case Step::Kind::Message:
            showMessage(hwnd(), fromUtf8(step.text));
            break;
        case Step::Kind::FillList:
            // Filled hidden, and without redrawing at each row: a visible list draws its scroll
            // bar the moment it appears, dozens of trips to the window server on Wine. Nothing is
            // painted before the message loop runs, so only the filled list is ever seen.
            ShowWindow(list, SW_HIDE);
            SendMessageW(list, WM_SETREDRAW, FALSE, 0);
            for (int row = 0; row < m_controller.rowCount(); ++row)
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(asWide(m_controller.rowText(row)).c_str()));
            SendMessageW(list, WM_SETREDRAW, TRUE, 0);
            ShowWindow(list, SW_SHOWNA);
            break;
        case Step::Kind::AppendRow: {
            const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(asWide(m_controller.rowText(step.row)).c_str()));
            // Scrolled only as far as needed to show the new last row.
            RECT client{};
            GetClientRect(list, &client);
            const auto rowHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
            const int shown = rowHeight > 0 ? std::max(1, static_cast<int>(client.bottom) / rowHeight) : 1;
            if (row >= SendMessageW(list, LB_GETTOPINDEX, 0, 0) + shown)
                SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max<LRESULT>(0, row - shown + 1)), 0);
            SetWindowTextW(control(txtFriend), L"");
            SetFocus(control(txtFriend));
            break;
        }
        case Step::Kind::RemoveRow:
            SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(step.row), 0);
            break;
        }
    }
}

void Form1::AddFriend()
{
    play(m_controller.add(asUtf16(windowText(control(txtFriend)))));
}

void Form1::DeleteFriend(int row)
{
    if (row < 0 || row >= SendMessageW(control(lstFriend), LB_GETCOUNT, 0, 0))
        return;
    play(m_controller.deleteRow(row));
}

void Form1::showHelp()
{
    if (!helpWindow())
        m_help = std::make_unique<Form2>(hwnd(), [this] { showWindow(); });
    m_help->showWindow();
}

LRESULT Form1::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case cmdAddFriend:
            if (HIWORD(wParam) == BN_CLICKED)
                AddFriend();
            return 0;
        case IDOK: { // Enter: adds when typed in the name box, presses a focused button
            const HWND focus = GetFocus();
            if (focus == control(txtFriend))
                AddFriend();
            else if (focus && GetParent(focus) == hwnd() && isPushButton(focus))
                SendMessageW(focus, BM_CLICK, 0, 0);
            return 0;
        }
        case lstFriend:
            if (HIWORD(wParam) == LBN_DBLCLK) {
                const HWND list = control(lstFriend);
                // Sent without a mouse double-click (by an automation tool): the selected row.
                if (!m_inDoubleClick) {
                    DeleteFriend(static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
                    return 0;
                }
                const LRESULT hit
                    = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(m_doubleClickAt.x, m_doubleClickAt.y));
                if (HIWORD(hit) == 0) // on a row, not below the last one
                    DeleteFriend(LOWORD(hit));
            }
            return 0;
        case cmdExit:
            if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 1) { // clicked, or Ctrl+S
                play(m_controller.save());
                if (annotated()) // the save may have moved the list to this user's own copy
                    annotateListDescription();
            }
            return 0;
        case Command2:
            if (HIWORD(wParam) == BN_CLICKED)
                DestroyWindow(hwnd());
            return 0;
        case Help:
            showHelp();
            return 0;
        }
        break;
    case WM_DESTROY:
        removeAccelerators(hwnd());
        PostQuitMessage(0);
        return 0;
    }
    return Window::handle(message, wParam, lParam);
}

LRESULT CALLBACK Form1::listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrW(list, GWLP_USERDATA));
    switch (message) {
    case WM_LBUTTONDBLCLK: {
        // The list tells only that a double-click happened; the row is where it hit.
        form->m_doubleClickAt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        form->m_inDoubleClick = true;
        const LRESULT result = CallWindowProcW(listDefault, list, message, wParam, lParam);
        form->m_inDoubleClick = false;
        return result;
    }
    case WM_KEYDOWN:
        // Delete on the selected row does what a double-click does, for keyboard users.
        if (wParam == VK_DELETE) {
            form->DeleteFriend(static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
            return 0;
        }
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listDefault));
        SetWindowLongPtrW(list, GWLP_USERDATA, 0);
        break;
    }
    return CallWindowProcW(listDefault, list, message, wParam, lParam);
}

} // namespace palkeep::win32
