#pragma once

#include <string>
#include <string_view>

// Names and other text on their way from the friends file to the screen.
namespace palkeep::text {

// What the user sees as one character: a code point (a surrogate pair is one) with the
// combining marks and joined code points that follow it.
std::size_t characterEnd(std::u16string_view text, std::size_t start);

// A name from the friends file (bytes in its code page) as the characters it stands for,
// cut after maxUnits UTF-16 units with an ellipsis: a list row cannot lay out millions of
// characters in reasonable time.
std::u16string fromFileText(std::string_view bytes, std::size_t maxUnits);

// The most characters of a name a message shows.
inline constexpr std::size_t longestNameInMessages = 64;

// The name as a message shows it: one longer than longestNameInMessages characters is cut
// with an ellipsis, never inside a character.
std::u16string nameForMessage(std::u16string_view name);

// The first character code page `page` cannot hold (with its marks), or an empty text when it
// can hold them all.
std::u16string firstCharacterOutsideCodePage(std::u16string_view text, int page);

// A code page by one plain name, the same everywhere: "Windows-1251 (Cyrillic)".
std::string codePageName(int page);

// A character (with its marks) as a message names it: in quotes where it prints, else by
// its code points ("U+2028"), which a box cannot show as a line break or as nothing.
std::string characterForMessage(std::u16string_view character);

} // namespace palkeep::text
