#pragma once

// Drive C: the Wine prefix that holds it, and where a Windows path lands in it. On Windows
// drive C is the system's own (WinePrefixWindows.cpp); elsewhere a Wine prefix, chosen in
// WinePrefix.cpp, each path in it spelled as Wine finds it in WineSpelling.cpp. Every look goes
// through the FileSystem given, the system's by default.

#include "storage/DeadEnds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // Found by searching, for the messages: the friends lists in the other Wine prefixes, in
    // search order; how many other prefixes the service is installed in (where there are any,
    // palkeep cannot tell which one the user starts); and the prefixes and launchers' folders
    // that lead nowhere.
    std::vector<std::string> listsElsewhere;
    int servicesElsewhere = 0;
    std::vector<DeadEnd> deadEnds;

    DriveC() = default;
    DriveC(std::string prefix, Why why)
        : prefix(std::move(prefix))
        , why(why)
    {
    }

    // The prefix's drive_c folder; empty without a prefix.
    std::string driveFolder() const;
};

// Elsewhere than on Windows, drive C is $WINEPREFIX/drive_c when WINEPREFIX is set to an
// absolute path; a relative one is refused, as Wine refuses it. Without WINEPREFIX (or
// with an empty one) it is $HOME/.wine/drive_c when that holds a friends file (at either
// place above); otherwise the launcher prefix below whose friends file changed last, ties
// going to the first in this order, each pattern's folders in name order ([pfx/]: the
// entry's pfx folder where it has one, as Proton makes it, else the entry itself):
//   ~/Games/*/                                                   (Lutris)
//   ~/Games/Heroic/Prefixes/*/[pfx/]                             (Heroic)
//   ~/Games/Heroic/Prefixes/default/*/[pfx/]                     (Heroic, a game added by hand)
//   ~/.local/share/bottles/bottles/*/                            (Bottles)
//   ~/.var/app/com.usebottles.bottles/data/bottles/bottles/*/    (Bottles, Flatpak)
//   ~/.PlayOnLinux/wineprefix/*/                                 (PlayOnLinux)
//   ~/.steam/steam/steamapps/compatdata/*/pfx/                   (Steam's Proton)
//   ~/.local/share/Steam/steamapps/compatdata/*/pfx/             (Steam's Proton)
//   ~/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/*/pfx/
//                                                                (Steam's Proton, Flatpak)
//   ~/snap/steam/common/.local/share/Steam/steamapps/compatdata/*/pfx/
//                                                                (Steam's Proton, snap)
//   ~/.cxoffice/*/                                               (CrossOver's bottles)
//   ~/.local/share/wineprefixes/*/                               (winetricks)
// A prefix reached twice (through a link) counts once, where it is first met.
// Where no prefix holds one, the prefix where the service is installed (its folder exists
// under either Program Files) counts the same way: ~/.wine first, then the launchers' in
// the order above, the service folder changed last winning. Else $HOME/.wine/drive_c.
// On Windows drive C is the system's own and `prefix` is empty.
DriveC locateDriveC(FileSystem& files = systemFileSystem());

// Where a "C:/..." path lives here. On Windows it is used as written. Elsewhere it goes
// into the prefix's drive_c (another letter into its drive_x). Each component is found as
// Wine finds it, one after the other and never going back: the exact spelling where it
// exists (through links), else the first entry its folder lists (in readdir's order) that
// is the same regardless of ASCII letter case, even where a later one holds the file. A
// component not found, and those after it, keep the given spelling.
std::string nativePath(std::string_view windowsPath, const DriveC& drive, FileSystem& files = systemFileSystem());

// An absolute path of this system as Wine finds it, each part matched as nativePath matches
// them (the exact spelling first); a relative path, and any path on Windows, as given.
std::string spelledAsWineFinds(const std::string& path, FileSystem& files = systemFileSystem());

// Every path here that spells `windowsPath` in some letter case and exists whole, in name
// order; none on Windows, where one spelling is all there is.
std::vector<std::string> everySpelling(std::string_view windowsPath, const DriveC& drive,
                                       FileSystem& files = systemFileSystem());

// When the file at `path` last changed, in seconds since 1970 (following links, except on
// Windows); nothing when nothing is there, or the look fails.
std::optional<std::int64_t> lastChanged(const std::string& path, FileSystem& files = systemFileSystem());

} // namespace palkeep
