// The system code page names are stored in: Windows-1252 here, the ANSI code page on Windows
// (Windows-1252 on the machines the tests run on).
#include "friends/CodePage.h"

#include <doctest/doctest.h>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace palkeep;

TEST_CASE("every byte stands for one character that is stored as the same byte")
{
#ifdef _WIN32
    REQUIRE(GetACP() == 1252);
#endif
    for (int b = 0; b < 256; ++b) {
        CAPTURE(b);
        const std::string byte(1, static_cast<char>(b));
        const std::u16string text = codepage::decode(byte);
        REQUIRE(text.size() == 1);
        CHECK(codepage::encode(text) == byte);
    }
    CHECK(codepage::decode("Zo\xEB \x80\x81") == u"Zo\u00EB \u20AC\u0081");
}

TEST_CASE("a typed name is stored exactly or not at all")
{
    struct Case {
        std::u16string typed;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {u"", std::string()},
        {u"Zo\u00EB", std::string("Zo\xEB")},
        {u"\u20AC5", std::string("\x80" "5")},
        {u"\u0141ukasz", std::nullopt},      // no byte for it
        {u"\u0100nn", std::nullopt},         // a look-alike (A) would be a different name
        {u"\uFF21nn", std::nullopt},         // full-width A
        {u"\u221E", std::nullopt},           // infinity, not 8
        {u"Ann\U0001F600", std::nullopt},    // outside the basic plane
        {std::u16string(u"A\xD800" "B", 3), std::nullopt}, // half a surrogate pair
    };
    for (const Case& c : cases) {
        CAPTURE(c.typed.size());
        CHECK(codepage::encode(c.typed) == c.stored);
    }
}
