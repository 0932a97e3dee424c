// Asks Windows (here, Wine) what the code pages are, for the comparison with palkeep's own
// tables and choice (check_code_pages.py):
//   codepage_probe acp                  the ANSI code page this process was given
//   codepage_probe table N              every byte and byte pair of code page N: "hex U+XXXX..." or "hex -"
//   codepage_probe locales              every locale Windows knows and its ANSI code page ("0": none, "-": no locale
//   number) codepage_probe write FILE NAME...   the names (UTF-8 arguments) as the ANSI code page writes them,
//                                       one a line, ended by CR LF; exit 3 when one does not fit
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// The characters `bytes` stand for, or "-" when the code page does not define them.
std::string characters(UINT page, const char* bytes, int size)
{
    wchar_t out[8];
    const int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes, size, out, 8);
    if (length <= 0)
        return "-";
    std::string text;
    for (int i = 0; i < length; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%sU+%04X", i ? " " : "", static_cast<unsigned>(out[i]));
        text += code;
    }
    return text;
}

void printTable(UINT page)
{
    for (int lead = 0; lead < 256; ++lead) {
        const char one[1] = {static_cast<char>(lead)};
        if (!IsDBCSLeadByteEx(page, static_cast<BYTE>(lead))) {
            std::printf("%02X %s\n", lead, characters(page, one, 1).c_str());
            continue;
        }
        std::printf("%02X lead\n", lead);
        for (int trail = 0; trail < 256; ++trail) {
            const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            std::printf("%02X%02X %s\n", lead, trail, characters(page, two, 2).c_str());
        }
    }
}

BOOL CALLBACK printLocale(LPWSTR name, DWORD, LPARAM)
{
    // A locale is looked up by its number: one without a number of its own has no code page.
    const LCID id = LocaleNameToLCID(name, 0);
    wchar_t page[16] = L"";
    if (id != 0 && id != LOCALE_CUSTOM_UNSPECIFIED)
        GetLocaleInfoW(id, LOCALE_IDEFAULTANSICODEPAGE, page, 16);
    std::printf("%ls %ls\n", name, page[0] ? page : L"-");
    return TRUE;
}

} // namespace

namespace {

// Wine makes the arguments from the locale's charset, so a name comes as its units in hex.
std::wstring unitsOf(const wchar_t* hex)
{
    std::wstring name;
    for (wchar_t* end = nullptr;; hex = end) {
        const unsigned long unit = std::wcstoul(hex, &end, 16);
        if (end == hex)
            return name;
        name += static_cast<wchar_t>(unit);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wcscmp(argv[1], L"acp") == 0) {
        std::printf("%u\n", GetACP());
        return 0;
    }
    if (argc == 3 && std::wcscmp(argv[1], L"table") == 0) {
        printTable(static_cast<UINT>(std::wcstol(argv[2], nullptr, 10)));
        return 0;
    }
    if (argc == 2 && std::wcscmp(argv[1], L"locales") == 0)
        return EnumSystemLocalesEx(printLocale, LOCALE_ALL, 0, nullptr) ? 0 : 1;
    if (argc >= 3 && std::wcscmp(argv[1], L"write") == 0) {
        std::string bytes;
        for (int i = 3; i < argc; ++i) {
            const std::wstring name = unitsOf(argv[i]);
            // UTF-8 has no best fit to turn off and no default character to report.
            const bool utf8 = GetACP() == CP_UTF8;
            BOOL usedDefault = FALSE;
            char out[256];
            const int length = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, name.c_str(), -1, out,
                                                   sizeof out, nullptr, utf8 ? nullptr : &usedDefault);
            if (length <= 0 || usedDefault) {
                std::fprintf(stderr, "codepage_probe: name %d does not fit code page %u\n", i - 2, GetACP());
                return 3;
            }
            bytes.append(out, static_cast<std::size_t>(length - 1)) += "\r\n";
        }
        FILE* file = _wfopen(argv[2], L"wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
            return 1;
        return 0;
    }
    std::fprintf(stderr, "usage: codepage_probe acp | table N | locales | write FILE NAME...\n");
    return 2;
}
