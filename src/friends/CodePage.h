#pragma once

#include <optional>
#include <string>
#include <string_view>

// The system's 8-bit code page, which the friends file is written in: Windows-1252 here,
// the system's ANSI code page on Windows (Windows-1252 too on Western systems).
namespace palkeep::codepage {

// The characters the file's bytes stand for. Every byte has one, so nothing is lost on the
// way to the screen.
std::u16string decode(std::string_view bytes);

// The bytes for text, or no value when a character has no byte of its own in the code
// page: a look-alike substitute would change the name the user typed.
std::optional<std::string> encode(std::u16string_view text);

} // namespace palkeep::codepage
