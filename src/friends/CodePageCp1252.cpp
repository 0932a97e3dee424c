/*
 * Gives the code page functions for a build fixed to Windows-1252, one character per byte, so text
 * and bytes keep equal length.
 */
#include "friends/CodePage.h"

#include "friends/Cp1252.h"

namespace palkeep::codepage {

std::u16string decode(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = cp1252::toUnicode(static_cast<unsigned char>(bytes[i]));
    return text;
}

std::optional<std::string> encode(std::u16string_view text)
{
    return cp1252::encode(text);
}

} // namespace palkeep::codepage
