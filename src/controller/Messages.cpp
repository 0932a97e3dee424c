#include "controller/Messages.h"

#include "storage/FileSystem.h"
#include <string_view>

namespace palkeep {

namespace {

// The failure a load ended with, in words: "File operation failed: No space left on device".
std::string whyLoadStopped(const LoadResult& loaded)
{
    const Failure failure = loaded.failure.value_or(Failure{});
    std::string why = failureDescription(failure.kind);
    if (!failure.reason.empty())
        why += ": " + failure.reason;
    return why;
}

} // namespace

std::string saveRefusedText(const LoadResult& loaded, const std::string& friendsPath)
{
    if (loaded.failure && loaded.failure->kind == FailureKind::IndexOutOfRange) {
        return "Nothing was saved.\rThe friends file " + friendsPath
            + " holds more than 100 names, and Palkeep read only the first 100: saving would drop the others."
              "\rTo change this list, first cut the file down to 100 names in a text editor, then start Palkeep again.";
    }
    if (loaded.failure && loaded.failure->kind == FailureKind::FolderNotFound) {
        // A folder missing at start may be a disk that was not there yet: its file may hold names.
        return "Nothing was saved.\rWhen it started, Palkeep found no folder for the friends file, so it cannot tell "
               "which names the file holds: saving now could replace them all with the list shown here.\rOnce the "
               "folder is there, start Palkeep again.";
    }
    if (loaded.fieldsRead == 0) {
        return "Nothing was saved.\rWhen it started, Palkeep could not read the friends file " + friendsPath + " ("
            + whyLoadStopped(loaded)
            + "), so it cannot tell which names the file holds: saving now could replace them all with the list "
              "shown here.\rSolve that problem, then start Palkeep again.";
    }
    return "Nothing was saved.\rWhen it started, Palkeep could not read the whole friends file " + friendsPath + " ("
        + whyLoadStopped(loaded) + "). Names read before it stopped: " + std::to_string(loaded.fieldsRead)
        + ". Saving now could drop names it did not read.\rSolve that problem, then start Palkeep again.";
}

std::string incompleteLoadText(const LoadResult& loaded, const std::string& friendsPath, bool folderThere)
{
    if (loaded.complete())
        return {};
    if (folderThere) {
        return "A folder is where the friends file should be, so SAVE will not write the list there.\r"
               "Move or rename that folder, then start Palkeep again.";
    }
    if (loaded.failure->kind == FailureKind::IndexOutOfRange) {
        return "The friends file " + friendsPath
            + " holds more than 100 names; the list shows the first 100. SAVE will not replace the file, since that "
              "would drop the others: to change this list, first cut the file down to 100 names in a text editor, "
              "then start Palkeep again.";
    }
    if (loaded.failure->kind == FailureKind::FolderNotFound)
        return "SAVE will not write the friends file in this run either: once its folder is there, start Palkeep again.";
    if (loaded.fieldsRead == 0) {
        return "Palkeep could not read the friends file " + friendsPath
            + ", so SAVE will not replace it: the names it holds would be lost. Solve that problem, then start "
              "Palkeep again.";
    }
    return "Palkeep read " + std::to_string(loaded.fieldsRead) + " names from the friends file " + friendsPath
        + " before it stopped, so SAVE will not replace it: the names it could not read would be lost. Solve that "
          "problem, then start Palkeep again.";
}

std::string saveFailedText(const SaveResult& result, const std::string& friendsPath, bool folderThere)
{
    Failure failure = result.failure.value_or(Failure{});
    if (result.step == SaveStep::Owned && result.owner)
        failure.reason = "The file belongs to " + *result.owner + ", and saving would make it yours.";
    if (result.step == SaveStep::OthersFileKept) {
        failure.reason = "Another program changed the friends file during the save, and its file could not be "
                         "put back; it is kept here";
    }
    std::string text = failureText(failure);
    // There is no old list at that name to keep.
    if (folderThere && (result.step == SaveStep::NotAFile || result.step == SaveStep::Replacing)) {
        return text + "\rA folder is now where the friends file was, so Palkeep did not save the list.\r"
                      "Move or rename that folder, then SAVE again.";
    }
    if (result.step == SaveStep::NotAFile) {
        return text + "\rSomething that is not a file is now where the friends file was, so Palkeep did not save "
                      "the list.\rMove it away, then SAVE again.";
    }
    if (result.step == SaveStep::NewFile && failure.kind == FailureKind::AccessRefused) {
        text += "\rTo save safely, Palkeep writes the new list to a new file in that folder and then puts it in the "
                "place of "
            + friendsPath
            + ": it must be allowed to create files in the folder, not only to change the file. Ask for the right "
              "to change the folder, then save again.";
    } else if (result.step == SaveStep::NewFile) {
        text += "\rPalkeep was writing the new list to a new file in that folder; that file is removed again.";
    } else if (result.step == SaveStep::NewFileGone) {
        text += "\rAnother program removed the new file Palkeep had written the list to, before it could take the "
                "place of the friends file. The list shown here is still unsaved: SAVE again to save it.";
    } else if (result.step == SaveStep::KeptChanging) {
        text += "\rAnother program kept changing the friends file while Palkeep tried to replace it. The list shown "
                "here is still unsaved: close that program, then SAVE again.";
    } else if (result.step == SaveStep::Changing) {
        text += "\rPalkeep may not change that file (it is read-only, or on a disk that is): make it writable, "
                "then save again.";
    }
    return text + "\r" + friendsPath + " keeps its old list.";
}

std::string changedFileQuestion(const std::string& friendsPath)
{
    return "The friends file has changed since Palkeep last read or saved it: another program has written to "
           "it or replaced it.\r"
        + friendsPath + "\rReplace it with the list shown here?";
}

std::string goneFileQuestion(const std::string& friendsPath, const std::vector<std::string>& elsewhere,
                             const std::vector<std::string>& lookedAt)
{
    std::string text = "The friends file is no longer where Palkeep read it:\r" + friendsPath + "\r";
    if (!elsewhere.empty()) {
        text += elsewhere.size() == 1 ? "A friends list is now at:" : "Friends lists are now at:";
        for (const std::string& path : elsewhere)
            text += "\r" + path;
        text += "\rSaving would start a second list in the old place.\r"
                "To keep the list that is there now, answer No and start Palkeep on it.\r";
    } else {
        text += "Palkeep found no friends list in that folder in any letter case";
        text += lookedAt.empty() ? "." : ", nor at:";
        for (const std::string& path : lookedAt)
            text += "\r" + path;
        text += "\rIf it was moved or renamed, answer No and start Palkeep on it where it is now.\r";
    }
    return text + "Save the list shown here to the old place as a new file?";
}

std::string takeFileQuestion(const std::string& friendsPath, const std::string& owner)
{
    return "The friends file belongs to " + owner + ".\r" + friendsPath
        + "\rSaving puts a new file in its place, and that file will be yours: " + owner
        + " may then no longer be able to change it. Only an administrator can give it back.\r"
          "Save it anyway?";
}

// The service itself, run without administrator rights, keeps such a user's list in the
// VirtualStore copy, and shows it from then on.
std::string perUserCopyQuestion(const std::string& friendsPath, const std::string& copy, bool sharedList)
{
    return "Windows lets only an administrator change the friends file\r" + friendsPath
        + "\rSave the list for this Windows user only? It then goes to\r" + copy
        + "\rwhich the gaming service reads when you run it without administrator rights"
        + (sharedList ? "; other users keep the list in Program Files." : ".");
}

bool underProgramFiles(const std::string& path)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::string folded;
    for (const char c : path)
        folded += c == '\\' ? '/' : lower(c);
    if (folded.size() < 3 || folded[1] != ':' || folded[2] != '/')
        return false;
    for (const std::string_view folder : {"program files/", "program files (x86)/"})
        if (folded.compare(3, folder.size(), folder) == 0)
            return true;
    return false;
}

