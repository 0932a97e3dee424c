#include "controller/ConsoleReport.h"

#include "controller/NameText.h"
#include "controller/PlaceTexts.h"

namespace palkeep {

namespace {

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
    case LookedAt::Found::Nothing:
        break;
    }
    return "no such folder";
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
    }
    return {};
}

// The first line of --where: what is at the file used.
std::string usedText(const FriendsLocation& location)
{
    if (location.path.empty())
        return location.drive.why == DriveC::Why::RelativeWinePrefix
            ? "No friends file: " + relativePrefixText(location.drive)
            : "No friends file found.";
    // What the search found there, a moment ago: not looked at again.
    const LookedAt* used = location.used();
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
    case LookedAt::Found::Nothing:
        break;
    }
    return "No friends file found.";
}

} // namespace

std::string codePageLine(const codepage::Choice& choice)
{
    using Origin = codepage::Choice::Origin;
    std::string line = "Code page: " + text::codePageName(choice.page);
    switch (choice.origin) {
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
    return line + "\n";
}

std::string whereText(const FriendsLocation& location)
{
    std::string text = usedText(location) + "\n" + codePageLine(codepage::chosen());
    // A relative WINEPREFIX has been said in full: there is no drive C to have looked in.
    if (location.path.empty() && location.drive.why == DriveC::Why::RelativeWinePrefix)
        return text;
    if (const std::string origin = originText(location); !origin.empty())
        text += origin + "\n";
    text += location.lookedAt.size() == 1 ? "Looked at:\n" : "Looked at, in this order:\n";
    for (const LookedAt& place : location.lookedAt) {
        text += "  " + place.path;
        if (place.perUserCopy)
            text += " (this Windows user's copy)";
        text += ": " + foundText(place) + (place.path == location.path ? " (used)\n" : "\n");
    }
    if (!location.otherLists.empty())
        text += "Other friends lists, not used:\n";
    for (const OtherList& other : location.otherLists)
        text += "  " + other.path + ": " + whyNotUsed(location, other.why) + "\n";
    return text;
}

std::string noDisplayText()
{
    const std::string name = programName;
    return name + ": no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); start " + name
        + " on a desktop, or run '" + name + " --where' from a console to see the friends file\n";
}

} // namespace palkeep
