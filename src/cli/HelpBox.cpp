#include "cli/HelpBox.h"

#include <vector>

namespace palkeep {

namespace {

enum class Kind { Blank, Prose, Usage, Option, Indented };

struct Line {
    Kind kind;
    std::string text;
    std::size_t column = 0; // where an option's description starts on the console
    std::size_t indent = 0;
};

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

std::string helpBoxText(const std::string& consoleHelp)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < consoleHelp.size()) {
        std::size_t end = consoleHelp.find('\n', start);
        if (end == std::string::npos)
            end = consoleHelp.size();
        const std::string line = consoleHelp.substr(start, end - start);
        start = end + 1;

        const std::string text = trimmed(line);
        if (text.empty()) {
            lines.push_back({Kind::Blank, {}});
            continue;
        }
        if (line[0] != ' ') {
            const bool joins = !lines.empty() && lines.back().kind == Kind::Prose;
            if (joins)
                lines.back().text += ' ' + text;
            else
                lines.push_back({text.compare(0, 6, "Usage:") == 0 ? Kind::Usage : Kind::Prose, text});
            continue;
        }
        // An indented line: an option and its description two or more spaces apart, the rest
        // of the description above it (indented as far as that description), or a line of its own.
        const std::size_t indent = line.find_first_not_of(' ');
        const std::size_t gap = line.find("  ", indent);
        if (gap != std::string::npos && line.find_first_not_of(' ', gap) != std::string::npos) {
            const std::size_t column = line.find_first_not_of(' ', gap);
            lines.push_back({Kind::Option, line.substr(indent, gap - indent) + " \u2013 " + trimmed(line.substr(column)),
                             column, indent});
        } else if (!lines.empty() && lines.back().kind == Kind::Option && indent >= lines.back().column) {
            lines.back().text += ' ' + text;
        } else if (!lines.empty() && lines.back().kind == Kind::Indented && indent >= lines.back().indent + 4) {
            // An option too long for the column, its description starting on the next line.
            lines.back() = {Kind::Option, lines.back().text + " \u2013 " + text, indent, lines.back().indent};
        } else {
            lines.push_back({Kind::Indented, text, 0, indent});
        }
    }

    std::string box;
    for (const Line& line : lines)
        box += line.text + '\n';
    while (box.size() >= 2 && box.compare(box.size() - 2, 2, "\n\n") == 0)
        box.pop_back();
    if (!box.empty())
        box.pop_back(); // a box needs no line end after its last line
    return box;
}

} // namespace palkeep
