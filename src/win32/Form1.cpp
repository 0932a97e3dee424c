#include "win32/Form1.h"

#include "win32/Accessibility.h"
#include "win32/Keys.h"
#include "win32/MessageBox.h"
#include "win32/MessageLoop.h"
#include "win32/Text.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace palkeep::win32 {

namespace {

// Delete on the list: what a double-click on its selected row does.
constexpr const layout::KeyTable& deleteKey = layout::mainWindow.keyOf("lstFriend", "lstFriend");

// The list's own procedure, which listProc hands messages on to: kept in the list's
// user data, the one slot the system leaves a window's user.
WNDPROC listOwnProcedure(HWND list)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(list, GWLP_USERDATA));
}

// The list: a double-click deletes the row it hit, Delete the selected row, both through the
// list's double-click that its parent handles.
LRESULT CALLBACK listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC own = listOwnProcedure(list);
    switch (message) {
    case WM_LBUTTONDBLCLK: {
        // The list tells only that a double-click happened, and its parent deletes the selected
        // row: so the row hit is selected first, and a double-click below the last row is none.
        const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam);
        if (HIWORD(hit) != 0)
            return 0;
        SendMessageW(list, LB_SETCURSEL, LOWORD(hit), 0);
        break;
    }
    case WM_KEYDOWN:
        // Delete on the selected row does what a double-click does (whatever else is held).
        if (wParam == virtualKey(deleteKey.key)) {
            SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK),
                         reinterpret_cast<LPARAM>(list));
            return 0;
        }
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        SetWindowLongPtrW(list, GWLP_USERDATA, 0);
        break;
    }
    return CallWindowProcW(own, list, message, wParam, lParam);
}

const std::wstring& progressClass()
{
    static const std::wstring name = fromUtf8(layout::progressWindow.name);
    return name;
}

// The progress window paints only its background and its controls, and nothing takes it away
// before the work ends: not Escape (IDCANCEL), Alt+F4 or a close another program sends.
LRESULT CALLBACK progressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
    case WM_COMMAND:
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            return 0;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerProgressClass()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(instance, progressClass().c_str(), &windowClass))
        return;
    windowClass.lpfnWndProc = progressProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = progressClass().c_str();
    RegisterClassExW(&windowClass);
}

// A font like `like`, owned by the caller; the desktop's message font at dpi without one.
HFONT copyOfFont(HFONT like, int dpi)
{
    LOGFONTW font{};
    if (like && GetObjectW(like, sizeof font, &font) == sizeof font)
        return CreateFontIndirectW(&font);
    return createSystemFont(dpi);
}

} // namespace

Form1::Form1(FriendsLocation location, FileSystem& files)
    : m_controller(std::move(location), files)
{
    const layout::WindowTable& table = layout::mainWindow;
    HMENU menu = CreateMenu();
    for (std::size_t i = 0; i < table.menuCount; ++i)
        AppendMenuW(menu, MF_STRING, controlId(table, firstId, table.menu[i].name), fromUtf8(table.menu[i].text).c_str());
    create(ClassName, fromUtf8(table.caption).c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
           nullptr, menu);
    addControls(table, firstId);
    const HWND box = control(txtFriend);
    const HWND list = control(lstFriend);

    SendMessageW(box, EM_SETLIMITTEXT, 0, 0); // no limit but the system's
    // Subclassed by its window procedure: SetWindowSubclass finds its data in a window
    // property at every message, a trip to the window server on Wine for each row added.
    SetWindowLongPtrW(list, GWLP_USERDATA, GetWindowLongPtrW(list, GWLP_WNDPROC));
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&listProc));
    m_focus = box;
    applyLayout(dpiOf(hwnd()));

    // The keys that act anywhere in the window; those pressed in a control are its own.
    std::vector<ACCEL> keys;
    for (std::size_t i = 0; i < table.keyCount; ++i) {
        const layout::KeyTable& key = table.keys[i];
        if (!key.in)
            keys.push_back({static_cast<BYTE>(FVIRTKEY | (key.ctrl ? FCONTROL : 0)), virtualKey(key.key),
                            static_cast<WORD>(controlId(table, firstId, key.does))});
    }
    m_keys = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
    addAccelerators(hwnd(), m_keys);
    showProgressAfter(Controller::progressDelay);
    m_controller.askWith([this](const std::string& question) { return askQuestion(hwnd(), fromUtf8(question)); });
}

