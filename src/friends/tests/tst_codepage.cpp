// The code page names are stored in: which one the environment gives, as Wine chooses it, and
// each one's conversions, against the system's own converter and against names in it.
#include "friends/CodePage.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <iconv.h>
#endif

using namespace palkeep;
using Origin = codepage::Choice::Origin;

namespace {

std::string hex(std::u16string_view text)
{
    std::string out;
    for (const char16_t ch : text) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X ", static_cast<unsigned>(ch));
        out += code;
    }
    return out;
}

std::string hexBytes(std::string_view bytes)
{
    std::string out;
    for (const char byte : bytes) {
        char code[8];
        std::snprintf(code, sizeof code, "%02X ", static_cast<unsigned char>(byte));
        out += code;
    }
    return out;
}

// The system's own Windows-1252 converter, as a second opinion: no value when it has no
// character for the byte.
#ifdef _WIN32
std::optional<char16_t> systemCharacter(unsigned char byte)
{
    const char in = static_cast<char>(byte);
    wchar_t out[2] = {};
    if (MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, &in, 1, out, 2) != 1)
        return std::nullopt;
    return static_cast<char16_t>(out[0]);
}
#else
std::optional<char16_t> systemCharacter(unsigned char byte)
{
    const iconv_t converter = iconv_open("UTF-16LE", "WINDOWS-1252");
    REQUIRE(converter != reinterpret_cast<iconv_t>(-1));
    char in = static_cast<char>(byte);
    char out[4] = {};
    char* inPos = &in;
    char* outPos = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t converted = iconv(converter, &inPos, &inLeft, &outPos, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1) || outPos != out + 2)
        return std::nullopt;
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
}
#endif

bool isDoubleByte(int page)
{
    return page == 932 || page == 936 || page == 949 || page == 950;
}

} // namespace

