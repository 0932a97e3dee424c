#pragma once

#include "layout/WindowTables.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

namespace palkeep::win32 {

namespace detail {
// An ASCII text of the tables as a wide one, made when the program is compiled.
template <std::size_t N>
struct WideAscii {
    wchar_t text[N];
};
template <std::size_t N>
constexpr WideAscii<N> widened(const char (&ascii)[N])
{
    WideAscii<N> wide{};
    for (std::size_t i = 0; i < N; ++i)
        wide.text[i] = ascii[i] > 0 ? static_cast<wchar_t>(ascii[i]) : (ascii[i] == 0 ? L'\0' : throw "not ASCII");
    return wide;
}
inline constexpr WideAscii messageTitle = widened(layout::messageTitle);
} // namespace detail

inline constexpr const wchar_t* MessageTitle = detail::messageTitle.text;

// The one way the program tells the user something: a modal box with the text, one OK
// button, no icon, titled MessageTitle. Returns once the user pressed OK.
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