Form1::~Form1()
{
    if (m_progressFont)
        DeleteObject(m_progressFont);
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
            // Enabled before the progress goes, so that the main window becomes active again.
            EnableWindow(hwnd(), TRUE);
            if (const HWND help = helpWindow())
                EnableWindow(help, TRUE);
            DestroyWindow(m_progress);
            m_progress = nullptr;
            DeleteObject(m_progressFont);
            m_progressFont = nullptr;
        }
        return;
    }
    if (!m_progress) {
        // A caption over a label and a bar, centred on the main window. The label's text is in
        // the font of the main window's own, at the DPI that window is laid out for.
        const int dpi = dpiOf(hwnd());
        m_progressFont = copyOfFont(reinterpret_cast<HFONT>(SendMessageW(control(txtFriend), WM_GETFONT, 0, 0)), dpi);
        const std::wstring said = fromUtf8(what);
        const SIZE text = textExtent(m_progressFont, said.c_str(), static_cast<int>(said.size()));
        const layout::ProgressTable& table = layout::progressWindow;
        const int margin = layout::twipsToPixels(table.margin, dpi);
        const int line = std::max<int>(layout::twipsToPixels(table.line, dpi),
                                       text.cy + layout::twipsToPixels(table.textPadding, dpi));
        const SIZE client{std::max<int>(layout::twipsToPixels(table.width, dpi), text.cx + 2 * margin),
                          3 * margin + 2 * line};
        const DWORD style = WS_POPUP | WS_CAPTION;
        const SIZE outer = windowSizeFor(client, style, WS_EX_DLGMODALFRAME, false, dpi);
        RECT main{};
        GetWindowRect(hwnd(), &main);
        registerProgressClass();
        m_progress = CreateWindowExW(WS_EX_DLGMODALFRAME, progressClass().c_str(), fromUtf8(table.caption).c_str(),
                                     style, (main.left + main.right - outer.cx) / 2,
                                     (main.top + main.bottom - outer.cy) / 2, outer.cx, outer.cy, hwnd(), nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        const HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin,
                                           margin, client.cx - 2 * margin, line, m_progress, nullptr, nullptr, nullptr);
        const HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, margin, 2 * margin + line,
                                         client.cx - 2 * margin, line, m_progress, nullptr, nullptr, nullptr);
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(m_progressFont), FALSE);
        SetWindowTextW(label, said.c_str()); // the same all through the work
        SendMessageW(bar, PBM_SETRANGE32, 0, table.steps);
        // The other windows take no input while the work goes on, as a modal dialog's owner
        // takes none: the progress window is all there is.
        EnableWindow(hwnd(), FALSE);
        if (const HWND help = helpWindow())
            EnableWindow(help, FALSE);
        ShowWindow(m_progress, SW_SHOW);
    }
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

void Form1::showFileInUse()
{
    setToolTip(control(lstFriend), fromUtf8(m_controller.listToolTip()));
    if (annotated())
        annotateListDescription();
}

void Form1::load()
{
    play(m_controller.start([this] { showWindow(); }));
    // After the rows are in: the tooltip watches every message the list gets, and under Wine
    // each such look costs a request to the server (some 350 for a list of 100 at start).
    showFileInUse();
    showWindow();
    SetFocus(control(txtFriend));
}

void Form1::play(const Reply& reply)
{
    const HWND list = control(lstFriend);
    for (const Step& step : reply) {
        switch (step.kind) {
        case Step::Kind::Message: {
            // What reaches the window from behind the box (another program driving it) is refused.
            const Controller::BoxShown shown(m_controller);
            showMessage(hwnd(), fromUtf8(step.text));
            break;
        }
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

void Form1::addTypedName()
{
    play(m_controller.add(asUtf16(windowText(control(txtFriend)))));
}

void Form1::deleteListRow(int row)
{
    if (row < 0 || row >= SendMessageW(control(lstFriend), LB_GETCOUNT, 0, 0))
        return;
    play(m_controller.deleteRow(row));
}

void Form1::saveList()
{
    // The system names palkeep, and why, to a user who ends the session meanwhile.
    ShutdownBlockReasonCreate(hwnd(), fromUtf8(m_controller.savingReason()).c_str());
    const Reply reply = m_controller.save();
    ShutdownBlockReasonDestroy(hwnd());
    play(reply);
    showFileInUse(); // the save may have moved the list to this user's own copy
}

void Form1::showHelp()
{
    if (!helpWindow())
        m_help = std::make_unique<Form2>(hwnd(), [this] { showWindow(); });
    m_help->showWindow();
}

LRESULT Form1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // While a load or a save runs, or a box is up, what gets past the disabled window (a
    // message another program sends) neither changes the list nor starts other work; nor,
    // while work runs, closes the window.
    if ((message == WM_COMMAND && m_controller.busy()) || (message == WM_CLOSE && m_controller.working()))
        return 0;
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case cmdAddFriend:
            if (HIWORD(wParam) == BN_CLICKED)
                addTypedName();
            return 0;
        case IDOK: { // Enter: does what the table says in its control, presses a focused button
            const HWND focus = GetFocus();
            if (const layout::KeyTable* key = keyIn(layout::mainWindow, hwnd(), firstId, focus, layout::Key::Enter))
                return HandleMessage(
                    WM_COMMAND, MAKEWPARAM(controlId(layout::mainWindow, firstId, key->does), BN_CLICKED),
                    reinterpret_cast<LPARAM>(control(controlId(layout::mainWindow, firstId, key->does))));
            if (focus && GetParent(focus) == hwnd() && isPushButton(focus))
                SendMessageW(focus, BM_CLICK, 0, 0);
            return 0;
        }
        case lstFriend:
            // The selected row: the one a mouse double-click hit (listProc sees to that), or the
            // one an automation tool selected before it sent the double-click.
            if (HIWORD(wParam) == LBN_DBLCLK)
                deleteListRow(static_cast<int>(SendMessageW(control(lstFriend), LB_GETCURSEL, 0, 0)));
            return 0;
        case cmdExit:
            if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 1) // clicked, or Ctrl+S
                saveList();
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
    case WM_QUERYENDSESSION:
        // Not while a save or its question is under way: the session would drop it.
        if (m_controller.saving())
            return FALSE;
        break;
    case WM_DESTROY:
        removeAccelerators(hwnd());
        PostQuitMessage(0);
        return 0;
    }
    return Window::HandleMessage(message, wParam, lParam);
}

} // namespace palkeep::win32