std::string refusalAdvice(const Failure& failure, Host host, Moment moment)
{
    const std::string again = moment == Moment::Start ? "start Palkeep again" : "SAVE again";
    switch (failure.refusal) {
    case Refusal::InUse:
        if (moment == Moment::Start)
            return "Another program has the file open, perhaps the gaming service.\rClose that program, then start "
                   "Palkeep again.";
        return "Another program has the file open, perhaps the gaming service: close it, then SAVE again.";
    case Refusal::Rights:
        switch (host) {
        case Host::Windows:
            if (underProgramFiles(failure.path)) {
                return "Windows lets only an administrator change files in the Program Files folder.\r"
                       "Start Palkeep with \"Run as administrator\""
                    + std::string(moment == Moment::Start ? "." : ", then SAVE again.")
                    + "\rOr give your Windows account the right to change the folder.";
            }
            return "Windows does not let your account change this file or its folder.\r"
                   "Give your Windows account the right to change the folder (its Properties, Security tab), then "
                + again + ".";
        case Host::Wine:
            return "Under Wine, Palkeep may change only what the Linux user running it may change.\r"
                   "Run Palkeep as the Linux user who owns the Wine prefix.\r"
                   "Or make the prefix yours (chown -R) or its folder writable for you (chmod u+w), then "
                + again + ".";
        case Host::Posix:
            break;
        }
        return {};
    case Refusal::ReadOnly: // the failed save's own text says to make it writable
    case Refusal::None:
        break;
    }
    return {};
}

std::string relativeLocalAppDataText(const std::string& value)
{
    return "LOCALAPPDATA is set to a relative path, so Palkeep did not look for this Windows user's own copy of "
           "the list:\r"
        + value
        + "\rSet LOCALAPPDATA to the full path of your local application data folder "
          "(C:\\Users\\NAME\\AppData\\Local), then start Palkeep again.";
}

std::string notFlushedText(const Failure& failure)
{
    return "Your friends list was saved, but Palkeep could not flush its folder to disk, so the change "
           "might not survive a power cut."
        + failureDetails(failure);
}

} // namespace palkeep

