/*
 * Builds the text palkeep prints on a console: the `--where` report, its code page line and the
 * one line for when no display can be opened. `whereText` works on a copy of the location passed
 * through `shownPaths`. It then joins the first line from `usedText`, the code page and origin
 * lines, one line per place looked at through `foundText`, the unused lists from `otherListLines`
 * and `whyNotUsed`, and the dead ends from `otherDeadEnds` that were not already said.
 * `changedText` and `thingText` are small pieces shared by these lines.
 */
#include "controller/ConsoleReport.h"

#include "controller/FailureText.h"
#include "controller/NameText.h"
#include "controller/PlaceTexts.h"
#include "controller/ShownPath.h"

#include <ctime>

namespace palkeep {

namespace {

// How many other lists are named, one a line; the rest are counted.
constexpr std::size_t otherListsNamed = 3;

// When a list last changed, in local time.
std::string changedText(std::int64_t changed)
{
    // `std::localtime` answers null when the time cannot be turned into local time; the result
    // lives in shared static storage, so it is formatted at once.
    const std::time_t time = static_cast<std::time_t>(changed);
    const std::tm* local = std::localtime(&time);
    // A four-digit year with "%Y-%m-%d %H:%M" takes 16 characters and the terminator, well inside
    // 32.
    char text[32];
    // `strftime` returns 0 when the text does not fit; the empty result makes `otherListLines`
    // drop the "(last changed …)" part rather than print a broken date.
    if (!local || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local) == 0)
        return {};
    return text;
}

std::string thingText(LookedAt::Thing thing)
{
    switch (thing) {
    case LookedAt::Thing::Folder:
        return "a folder";
    case LookedAt::Thing::Fifo:
        return "a FIFO (named pipe)";
    case LookedAt::Thing::Device:
        return "a device";
    case LookedAt::Thing::Socket:
        return "a socket";
    // None and Other have no wording of their own and share the general phrase below the switch.
    case LookedAt::Thing::None:
    case LookedAt::Thing::Other:
        break;
    }
    return "not a regular file";
}

// What is at a place, as a --where line ends.
std::string foundText(const LookedAt& place)
{
    switch (place.found) {
    case LookedAt::Found::File:
        return "a friends file";
    case LookedAt::Found::BrokenLink:
        return "a link to a file that is gone";
    case LookedAt::Found::NotAFile:
        return thingText(place.thing) + ", not a friends file";
    case LookedAt::Found::Folder:
        return "its folder, no friends file";
    case LookedAt::Found::Shut:
        return "palkeep may not enter the folder " + place.shutFolder;
    case LookedAt::Found::Unseen:
        return "palkeep could not look there: " + failureReason(place.unseen);
    case LookedAt::Found::Nothing:
        break;
    }
    // Found::Nothing and any value the switch does not name end here: where the way stopped at a
    // link or a file, that dead end is named, else the folder is missing.
    return place.deadEnd ? deadEndText(place.deadEnd) : "no such folder";
}

} // namespace

std::string deadEndText(const DeadEnd& deadEnd)
{
    if (deadEnd.kind == DeadEnd::Kind::File)
        return deadEnd.path + " is a file, where a folder should be";
    // Only a link dead end can name a mount point; the File case has returned above.
    std::string text = deadEnd.path + " is a link to " + deadEnd.target + ", which is not there";
    if (!deadEnd.mountPoint.empty())
        text += " (no drive is mounted at " + deadEnd.mountPoint + ")";
    return text;
}

