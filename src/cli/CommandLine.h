#pragma once

#include "cli/HelpText.h"
#include "storage/FileSystem.h"
#include "storage/FriendsLocation.h"

#include <string>
#include <vector>

namespace palkeep {

// What palkeep was asked to do by its arguments, decided before any window or display is
// needed.
struct CommandLine {
    enum class Action {
        Run,     // open the windows on `file`, or on the friends file found by searching
        Help,    // print the usage
        Version, // print the version
        Where,   // print which friends file would be used, and why
        Error,   // a wrong argument: `error` says which
    };
    Action action = Action::Run;
    std::string file;           // FILE, empty when none was given
    std::string error;          // for Error, one line without the program's name
    bool errorNeedsHelp = true; // for Error: whether the usage may help, which --help then says
    int codePage = 0;           // --code-page=N, 0 when not given
};

// Options the GNU way: --help, --version, --where, --code-page=N (or --code-page N), "--" ends
// the options, "-" and anything else not starting with "-" is FILE, at most one. On Windows
// the same after a slash in any letter case (/where, /Code-Page=N), and "/?" asks for help too.
// `arguments` leaves out the program's own name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// What the program does before its windows: the text for the user and the exit status, or
// nothing to say and the friends file to open.
struct Startup {
    bool openWindows = false;
    FriendsLocation location; // the friends file to open, or the one --where tells of
    int exitStatus = 0;
    std::string output; // for standard output (or, on Windows, a message box)
    std::string errors; // for standard error (or, on Windows, a message box)
};
// The search and --where look at the disk through `files`, which the windows are then given too.
Startup startUp(const std::vector<std::string>& arguments, FileSystem& files = systemFileSystem());

// The help, for --help: said once, laid out for a console or for a message box.
HelpText helpText();
std::string usageText();   // for a console
std::string helpBoxText(); // for a message box
std::string versionText();

} // namespace palkeep
