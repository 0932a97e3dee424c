#include "win32/MessageBox.h"

namespace palkeep::win32 {

namespace {

MessageObserver& observer()
{
    static MessageObserver instance;
    return instance;
}

// A box owned by a window not yet shown (the count of an empty list at start) would have
// no taskbar button of its own, and could be lost behind other programs' windows.
HWND shownOwner(HWND owner)
{
    return owner && IsWindowVisible(owner) ? owner : nullptr;
}

// A Yes/No box has no Cancel, so the system gives Escape nothing to do there; while the
// question is open, Escape answers No, as the Linux box does.
LRESULT CALLBACK escapeAnswersNo(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
        PostMessageW(GetAncestor(message->hwnd, GA_ROOT), WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
        return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

void showMessage(HWND owner, const std::wstring& text)
{
    if (observer()) {
        observer()(text, MessageKind::Message);
        return;
    }
    MessageBoxW(shownOwner(owner), text.c_str(), MessageTitle, MB_OK);
}

bool askQuestion(HWND owner, const std::wstring& text)
{
    if (observer())
        return observer()(text, MessageKind::Question);
    // No is the default, so a hasty Enter changes nothing.
    const HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, escapeAnswersNo, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(shownOwner(owner), text.c_str(), MessageTitle, MB_YESNO | MB_DEFBUTTON2);
    if (hook)
        UnhookWindowsHookEx(hook);
    return answer == IDYES;
}

void setMessageObserver(MessageObserver newObserver)
{
    observer() = std::move(newObserver);
}

} // namespace palkeep::win32
