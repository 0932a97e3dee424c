#pragma once

#include <string>
#include <string_view>

namespace palkeep {

// Where the gaming service keeps its friends file, in the order palkeep looks: the system's
// own Program Files first, then the one for 32-bit programs, where the service's installer
// puts it on a 64-bit system (and in a 64-bit Wine prefix, Wine's default).
inline constexpr std::string_view FriendsPath =
    "C:/program files/microsoft internet gaming zone/common/Friends.txt";
inline constexpr std::string_view FriendsPathX86 =
    "C:/Program Files (x86)/microsoft internet gaming zone/common/Friends.txt";
inline constexpr std::string_view FriendsPlaces[] = {FriendsPath, FriendsPathX86};

// The same file below a Program Files folder.
inline constexpr std::string_view FriendsInProgramFiles = FriendsPath.substr(FriendsPath.find('/', 3) + 1);

// The Wine prefix that holds drive C here, and why that one.
struct DriveC {
    // Empty when there is none to use (a relative WINEPREFIX): every path mapped into it
    // is then empty too, which no file call opens, so nothing is read or written relative
    // to the current folder.
    std::string prefix;
    // One plain sentence for the user, e.g. "Drive C is /root/.wine/drive_c, because
    // WINEPREFIX is not set and no Wine prefix holds a friends file."
    std::string origin;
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
// and $HOME/.wine/drive_c when none holds one.
// On Windows drive C is the system's own and `prefix` is empty.
DriveC locateDriveC();

// Where a "C:/..." path lives here. On Windows it is used as written. Elsewhere it goes
// into the prefix's drive_c (another letter into its drive_x). Each existing component is
// matched regardless of ASCII letter case, as Windows would. Where several spellings of a
// folder exist, the one that leads furthest wins (to the file itself before its folder
// alone), then the exact spelling, then the first in name order. Missing components keep
// the given spelling.
std::string nativePath(std::string_view windowsPath, const DriveC& drive);

// The same in the drive C that locateDriveC() finds now. Look the drive up once and pass
// it where two paths must land in the same prefix.
std::string nativePath(std::string_view windowsPath);

} // namespace palkeep
