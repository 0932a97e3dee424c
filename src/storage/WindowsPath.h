#pragma once

#include <string>
#include <string_view>

namespace palkeep {

// The friends file, as a Windows path.
inline constexpr std::string_view FriendsPath =
    "C:/program files/microsoft internet gaming zone/common/Friends.txt";

// Where a "C:/..." path lives here. On Windows it is used as written. Elsewhere drive C
// is the folder a Windows compatibility layer keeps it in: $WINEPREFIX/drive_c, or
// $HOME/.wine/drive_c without a prefix. Each existing component is matched regardless of
// ASCII letter case, as Windows would; missing components keep the given spelling.
std::string nativePath(std::string_view windowsPath);

} // namespace palkeep
