/*
 * Converts between UTF-8 bytes and UTF-16 units one code point at a time. decode reads a single
 * sequence and rejects stray bytes, overlong forms, surrogates and values past U+10FFFF.
 * toUtf16Strict gives up on the first such sequence, while toUtf16 puts U+FFFD in its place and
 * moves on by one byte. append splits code points above U+FFFF into a surrogate pair, and toUtf8
 * joins pairs back together before choosing one to four bytes.
 */
#include "friends/Utf.h"

namespace palkeep::utf {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character that begins at `at`, and how many bytes it takes; nullopt for an invalid one.
std::optional<char32_t> decode(std::string_view bytes, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        ++at;
        return first;
    }
    // The lead byte's length, the bits it carries, and the least character that needs that
    // length: anything below is an overlong form.
    struct Lead {
        unsigned char mask;
        unsigned char bits;
        std::size_t length;
        char32_t least;
    };
    // The masks are disjoint, so at most one lead matches; continuation bytes 80..BF and bytes
    // F8..FF match none and are refused.
    static constexpr Lead leads[] = {{0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
    const Lead* lead = nullptr;
    for (const Lead& candidate : leads) {
        if ((first & candidate.mask) == candidate.bits)
            lead = &candidate;
    }
    if (!lead)
        return std::nullopt;
    const std::size_t length = lead->length;
    const char32_t least = lead->least;
    // The lead keeps only its payload bits: for E2 82 AC that is 2, then (2<<6)|2 = 0x82, then
    // (0x82<<6)|0x2C = 0x20AC.
    char32_t c = first & static_cast<unsigned char>(~lead->mask);
    if (at + length > bytes.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    // The position moves only on success, so each caller chooses how to step past a bad sequence.
    at += length;
    return c;
}

void append(std::u16string& text, char32_t c)
{
    if (c < 0x10000) {
        text += static_cast<char16_t>(c);
    } else {
        // U+1F600 less 0x10000 is 0xF600, giving the pair D83D DE00.
        c -= 0x10000;
        text += static_cast<char16_t>(0xD800 + (c >> 10));
        text += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

} // namespace

std::optional<std::u16string> toUtf16Strict(std::string_view utf8)
{
    std::u16string text;
    // Each byte yields at most one UTF-16 unit, since only four bytes make a pair.
    text.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> c = decode(utf8, at);
        if (!c)
            return std::nullopt;
        append(text, *c);
    }
    return text;
}

std::u16string toUtf16(std::string_view utf8)
{
    std::u16string text;
    text.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> c = decode(utf8, at);
        // Stepping one byte lets the next byte start afresh: E2 82 ( gives FFFD, FFFD, (.
        if (!c)
            ++at;
        append(text, c.value_or(replacement));
    }
    return text;
}

std::string toUtf8(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t c = text[at];
        if (isHighSurrogate(c) && at + 1 < text.size() && isLowSurrogate(text[at + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            ++at;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = replacement;
        }
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

} // namespace palkeep::utf
