// The help, said once, as a console prints it (in columns, wrapped) and as a Windows message box
// shows it (laid out by the box, not by the console's columns).
#include <doctest/doctest.h>

#include "cli/CommandLine.h"
#include "cli/HelpText.h"

#include <sstream>
#include <string>

using namespace palkeep;

namespace {

std::string words(int count, const std::string& word = "word")
{
    // Joins `count` copies with single spaces: 16 copies of "word" take 16×4+15 = 79 columns. A
    // count below 1 still gives one word.
    std::string text = word;
    for (int i = 1; i < count; ++i)
        text += ' ' + word;
    return text;
}

} // namespace

TEST_CASE("one help, laid out in columns within 79 columns for a console and one option a line for a box")
{
    HelpText help;
    help.usage = {"prog [FILE]", "prog --where | --help"};
    // The 16 words fill the line exactly, so " here." cannot fit and wraps onto a line of its own.
    help.summary = words(16) + " here."; // its first 16 words fill 79 columns exactly
    help.options = {
        {"--where", "print where the file is and every place it looked at, then exit 1 when there is none"},
        {"--a-very-long-option", "said on the next line"},
        {"-h, --help", "show this help"}, // just leaves the two spaces before the column
    };
    // "--where" writes 9 columns and gets 5 spaces of padding; "-h, --help" writes 12, just
    // leaving the two spaces before column 14.
    help.descriptionColumn = 14;
    // 15 words take 74 columns, and " fives" would make 80, so "fives" wraps.
    help.afterOptions = words(15) + " fives"; // one column too long for a line
    help.closing = {
        {{"Without FILE, prog looks in"}, {"some/place/file.txt", true}, {"then gives up."}},
        {{"Last words."}},
    };

    CHECK(consoleHelp(help)
          == "Usage: prog [FILE]\n"
             "       prog --where | --help\n"
             + words(16) + "\nhere.\n"
             "\n"
             "  --where     print where the file is and every place it looked at, then exit 1\n"
             "              when there is none\n"
             "  --a-very-long-option\n"
             "              said on the next line\n"
             "  -h, --help  show this help\n"
             + words(15) + "\nfives\n"
             "\n"
             "Without FILE, prog looks in\n"
             "  some/place/file.txt\n"
             "then gives up.\n"
             "\n"
             "Last words.\n");
    CHECK(boxHelp(help)
          == "Usage: prog [FILE]\n"
             "prog --where | --help\n"
             + help.summary + "\n"
             "\n"
             "--where \u2013 print where the file is and every place it looked at, then exit 1 when there is none\n"
             "--a-very-long-option \u2013 said on the next line\n"
             "-h, --help \u2013 show this help\n"
             + help.afterOptions + "\n"
             "\n"
             "Without FILE, prog looks in\n"
             "some/place/file.txt\n"
             "then gives up.\n"
             "\n"
             "Last words.");
    // Empty help gives empty text in both layouts, with no stray line ends or blank lines.
    CHECK(consoleHelp(HelpText{}) == "");
    CHECK(boxHelp(HelpText{}) == "");
}

TEST_CASE("the program's own help fits a terminal, and in a box has no columns and names each option at a line's start")
{
    const std::string console = usageText();
    REQUIRE(!console.empty());
    CHECK(console.back() == '\n');
    std::istringstream consoleLines(console);
    for (std::string line; std::getline(consoleLines, line);) {
        CAPTURE(line);
        CHECK(line.size() <= consoleWidth);
    }

    const std::string box = helpBoxText();
    std::istringstream lines(box);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        CAPTURE(line);
        // No doubled spaces and no leading space means nothing in the box is aligned in columns.
        CHECK(line.find("  ") == std::string::npos);
        CHECK((line.empty() || line[0] != ' '));
        // Windows spells its options /where, /help, /version.
        options += line.compare(0, 2, "--") == 0 || line.compare(0, 3, "-h,") == 0 || line.compare(0, 1, "/") == 0;
    }
    CHECK(options >= 3); // where, help and version at least
    for (const HelpOption& option : helpText().options)
        CHECK_MESSAGE(box.find(option.names + " \u2013 " + option.does + '\n') != std::string::npos, option.names);
    CHECK(box.compare(0, 7, "Usage: ") == 0);
    // A message box needs no line end after its last line.
    CHECK(box.back() != '\n');
}
