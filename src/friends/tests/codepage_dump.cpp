// palkeep's side of the comparison with Windows (check_code_pages.py), in codepage_probe's form:
//   codepage_dump table N   every byte and byte pair of code page N: "hex U+XXXX" or "hex -"
//   codepage_dump read      standard input's lines as the code page in use reads them, in UTF-8
#include "friends/CodePage.h"
#include "friends/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

using namespace palkeep;

namespace {

// The one character `bytes` stand for, or "-".
std::string character(int page, const std::string& bytes)
{
    const std::u16string text = codepage::decodeIn(page, bytes);
    if (text.size() != 1 || text[0] == codepage::standIn)
        return "-";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(text[0]));
    return code;
}

void printTable(int page)
{
    for (int lead = 0; lead < 256; ++lead) {
        const std::string one(1, static_cast<char>(lead));
        std::string pairs;
        bool isLead = false;
        if (character(page, one) == "-") {
            for (int trail = 0; trail < 256; ++trail) {
                const std::string shown = character(page, one + static_cast<char>(trail));
                isLead = isLead || shown != "-";
                char line[32];
                std::snprintf(line, sizeof line, "%02X%02X %s\n", lead, trail, shown.c_str());
                pairs += line;
            }
        }
        if (isLead)
            std::printf("%02X lead\n%s", lead, pairs.c_str());
        else
            std::printf("%02X %s\n", lead, character(page, one).c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "table") == 0) {
        printTable(std::atoi(argv[2]));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "read") == 0) {
        const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        std::fputs(utf::toUtf8(codepage::decode(bytes)).c_str(), stdout);
        std::printf("%d\n", codepage::chosen().page);
        return 0;
    }
    std::fprintf(stderr, "usage: codepage_dump table N | read\n");
    return 2;
}
