#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace palkeep::win32 {

// A name from the friends file (bytes in the system's code page) as the characters it
// stands for, cut after maxChars characters with an ellipsis: a list row or a message
// cannot lay out millions of characters in reasonable time.
std::wstring fromFileText(std::string_view bytes, std::size_t maxChars);

// Program text, paths and the system's reasons are UTF-8 inside the program.
std::wstring fromUtf8(std::string_view text);
std::string toUtf8(std::wstring_view text);

std::u16string_view asUtf16(std::wstring_view text);

// A window's or control's text.
std::wstring windowText(HWND window);

} // namespace palkeep::win32
