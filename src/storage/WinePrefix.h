#pragma once

// Drive C: the Wine prefix that holds it, and where a Windows path lands in it. On Windows
// drive C is the system's own (WinePrefixWindows.cpp); elsewhere a Wine prefix (WinePrefix.cpp).

#include <string>
#include <string_view>
#include <vector>

namespace palkeep {

// The Wine prefix that holds drive C here, and why that one: facts, which the messages put
// in words.
struct DriveC {
    enum class Why {
        ThisSystem,         // Windows: the system's own drive C
        WinePrefix,         // WINEPREFIX names it
        RelativeWinePrefix, // WINEPREFIX is relative: no drive C at all
        UsualHoldsList,     // ~/.wine holds a friends file
        LauncherHoldsList,  // of the launchers' prefixes, this one's friends file changed last
        UsualHasService,    // no prefix holds a friends file; the service is installed in ~/.wine
        LauncherHasService, // ... in no friends file's prefix but this launcher's
        Usual,              // no prefix holds the service or its file: ~/.wine, as Wine's default
    };
    // Empty when there is none to use (a relative WINEPREFIX): every path mapped into it
    // is then empty too, which no file call opens, so nothing is read or written relative
    // to the current folder.
    std::string prefix;
    Why why = Why::ThisSystem;
    // WINEPREFIX as set, for WinePrefix and RelativeWinePrefix.
    std::string winePrefix;
    // For the reasons found by searching: WINEPREFIX is set but empty, rather than not set.
    bool winePrefixEmpty = false;
    // ~/.wine, for the reasons found by searching.
    std::string usualPrefix;

    // The prefix's drive_c folder; empty without a prefix.
    std::string driveFolder() const;
};

// Elsewhere than on Windows, drive C is $WINEPREFIX/drive_c when WINEPREFIX is set to an
// absolute path; a relative one is refused, as Wine refuses it. Without WINEPREFIX (or
// with an empty one) it is $HOME/.wine/drive_c when that holds a friends file (at either
// place above); otherwise the launcher prefix below whose friends file changed last, ties
// going to the first in this order, each pattern's folders in name order:
//   ~/Games/*/                                                   (Lutris)
//   ~/Games/Heroic/Prefixes/*/                                   (Heroic)
//   ~/.local/share/bottles/bottles/*/                            (Bottles)
//   ~/.var/app/com.usebottles.bottles/data/bottles/bottles/*/    (Bottles, Flatpak)
//   ~/.PlayOnLinux/wineprefix/*/                                 (PlayOnLinux)
//   ~/.steam/steam/steamapps/compatdata/*/pfx/                   (Steam's Proton)
//   ~/.local/share/Steam/steamapps/compatdata/*/pfx/             (Steam's Proton)
//   ~/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/*/pfx/
//                                                                (Steam's Proton, Flatpak)
// Where no prefix holds one, the prefix where the service is installed (its folder exists
// under either Program Files) counts the same way: ~/.wine first, then the launchers' in
// the order above, the service folder changed last winning. Else $HOME/.wine/drive_c.
// On Windows drive C is the system's own and `prefix` is empty.
DriveC locateDriveC();

// Where a "C:/..." path lives here. On Windows it is used as written. Elsewhere it goes
// into the prefix's drive_c (another letter into its drive_x). Each existing component is
// matched regardless of ASCII letter case, as Wine does: the exact spelling first wherever
// it exists; of the other spellings, the one that leads furthest wins (to the file itself
// before its folder alone), then the first in name order. Missing components keep the
// given spelling.
std::string nativePath(std::string_view windowsPath, const DriveC& drive);

// The same in the drive C that locateDriveC() finds now. Look the drive up once and pass
// it where two paths must land in the same prefix.
inline std::string nativePath(std::string_view windowsPath)
{
    return nativePath(windowsPath, locateDriveC());
}

// An absolute path of this system as Wine finds it, each part matched as nativePath matches
// them (the exact spelling first); a relative path, and any path on Windows, as given.
std::string spelledAsWineFinds(const std::string& path);

// Every path here that spells `windowsPath` in some letter case and exists whole, in name
// order; none on Windows, where one spelling is all there is.
std::vector<std::string> everySpelling(std::string_view windowsPath, const DriveC& drive);

} // namespace palkeep
