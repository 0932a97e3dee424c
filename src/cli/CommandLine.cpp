#include "cli/CommandLine.h"

namespace palkeep {

namespace {

#ifdef _WIN32
constexpr const char* programName = "palkeep.exe";
#else
constexpr const char* programName = "palkeep";
#endif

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
    for (const std::string& argument : arguments) {
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
#ifdef _WIN32
        if (!optionsEnded && argument == "/?") {
            line.action = CommandLine::Action::Help;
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
        } else if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::Help;
        } else if (argument == "--version") {
            if (line.action != CommandLine::Action::Help)
                line.action = CommandLine::Action::Version;
        } else if (argument == "--where") {
            if (line.action == CommandLine::Action::Run)
                line.action = CommandLine::Action::Where;
        } else if (argument.compare(0, 2, "--") == 0) {
            return failed("unrecognized option '" + argument + "'");
        } else {
            return failed("invalid option -- '" + argument.substr(1, 1) + "'");
        }
    }
    return line;
}

std::string usageText()
{
    const std::string name = programName;
    return "Usage: " + name + " [FILE]\n"
           "       " + name + " --where | --help | --version\n"
           "Shows the friends list of the online gaming service, to add, delete and save names.\n"
           "\n"
           "  FILE        load and save this friends file instead of searching for it\n"
           "  --where     print the friends file that would be used, why, and every place\n"
           "              looked at; exit 1 when none holds a friends file\n"
#ifdef _WIN32
           "  --help, /?  show this help\n"
#else
           "  -h, --help  show this help\n"
#endif
           "  --version   show the version\n"
           "\n"
#ifdef _WIN32
           "Without FILE, palkeep looks for Microsoft Internet Gaming Zone\\common\\Friends.txt in\n"
           "this Windows user's VirtualStore copy of Program Files, then in Program Files, then\n"
           "the same two for Program Files (x86).\n";
#else
           "Without FILE, palkeep looks in drive C of the Wine prefix that WINEPREFIX names\n"
           "(an absolute path), else in ~/.wine, else in the Wine launchers' prefixes, for\n"
           "  program files/microsoft internet gaming zone/common/Friends.txt\n"
           "  Program Files (x86)/microsoft internet gaming zone/common/Friends.txt\n";
#endif
}

std::string versionText()
{
    return std::string("palkeep ") + PALKEEP_VERSION + "\n";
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
