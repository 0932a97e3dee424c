// The code pages by the system's own calls.
#include "friends/CodePage.h"

#include <windows.h>

#include <climits>

namespace palkeep::codepage {

Choice systemChoice()
{
    Choice choice;
    choice.page = static_cast<int>(GetACP());
    choice.origin = Choice::Origin::System;
    return choice;
}

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

// The conversion calls count in int: longer text is decoded in pieces.
constexpr std::size_t pieceSize = INT_MAX / 2;

// The characters for all of `bytes`, or no value when the code page leaves part undefined.
std::optional<std::u16string> decodeExactly(UINT page, std::string_view bytes)
{
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                        length);
    return text;
}

std::u16string decodePiece(UINT page, std::string_view bytes)
{
    if (bytes.empty())
        return {};
    if (auto text = decodeExactly(page, bytes))
        return *text;
    // A character at a time: the shortest sequence the code page defines, else a stand-in for
    // the one byte, so that a letter after a stray lead byte still shows.
    CPINFO info{};
    const std::size_t longest = GetCPInfo(page, &info) ? info.MaxCharSize : 2;
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t size = 1;
        std::optional<std::u16string> character;
        for (; size <= longest && at + size <= bytes.size() && !character; ++size)
            character = decodeExactly(page, bytes.substr(at, size));
        if (character) {
            text += *character;
            at += size - 1;
        } else {
            text += standIn;
            ++at;
        }
    }
    return text;
}

} // namespace

std::u16string decodeIn(int page, std::string_view bytes)
{
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
        text += decodePiece(static_cast<UINT>(page), bytes.substr(at, pieceSize));
    // A user-defined area's private-use characters show as nothing: a stand-in shows them.
    for (char16_t& ch : text)
        if (ch >= 0xE000 && ch <= 0xF8FF)
            ch = standIn;
    return text;
}

std::optional<std::string> encodeIn(int page, std::u16string_view text)
{
    if (text.empty())
        return std::string();
    if (text.size() > pieceSize)
        return std::nullopt;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    // UTF-8 has no best fit to turn off and no default character to report.
    const bool utf8 = page == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* reportDefault = utf8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(static_cast<UINT>(page), flags, wide, size, nullptr, 0, nullptr,
                                           reportDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(static_cast<UINT>(page), flags, wide, size, bytes.data(), length, nullptr, reportDefault);
    // Some code pages give a character bytes that read back as another one without saying
    // so; only an exact way back keeps the name as typed.
    if (usedDefault || decodeIn(page, bytes) != text)
        return std::nullopt;
    return bytes;
}

} // namespace palkeep::codepage
