#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-8, the program's own text, to and from UTF-16, the text of Windows and of the list rows.
namespace palkeep::utf {

// Strict, for paths: nullopt when the bytes are not UTF-8 (a stray byte, an overlong or a
// surrogate form, past U+10FFFF), since a name guessed at would be another file's.
std::optional<std::u16string> toUtf16Strict(std::string_view utf8);

// Lenient, for text shown: each byte that begins no valid sequence becomes U+FFFD.
std::u16string toUtf16(std::string_view utf8);

// Half a surrogate pair stands for nothing and becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

} // namespace palkeep::utf
