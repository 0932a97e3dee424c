/*
 * Checks the conversions between UTF-16 and UTF-8: toUtf8 writes a lone surrogate as the bytes of
 * U+FFFD, toUtf16 replaces malformed bytes with U+FFFD, and toUtf16Strict gives no value for them.
 */
#include <doctest/doctest.h>
#include "friends/Utf.h"

#include <string>

using namespace palkeep;

TEST_CASE("text reaches the windows as UTF-8")
{
    CHECK(utf::toUtf8(u"A\u00EB\u20AC\U0001F600") == "A\xC3\xAB\xE2\x82\xAC\xF0\x9F\x98\x80");
    CHECK(utf::toUtf8(std::u16string(1, u'\xD800')) == "\xEF\xBF\xBD");
    // The literal is split so that b is not read as one more hex digit of \xBD.
    CHECK(utf::toUtf8(std::u16string(u"a\xDC00") + u"b") == "a\xEF\xBF\xBD" "b");
}

TEST_CASE("UTF-8 to UTF-16: valid text either way, bad bytes refused for paths and replaced for text shown")
{
    const std::u16string valid = u"A\u00EB\u20AC\U0001F600";
    const std::string validBytes = "A\xC3\xAB\xE2\x82\xAC\xF0\x9F\x98\x80";
    CHECK(utf::toUtf16Strict(validBytes) == valid);
    CHECK(utf::toUtf16(validBytes) == valid);
    CHECK(utf::toUtf16Strict("") == std::u16string());

    // Each bad byte becomes its own U+FFFD: the cut-short E2 82 gives two, a written-out
    // surrogate's three bytes give three, and F4 90 80 80 gives four.
    const struct {
        const char* what;
        std::string bytes;
        std::u16string shown;
    } bad[] = {
        {"a stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"a byte no sequence begins with", "a\xFFz", u"a\uFFFDz"},
        {"a sequence cut short", "a\xE2\x82z", u"a\uFFFD\uFFFDz"},
        {"a sequence cut short at the end", "a\xF0\x9F", u"a\uFFFD\uFFFD"},
        {"an overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"a surrogate written out", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& row : bad) {
        CAPTURE(row.what);
        CHECK_FALSE(utf::toUtf16Strict(row.bytes));
        CHECK(utf::toUtf16(row.bytes) == row.shown);
    }
}
