/*
 * Maps Windows-1252 bytes to UTF-16 and back: bytes outside 0x80 to 0x9F equal their code points,
 * and those 32 bytes go through one table that encoding searches in reverse.
 */
#include "friends/Cp1252.h"

namespace palkeep::cp1252 {

namespace {

// Bytes 0x80 to 0x9F; every other byte stands for the code point of the same value.
constexpr char16_t highControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t toUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? highControls[byte - 0x80] : char16_t(byte);
}

std::optional<unsigned char> fromUnicode(char16_t ch)
{
    // U+0080 to U+009F are not passed straight through: only those found in the table have a byte,
    // so U+0081 gives 0x81 but U+0080 gives no value.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<unsigned char>(ch);
    for (int i = 0; i < 32; ++i) {
        if (highControls[i] == ch)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::optional<std::string> encode(std::u16string_view text)
{
    std::string bytes(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = fromUnicode(text[i]);
        // One character without a byte fails the whole text, e.g. U+20AC gives 0x80 but U+4E00
        // ends the encoding with no value.
        if (!byte)
            return std::nullopt;
        bytes[i] = static_cast<char>(*byte);
    }
    return bytes;
}

} // namespace palkeep::cp1252
