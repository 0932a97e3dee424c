#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace palkeep::win32 {

// Program text, paths and the system's reasons are UTF-8 inside the program.
std::wstring fromUtf8(std::string_view text);
std::string toUtf8(std::wstring_view text);

std::u16string_view asUtf16(std::wstring_view text);
std::wstring asWide(std::u16string_view text);

// A window's or control's text.
std::wstring windowText(HWND window);

} // namespace palkeep::win32
