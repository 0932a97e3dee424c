#include "win32/Text.h"

#include "friends/Utf.h"

namespace palkeep::win32 {

// Window text is shown whatever it holds: a byte that is not UTF-8 shows as U+FFFD.
std::wstring fromUtf8(std::string_view text)
{
    return asWide(utf::toUtf16(text));
}

std::string toUtf8(std::wstring_view text)
{
    return utf::toUtf8(asUtf16(text));
}

std::u16string_view asUtf16(std::wstring_view text)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

std::wstring asWide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

std::wstring windowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace palkeep::win32
