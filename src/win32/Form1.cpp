#include "win32/Form1.h"

#include "friends/FriendEdits.h"
#include "storage/FriendsStore.h"
#include "win32/MessageBox.h"
#include "win32/ReportFailure.h"
#include "win32/Text.h"

namespace palkeep::win32 {

namespace {

// The list class's own procedure, which Form1::listProc hands messages on to.
WNDPROC listDefault = nullptr;

const wchar_t* addRefusal(AddOutcome outcome)
{
    switch (outcome) {
    case AddOutcome::TableFull:
        return L"you Have 100 friends sorry there is no more room, please consult your provider.";
    case AddOutcome::BoxEmpty:
        return L"You must type something in first";
    case AddOutcome::HasComma:
        return L"A name cannot contain a comma: the friends file would read it back as two names.";
    case AddOutcome::StartsWithQuote:
        return L"A name cannot start with a double quote: the friends file would read it back without it.";
    case AddOutcome::HasLineBreak:
        return L"A name cannot contain a line break: the friends file would read it back as two names.";
    case AddOutcome::HasUnsupportedCharacter:
        return L"This name has a character the friends file cannot hold. Use the letters, digits and signs of "
               L"Windows' code page for non-Unicode programs only (on Western systems: Western European ones).";
    case AddOutcome::Added:
        break;
    }
    return L"";
}

std::wstring listRow(HWND list, int row)
{
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

} // namespace

Form1::Form1()
{
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, Help, L"&Help");
    create(ClassName, L"                 Palkeep", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, nullptr,
           menu);

    // Each label comes right before the control it names, so screen readers read it as
    // that control's name; the tab stops come in the order Tab visits them.
    constexpr DWORD label = SS_LEFT | SS_NOPREFIX;
    addControl({Label2, L"STATIC", L"Input New Friend", label, 0, {2280, 240, 1812, 252}});
    const HWND box = addControl(
        {txtFriend, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, {2280, 600, 1452, 372}});
    addControl({cmdAddFriend, L"BUTTON", L"Add New Friend", WS_TABSTOP | BS_PUSHBUTTON, 0, {2280, 1080, 1452, 492}});
    addControl({Label1, L"STATIC", L"Current Friends ", label, 0, {120, 240, 1812, 252}});
    const HWND list = addControl({lstFriend, L"LISTBOX", L"",
                                  WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE,
                                  {120, 600, 1932, 1584}});
    addControl({cmdExit, L"BUTTON", L"SAVE ", WS_TABSTOP | BS_PUSHBUTTON, 0, {2280, 1680, 612, 492}});
    addControl({Command2, L"BUTTON", L"EXIT", WS_TABSTOP | BS_PUSHBUTTON, 0, {3120, 1680, 612, 492}});

    SendMessageW(box, EM_SETLIMITTEXT, 0, 0); // no limit but the system's
    // Subclassed by its window procedure: SetWindowSubclass finds its data in a window
    // property at every message, a trip to the window server on Wine for each row added.
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    listDefault = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Form1::listProc)));
    m_focus = box;
    applyLayout(dpiOf(hwnd()));
}

void Form1::load(const FriendsLocation& location)
{
    m_location = location;
    m_friendsPath = location.path;
    m_load = LoadFriends(m_table, m_friendsPath, [this] { showWindow(); });

    const HWND list = control(lstFriend);
    // Filled hidden, and without redrawing at each row: a visible list draws its scroll bar
    // the moment it appears, dozens of trips to the window server on Wine. Nothing is
    // painted before the message loop runs, so only the filled list is ever seen.
    ShowWindow(list, SW_HIDE);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int k = 1; k <= m_table.FriendCount; ++k)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rowText(k).c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ShowWindow(list, SW_SHOWNA);

    if (m_load.failure)
        ReportFailure(hwnd(), *m_load.failure, m_location.missingFolderAdvice);
    else
        showMessage(hwnd(), L"You currently have " + std::to_wstring(m_table.FriendCount) + L" friends.");

    showWindow();
    SetFocus(control(txtFriend));
}

std::wstring Form1::rowText(int slot) const
{
    constexpr std::size_t longestShownName = 1000;
    return fromFileText(textForm(m_table.slot(slot)), longestShownName);
}

void Form1::AddFriend()
{
    const HWND box = control(txtFriend);
    const AddOutcome outcome = palkeep::AddFriend(m_table, asUtf16(windowText(box)));
    if (outcome != AddOutcome::Added) {
        showMessage(hwnd(), addRefusal(outcome));
        return;
    }
    SendMessageW(control(lstFriend), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rowText(m_table.FriendCount).c_str()));
    SetWindowTextW(box, L"");
    SetFocus(box);
}

void Form1::DeleteFriend(int row)
{
    const HWND list = control(lstFriend);
    if (row < 0 || row >= SendMessageW(list, LB_GETCOUNT, 0, 0))
        return;
    showMessage(hwnd(), L"Deleting '" + listRow(list, row) + L"' from your friends list.");
    if (palkeep::DeleteFriend(m_table, row) == DeleteOutcome::NoSuchRow) {
        ReportFailure(hwnd(), Failure{FailureKind::InvalidArgument, {}, {}});
        return;
    }
    SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
}

void Form1::SaveFriends()
{
    const SaveResult result = palkeep::SaveFriends(m_table, m_friendsPath, m_load, [this] {
        return askQuestion(hwnd(), fromUtf8(changedFileQuestion(m_friendsPath)));
    });
    switch (result.outcome) {
    case SaveOutcome::Refused:
        showMessage(hwnd(), fromUtf8(saveRefusedText(m_load, m_friendsPath)));
        break;
    case SaveOutcome::Failed:
        ReportFailure(hwnd(), *result.failure);
        break;
    case SaveOutcome::SavedNotFlushed:
        showMessage(hwnd(), fromUtf8(notFlushedText(*result.failure)));
        break;
    case SaveOutcome::Saved:
    case SaveOutcome::KeptChanged:
    case SaveOutcome::KeptOwned:
        break;
    }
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
        case IDOK: // Enter: adds when typed in the name box, as the button does
            if (GetFocus() == control(txtFriend))
                AddFriend();
            return 0;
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
            if (HIWORD(wParam) == BN_CLICKED)
                SaveFriends();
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
