/*
 * Turns what the friends-file search found into the sentences the boxes show, with '\r' separating
 * their lines. originText joins why drive C is the one searched (driveText) with why the file is
 * the one used (choiceText). missingFolder builds an Advice, lines said and then ways to try,
 * choosing one branch in a fixed order: a dead end on the way to the place used, a file named on
 * the command line, a relative WINEPREFIX, an installed service, a Wine prefix that leads nowhere,
 * and last where palkeep looked. countBoxText and otherListsLine add, below the friend count, the
 * lists found and not used and the prefixes not looked into.
 */
#include "controller/PlaceTexts.h"

#include "controller/ConsoleReport.h"
#include "controller/EditMessages.h"
#include "controller/FileBoxes.h"
#include "storage/FileSystem.h"

#include <algorithm>

namespace palkeep {

namespace {

// An empty WINEPREFIX and an unset one are told apart only by drive.winePrefixEmpty, so the
// sentence names the case the user actually has.
std::string unsetText(const DriveC& drive)
{
    return drive.winePrefixEmpty ? "WINEPREFIX is empty" : "WINEPREFIX is not set";
}

// Builds a DriveC from the usual prefix with Why::Usual only to ask its driveFolder. The usual
// prefix's drive C is then named the same way as the chosen one.
std::string usualDrive(const DriveC& drive)
{
    return DriveC{drive.usualPrefix, DriveC::Why::Usual}.driveFolder();
}

} // namespace

// The prefix is quoted as given, since it is not a path palkeep can resolve. missingFolder and
// driveText both use this one sentence.
std::string relativePrefixText(const DriveC& drive)
{
    return "WINEPREFIX \"" + drive.winePrefix
        + "\" is not an absolute path, so there is no drive C: Wine refuses a relative prefix, and so does palkeep.";
}

namespace {

// Why drive C is that one: one sentence; empty on Windows, where there is only one.
std::string driveText(const DriveC& drive)
{
    // Only the cases that name a drive folder use this opening. ThisSystem returns empty and
    // RelativeWinePrefix has its own sentence, because there is no drive C to name.
    const std::string is = "Drive C is " + drive.driveFolder() + ", because ";
    // Each Why value returns from its own case; the return after the switch is reached only by a
    // value outside the enumeration.
    switch (drive.why) {
    case DriveC::Why::ThisSystem:
        return {};
    case DriveC::Why::WinePrefix:
        return is + "WINEPREFIX is " + drive.winePrefix + ".";
    case DriveC::Why::RelativeWinePrefix:
        return relativePrefixText(drive);
    case DriveC::Why::UsualHoldsList:
        return is + unsetText(drive) + " and it holds a friends file.";
    case DriveC::Why::LauncherHoldsList:
        return is + unsetText(drive) + ", " + usualDrive(drive)
            + " holds no friends file, and of the launchers' Wine prefixes this one's friends file changed last.";
    case DriveC::Why::UsualHasService:
        return is + unsetText(drive)
            + ", no Wine prefix holds a friends file, and the gaming service is installed there.";
    case DriveC::Why::LauncherHasService:
        return is + unsetText(drive) + ", no Wine prefix holds a friends file, " + usualDrive(drive)
            + " holds no gaming service, and of the launchers' Wine prefixes where it is installed this one changed "
              "last.";
    case DriveC::Why::Usual:
        // The clause "that palkeep could look into" is added only when some prefix led nowhere, so
        // the sentence never claims that every prefix was searched when some were not.
        return is + unsetText(drive) + " and no Wine prefix "
            + (drive.deadEnds.empty() ? "" : "that palkeep could look into ")
            + "holds the gaming service or a friends file.";
    }
    return {};
}

// Says why the file in location.path is the one used: the command line, the installed service, or
// the first place in the search that matched.
std::string choiceText(const FriendsLocation& location)
{
    // A named file needs no reason from the search, so this case is checked first.
    if (location.source == FriendsLocation::Source::Named)
        return "It was named on the command line.";
    const LookedAt* used = location.used();
    // With no place used there is nothing to explain; originText then shows the drive sentence
    // alone.
    if (!used)
        return {};
    // The service sentence takes precedence over how the place was found. The count picks the
    // plural: 1 gives "1 other Wine prefix", 2 gives "2 other Wine prefixes".
    if (!location.serviceFolder.empty() && location.drive.servicesElsewhere > 0)
        return "The gaming service is installed in " + location.serviceFolder
            + " and keeps its list there when started in this Wine prefix; it is installed in "
            + std::to_string(location.drive.servicesElsewhere) + " other Wine prefix"
            + (location.drive.servicesElsewhere == 1 ? "" : "es")
            + " too, and palkeep cannot tell which one you start.";
    if (!location.serviceFolder.empty())
        return "The gaming service is installed in " + location.serviceFolder + ", and it reads its list there.";
    // Without a service, the sentence follows what was found at the place used. A file and a
    // broken link both count as holding a friends file.
    switch (used->found) {
    case LookedAt::Found::File:
    case LookedAt::Found::BrokenLink:
        return "That is the first place that holds a friends file.";
    case LookedAt::Found::NotAFile:
        return "No place holds a friends file; that is the first place where something else has its name.";
    case LookedAt::Found::Folder:
        return "No place holds a friends file, so palkeep creates it in the first place whose folder exists.";
    case LookedAt::Found::Shut:
        return "No place palkeep may look into holds a friends file; that one may hold it.";
    case LookedAt::Found::Unseen:
        return "No place palkeep could look at holds a friends file; that one may hold it.";
    case LookedAt::Found::Nothing:
        // Nothing falls through to the sentence after the switch, which says that not even the
        // folder exists.
        break;
    }
    return "No place holds a friends file or its folder.";
}

} // namespace

std::string originText(const FriendsLocation& location)
{
    // A named file gets no drive sentence, and an empty path gets no choice sentence; either or
    // both may be empty.
    const std::string drive = location.source == FriendsLocation::Source::Named ? std::string()
                                                                                : driveText(location.drive);
    const std::string choice = location.path.empty() ? std::string() : choiceText(location);
    // One space joins the two sentences only when both are present. If either is empty, the other
    // is returned alone, so no stray space is left.
    return drive.empty() || choice.empty() ? drive + choice : drive + " " + choice;
}

// Used as the reason beside a VirtualStore copy under Wine, both here and in --where.
std::string unreadCopyText()
{
    return "a copy Windows keeps for one user under VirtualStore; under Wine nobody reads that copy";
}

Advice missingFolder(const FriendsLocation& location, Moment moment)
{
    // The last way in every searched case: start palkeep on the file directly, spelled with this
    // system's program name.
    const std::string fileWay = std::string("or start Palkeep with the path of the friends file: ") + programName
        + " FILE";
    // again(moment) ends the way with whatever fits the moment: "start Palkeep again" at start, or
    // "SAVE again" at a save.
    const std::string createFolder = "create the folder " + fs::folderOf(location.path) + ", then " + again(moment);
    const DriveC& drive = location.drive;
    // Searched decides between "check the path" and the search-specific ways, such as WINEPREFIX
    // and fileWay.
    const bool searched = location.source == FriendsLocation::Source::Searched;
    // A way that leads nowhere is said as such, with what mends it: the service may well be
    // installed at its end, and no folder can be made through it.
    const auto leadsNowhere = [&](const DeadEnd& deadEnd, std::string said) {
        // The first line is the caller's lead-in followed by deadEndText. The mending way depends
        // on the dead end: a file in a folder's place, a link into an unmounted drive, or a link
        // to a target that is gone.
        Advice advice{{said + deadEndText(deadEnd) + "."}, {}};
        // The checks run in order, so a file in the way is named before any link. A mount point is
        // suggested only when the dead end recorded one.
        if (deadEnd.kind == DeadEnd::Kind::File)
            advice.ways.push_back("move or rename the file " + deadEnd.path
                                  + " if it does not belong there, so that the folder can be there, then "
                                  + again(moment));
        else if (!deadEnd.mountPoint.empty())
            advice.ways.push_back("mount the drive that holds " + deadEnd.target + ", then " + again(moment));
        else if (searched)
            advice.ways.push_back("bring back " + deadEnd.target + ", or point the link " + deadEnd.path
                                  + " at the Wine prefix where the gaming service is installed, then " + again(moment));
        else
            advice.ways.push_back("bring back " + deadEnd.target + ", or point the link " + deadEnd.path
                                  + " elsewhere, then " + again(moment));
        // A named file can only be checked. A searched one gets the WINEPREFIX way, except when
        // WINEPREFIX already chose the drive or on Windows (ThisSystem), where setting it would
        // change nothing.
        if (!searched)
            advice.ways.push_back("or check the path");
        else if (drive.why != DriveC::Why::WinePrefix && drive.why != DriveC::Why::ThisSystem)
            advice.ways.push_back("or set WINEPREFIX to the Wine prefix where it is installed");
        // fileWay comes last and only for a search, since a named file was already given by path.
        if (searched)
            advice.ways.push_back(fileWay);
        return advice;
    };
    const LookedAt* used = location.used();
    // A dead end on the way to the place used comes before every other case, even an installed
    // service. No folder can be created through a dead end.
    if (used && used->deadEnd)
        return leadsNowhere(used->deadEnd,
                            searched ? "The way to the friends file leads nowhere:\r"
                                     : "Palkeep was started with that friends file, but the way to it "
                                       "leads nowhere:\r");
    // A named file was not searched for, so nothing is said about Wine prefixes or the service.
    if (!searched)
        return {{"Palkeep was started with that friends file, but its folder does not exist."},
                {"check the path", "or " + createFolder}};
    // A relative WINEPREFIX gives no drive C at all, so there is no folder to create and only the
    // prefix and fileWay are offered.
    if (drive.why == DriveC::Why::RelativeWinePrefix)
        return {
            {relativePrefixText(drive)},
            {"set WINEPREFIX to the absolute path of the Wine prefix where the gaming service is installed", fileWay}};

    // Beside an installed service, a missing folder is one the service reads.
    if (location.serviceInstalled()) {
        // The service's folder is on a line of its own between '\r's, so a long path never joins
        // the sentence around it.
        Advice advice{{"The gaming service is installed in\r" + location.serviceFolder
                       + "\rbut the folder it keeps its friends list in is missing."},
                      {createFolder, fileWay}};
        // A list found elsewhere may be the one the user means to keep.
        if (const std::string others = otherListsLine(location); !others.empty())
            advice.said.push_back(others);
        return advice;
    }

    // A prefix palkeep could not look into may hold the service: it is not said to be missing.
    if (!drive.deadEnds.empty())
        return leadsNowhere(drive.deadEnds.front(),
                            "Palkeep could not look for the gaming service and its friends list in every Wine "
                            "prefix:\r");

    // The heading of the last case. The places searched follow on their own lines, then what was
    // found.
    std::string looked = "Palkeep looked for the gaming service and its friends list in\r";
    // On Windows, each place searched is named by the folder two levels above the file. For
    // example, "C:\Program Files\Zone\common\Friends.txt" is named as "C:\Program Files\Zone".
    // Per-user copies are skipped, since the service is never installed there.
    if (drive.why == DriveC::Why::ThisSystem) {
        for (const LookedAt& place : location.lookedAt)
            if (!place.perUserCopy)
                looked += fs::folderOf(fs::folderOf(place.path)) + "\r";
        return {{looked + "and found neither."}, {"install the gaming service, then start Palkeep again", fileWay}};
    }
    // Under Wine, the drive C folder alone stands for every place searched in it.
    looked += drive.driveFolder() + "\r";
    // When WINEPREFIX names the prefix, only that prefix was searched, so nothing is said about
    // the launchers' prefixes.
    if (drive.why == DriveC::Why::WinePrefix)
        return {{looked + "(WINEPREFIX is " + drive.winePrefix + ") and found neither."},
                {"install the gaming service in this Wine prefix",
                 "or set WINEPREFIX to the Wine prefix where it is installed", fileWay}};
    // When WINEPREFIX is unset or empty, the launchers' prefixes were searched too, and the
    // sentence says so.
    return {{looked + "(" + unsetText(drive) + ") and found neither there nor in the launchers' Wine prefixes."},
            {"install the gaming service, then start Palkeep again",
             "or set WINEPREFIX to the Wine prefix where it is installed", fileWay}};
}

// Works on a copy of the location, so removing unread copies for the box leaves the caller's
// location untouched.
std::string countBoxText(int count, const FriendsLocation& location)
{
    // A copy nobody reads is worth a word only beside an empty list, which it may explain.
    FriendsLocation named = location;
    // With at least one friend, an unread VirtualStore copy explains nothing and is dropped. With
    // zero friends it stays, since it may be where the user's names went.
    if (count > 0)
        named.otherLists.erase(
            std::remove_if(named.otherLists.begin(), named.otherLists.end(),
                           [](const OtherList& other) { return other.why == OtherList::Why::UnreadCopy; }),
            named.otherLists.end());
    // otherListsLine may be empty; laidOut is handed the Advice as built, with that line among its
    // said lines.
    Advice below{{otherListsLine(named)}, {}};
    // A prefix that leads nowhere may hold the user's list: not passed over without a word.
    for (const DeadEnd& deadEnd : location.drive.deadEnds)
        below.said.push_back("Not looked into, since it leads nowhere: " + deadEndText(deadEnd) + ".");
    // A relative LOCALAPPDATA adds its own lines and ways through operator+=, after the dead ends.
    if (!location.relativeLocalAppData.empty())
        below += relativeLocalAppData(location.relativeLocalAppData);
    // The count message comes first and everything gathered goes below it.
    return laidOut(countMessage(count), below);
}

// The heading is singular for one list and gives the count for more: 3 gives "Palkeep does not use
// 3 other friends lists it found:".
std::string otherListsLine(const FriendsLocation& location)
{
    const std::size_t count = location.otherLists.size();
    // With no other lists the line is empty, and callers leave it out.
    if (count == 0)
        return {};
    std::string text = count == 1 ? std::string("Palkeep does not use another friends list it found:")
                                  : "Palkeep does not use " + std::to_string(count) + " other friends lists it found:";
    // otherListLines supplies the listed entries; each goes on its own line.
    for (const std::string& line : otherListLines(location))
        text += "\r" + line;
    return text;
}

} // namespace palkeep
