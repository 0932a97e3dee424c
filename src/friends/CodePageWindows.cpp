#include "friends/CodePage.h"

#include <windows.h>

#include <climits>

namespace palkeep::codepage {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

// The conversion calls count in int: longer text is decoded in pieces.
constexpr std::size_t pieceSize = INT_MAX / 2;

std::u16string decodePiece(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}

} // namespace

std::u16string decode(std::string_view bytes)
{
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
        text += decodePiece(bytes.substr(at, pieceSize));
    return text;
}

std::optional<std::string> encode(std::u16string_view text)
{
    if (text.empty())
        return std::string();
    if (text.size() > pieceSize)
        return std::nullopt;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, size, bytes.data(), length, nullptr, &usedDefault);
    // Some code pages give a character bytes that read back as another one without saying
    // so; only an exact way back keeps the name as typed.
    if (usedDefault || decode(bytes) != text)
        return std::nullopt;
    return bytes;
}

} // namespace palkeep::codepage