TEST_CASE("the environment gives the code page Wine gives the service")
{
    using Env = std::map<std::string, std::string>;
    const struct {
        Env env;
        bool installed;
        codepage::Choice choice;
    } rows[] = {
        {{{"LANG", "en_US.UTF-8"}}, true, {1252, Origin::Locale, "LANG", "en_US.UTF-8"}},
        {{{"LANG", "de_DE.UTF-8"}}, true, {1252, Origin::Locale, "LANG", "de_DE.UTF-8"}},
        {{{"LANG", "C"}}, true, {1252, Origin::Locale, "LANG", "C"}},
        {{{"LANG", "C.UTF-8"}}, true, {1252, Origin::Locale, "LANG", "C.UTF-8"}},
        {{{"LANG", "ru_RU.UTF-8"}}, true, {1251, Origin::Locale, "LANG", "ru_RU.UTF-8"}},
        {{{"LANG", "pl_PL.UTF-8"}}, true, {1250, Origin::Locale, "LANG", "pl_PL.UTF-8"}},
        {{{"LANG", "el_GR.UTF-8"}}, true, {1253, Origin::Locale, "LANG", "el_GR.UTF-8"}},
        {{{"LANG", "ja_JP.UTF-8"}}, true, {932, Origin::Locale, "LANG", "ja_JP.UTF-8"}},
        {{{"LANG", "zh_TW.UTF-8"}}, true, {950, Origin::Locale, "LANG", "zh_TW.UTF-8"}},
        {{{"LANG", "zh_CN.GB18030"}}, true, {936, Origin::Locale, "LANG", "zh_CN.GB18030"}},
        {{{"LANG", "ko_KR.UTF-8"}}, true, {949, Origin::Locale, "LANG", "ko_KR.UTF-8"}},
        {{{"LANG", "th_TH.UTF-8"}}, true, {874, Origin::Locale, "LANG", "th_TH.UTF-8"}},
        {{{"LANG", "he_IL.UTF-8"}}, true, {1255, Origin::Locale, "LANG", "he_IL.UTF-8"}},
        {{{"LANG", "tr_TR.UTF-8"}}, true, {1254, Origin::Locale, "LANG", "tr_TR.UTF-8"}},
        {{{"LANG", "ar_EG.UTF-8"}}, true, {1256, Origin::Locale, "LANG", "ar_EG.UTF-8"}},
        {{{"LANG", "lt_LT.UTF-8"}}, true, {1257, Origin::Locale, "LANG", "lt_LT.UTF-8"}},
        {{{"LANG", "vi_VN.UTF-8"}}, true, {1258, Origin::Locale, "LANG", "vi_VN.UTF-8"}},
        {{{"LANG", "ru_RU.KOI8-R"}}, true, {1251, Origin::Locale, "LANG", "ru_RU.KOI8-R"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_CTYPE", "ru_RU.UTF-8"}},
         true,
         {1251, Origin::Locale, "LC_CTYPE", "ru_RU.UTF-8"}},
        {{{"LANG", "ru_RU.UTF-8"}, {"LC_CTYPE", "en_US.UTF-8"}},
         true,
         {1252, Origin::Locale, "LC_CTYPE", "en_US.UTF-8"}},
        {{{"LANG", "pl_PL.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}}, true, {932, Origin::Locale, "LC_ALL", "ja_JP.UTF-8"}},
        {{{"LANG", "pl_PL.UTF-8"}, {"LC_CTYPE", ""}}, true, {1250, Origin::Locale, "LANG", "pl_PL.UTF-8"}},
        // Windows names a script where glibc has a modifier; a territory Windows gives no
        // locale of its own (Serbia without a script, Russian in Ukraine) is no locale.
        {{{"LANG", "sr_RS.UTF-8@latin"}}, true, {1250, Origin::Locale, "LANG", "sr_RS.UTF-8@latin"}},
        {{{"LANG", "sr_RS@cyrillic"}}, true, {1251, Origin::Locale, "LANG", "sr_RS@cyrillic"}},
        {{{"LANG", "sr_RS.UTF-8"}}, true, {1252, Origin::Locale, "LANG", "sr_RS.UTF-8"}},
        {{{"LANG", "ru_UA.UTF-8"}}, true, {1252, Origin::Locale, "LANG", "ru_UA.UTF-8"}},
        {{{"LANG", "tg_TJ.UTF-8"}}, true, {1251, Origin::Locale, "LANG", "tg_TJ.UTF-8"}},
        {{{"LANG", "ru.UTF-8"}}, true, {1251, Origin::Locale, "LANG", "ru.UTF-8"}},
        {{{"LANG", "xx_YY.UTF-8"}}, true, {1252, Origin::Locale, "LANG", "xx_YY.UTF-8"}},
        // Locales Windows gives no ANSI code page: Wine gives them UTF-8.
        {{{"LANG", "hi_IN.UTF-8"}}, true, {65001, Origin::Locale, "LANG", "hi_IN.UTF-8"}},
        {{{"LANG", "ka_GE.UTF-8"}}, true, {65001, Origin::Locale, "LANG", "ka_GE.UTF-8"}},
        // A locale the C library cannot load leaves the C locale, but Wine reads LC_ALL itself.
        {{{"LANG", "ru_RU.UTF-8"}}, false, {1252, Origin::LocaleMissing, "LANG", "ru_RU.UTF-8"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_CTYPE", "ru_RU.UTF-8"}},
         false,
         {1252, Origin::LocaleMissing, "LC_CTYPE", "ru_RU.UTF-8"}},
        {{{"LC_ALL", "ru_RU.UTF-8"}}, false, {1251, Origin::Locale, "LC_ALL", "ru_RU.UTF-8"}},
        {{}, true, {1252, Origin::NoLocale, "", ""}},
        {{{"LANG", ""}, {"LC_ALL", ""}}, true, {1252, Origin::NoLocale, "", ""}},
    };
    for (const auto& row : rows) {
        std::string shown;
        for (const auto& [name, value] : row.env)
            shown += name + "=" + value + " ";
        CAPTURE(shown);
        CAPTURE(row.installed);
        const codepage::Choice choice = codepage::choiceFor(
            [&row](const char* name) {
                const auto it = row.env.find(name);
                return it == row.env.end() ? nullptr : it->second.c_str();
            },
            row.installed);
        CHECK(choice.page == row.choice.page);
        CHECK(choice == row.choice);
    }
}

TEST_CASE("names in each code page show as written and are stored in the same bytes")
{
    const struct {
        int page;
        std::u16string name;
        std::string bytes;
    } rows[] = {
        {1252, u"Zo\u00EB \u20AC\u0081", "Zo\xEB \x80\x81"},
        {1252, u"\u008D\u008F\u0090\u009D", "\x8D\x8F\x90\x9D"},
        {1251, u"\u0418\u0432\u0430\u043D", "\xC8\xE2\xE0\xED"},                               // Иван
        {1251, u"\u041F\u0435\u0442\u0440", "\xCF\xE5\xF2\xF0"},                               // Петр
        {1250, u"\u0141ukasz \u0151\u0159", "\xA3ukasz \xF5\xF8"},                             // Łukasz ő ř
        {1253, u"\u0393\u03B9\u03CE\u03C1\u03B3\u03BF\u03C2", "\xC3\xE9\xFE\xF1\xE3\xEF\xF2"}, // Γιώργος
        {1254, u"A\u011Fa \u015Fi",
         "A\xF0"
         "a \xFEi"},                                              // Ağa şi
        {1255, u"\u05D3\u05D5\u05D3", "\xE3\xE5\xE3"},            // דוד
        {1256, u"\u0639\u0644\u064A", "\xDA\xE1\xED"},            // علي
        {1257, u"J\u0101nis", "J\xE2nis"},                        // Jānis
        {1258, u"Vi\u00EA\u0323t", "Vi\xEA\xF2t"},                // a letter and its mark
        {874, u"\u0E2A\u0E21", "\xCA\xC1"},                       // สม
        {932, u"\u7530\u4E2D", "\x93\x63\x92\x86"},               // 田中
        {932, u"\uFF76\u30AB", "\xB6\x83\x4A"},                   // ｶカ: one byte, two bytes
        {936, u"\u738B\u5C0F\u660E", "\xCD\xF5\xD0\xA1\xC3\xF7"}, // 王小明
        {949, u"\uAE40\uBBFC\uC218", "\xB1\xE8\xB9\xCE\xBC\xF6"}, // 김민수
        {950, u"\u9673\u5927\u6587", "\xB3\xAF\xA4\x6A\xA4\xE5"}, // 陳大文
        {65001, u"\u0939\u093F\u0928\u094D\u0926\u0940 \U0001F600",
         "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80 \xF0\x9F\x98\x80"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.page);
        CAPTURE(hexBytes(row.bytes));
        CHECK(hex(codepage::decodeIn(row.page, row.bytes)) == hex(row.name));
        const std::optional<std::string> stored = codepage::encodeIn(row.page, row.name);
        REQUIRE(stored.has_value());
        CHECK(hexBytes(*stored) == hexBytes(row.bytes));
    }
}

TEST_CASE("a byte or sequence a code page does not define shows as one stand-in per byte")
{
    const std::u16string X(1, codepage::standIn);
    const struct {
        int page;
        std::string bytes;
        std::u16string shown;
    } rows[] = {
        {1253,
         "A\xAA"
         "B\xD2\xFF",
         u"A" + X + u"B" + X + X},
        {1255, "\xD9\xDA\xFB", X + X + X},
        {1257, "\xA1\xA5", X + X},
        {874, "\xDB\xFC\xFF", X + X + X},
        {932, "\x81", X},           // a lone lead byte at the end
        {932, "\x81 A", X + u" A"}, // a lead byte before a space: the space stays
        {932,
         "\x81\x7F"
         "A",
         X + u"\u007FA"},                         // a trail byte the lead takes no pair with
        {932, "\xA0\xFD\xFE\xFF", X + X + X + X}, // single bytes Windows leaves out
        {936, "\xFF\x81", X + X},
        {949, "\xC9\x41", X + u"A"},
        {950, "\xA1", X},
        {65001, "\xC3(\xE2\x82\xFF", X + u"(" + X + X + X},
        {65001, "\xED\xA0\x80", X + X + X}, // half a surrogate pair, encoded
    };
    for (const auto& row : rows) {
        CAPTURE(row.page);
        CAPTURE(hexBytes(row.bytes));
        CHECK(hex(codepage::decodeIn(row.page, row.bytes)) == hex(row.shown));
    }
}

TEST_CASE("a typed character is taken only when its bytes read back as exactly that character")
{
    const struct {
        int page;
        std::u16string typed;
    } refused[] = {
        {1252, u"\u0141ukasz"},   // no byte for it
        {1252, u"\u0100nn"},      // a look-alike (A) would be a different name
        {1252, u"\uFF21nn"},      // full-width A
        {1252, u"\u221E"},        // infinity, not 8
        {1252, u"Ann\U0001F600"}, // outside the basic plane
        {1252,
         std::u16string(u"A\xD800"
                        "B",
                        3)}, // half a surrogate pair
        {1252, u"\u0080"},   // a C1 control the euro sign's byte replaces
        {1251, u"\u00E9"},
        {1258, u"\u1EBF"}, // glibc would write EA EC, which reads back as two
        {932, u"\u20AC"},
        {932, u"\u00A5"}, // the yen sign's look-alike byte is the backslash
        {936, u"\u0416\uFFFD"},
        {65001, std::u16string(u"A\xDC00", 2)},
    };
    for (const auto& row : refused) {
        CAPTURE(row.page);
        CAPTURE(hex(row.typed));
        CHECK(codepage::encodeIn(row.page, row.typed) == std::nullopt);
    }
    CHECK(codepage::encodeIn(1252, u"") == std::string());
}

TEST_CASE("every byte of Windows-1252 reads as the character the system reads it as")
{
    // glibc leaves five bytes undefined that Windows reads as the C1 controls of the same value.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        CAPTURE(b);
        const std::optional<char16_t> expected = systemCharacter(byte);
        const char16_t shown = codepage::decodeIn(1252, std::string(1, static_cast<char>(byte)))[0];
        if (expected)
            CHECK(unsigned(shown) == unsigned(*expected));
        else
            CHECK(unsigned(shown) == unsigned(b));
    }
}

TEST_CASE("in every code page each character has bytes exactly when bytes read back as it")
{
    for (const int page : codepage::knownPages) {
        CAPTURE(page);
        // Every byte and (for the double-byte pages) every pair the page defines is stored as
        // itself, or (the double-byte pages read some characters from two places, such as NEC's
        // and IBM's rows of Windows-932) as the other sequence for the same character.
        std::map<char16_t, std::vector<std::string>> bytesFor;
        std::vector<std::string> sequences;
        for (int b = 0; b < 256; ++b) {
            sequences.emplace_back(1, static_cast<char>(b));
            if (isDoubleByte(page) && b >= 0x81)
                for (int t = 0x40; t < 256; ++t)
                    sequences.push_back({static_cast<char>(b), static_cast<char>(t)});
        }
        int defined = 0;
        for (const std::string& bytes : sequences) {
            const std::u16string text = codepage::decodeIn(page, bytes);
            if (text.size() == 1 && text[0] != codepage::standIn) {
                ++defined;
                bytesFor[text[0]].push_back(bytes);
            }
        }
        for (const auto& [ch, all] : bytesFor) {
            CAPTURE(hexBytes(all.front()));
            const std::optional<std::string> stored = codepage::encodeIn(page, std::u16string(1, ch));
            REQUIRE(stored.has_value());
            CHECK(std::find(all.begin(), all.end(), *stored) != all.end());
            if (!isDoubleByte(page))
                CHECK(all.size() == 1);
        }
        CHECK(defined >= (page == 65001 ? 128 : isDoubleByte(page) ? 7000 : 200));
        if (page == 65001)
            continue;
        // And no other character of the basic plane has bytes.
        for (int ch = 0x80; ch < 0x10000; ++ch) {
            const std::u16string typed(1, static_cast<char16_t>(ch));
            const auto it = bytesFor.find(static_cast<char16_t>(ch));
            if (it == bytesFor.end() && !(page == 1258 && ch >= 0x0300 && ch < 0x0370)) {
                CAPTURE(ch);
                CHECK(codepage::encodeIn(page, typed) == std::nullopt);
            }
        }
    }
}
