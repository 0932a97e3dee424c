/*
 * Turns the program's arguments into a CommandLine (an action, an optional file, a code page, or
 * an error) and then into a Startup: whether to open the windows, which friends file to use, the
 * text for standard output and standard error, and the exit status. parseCommandLine reads the
 * arguments left to right and stops at the first error. On Windows it also takes options written
 * after a slash. helpText builds one structured help that usageText lays out for a console and
 * helpBoxText for a box. startUp sets the process-wide code page before it looks for any file.
 */
#include "cli/CommandLine.h"

#include "controller/ConsoleReport.h"
#include "controller/PlaceTexts.h"
#include "friends/CodePage.h"

#include <cctype>

namespace palkeep {

namespace {

// Every parse error is built here, and the caller returns it at once, dropping whatever was parsed
// before it.
CommandLine failed(std::string error)
{
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.error = std::move(error);
    return line;
}

// The number after --code-page, or 0 when it names no code page palkeep knows.
int codePageNumber(const std::string& text)
{
    // At most five digits keeps the sum below from overflowing an int (99999 at most); "01251"
    // still reads as 1251, while "123456" and "12a" give 0.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    int page = 0;
    for (const char digit : text)
        page = page * 10 + (digit - '0');
    // 0 also means "no code page given" to startUp, so an unknown number must not pass as a page.
    return codepage::known(page) ? page : 0;
}

CommandLine unknownCodePage(const std::string& text)
{
    CommandLine line = failed("unknown code page '" + text
                              + "': palkeep knows 874, 932, 936, 949, 950, 1250 to 1258 and 65001");
    // The message already lists every page palkeep knows, so the "Try --help" line is left off.
    line.errorNeedsHelp = false;
    return line;
}

#ifdef _WIN32
// Each byte goes through unsigned char, because std::tolower on a negative char is undefined.
std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
#endif

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    // Of --help and --version the first wins; either wins over --where.
    const auto ask = [&line](CommandLine::Action action) {
        // Only Run, or Where when something other than Where is asked, is replaced: "--where
        // --help" ends as Help, while "--help --version" stays Help.
        if (line.action == CommandLine::Action::Run
            || (line.action == CommandLine::Action::Where && action != CommandLine::Action::Where))
            line.action = action;
    };
    // The argument after "--code-page" is taken as its value whatever it looks like, even "--" or
    // "-h".
    bool codePageNext = false;
    for (const std::string& argument : arguments) {
        if (codePageNext) {
            codePageNext = false;
            if ((line.codePage = codePageNumber(argument)) == 0)
                return unknownCodePage(argument);
            continue;
        }
        // A lone "-" is one character, so it counts as a file name; after "--" every argument is a
        // file.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
#ifdef _WIN32
        // Windows programs take options after a slash, in any letter case; a file of such a
        // name can follow "--".
        if (!optionsEnded && argument.size() > 1 && argument[0] == '/') {
            // With no '=', find gives npos, and npos - 1 is so large that substr takes the rest;
            // "/Code-Page=1251" gives "code-page".
            const std::string name = lowerCase(argument.substr(1, argument.find('=') - 1));
            const std::size_t equals = argument.find('=');
            if (name == "code-page") {
                // "/code-page" with no '=' leaves the number empty, which is reported as the
                // unknown code page ''.
                const std::string number = equals == std::string::npos ? std::string() : argument.substr(equals + 1);
                if ((line.codePage = codePageNumber(number)) == 0)
                    return unknownCodePage(number);
            } else if (equals != std::string::npos) {
                // No slash option other than code-page takes a value, so "/help=x" is an error.
                return failed("unrecognized option '" + argument + "'");
            } else if (name == "?" || name == "help") {
                ask(CommandLine::Action::Help);
            } else if (name == "version") {
                ask(CommandLine::Action::Version);
            } else if (name == "where") {
                ask(CommandLine::Action::Where);
            } else {
                return failed("unrecognized option '" + argument + "'");
            }
            continue;
        }
#endif
        if (!isOption) {
            // A second file is refused even when it names the same file as the first.
            if (!line.file.empty())
                return failed("only one friends file can be given, but '" + argument + "' follows '" + line.file + "'");
            // An empty argument has size 0, so it is never an option and arrives here.
            if (argument.empty())
                return failed("the friends file's name is empty");
            line.file = argument;
            continue;
        }
        if (argument == "--") {
            // Only the first "--" ends the options; a later "--" is taken as the file's name.
            optionsEnded = true;
        } else if (argument == "--help") {
            ask(CommandLine::Action::Help);
        } else if (argument == "--version") {
            ask(CommandLine::Action::Version);
        } else if (argument == "--where") {
            ask(CommandLine::Action::Where);
        } else if (argument == "--code-page") {
            codePageNext = true;
        } else if (argument.compare(0, 12, "--code-page=") == 0) {
            // The value starts after the 12 characters of "--code-page=", so "--code-page=" alone
            // gives an empty value and is refused.
            if ((line.codePage = codePageNumber(argument.substr(12))) == 0)
                return unknownCodePage(argument.substr(12));
        } else if (argument.compare(0, 2, "--") == 0) {
            // Long options must be spelled in full: "--h" and "--helpme" both fail here.
            return failed("unrecognized option '" + argument + "'");
        } else {
            // Short options may come together, as in "-h"; each letter is one.
            for (std::size_t i = 1; i < argument.size(); ++i) {
                // "-hh" asks for help twice, which changes nothing; "-hv" fails on 'v' after the
                // 'h' was already taken.
                if (argument[i] != 'h')
                    return failed("invalid option -- '" + argument.substr(i, 1) + "'");
                ask(CommandLine::Action::Help);
            }
        }
    }
    // A "--code-page" at the very end never received its value.
    if (codePageNext)
        return failed("option '--code-page' requires an argument");
    return line;
}

HelpText helpText()
{
    const std::string name = programName;
    HelpText help;
#ifdef _WIN32
    help.usage = {name + " [/code-page=N] [FILE]", name + " /where | /help | /version"};
#else
    help.usage = {name + " [--code-page=N] [FILE]", name + " --where | --help | --version"};
#endif
    help.summary = "Shows the friends list of the online gaming service, to add, delete and save names.";
#ifdef _WIN32
    help.options = {
        {"FILE", "load and save this friends file instead of searching for it"},
        {"/where",
         "print the friends file that would be used, why, and every place looked at; exit 1 when "
         "there is no friends file there"},
        {"/code-page=N",
         "read and write the friends file in Windows code page N (such as 1251) instead of "
         "the system's"},
        {"/help, /?", "show this help"},
        {"/version", "show the version"},
        {"--", "what follows is FILE, even when it starts with / or -"},
    };
    help.descriptionColumn = 17;
    help.afterOptions = "Options are taken in any letter case, and also as --where, --help, --version and "
                        "--code-page=N.";
    help.closing = {{
        {"Without FILE, palkeep looks for"},
        {"Microsoft Internet Gaming Zone\\common\\Friends.txt", true},
        {"in Program Files, then in Program Files (x86); on Windows itself (not under Wine) this Windows "
         "user's VirtualStore copy of each first. Where the gaming service is installed, the list beside it "
         "wins."},
    }};
#else
    help.options = {
        {"FILE", "load and save this friends file instead of searching for it"},
        {"--where",
         "print the friends file that would be used, why, and every place looked at; exit 1 when "
         "there is no friends file there"},
        {"--code-page=N",
         "read and write the friends file in Windows code page N (such as 1251) instead of "
         "the one Wine gives the service in this locale"},
        {"-h, --help", "show this help"},
        {"--version", "show the version"},
    };
    help.descriptionColumn = 14;
    help.closing = {{
        {"Without FILE, palkeep looks in drive C of the Wine prefix that WINEPREFIX names (an absolute path), "
         "else in ~/.wine, else in the Wine prefixes of the launchers below, for"},
        {"Program Files/Microsoft Internet Gaming Zone/common/Friends.txt", true},
        {"Program Files (x86)/Microsoft Internet Gaming Zone/common/Friends.txt", true},
        {"in any letter case. Where the gaming service is installed, the list beside it wins."},
    }};
    // The launchers' list goes in as a second closing group after the search paths.
    help.closing.push_back({
        {"The launchers' Wine prefixes, where the friends file that changed last wins ([pfx/]: an entry's pfx "
         "folder where it has one, as Proton makes it):"},
        {"Lutris: ~/Games/*/", true},
        {"Heroic: ~/Games/Heroic/Prefixes/*/[pfx/]", true},
        {"Heroic, a game added by hand: ~/Games/Heroic/Prefixes/default/*/[pfx/]", true},
        {"Bottles: ~/.local/share/bottles/bottles/*/", true},
        {"Bottles (Flatpak): ~/.var/app/com.usebottles.bottles/data/bottles/bottles/*/", true},
        {"PlayOnLinux: ~/.PlayOnLinux/wineprefix/*/", true},
        {"Steam: ~/.steam/steam/steamapps/compatdata/*/pfx/", true},
        {"Steam: ~/.local/share/Steam/steamapps/compatdata/*/pfx/", true},
        {"CrossOver: ~/.cxoffice/*/", true},
        {"winetricks: ~/.local/share/wineprefixes/*/", true},
        {"and Steam's compatdata/*/pfx/ where the Flatpak keeps it, in "
         "~/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/, and where the snap keeps it, in "
         "~/snap/steam/common/.local/share/Steam/steamapps/."},
    });
#endif
    return help;
}

std::string usageText()
{
    return consoleHelp(helpText());
}

std::string helpBoxText()
{
    return boxHelp(helpText());
}

std::string versionText()
{
    return std::string("palkeep ") + PALKEEP_VERSION
        + "\n"
          "Copyright \u00a9 2026 Palkeep developers\n"
          "License: MIT <https://opensource.org/licenses/MIT>\n"
          "This is free software: you are free to change and redistribute it.\n"
          "There is NO WARRANTY, to the extent permitted by law.\n";
}

Startup startUp(const std::vector<std::string>& arguments, FileSystem& files)
{
    const CommandLine line = parseCommandLine(arguments);
    // Parsing has already refused unknown pages, so only a known one is chosen; it is set even
    // when the action is help or version.
    if (line.codePage != 0)
        codepage::choose(line.codePage);
    // The search runs only when it is called, so --help, --version and errors never touch the file
    // system.
    const auto location = [&line, &files] {
        return line.file.empty() ? locateFriendsFile(files) : givenFriendsFile(line.file, files);
    };
    Startup start;
    switch (line.action) {
    case CommandLine::Action::Run:
        start.openWindows = true;
        start.location = location();
        break;
    case CommandLine::Action::Help:
        // The console gets the help laid out for columns; the Windows entry point lays out
        // helpText for its own box instead.
        start.output = usageText();
        break;
    case CommandLine::Action::Version:
        start.output = versionText();
        break;
    case CommandLine::Action::Where:
        start.location = location();
        start.output = whereText(start.location);
        // No friends file at the place found gives exit status 1, as the help for where promises.
        start.exitStatus = start.location.exists() ? 0 : 1;
        break;
    case CommandLine::Action::Error:
        start.errors = std::string(programName) + ": " + line.error + "\n";
        if (line.errorNeedsHelp)
            start.errors += "Try '" + std::string(programName) + " --help' for more information.\n";
        // Status 2 marks a command-line error, apart from where's 1 for a missing file.
        start.exitStatus = 2;
        break;
    }
    return start;
}

} // namespace palkeep