std::string whyNotUsed(const FriendsLocation& location, OtherList::Why why)
{
    switch (why) {
    case OtherList::Why::ServiceElsewhere:
        return "the gaming service is installed in " + location.serviceFolder + " and reads the list used";
    case OtherList::Why::LookAlike:
        return "another spelling of the same folders, which Wine does not read through";
    case OtherList::Why::EarlierPlace:
        return "an earlier place holds a friends file";
    case OtherList::Why::UserCopyFirst:
        return "this Windows user's copy is the list the gaming service shows this user";
    case OtherList::Why::OtherPrefix:
        // The wording depends on why drive C was chosen, so the reader learns which prefix wins
        // and why.
        if (location.drive.why == DriveC::Why::UsualHoldsList)
            return "in another Wine prefix; palkeep takes the list in " + location.drive.usualPrefix
                + " first, as Wine takes that prefix when WINEPREFIX is not set";
        if (location.drive.why == DriveC::Why::LauncherHoldsList)
            return "in another Wine prefix, whose friends file did not change after the one used";
        return "in another Wine prefix";
    case OtherList::Why::UnreadCopy:
        return unreadCopyText();
    }
    return {};
}

std::vector<std::string> otherListLines(const FriendsLocation& location)
{
    std::vector<std::string> lines;
    for (const OtherList& other : location.otherLists) {
        // The check runs before each list is named. With 5 other lists, 3 are named, then "and 2
        // more"; with exactly 3, the loop ends before the check is reached again, so no count line
        // appears.
        if (lines.size() == otherListsNamed) {
            lines.push_back("and " + std::to_string(location.otherLists.size() - otherListsNamed) + " more");
            break;
        }
        std::string line = other.path;
        // A list whose change time is unknown, or cannot be formatted, is named without a date.
        if (other.changed)
            if (const std::string when = changedText(*other.changed); !when.empty())
                line += " (last changed " + when + ")";
        lines.push_back(line + ": " + whyNotUsed(location, other.why));
    }
    return lines;
}

namespace {

// The first line of --where: what is at the file used.
std::string usedText(const FriendsLocation& location)
{
    // An empty path means no friends file was settled on; only a relative WINEPREFIX gets its own
    // explanation.
    if (location.path.empty())
        return location.drive.why == DriveC::Why::RelativeWinePrefix
            ? "No friends file: " + relativePrefixText(location.drive)
            : "No friends file found.";
    // What the search found there, a moment ago: not looked at again.
    const LookedAt* used = location.used();
    // Without a record of the used place, a default-constructed LookedAt is read, so the switch
    // still has a value to test.
    const LookedAt now = used ? *used : LookedAt{};
    switch (now.found) {
    case LookedAt::Found::File:
        return "Friends file: " + location.path;
    case LookedAt::Found::BrokenLink:
        return "No friends file: " + location.path + " is a link to a file that is gone.";
    case LookedAt::Found::NotAFile:
        return "No friends file: " + location.path + " is " + thingText(now.thing) + ".";
    case LookedAt::Found::Folder:
        return "No friends file yet. Palkeep would create it at start: " + location.path;
    case LookedAt::Found::Shut:
        return "No friends file to be seen: palkeep may not enter the folder " + now.shutFolder + " on the way to "
            + location.path;
    case LookedAt::Found::Unseen:
        return "No friends file to be seen: palkeep could not look at " + location.path + ": "
            + failureReason(now.unseen);
    case LookedAt::Found::Nothing:
        break;
    }
    // The used path led nowhere: the dead end on its way is said here, and `otherDeadEnds` then
    // leaves it out.
    if (now.deadEnd)
        return "No friends file found: " + deadEndText(now.deadEnd) + ".";
    return "No friends file found.";
}

// The prefixes and launchers' folders that lead nowhere, but for the one on the way to the
// file used, which has been said.
std::vector<DeadEnd> otherDeadEnds(const FriendsLocation& location)
{
    const LookedAt* used = location.used();
    std::vector<DeadEnd> others;
    // Dead ends are matched by path alone; with no used place, every dead end is kept.
    for (const DeadEnd& deadEnd : location.drive.deadEnds)
        if (!used || used->deadEnd.path != deadEnd.path)
            others.push_back(deadEnd);
    return others;
}

} // namespace

