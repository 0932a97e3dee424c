// The help as a Windows message box shows it: laid out by the box, not by the console's columns.
#include <doctest/doctest.h>

#include "cli/CommandLine.h"
#include "cli/HelpBox.h"

#include <sstream>
#include <string>

using namespace palkeep;

TEST_CASE("console help becomes one usage line and one option a line, its sentences whole")
{
    const std::string console = "Usage: prog [FILE]\n"
                                "       prog --where | --help\n"
                                "Does one thing, and does it\n"
                                "well.\n"
                                "\n"
                                "  FILE        load this file\n"
                                "  --where     print where the file is, why, and every place\n"
                                "              looked at\n"
                                "  --a-very-long-option\n"
                                "              said on the next line\n"
                                "  -h, --help  show this help\n"
                                "\n"
                                "Without FILE, prog looks in\n"
                                "  some/place/file.txt\n"
                                "  another/place/file.txt\n"
                                "then gives up.\n";
    CHECK(helpBoxText(console)
          == "Usage: prog [FILE]\n"
             "prog --where | --help\n"
             "Does one thing, and does it well.\n"
             "\n"
             "FILE \u2013 load this file\n"
             "--where \u2013 print where the file is, why, and every place looked at\n"
             "--a-very-long-option \u2013 said on the next line\n"
             "-h, --help \u2013 show this help\n"
             "\n"
             "Without FILE, prog looks in\n"
             "some/place/file.txt\n"
             "another/place/file.txt\n"
             "then gives up.");
    CHECK(helpBoxText("") == "");
    CHECK(helpBoxText("One line.\n\n\n") == "One line.");
}

TEST_CASE("the program's own help, in a box, has no columns and names each option at a line's start")
{
    const std::string box = helpBoxText(usageText());
    std::istringstream lines(box);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        CAPTURE(line);
        CHECK(line.find("  ") == std::string::npos);
        CHECK((line.empty() || line[0] != ' '));
        // Windows spells its options /where, /help, /version.
        options += line.compare(0, 2, "--") == 0 || line.compare(0, 3, "-h,") == 0 || line.compare(0, 1, "/") == 0;
    }
    CHECK(options >= 3); // where, help and version at least
    CHECK(box.compare(0, 7, "Usage: ") == 0);
    CHECK(box.back() != '\n');
}
