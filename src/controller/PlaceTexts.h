#pragma once

#include "controller/Advice.h"
#include "storage/FriendsLocation.h"

#include <string>

// Where the friends file is, in sentences: why drive C is the one searched, why the file is
// the one used, the other lists found, and what to do when its folder is missing.
namespace palkeep {

// The program's name as the user types it on this system.
#ifdef _WIN32
inline constexpr const char* programName = "palkeep.exe";
#else
inline constexpr const char* programName = "palkeep";
#endif

// Why drive C is the one searched, and why the file is the one used: plain sentences.
std::string originText(const FriendsLocation& location);
// That a relative WINEPREFIX gives no drive C.
std::string relativePrefixText(const DriveC& drive);
// Why a VirtualStore copy under Wine is not used.
std::string unreadCopyText();
// What palkeep looked at for a missing folder, then what to do, one way a line. Never a folder
// the service would not read.
Advice missingFolder(const FriendsLocation& location, Moment moment);
// The lines for below the count at start when palkeep found lists it does not use (the
// first few, newer ones first, each with when it changed and why it is not used); empty
// when it found none.
std::string otherListsLine(const FriendsLocation& location);
// The box a complete load ends with: the count, then, where there are any, the lists found and
// not used, the Wine prefixes that lead nowhere, and why no copy for this Windows user was
// looked for.
std::string countBoxText(int count, const FriendsLocation& location);

} // namespace palkeep