std::string codePageLine(const codepage::Choice& choice)
{
    using Origin = codepage::Choice::Origin;
    std::string line = "Code page: " + text::codePageName(choice.page);
    switch (choice.origin) {
    // The option is named in the spelling of the platform's command line, with the page number as
    // given.
    case Origin::Option:
#ifdef _WIN32
        return line + ", from /code-page=" + std::to_string(choice.page) + "\n";
#else
        return line + ", from --code-page=" + std::to_string(choice.page) + "\n";
#endif
    case Origin::System:
        return line + ", the system's\n";
    case Origin::Locale:
        return line + ", from " + choice.variable + "=" + choice.value + "\n";
    case Origin::NoLocale:
        return line + ", as no locale is set (LC_ALL, LC_CTYPE and LANG are empty)\n";
    case Origin::LocaleMissing:
        return line + ", as a locale the environment names is not installed (" + choice.variable + "=" + choice.value
            + ")\n";
    }
    // Reached only for an origin the switch does not name: the bare page name.
    return line + "\n";
}

std::string whereText(const FriendsLocation& found)
{
    // Paths are the system's: their control characters never reach the console as they are.
    const FriendsLocation location = shownPaths(found);
    // The code page line is built on every path out, even when the report stops at a relative
    // WINEPREFIX.
    std::string text = usedText(location) + "\n" + codePageLine(codepage::chosen());
    // A relative WINEPREFIX has been said in full: there is no drive C to have looked in.
    if (location.path.empty() && location.drive.why == DriveC::Why::RelativeWinePrefix)
        return text;
    if (const std::string origin = originText(location); !origin.empty())
        text += origin + "\n";
    // One place needs no order, so the heading changes with the count.
    text += location.lookedAt.size() == 1 ? "Looked at:\n" : "Looked at, in this order:\n";
    for (const LookedAt& place : location.lookedAt) {
        text += "  " + place.path;
        if (place.perUserCopy)
            text += " (this Windows user's copy)";
        // Both paths come from the same `shownPaths` copy, so the used place is matched as shown.
        text += ": " + foundText(place) + (place.path == location.path ? " (used)\n" : "\n");
    }
    if (!location.otherLists.empty())
        text += "Other friends lists, not used:\n";
    for (const std::string& line : otherListLines(location))
        text += "  " + line + "\n";
    // Computed once, so the heading is printed only when some dead end remains to list.
    const std::vector<DeadEnd> deadEnds = otherDeadEnds(location);
    if (!deadEnds.empty())
        text += "Not looked into, since they lead nowhere:\n";
    for (const DeadEnd& deadEnd : deadEnds)
        text += "  " + deadEndText(deadEnd) + "\n";
    return text;
}

std::string noDisplayText(const NoDisplay& display)
{
    // Copied into a string so it can be joined with `+`.
    const std::string name = programName;
    const std::string whatToDo = "start " + name + " on a desktop, or run '" + name
        + " --where' from a console to see the friends file\n";
    const auto named = [](const char* variable, const std::string& value) {
        // Each value goes through `shownPath`, so a control character in the variable does not
        // reach the terminal as it is.
        return std::string(variable) + " '" + shownPath(value) + "'";
    };
    std::string where;
    if (!display.x11.empty())
        where = named("DISPLAY", display.x11);
    // When both variables are set, both are named, joined by " or ", for example "DISPLAY ':0' or
    // WAYLAND_DISPLAY 'wayland-0'".
    if (!display.wayland.empty())
        where += (where.empty() ? "" : " or ") + named("WAYLAND_DISPLAY", display.wayland);
    switch (display.why) {
    case NoDisplay::Why::NoAnswer:
        return name + ": no display to open a window on: nothing answers at " + where
            + " (an SSH connection's X forwarding may have ended, or sudo may have kept another user's display); "
            + whatToDo;
    case NoDisplay::Why::Refused:
        // The window system's own words pass through `shownPath` like the variables.
        return name + ": no display to open a window on: the one at " + where + " could not be opened ("
            + shownPath(display.detail) + "); " + whatToDo;
    case NoDisplay::Why::Unset:
        break;
    }
    // Why::Unset, and any value the switch does not name, ends here, where neither variable is
    // quoted.
    return name + ": no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); " + whatToDo;
}

} // namespace palkeep
