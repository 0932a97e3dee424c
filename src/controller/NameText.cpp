/*
 * Prepares UTF-16 text for messages. It decodes file bytes with a length cap, shortens names,
 * finds the first character a code page cannot hold, names code pages, and shows one character
 * either quoted or as U+ codes. characterEnd is the shared step. It treats a code point plus any
 * marks, selectors and joined code points after it as one character, and nameForMessage and
 * firstCharacterOutsideCodePage walk text with it. Every cut ends with an ellipsis.
 */
#include "controller/NameText.h"

#include "friends/CodePage.h"
#include "friends/Utf.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace palkeep::text {

namespace {

constexpr char16_t ellipsis = u'\u2026';

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Marks drawn onto the character before them, and the selectors and joiner that bind to it.
bool bindsToPrevious(char16_t unit)
{
    return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x1AB0 && unit <= 0x1AFF)
        || (unit >= 0x1DC0 && unit <= 0x1DFF) || (unit >= 0x20D0 && unit <= 0x20FF)
        || (unit >= 0xFE00 && unit <= 0xFE0F) || (unit >= 0xFE20 && unit <= 0xFE2F) || unit == 0x200D;
}

// A high surrogate followed by a low one spans two units. A lone surrogate counts as one unit, so
// callers' loops always advance.
std::size_t codePointEnd(std::u16string_view text, std::size_t at)
{
    if (isHighSurrogate(text[at]) && at + 1 < text.size() && isLowSurrogate(text[at + 1]))
        return at + 2;
    return at + 1;
}

} // namespace

// A start at or past the end gives the size. For "a", U+200D, "b" the result is 3: after the
// joiner, the code point that follows is taken too.
std::size_t characterEnd(std::u16string_view text, std::size_t start)
{
    if (start >= text.size())
        return text.size();
    std::size_t end = codePointEnd(text, start);
    while (end < text.size() && bindsToPrevious(text[end])) {
        const bool joiner = text[end] == 0x200D;
        end = codePointEnd(text, end);
        if (joiner && end < text.size())
            end = codePointEnd(text, end);
    }
    return end;
}

// Decoding stops at maxUnits * 4 bytes. When that dropped bytes or decoded more than maxUnits
// units, the first maxUnits units are kept and the ellipsis added, so the result can be maxUnits +
// 1 units long. For example, maxUnits 3 and "abcd" give "abc…".
std::u16string fromFileText(std::string_view bytes, std::size_t maxUnits)
{
    // No code page takes more than four bytes for a character.
    const std::string_view start = bytes.substr(0, maxUnits * 4);
    std::u16string text = codepage::decode(start);
    if (text.size() > maxUnits || start.size() < bytes.size()) {
        std::size_t keep = std::min(text.size(), maxUnits);
        // Steps back one unit so the cut never leaves a high surrogate without its low half.
        if (keep > 0 && keep < text.size() && isLowSurrogate(text[keep]) && isHighSurrogate(text[keep - 1]))
            --keep;
        text.resize(keep);
        text += ellipsis;
    }
    return text;
}

// A name of exactly longestNameInMessages characters comes back whole. A longer one keeps one
// character fewer, plus the ellipsis. With a limit of 3, "abcd" records keep = 2 at the third
// character and returns "ab…".
std::u16string nameForMessage(std::u16string_view name)
{
    std::size_t count = 0;
    std::size_t keep = 0; // where the cut goes if there is one: one character fewer, for the ellipsis
    for (std::size_t at = 0; at < name.size(); at = characterEnd(name, at)) {
        ++count;
        if (count == longestNameInMessages)
            keep = at;
        if (count > longestNameInMessages)
            return std::u16string(name.substr(0, keep)) + ellipsis;
    }
    return std::u16string(name);
}

// Each whole character, marks included, is tried in the page. An empty result means every
// character encodes.
std::u16string firstCharacterOutsideCodePage(std::u16string_view text, int page)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = characterEnd(text, at);
        if (!codepage::encodeIn(page, text.substr(at, end - at)))
            return std::u16string(text.substr(at, end - at));
        at = end;
    }
    return {};
}

// For example, 1252 gives "Windows-1252 (Western)". A page not listed gets only "Windows-" and its
// number.
std::string codePageName(int page)
{
    const char* language = nullptr;
    switch (page) {
    case 874:
        language = "Thai";
        break;
    case 932:
        language = "Japanese";
        break;
    case 936:
        language = "Simplified Chinese";
        break;
    case 949:
        language = "Korean";
        break;
    case 950:
        language = "Traditional Chinese";
        break;
    case 1250:
        language = "Central European";
        break;
    case 1251:
        language = "Cyrillic";
        break;
    case 1252:
        language = "Western";
        break;
    case 1253:
        language = "Greek";
        break;
    case 1254:
        language = "Turkish";
        break;
    case 1255:
        language = "Hebrew";
        break;
    case 1256:
        language = "Arabic";
        break;
    case 1257:
        language = "Baltic";
        break;
    case 1258:
        language = "Vietnamese";
        break;
    case 65001:
        language = "UTF-8";
        break;
    }
    const std::string name = "Windows-" + std::to_string(page);
    return language ? name + " (" + language + ")" : name;
}

} // namespace palkeep::text

namespace palkeep::text {

namespace {

// Code points that show as nothing, as blank space or as a line break.
bool printsNothing(char32_t c)
{
    // Each pair is an inclusive first and last code point.
    constexpr std::pair<char32_t, char32_t> silent[] = {
        {0x0000, 0x0020}, {0x007F, 0x00A0},   {0x00AD, 0x00AD},    {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},
        {0x1680, 0x1680}, {0x180B, 0x180E},   {0x2000, 0x200F},    {0x2028, 0x202F}, {0x205F, 0x206F}, {0x3000, 0x3000},
        {0x3164, 0x3164}, {0xD800, 0xDFFF},   {0xE000, 0xF8FF},    {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0},
        {0xFFF0, 0xFFFB}, {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
    };
    for (const auto& [first, last] : silent)
        if (c >= first && c <= last)
            return true;
    return false;
}

} // namespace

// A character whose first code point prints nothing, or whose first unit is a mark, is shown as
// codes. For example, a tab gives "U+0009" and a lone U+0301 gives "U+0301". "%04X" pads to four
// digits, so code points above U+FFFF show five or six.
std::string characterForMessage(std::u16string_view character)
{
    std::vector<char32_t> points;
    for (std::size_t at = 0; at < character.size();) {
        const std::size_t end = codePointEnd(character, at);
        char32_t c = character[at];
        // Joins a surrogate pair into one code point. For example, D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600.
        if (end - at == 2)
            c = 0x10000 + ((c - 0xD800) << 10) + (character[at + 1] - 0xDC00);
        points.push_back(c);
        at = end;
    }
    // A mark with nothing before it to sit on shows as nothing too.
    if (!points.empty() && !printsNothing(points.front()) && !bindsToPrevious(character.front()))
        return "\"" + utf::toUtf8(character) + "\"";
    std::string codes;
    for (const char32_t c : points) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        codes += (codes.empty() ? "" : " ") + std::string(code);
    }
    return codes;
}

} // namespace palkeep::text
