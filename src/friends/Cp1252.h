#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows-1252, the code page the friends file is shared in. Every byte has a character:
// the five bytes the code page leaves undefined map to the C1 controls of the same value,
// so any file survives a load and a save byte for byte.
namespace palkeep::cp1252 {

char16_t toUnicode(unsigned char byte);

// No value when the code page has no byte for the character.
std::optional<unsigned char> fromUnicode(char16_t ch);

std::optional<std::string> encode(std::u16string_view text);

} // namespace palkeep::cp1252
