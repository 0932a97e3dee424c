// Which code page a locale gives, as Wine chooses it. Only the Linux program chooses so; it
// is a file of its own so that the Windows program, which asks the system, links none of it.
#include "friends/CodePage.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace palkeep::codepage {

namespace {

struct LocalePages {
    int page;
    const char* names; // Windows locale names in lower case, each followed by a space
};

// The locales whose ANSI code page is not 1252, by Windows name, as Wine 8 answers GetACP()
// for them (codepage_probe locales, and GetACP() for each of the C library's locales): a
// locale without a Windows locale number of its own gets 1252, one Windows gives no ANSI
// code page gets 65001. A "_suffix" is a sort order.
constexpr LocalePages localePages[] = {
    {874, "th th-th "},
    {932, "ja ja-jp ja-jp_radstr "},
    {936, "zh zh-cn zh-cn_phoneb zh-cn_stroke zh-hans zh-sg zh-sg_phoneb zh-sg_stroke "},
    {949, "ko ko-kr "},
    {950, "zh-hant zh-hk zh-hk_radstr zh-mo zh-mo_radstr zh-mo_stroke zh-tw zh-tw_pronun zh-tw_radstr "},
    {1250,
     "bs bs-latn bs-latn-ba cs cs-cz hr hr-ba hr-hr hu hu-hu hu-hu_technl pl pl-pl ro ro-md ro-ro sk "
     "sk-sk sl sl-si sq sq-al sr sr-latn sr-latn-ba sr-latn-me sr-latn-rs tk tk-tm "},
    {1251,
     "az-cyrl az-cyrl-az ba ba-ru be be-by bg bg-bg bs-cyrl bs-cyrl-ba ky ky-kg mk mk-mk mn mn-cyrl "
     "mn-mn ru ru-md ru-ru sah sah-ru sr-cyrl sr-cyrl-ba sr-cyrl-me sr-cyrl-rs tg tg-cyrl tg-cyrl-tj "
     "tg-tj tt tt-ru uk uk-ua uz-cyrl uz-cyrl-uz "},
    {1253, "el el-gr "},
    {1254, "az az-latn az-latn-az tr tr-tr uz uz-latn uz-latn-uz "},
    {1255, "he he-il "},
    {1256,
     "ar ar-ae ar-bh ar-dz ar-eg ar-iq ar-jo ar-kw ar-lb ar-ly ar-ma ar-om ar-qa ar-sa ar-sy ar-tn "
     "ar-ye ckb-iq fa fa-ir ku ku-arab ku-arab-iq pa-arab pa-arab-pk prs prs-af sd sd-arab sd-arab-pk "
     "ug ug-cn ur ur-in ur-pk "},
    {1257, "et et-ee lt lt-lt lv lv-lv "},
    {1258, "vi vi-vn "},
    {65001,
     "am am-et as as-in bn bn-bd bn-in bo bo-cn chr chr-cher chr-cher-us chr-us dv dv-mv dz dz-bt "
     "en-ae gu gu-in hi hi-in hy hy-am ii ii-cn iu-cans iu-cans-ca ka ka-ge ka-ge_modern kk kk-kz km "
     "km-kh kn kn-in kok kok-in ks-deva ks-deva-in lo lo-la mi mi-nz ml ml-in mn-mong mn-mong-cn "
     "mn-mong-mn mni mni-beng mni-in mr mr-in mt mt-mt my my-mm ne ne-in ne-np om om-et or or-in pa "
     "pa-guru pa-in ps ps-af sa sa-in sd-deva sd-deva-in si si-lk so so-so st st-za syr syr-sy ta "
     "ta-in ta-lk te te-in ti ti-er ti-et ts ts-za ve ve-za yi yi-001 "},
};

// Wine's names for glibc's script modifiers.
constexpr std::pair<std::string_view, std::string_view> scripts[] = {
    {"arabic", "-arab"},     {"chakma", "-cakm"},   {"cherokee", "-cher"}, {"cyrillic", "-cyrl"},
    {"devanagari", "-deva"}, {"gurmukhi", "-guru"}, {"javanese", "-java"}, {"latin", "-latn"},
    {"mongolian", "-mong"},  {"syriac", "-syrc"},   {"tifinagh", "-tfng"}, {"tibetan", "-tibt"},
    {"vai", "-vaii"},        {"yi", "-yiii"},
};

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// language[_territory][.charset][@modifier] as Windows names it: language[-script][-territory].
std::string windowsLocaleName(std::string_view name)
{
    if (name == "C" || name == "POSIX")
        return "en-us";
    const std::size_t languageEnd = std::min(name.find_first_of("_.@"), name.size());
    std::string windows = lower(name.substr(0, languageEnd));
    std::string_view territory;
    std::string_view modifier;
    std::size_t at = languageEnd;
    if (at < name.size() && name[at] == '_') {
        const std::size_t end = std::min(name.find_first_of(".@", at), name.size());
        territory = name.substr(at + 1, end - at - 1);
        at = end;
    }
    if (at < name.size() && name[at] == '.')
        at = std::min(name.find('@', at), name.size());
    if (at < name.size() && name[at] == '@')
        modifier = name.substr(at + 1);
    std::string extra;
    for (const auto& [glibc, script] : scripts)
        if (modifier == glibc)
            windows += script;
    if (modifier == "saaho")
        windows = "ssy";
    else if (modifier == "valencia")
        extra = "-valencia";
    if (!territory.empty())
        windows += "-" + lower(territory);
    return windows + extra;
}

} // namespace

int pageForLocale(std::string_view name)
{
    const std::string windows = windowsLocaleName(name) + " ";
    for (const LocalePages& pages : localePages) {
        for (std::string_view names = pages.names; !names.empty();) {
            const std::size_t end = names.find(' ') + 1;
            if (names.substr(0, end) == windows)
                return pages.page;
            names.remove_prefix(end);
        }
    }
    return 1252;
}

Choice choiceFor(const std::function<const char*(const char*)>& lookUp, bool installed)
{
    const auto valueOf = [&lookUp](const char* variable) {
        const char* value = lookUp(variable);
        return std::string(value ? value : "");
    };
    Choice choice;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const std::string value = valueOf(variable); !value.empty()) {
            choice.variable = variable;
            choice.value = value;
            break;
        }
    }
    if (choice.variable.empty())
        return choice;
    if (!installed && choice.variable != "LC_ALL") {
        choice.origin = Choice::Origin::LocaleMissing;
        return choice;
    }
    choice.origin = Choice::Origin::Locale;
    choice.page = pageForLocale(choice.value);
    return choice;
}

} // namespace palkeep::codepage
