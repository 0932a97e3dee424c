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
    return MessageBoxW(shownOwner(owner), text.c_str(), MessageTitle, MB_YESNO) == IDYES;
}

void setMessageObserver(MessageObserver newObserver)
{
    observer() = std::move(newObserver);
}

} // namespace palkeep::win32
