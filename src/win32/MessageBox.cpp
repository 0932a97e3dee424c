#include "win32/MessageBox.h"

namespace palkeep::win32 {

namespace {

MessageObserver& observer()
{
    static MessageObserver instance;
    return instance;
}

} // namespace

void showMessage(HWND owner, const std::wstring& text)
{
    if (observer()) {
        observer()(text, MessageKind::Message);
        return;
    }
    MessageBoxW(owner, text.c_str(), MessageTitle, MB_OK);
}

bool askQuestion(HWND owner, const std::wstring& text)
{
    if (observer())
        return observer()(text, MessageKind::Question);
    return MessageBoxW(owner, text.c_str(), MessageTitle, MB_YESNO) == IDYES;
}

void setMessageObserver(MessageObserver newObserver)
{
    observer() = std::move(newObserver);
}

} // namespace palkeep::win32
