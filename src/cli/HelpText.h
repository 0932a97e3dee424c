#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace palkeep {

// The help, said once and laid out two ways: for a console in a fixed-width font, and for a
// message box, which wraps lines itself in a proportional font.
struct HelpOption {
    std::string names; // as typed, "-h, --help"
    std::string does;  // what it does, one sentence without its full stop
};

struct HelpPiece {
    std::string text;
    bool ownLine = false; // a path: a line of its own, indented on the console, never wrapped
};
using HelpParagraph = std::vector<HelpPiece>;

struct HelpText {
    std::vector<std::string> usage; // each way to run the program, without "Usage: "
    std::string summary;            // what the program is for
    std::vector<HelpOption> options;
    std::size_t descriptionColumn = 0; // where the console starts what the options do
    std::string afterOptions;          // a sentence right below the options, if any
    std::vector<HelpParagraph> closing;
};

inline constexpr std::size_t consoleWidth = 79; // fits a terminal of 80 columns

// Options in a column, sentences wrapped within consoleWidth, paragraphs apart by a blank line.
std::string consoleHelp(const HelpText& help);

// Each usage line and each option on a line of its own as "OPTION – what it does", sentences
// whole, no columns aligned with spaces, the blank lines between paragraphs kept, and no line
// end after the last line.
std::string boxHelp(const HelpText& help);

} // namespace palkeep
