#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace palkeep::win32 {

inline constexpr wchar_t MessageTitle[] = L"MS-Palkeep";

// The one way the program tells the user something: a modal box with the text, one OK
// button, no icon, titled "MS-Palkeep". Returns once the user pressed OK.
void showMessage(HWND owner, const std::wstring& text);

// The same box asking a question with Yes and No; true when the user chose Yes. No is the
// default and Escape answers it, so a hasty key press changes nothing.
bool askQuestion(HWND owner, const std::wstring& text);

// Test seam: while set, every message and question goes to the observer instead of a box.
// Its return is the user's answer to a question (and is ignored for a message, where the
// call stands for the user pressing OK). Pass nullptr to show boxes again.
enum class MessageKind { Message, Question };
using MessageObserver = std::function<bool(const std::wstring& text, MessageKind kind)>;
void setMessageObserver(MessageObserver observer);

} // namespace palkeep::win32
