#include "win32/Form1.h"
#include "win32/MessageLoop.h"

#include <windows.h>

#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Loads the common controls the manifest asks for, so every control and box is themed.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    palkeep::win32::Form1 form(palkeep::defaultFriendsLocation());
    form.load();
    return palkeep::win32::runMessageLoop();
}
