#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The 8-bit code page the friends file is written in: the Windows ANSI code page the service
// gets. On Windows that is the system's; under Wine it comes from the locale, so on Linux it
// is chosen the way Wine chooses it. --code-page chooses another one. Names stay bytes: the
// code page only decides what a name shows, what a typed name becomes, and what is refused.
namespace palkeep::codepage {

// The code pages palkeep converts on every system: the Windows ANSI code pages (874, 932,
// 936, 949, 950, 1250 to 1258) and UTF-8 (65001), which Wine gives a locale that Windows
// gives no ANSI code page.
bool known(int page);
inline constexpr int knownPages[] = {874,  932,  936,  949,  950,  1250, 1251, 1252,
                                     1253, 1254, 1255, 1256, 1257, 1258, 65001};

// What stands for a byte or sequence the code page does not define, one for each such byte,
// so that the name shows where it is; the bytes themselves stay as they are.
inline constexpr char16_t standIn = u'\uFFFD';

// Which code page is in use, and why.
struct Choice {
    enum class Origin {
        Option,        // --code-page
        System,        // Windows: the system's ANSI code page
        Locale,        // the locale `variable`=`value` gives it
        NoLocale,      // LC_ALL, LC_CTYPE and LANG are all empty: Windows-1252
        LocaleMissing, // the environment names a locale that is not installed: Windows-1252
    };
    int page = 1252;
    Origin origin = Origin::NoLocale;
    std::string variable; // LC_ALL, LC_CTYPE or LANG, for Locale and LocaleMissing
    std::string value;
    bool operator==(const Choice& other) const;
};

// The choice Wine makes for a process started in this environment (`lookUp` gives a variable's
// value or null): the effective LC_CTYPE locale as the C library resolves LC_ALL, LC_CTYPE and
// LANG. `installed` says whether the C library can load that locale; when it cannot, the
// locale counts as none, except that Wine still honours LC_ALL.
Choice choiceFor(const std::function<const char*(const char*)>& lookUp, bool installed);

// The ANSI code page Wine gives a locale name ("ru_RU.UTF-8", "sr_RS@latin"), as Windows
// assigns it to the language, script and territory: 1252 for a locale Windows does not know,
// 65001 for one Windows gives no ANSI code page.
int pageForLocale(std::string_view name);

// --code-page: use `page` (a known one) instead. Called once, before any name is converted.
void choose(int page);

// The code page in use: chosen on first use, from choose() or from this process's environment
// (the system's on Windows), and kept.
const Choice& chosen();

// The characters the bytes stand for in the code page in use; a byte or sequence the code
// page does not define becomes one standIn per byte.
std::u16string decode(std::string_view bytes);

// The bytes for the text in the code page in use, or no value when a character has no bytes
// that read back as exactly that character: a look-alike would change the name typed.
std::optional<std::string> encode(std::u16string_view text);

// The same in a given known code page.
std::u16string decodeIn(int page, std::string_view bytes);
std::optional<std::string> encodeIn(int page, std::u16string_view text);

} // namespace palkeep::codepage
