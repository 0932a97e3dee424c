/*
 * Lays out one HelpText two ways from the same sections: the usage lines with the summary, the
 * options with the sentence after them, and each closing paragraph. consoleHelp ends every section
 * with a line end and wraps prose at consoleWidth through wrapped. boxHelp puts each usage line,
 * option and piece on its own line, wraps nothing, and ends with no line end. Both drop empty
 * sections in joined, so an empty HelpText gives "" either way.
 */
#include "cli/HelpText.h"

namespace palkeep {

namespace {

// `text` broken at spaces into lines of at most consoleWidth columns, the first starting after
// `first` (already written by the caller), the rest indented by `indent`. A word too long for
// a line stands alone on it.
std::string wrapped(const std::string& text, std::size_t first, std::size_t indent)
{
    std::string out;
    // The column starts at `first`, so the wrap test counts what the caller already wrote; an
    // option's description starting at column 14 has 65 columns on its first line.
    std::size_t column = first;
    bool lineEmpty = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        // Doubled spaces give empty words, skipped so they take no column and cause no wrap.
        if (word.empty())
            continue;
        // A wrap needs room for the separating space too: at column 75, "word" needs 75+1+4 = 80 >
        // 79 and moves down. The first word on a line never wraps, so a long word stands alone
        // even past 79.
        if (!lineEmpty && column + 1 + word.size() > consoleWidth) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    // There is always a final line end, even for empty text, which gives "\n".
    return out + '\n';
}

std::string consoleParagraph(const HelpParagraph& paragraph)
{
    std::string out;
    for (const HelpPiece& piece : paragraph)
        out += piece.ownLine ? "  " + piece.text + '\n' : wrapped(piece.text, 0, 0);
    return out;
}

std::string boxParagraph(const HelpParagraph& paragraph)
{
    std::string out;
    for (const HelpPiece& piece : paragraph)
        out += (out.empty() ? "" : "\n") + piece.text;
    return out;
}

// The sections that say something, `between` apart.
std::string joined(const std::vector<std::string>& sections, const char* between)
{
    std::string out;
    for (const std::string& section : sections)
        if (!section.empty())
            out += (out.empty() ? "" : between) + section;
    return out;
}

} // namespace

std::string consoleHelp(const HelpText& help)
{
    std::vector<std::string> sections;
    std::string top;
    const std::string usage = "Usage: ";
    for (const std::string& line : help.usage)
        top += (top.empty() ? usage : std::string(usage.size(), ' ')) + line + '\n';
    if (!help.summary.empty())
        top += wrapped(help.summary, 0, 0);
    sections.push_back(top);

    std::string options;
    const std::size_t column = help.descriptionColumn;
    for (const HelpOption& option : help.options) {
        options += "  " + option.names;
        const std::size_t written = 2 + option.names.size();
        // Names that reach into the column leave what they do to the next line.
        if (written + 2 > column)
            options += '\n' + std::string(column, ' ');
        else
            options += std::string(column - written, ' ');
        // The description starts at the column and its wrapped lines are indented back to it.
        options += wrapped(option.does, column, column);
    }
    if (!help.afterOptions.empty())
        options += wrapped(help.afterOptions, 0, 0);
    sections.push_back(options);

    for (const HelpParagraph& paragraph : help.closing)
        sections.push_back(consoleParagraph(paragraph));

    // Each console section already ends in a line end, so one more "\n" leaves one blank line
    // between them.
    return joined(sections, "\n");
}

std::string boxHelp(const HelpText& help)
{
    std::vector<std::string> sections;
    std::string top;
    for (const std::string& line : help.usage)
        top += (top.empty() ? "Usage: " + line : '\n' + line);
    if (!help.summary.empty())
        top += (top.empty() ? "" : "\n") + help.summary;
    sections.push_back(top);

    std::string options;
    for (const HelpOption& option : help.options)
        options += (options.empty() ? "" : "\n") + option.names + " \u2013 " + option.does;
    if (!help.afterOptions.empty())
        options += (options.empty() ? "" : "\n") + help.afterOptions;
    sections.push_back(options);

    for (const HelpParagraph& paragraph : help.closing)
        sections.push_back(boxParagraph(paragraph));

    // Box sections end without a line end, so "\n\n" makes the blank line between them.
    return joined(sections, "\n\n");
}

} // namespace palkeep
