#include "cli/CommandLine.h"
#include "win32/Form1.h"
#include "win32/HelpBox.h"
#include "win32/MessageBox.h"
#include "win32/MessageLoop.h"
#include "win32/Text.h"

#include <windows.h>

#include <commctrl.h>
#include <cstdlib>

// A window program has no console for the runtime's account of an uncaught exception; the
// handler that writes it brings a demangler and a printf with it, a fifth of the program.
namespace __gnu_cxx {
void __verbose_terminate_handler();
void __verbose_terminate_handler()
{
    std::abort();
}
} // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Loads the common controls the manifest asks for, so every control and box is themed.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // The runtime has split the command line as Windows programs do.
    std::vector<std::string> arguments;
    for (int i = 1; i < __argc; ++i)
        arguments.push_back(palkeep::win32::toUtf8(__wargv[i]));
    // One file system for the search, /where and the windows: every look and every save
    // passes the same seam.
    palkeep::FileSystem& files = palkeep::systemFileSystem();
    const palkeep::Startup start = palkeep::startUp(arguments, files);
    if (!start.openWindows) {
        // A window program has no console to print to: what it has to say goes in its box,
        // the help laid out for a box rather than for a console's columns.
        // The help is too long for a message box on a small screen: its own box scrolls.
        if (palkeep::parseCommandLine(arguments).action == palkeep::CommandLine::Action::Help)
            palkeep::win32::showHelpBox(palkeep::helpBoxText());
        else
            palkeep::win32::showMessage(nullptr, palkeep::win32::fromUtf8(start.output + start.errors));
        return start.exitStatus;
    }

    palkeep::win32::Form1 form(start.location, files);
    form.load();
    return palkeep::win32::runMessageLoop();
}