namespace palkeep {

namespace {

#ifdef _WIN32
constexpr const char* programName = "palkeep.exe";
#else
constexpr const char* programName = "palkeep";
#endif

std::string unsetText(const DriveC& drive)
{
    return drive.winePrefixEmpty ? "WINEPREFIX is empty" : "WINEPREFIX is not set";
}

std::string usualDrive(const DriveC& drive)
{
    return DriveC{drive.usualPrefix, DriveC::Why::Usual, {}, false, {}}.driveFolder();
}

std::string relativePrefixText(const DriveC& drive)
{
    return "WINEPREFIX \"" + drive.winePrefix
        + "\" is not an absolute path, so there is no drive C: Wine refuses a relative prefix, and so does palkeep.";
}

// Why drive C is that one: one sentence; empty on Windows, where there is only one.
std::string driveText(const DriveC& drive)
{
    const std::string is = "Drive C is " + drive.driveFolder() + ", because ";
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
        return is + unsetText(drive) + ", no Wine prefix holds a friends file, and the gaming service is installed there.";
    case DriveC::Why::LauncherHasService:
        return is + unsetText(drive) + ", no Wine prefix holds a friends file, " + usualDrive(drive)
            + " holds no gaming service, and of the launchers' Wine prefixes where it is installed this one changed last.";
    case DriveC::Why::Usual:
        return is + unsetText(drive) + " and no Wine prefix holds the gaming service or a friends file.";
    }
    return {};
}

std::string choiceText(const FriendsLocation& location)
{
    if (location.source == FriendsLocation::Source::Named)
        return "It was named on the command line.";
    const LookedAt* used = location.used();
    if (!used)
        return {};
    if (!location.serviceFolder.empty())
        return "The gaming service is installed in " + location.serviceFolder + ", and it reads its list there.";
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
    case LookedAt::Found::Nothing:
        break;
    }
    return "No place holds a friends file or its folder.";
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
        return location.drive.why == DriveC::Why::RelativeWinePrefix ? "No friends file: " + relativePrefixText(location.drive)
                                                                     : "No friends file found.";
    const LookedAt now = lookAt(location.path);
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

std::string originText(const FriendsLocation& location)
{
    const std::string drive = location.source == FriendsLocation::Source::Named ? std::string() : driveText(location.drive);
    const std::string choice = location.path.empty() ? std::string() : choiceText(location);
    return drive.empty() || choice.empty() ? drive + choice : drive + " " + choice;
}

std::string whereText(const FriendsLocation& location)
{
    std::string text = usedText(location) + "\n";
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

std::string missingFolderAdvice(const FriendsLocation& location)
{
    const std::string fileWay = std::string("- or start Palkeep with the path of the friends file: ") + programName + " FILE";
    if (location.source == FriendsLocation::Source::Named)
        return "Palkeep was started with that friends file, but its folder does not exist.\rWhat you can do:\r"
               "- check the path\r- or create the folder " + fs::folderOf(location.path) + " first";
    const DriveC& drive = location.drive;
    if (drive.why == DriveC::Why::RelativeWinePrefix)
        return relativePrefixText(drive) + "\rWhat you can do:\r"
            "- set WINEPREFIX to the absolute path of the Wine prefix where the gaming service is installed\r" + fileWay;

    // Beside an installed service, a missing folder is one the service reads.
    if (location.serviceInstalled())
        return "The gaming service is installed in\r" + location.serviceFolder
            + "\rbut the folder it keeps its friends list in is missing.\rWhat you can do:\r- create the folder "
            + fs::folderOf(location.path) + "\r" + fileWay;

    std::string looked = "Palkeep looked for the gaming service and its friends list in\r";
    if (drive.why == DriveC::Why::ThisSystem) {
        for (const LookedAt& place : location.lookedAt)
            if (!place.perUserCopy)
                looked += fs::folderOf(fs::folderOf(place.path)) + "\r";
        return looked + "and found neither.\rWhat you can do:\r- install the gaming service, then start Palkeep again\r"
            + fileWay;
    }
    looked += drive.driveFolder() + "\r";
    if (drive.why == DriveC::Why::WinePrefix)
        return looked + "(WINEPREFIX is " + drive.winePrefix
            + ") and found neither.\rWhat you can do:\r- install the gaming service in this Wine prefix\r"
              "- or set WINEPREFIX to the Wine prefix where it is installed\r" + fileWay;
    return looked + "(" + unsetText(drive)
        + ") and found neither there nor in the launchers' Wine prefixes.\rWhat you can do:\r"
          "- install the gaming service, then start Palkeep again\r"
          "- or set WINEPREFIX to the Wine prefix where it is installed\r" + fileWay;
}

std::string otherListsLine(const FriendsLocation& location)
{
    const std::size_t count = location.otherLists.size();
    if (count == 0)
        return {};
    const std::string why = std::string(programName) + " --where";
    if (count == 1)
        return "Palkeep does not use another friends list it found, " + location.otherLists.front().path + ": "
            + why + " says why.";
    return "Palkeep does not use " + std::to_string(count) + " other friends lists it found: " + why
        + " lists them and says why.";
}

} // namespace palkeep
