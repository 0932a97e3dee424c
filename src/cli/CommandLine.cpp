#include "cli/CommandLine.h"

#include "controller/ConsoleReport.h"
#include "controller/PlaceTexts.h"

namespace palkeep {

namespace {

CommandLine failed(std::string error)
{
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.error = std::move(error);
    return line;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    // Of --help and --version the first wins; either wins over --where.
    const auto ask = [&line](CommandLine::Action action) {
        if (line.action == CommandLine::Action::Run
            || (line.action == CommandLine::Action::Where && action != CommandLine::Action::Where))
            line.action = action;
    };
    for (const std::string& argument : arguments) {
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
#ifdef _WIN32
        // Windows programs take options after a slash; a file of such a name can follow "--".
        if (!optionsEnded && argument.size() > 1 && argument[0] == '/') {
            const std::string name = argument.substr(1);
            if (name == "?" || name == "help")
                ask(CommandLine::Action::Help);
            else if (name == "version")
                ask(CommandLine::Action::Version);
            else if (name == "where")
                ask(CommandLine::Action::Where);
            else
                return failed("unrecognized option '" + argument + "'");
            continue;
        }
#endif
        if (!isOption) {
            if (!line.file.empty())
                return failed("only one friends file can be given, but '" + argument + "' follows '" + line.file + "'");
            if (argument.empty())
                return failed("the friends file's name is empty");
            line.file = argument;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            ask(CommandLine::Action::Help);
        } else if (argument == "--version") {
            ask(CommandLine::Action::Version);
        } else if (argument == "--where") {
            ask(CommandLine::Action::Where);
        } else if (argument.compare(0, 2, "--") == 0) {
            return failed("unrecognized option '" + argument + "'");
        } else {
            // Short options may come together, as in "-h"; each letter is one.
            for (std::size_t i = 1; i < argument.size(); ++i) {
                if (argument[i] != 'h')
                    return failed("invalid option -- '" + argument.substr(i, 1) + "'");
                ask(CommandLine::Action::Help);
            }
        }
    }
    return line;
}

HelpText helpText()
{
    const std::string name = programName;
    HelpText help;
#ifdef _WIN32
    help.usage = {name + " [FILE]", name + " /where | /help | /version"};
#else
    help.usage = {name + " [FILE]", name + " --where | --help | --version"};
#endif
    help.summary = "Shows the friends list of the online gaming service, to add, delete and save names.";
#ifdef _WIN32
    help.options = {
        {"FILE", "load and save this friends file instead of searching for it"},
        {"/where", "print the friends file that would be used, why, and every place looked at; exit 1 when "
                   "there is no friends file there"},
        {"/help, /?", "show this help"},
        {"/version", "show the version"},
        {"--", "what follows is FILE, even when it starts with / or -"},
    };
    help.descriptionColumn = 17;
    help.afterOptions = "The same options are taken as --where, --help and --version.";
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
        {"--where", "print the friends file that would be used, why, and every place looked at; exit 1 when "
                    "there is no friends file there"},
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

Startup startUp(const std::vector<std::string>& arguments)
{
    const CommandLine line = parseCommandLine(arguments);
    const auto location = [&line] { return line.file.empty() ? locateFriendsFile() : givenFriendsFile(line.file); };
    Startup start;
    switch (line.action) {
    case CommandLine::Action::Run:
        start.openWindows = true;
        start.location = location();
        break;
    case CommandLine::Action::Help:
        start.output = usageText();
        break;
    case CommandLine::Action::Version:
        start.output = versionText();
        break;
    case CommandLine::Action::Where:
        start.location = location();
        start.output = whereText(start.location);
        start.exitStatus = start.location.exists() ? 0 : 1;
        break;
    case CommandLine::Action::Error:
        start.errors = std::string(programName) + ": " + line.error + "\nTry '" + programName
            + " --help' for more information.\n";
        start.exitStatus = 2;
        break;
    }
    return start;
}

} // namespace palkeep
