/*
 * Writes the user's texts across the program: message boxes for the count, adding, deleting, and
 * failed loads and saves. It also writes the yes/no questions asked before a risky save, and the
 * --where report of which friends file is used and why. Box texts are built as an Advice, made of
 * sentences said and ways out, and laid out under a head by laidOut, with lines joined by CR. The
 * --where text uses newlines. causeOf, refusal and missingFolder choose advice from the failure's
 * kind, the host and the FriendsLocation the search filled in.
 */
#include "controller/Messages.h"

#include "controller/NameText.h"

#include "storage/FileSystem.h"
#include <string_view>

namespace palkeep {

namespace {

// The failure a load ended with, in words: "File operation failed: No space left on device".
std::string whyLoadStopped(const LoadResult& loaded)
{
    // Unlike a text built from failureReason, this takes the raw failure.reason, so a found folder
    // or link is not put into words here.
    const Failure failure = loaded.failure.value_or(Failure{});
    std::string why = failureDescription(failure.kind);
    if (!failure.reason.empty())
        why += ": " + failure.reason;
    return why;
}

// The ways out of a failure, one a line, as every box that advises ends.
std::string whatYouCanDo(const std::vector<std::string>& ways)
{
    // For example, ways {"a", "b"} give "What you can do:\r- a\r- b".
    std::string text = "What you can do:";
    for (const std::string& way : ways)
        text += "\r- " + way;
    return text;
}

// What a box says below its first lines: what happened and what palkeep looked at, a line
// each, then the ways out.
struct Advice {
    // One line of the box each, in order.
    std::vector<std::string> said;
    // Listed together under "What you can do:".
    std::vector<std::string> ways;

    // The items are appended in order, so advice built first keeps its sentences and ways first.
    // That is how a step's text stays ahead of its cause.
    Advice& operator+=(const Advice& more)
    {
        said.insert(said.end(), more.said.begin(), more.said.end());
        ways.insert(ways.end(), more.ways.begin(), more.ways.end());
        return *this;
    }
};

// A box: its first lines, then the advice laid out, lines separated by CR.
std::string laidOut(std::string head, const Advice& advice)
{
    // Empty texts are skipped, and CR goes in only after something is already there. With head ""
    // and said {"A", "", "B"}, the box is "A\rB", with no leading CR.
    const auto line = [&head](const std::string& text) {
        if (!text.empty())
            head += (head.empty() ? "" : "\r") + text;
    };
    for (const std::string& text : advice.said)
        line(text);
    // The ways heading appears only when there is at least one way.
    if (!advice.ways.empty())
        line(whatYouCanDo(advice.ways));
    return head;
}

std::string again(Moment moment)
{
    // These are the only two endings a way can take.
    return moment == Moment::Start ? "start Palkeep again" : "SAVE again";
}

Advice refusal(const Failure& failure, Host host, Moment moment)
{
    // Refusals not named in this switch, and Rights on Posix, give empty advice.
    switch (failure.refusal) {
    case Refusal::InUse:
        return {{"Another program has the file open, perhaps the gaming service."},
                {"close that program, then " + again(moment)}};
    case Refusal::Rights:
        switch (host) {
        case Host::Windows:
            // At Start the "SAVE again" suffix is left off, since running as administrator is
            // itself the new start.
            if (underProgramFiles(failure.path)) {
                return {{"Windows lets only an administrator change files in the Program Files folder."},
                        {"start Palkeep with \"Run as administrator\""
                             + std::string(moment == Moment::Start ? "" : ", then SAVE again"),
                         "or give your Windows account the right to change the folder"}};
            }
            return {{"Windows does not let your account change this file or its folder."},
                    {"give your Windows account the right to change the folder (its Properties, Security tab), then "
                     + again(moment)}};
        case Host::Wine:
            return {{"Under Wine, Palkeep may change only what the Linux user running it may change."},
                    {"run Palkeep as the Linux user who owns the Wine prefix",
                     "or make the prefix yours (chown -R) or its folder writable for you (chmod u+w), then "
                         + again(moment)}};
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

// Declared ahead because causeOf uses it. It is defined in the second unnamed namespace below,
// which is the same namespace in this file.
Advice missingFolder(const FriendsLocation& location, Moment moment);

Advice relativeLocalAppData(const std::string& value)
{
    return {{"LOCALAPPDATA is set to a relative path, so Palkeep did not look for this Windows user's own copy of "
             "the list:\r"
             + value},
            {"set LOCALAPPDATA to the full path of your local application data folder "
             "(C:\\Users\\NAME\\AppData\\Local), then start Palkeep again"}};
}

// What the user can do about the very cause of a failure, where it calls for something.
Advice causeOf(const Failure& failure, const FriendsLocation& location, Host host, Moment moment)
{
    // A missing folder is checked before an access refusal. Other kinds give empty advice.
    if (failure.kind == FailureKind::FolderNotFound)
        return missingFolder(location, moment);
    if (failure.kind == FailureKind::AccessRefused)
        return refusal(failure, host, moment);
    return {};
}

} // namespace

std::string countMessage(int count)
{
    return "You currently have " + std::to_string(count) + " friends.";
}

// Added falls out of the switch and yields an empty string.
std::string addRefusedText(AddOutcome outcome, std::u16string_view typed)
{
    switch (outcome) {
    case AddOutcome::TableFull:
        return std::string(tableFullMessage);
    case AddOutcome::BoxEmpty:
        return std::string(boxEmptyMessage);
    case AddOutcome::HasComma:
        return "That name was not added: a name can't have a comma in it. Take the comma out and try again.";
    case AddOutcome::StartsWithQuote:
        return "That name was not added: a name can't start with a double quote. "
               "Take the quote off the front and try again.";
    case AddOutcome::HasLineBreak:
        return "That name was not added: a name has to fit on one line. Put it on one line and try again.";
    case AddOutcome::HasUnsupportedCharacter:
        // The character named is the first one in `typed` outside the code page, as
        // firstCharacterOutsideCodePage finds it.
        return "That name was not added: Palkeep can't keep the character "
            + text::characterForMessage(text::firstCharacterOutsideCodePage(typed))
            + " in it. Leave it out or use a plain letter instead, and try again.";
    case AddOutcome::Added:
        break;
    }
    return {};
}

std::string deletingMessage(const std::string& shownName)
{
    return "Deleting '" + shownName + "' from your friends list.";
}

std::string saveRefusedText(const LoadResult& loaded, const std::string& friendsPath)
{
    const std::string nothing = "Nothing was saved.";
    const std::string head = friendsPath.empty() ? nothing : nothing + "\r" + friendsPath;
    // The specific failures come before fieldsRead, so a file cut off at 100 names gets its own
    // text even though names were read.
    if (loaded.failure && loaded.failure->kind == FailureKind::IndexOutOfRange) {
        return laidOut(head, {{"The friends file holds more than 100 names, and Palkeep read only the first 100: saving "
                               "would drop the others."},
                              {"cut the file down to 100 names in a text editor, then start Palkeep again"}});
    }
    if (loaded.failure && loaded.failure->kind == FailureKind::FolderNotFound) {
        // A folder missing at start may be a disk that was not there yet: its file may hold names.
        return laidOut(head, {{"When it started, Palkeep found no folder for the friends file, so it cannot tell which "
                               "names the file holds: saving now could replace them all with the list shown here."},
                              {"once the folder is there, start Palkeep again"}});
    }
    // Zero names read means nothing of the file is known. Otherwise the count is reported, e.g.
    // "Names read before it stopped: 12."
    if (loaded.fieldsRead == 0) {
        return laidOut(head, {{"When it started, Palkeep could not read the friends file (" + whyLoadStopped(loaded)
                               + "), so it cannot tell which names it holds: saving now could replace them all with "
                                 "the list shown here."},
                              {"solve that problem, then start Palkeep again"}});
    }
    return laidOut(head, {{"When it started, Palkeep could not read the whole friends file (" + whyLoadStopped(loaded)
                           + "). Names read before it stopped: " + std::to_string(loaded.fieldsRead)
                           + ". Saving now could drop names it did not read."},
                          {"solve that problem, then start Palkeep again"}});
}

std::string failureReport(const Failure& failure, const FriendsLocation& location, Host host, Moment moment)
{
    return laidOut(failureText(failure), causeOf(failure, location, host, moment));
}

std::string incompleteLoadText(const LoadResult& loaded, const FriendsLocation& location, Host host, bool folderThere)
{
    // An incomplete load is relied on to carry a failure, which is dereferenced next.
    if (loaded.complete())
        return {};
    const Failure& failure = *loaded.failure;
    Advice advice = causeOf(failure, location, host, Moment::Start);
    // The cause's own ways end with starting again; where there are none, this is the way.
    const std::vector<std::string> solve
        = advice.ways.empty() ? std::vector<std::string>{"solve that problem, then start Palkeep again"}
                              : std::vector<std::string>{};
    // The file is named where the failure's own path line does not.
    const std::string file
        = failure.path == location.path || location.path.empty() ? "the friends file" : "the friends file " + location.path;
    // Only the first matching branch adds its text. The relative LOCALAPPDATA note after the chain
    // is added in every case.
    if (folderThere) {
        advice += {{"A folder is where the friends file should be, so SAVE will not write the list there."},
                   {"move or rename that folder, then start Palkeep again"}};
    } else if (failure.kind == FailureKind::IndexOutOfRange) {
        advice += {{"The friends file holds more than 100 names; the list shows the first 100. SAVE will not replace "
                    "the file, since that would drop the others."},
                   {"to change this list, cut the file down to 100 names in a text editor, then start Palkeep again"}};
    } else if (failure.kind == FailureKind::FolderNotFound) {
        // This adds a sentence only: missingFolder, through causeOf, supplies the ways.
        advice += {{"SAVE will not write the friends file in this run either."}, {}};
    } else if (loaded.fieldsRead == 0) {
        advice += {{"Palkeep could not read " + file + ", so SAVE will not replace it: the names it holds would be lost."},
                   solve};
    } else {
        advice += {{"Palkeep read " + std::to_string(loaded.fieldsRead) + " names from " + file
                    + " before it stopped, so SAVE will not replace it: the names it could not read would be lost."},
                   solve};
    }
    if (!location.relativeLocalAppData.empty())
        advice += relativeLocalAppData(location.relativeLocalAppData);
    return laidOut(failureText(failure), advice);
}

std::string saveFailedText(const SaveResult& result, const FriendsLocation& location, Host host, bool folderThere)
{
    Failure failure = result.failure.value_or(Failure{});
    // An Owned step replaces the reason only when the owner is known; otherwise the system's
    // reason stays.
    if (result.step == SaveStep::Owned && result.owner)
        failure.reason = "The file belongs to " + *result.owner + ", and saving would make it yours.";
    if (result.step == SaveStep::OthersFileKept) {
        failure.reason = "Another program changed the friends file during the save, and its file could not be "
                         "put back; it is kept here";
    }
    const std::string& friendsPath = location.path;
    // The cause is computed first but appended last, after the step's own sentences.
    const Advice cause = causeOf(failure, location, host, Moment::Save);
    Advice advice;
    // A folder is reported only for the steps where the file's place was examined.
    if (folderThere && (result.step == SaveStep::NotAFile || result.step == SaveStep::Replacing)) {
        // There is no old list at that name to keep.
        advice = {{"A folder is now where the friends file was, so Palkeep did not save the list."},
                  {"move or rename that folder, then SAVE again"}};
    } else if (result.step == SaveStep::NotAFile) {
        advice = {{"Something that is not a file is now where the friends file was, so Palkeep did not save the list."},
                  {"move it away, then SAVE again"}};
    } else if (result.step == SaveStep::OthersFileKept) {
        // The swap put the new list in place before the other program's file turned up.
        advice.said.push_back("The friends file now holds the list shown here:\r" + friendsPath);
    } else {
        // Every step reaching here left the old file in place. The path is repeated only when the
        // failure's path line names another file.
        advice.said.push_back(failure.path == friendsPath ? "The friends file keeps its old list."
                                                          : "The friends file keeps its old list:\r" + friendsPath);
        if (result.step == SaveStep::NewFile && failure.kind == FailureKind::AccessRefused) {
            advice.said.push_back("To save safely, Palkeep writes the new list to a new file in the folder and then "
                                  "puts it in the place of the friends file: it must be allowed to create files in the "
                                  "folder, not only to change the file.");
            // The system's own way to that right, where there is one, says more.
            if (cause.ways.empty())
                advice.ways.push_back("ask for the right to change the folder, then SAVE again");
        } else if (result.step == SaveStep::NewFile) {
            advice.said.push_back("Palkeep was writing the new list to a new file in the folder; that file is removed "
                                  "again.");
        } else if (result.step == SaveStep::NewFileGone) {
            advice += {{"Another program removed the new file Palkeep had written the list to, before it could take "
                        "the place of the friends file. The list shown here is still unsaved."},
                       {"SAVE again"}};
        } else if (result.step == SaveStep::KeptChanging) {
            advice += {{"Another program kept changing the friends file while Palkeep tried to replace it. The list "
                        "shown here is still unsaved."},
                       {"close that program, then SAVE again"}};
        } else if (result.step == SaveStep::Changing) {
            advice += {{"Palkeep may not change the file: it is read-only, or on a disk that is."},
                       {"make it writable, then SAVE again"}};
        }
    }
    advice += cause;
    return laidOut(failureText(failure), advice);
}

std::string changedFileQuestion(const std::string& friendsPath)
{
    // Each CR starts a new line of the question box, so the path stands alone on its line.
    return "The friends file has changed since Palkeep last read or saved it:\r" + friendsPath
        + "\rAnother program has written to it or replaced it.\rReplace it with the list shown here?";
}

std::string goneFileQuestion(const std::string& friendsPath, const std::vector<std::string>& elsewhere,
                             const std::vector<std::string>& lookedAt)
{
    Advice advice;
    if (!elsewhere.empty()) {
        // One path gets the singular heading; several get the plural. Each path takes its own
        // line.
        std::string at = elsewhere.size() == 1 ? "A friends list is now at:" : "Friends lists are now at:";
        for (const std::string& path : elsewhere)
            at += "\r" + path;
        advice = {{at, "Saving would start a second list in the old place."},
                  {"to keep the list that is there now, answer No and start Palkeep on it"}};
    } else {
        std::string looked = "Palkeep found no friends list in that folder in any letter case";
        // With nothing else looked at, the sentence just ends. Otherwise ", nor at:" introduces
        // the paths, one a line.
        looked += lookedAt.empty() ? "." : ", nor at:";
        for (const std::string& path : lookedAt)
            looked += "\r" + path;
        advice = {{looked}, {"if it was moved or renamed, answer No and start Palkeep on it where it is now"}};
    }
    // The question is added after the laid-out advice, so it is the last line of the box.
    return laidOut("The friends file is no longer where Palkeep read it:\r" + friendsPath, advice)
        + "\rSave the list shown here to the old place as a new file?";
}

std::string takeFileQuestion(const std::string& friendsPath, const std::string& owner)
{
    // The owner is named twice: as who holds the file now, and as who may lose the right to change
    // it.
    return "The friends file belongs to " + owner + ".\r" + friendsPath
        + "\rSaving puts a new file in its place, and that file will be yours: " + owner
        + " may then no longer be able to change it. Only an administrator can give it back.\r"
          "Save it anyway?";
}

// The service itself, run without administrator rights, keeps such a user's list in the
// VirtualStore copy, and shows it from then on.
std::string perUserCopyQuestion(const std::string& friendsPath, const std::string& copy, bool sharedList)
{
    // When sharedList is set, a clause says the other users' list stays in Program Files.
    return "Windows lets only an administrator change the friends file\r" + friendsPath
        + "\rThe list can go to this Windows user's own copy instead:\r" + copy
        + "\rwhich the gaming service reads when you run it without administrator rights"
        + (sharedList ? "; other users keep the list in Program Files." : ".")
        + "\rSave the list for this Windows user only?";
}

bool underProgramFiles(const std::string& path)
{
    // ASCII capitals are folded to lower case and backslashes to slashes, and the path must begin
    // with a drive prefix such as "c:/". For example, "C:\Program Files (x86)\Svc\F.txt" becomes
    // "c:/program files (x86)/svc/f.txt" and matches. A bare "C:\Program Files" has no trailing
    // slash and does not match.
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
    // The head is empty, so the text begins with the first said line and has no leading CR.
    return laidOut({}, refusal(failure, host, moment));
}

std::string relativeLocalAppDataText(const std::string& value)
{
    // This is the same advice as below a start box, laid out on its own with an empty head.
    return laidOut({}, relativeLocalAppData(value));
}

std::string notFlushedText(const Failure& failure)
{
    return "Your friends list was saved, but Palkeep could not flush its folder to disk, so the change "
           "might not survive a power cut."
        + failureDetails(failure);
}

namespace {

std::string unsetText(const DriveC& drive)
{
    // This tells a WINEPREFIX set to empty apart from one not set at all.
    return drive.winePrefixEmpty ? "WINEPREFIX is empty" : "WINEPREFIX is not set";
}

std::string usualDrive(const DriveC& drive)
{
    // A DriveC is built from usualPrefix with Why::Usual only to get its driveFolder, with the
    // other fields left empty or false.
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
    // `is` begins most sentences. ThisSystem has no sentence, and a relative prefix has its own,
    // because there is no drive folder to name.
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
    // A path named on the command line needs no further reason. Without a used place there is
    // nothing to explain.
    if (location.source == FriendsLocation::Source::Named)
        return "It was named on the command line.";
    const LookedAt* used = location.used();
    if (!used)
        return {};
    // When the service folder is known, it explains the choice in place of what the search found.
    if (!location.serviceFolder.empty())
        return "The gaming service is installed in " + location.serviceFolder + ", and it reads its list there.";
    switch (used->found) {
    case LookedAt::Found::File:
    // A broken link counts as holding a friends file for the search's order.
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
    // Reached for Found::Nothing, and for any value not named in the switch.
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
    // None, Other and any unnamed value fall back to the general wording.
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
    // Reached for Found::Nothing: the place's folder did not exist.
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
    // Each named reason returns above, so only a value outside the enum reaches here.
    return {};
}

// The first line of --where: what is at the file used.
std::string usedText(const FriendsLocation& location)
{
    // An empty path means no file was chosen. A relative WINEPREFIX is the one case with a reason
    // given here.
    if (location.path.empty())
        return location.drive.why == DriveC::Why::RelativeWinePrefix ? "No friends file: " + relativePrefixText(location.drive)
                                                                     : "No friends file found.";
    // What the search found there, a moment ago: not looked at again.
    const LookedAt* used = location.used();
    // With no used place recorded, an empty LookedAt is read. Its found value then picks the line,
    // which is the fallback unless that default names another case.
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

std::string originText(const FriendsLocation& location)
{
    // The drive sentence is dropped for a named file, and the choice sentence when no path was
    // chosen. A space joins them only when both are present.
    const std::string drive = location.source == FriendsLocation::Source::Named ? std::string() : driveText(location.drive);
    const std::string choice = location.path.empty() ? std::string() : choiceText(location);
    return drive.empty() || choice.empty() ? drive + choice : drive + " " + choice;
}

std::string whereText(const FriendsLocation& location)
{
    // --where output is joined with newlines, not the CR that message boxes use.
    std::string text = usedText(location) + "\n";
    // A relative WINEPREFIX has been said in full: there is no drive C to have looked in.
    if (location.path.empty() && location.drive.why == DriveC::Why::RelativeWinePrefix)
        return text;
    if (const std::string origin = originText(location); !origin.empty())
        text += origin + "\n";
    // The heading says "in this order" only when more than one place was looked at.
    text += location.lookedAt.size() == 1 ? "Looked at:\n" : "Looked at, in this order:\n";
    for (const LookedAt& place : location.lookedAt) {
        text += "  " + place.path;
        if (place.perUserCopy)
            text += " (this Windows user's copy)";
        // "(used)" marks the place whose path equals the chosen path exactly.
        text += ": " + foundText(place) + (place.path == location.path ? " (used)\n" : "\n");
    }
    // The heading is printed only when at least one other list exists.
    if (!location.otherLists.empty())
        text += "Other friends lists, not used:\n";
    for (const OtherList& other : location.otherLists)
        text += "  " + other.path + ": " + whyNotUsed(location, other.why) + "\n";
    return text;
}

namespace {

Advice missingFolder(const FriendsLocation& location, Moment moment)
{
    // The way out through a file path names the program itself, e.g. "or start Palkeep with the
    // path of the friends file: NAME FILE".
    const std::string fileWay = std::string("or start Palkeep with the path of the friends file: ") + programName + " FILE";
    const std::string createFolder = "create the folder " + fs::folderOf(location.path) + ", then " + again(moment);
    // A named file's missing folder needs no drive or search story, only the path check or
    // creating the folder.
    if (location.source == FriendsLocation::Source::Named)
        return {{"Palkeep was started with that friends file, but its folder does not exist."},
                {"check the path", "or " + createFolder}};
    const DriveC& drive = location.drive;
    // A relative WINEPREFIX offers no folder to create, so the ways are fixing the prefix or
    // naming the file.
    if (drive.why == DriveC::Why::RelativeWinePrefix)
        return {{relativePrefixText(drive)},
                {"set WINEPREFIX to the absolute path of the Wine prefix where the gaming service is installed",
                 fileWay}};

    // Beside an installed service, a missing folder is one the service reads.
    if (location.serviceInstalled())
        return {{"The gaming service is installed in\r" + location.serviceFolder
                 + "\rbut the folder it keeps its friends list in is missing."},
                {createFolder, fileWay}};

    std::string looked = "Palkeep looked for the gaming service and its friends list in\r";
    if (drive.why == DriveC::Why::ThisSystem) {
        // fs::folderOf is taken twice on each place's path, skipping this user's per-user copies,
        // and each result gets its own line.
        for (const LookedAt& place : location.lookedAt)
            if (!place.perUserCopy)
                looked += fs::folderOf(fs::folderOf(place.path)) + "\r";
        return {{looked + "and found neither."}, {"install the gaming service, then start Palkeep again", fileWay}};
    }
    // Under Wine the drive folder is named, and the sentence says how it was chosen.
    looked += drive.driveFolder() + "\r";
    if (drive.why == DriveC::Why::WinePrefix)
        return {{looked + "(WINEPREFIX is " + drive.winePrefix + ") and found neither."},
                {"install the gaming service in this Wine prefix",
                 "or set WINEPREFIX to the Wine prefix where it is installed", fileWay}};
    // WINEPREFIX unset or empty: the launchers' Wine prefixes were searched as well.
    return {{looked + "(" + unsetText(drive) + ") and found neither there nor in the launchers' Wine prefixes."},
            {"install the gaming service, then start Palkeep again",
             "or set WINEPREFIX to the Wine prefix where it is installed", fileWay}};
}

} // namespace

std::string missingFolderAdvice(const FriendsLocation& location, Moment moment)
{
    return laidOut({}, missingFolder(location, moment));
}

std::string noDisplayText()
{
    const std::string name = programName;
    // The program name appears three times: as the message's prefix, in the advice to start it on
    // a desktop, and in the --where command.
    return name + ": no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); start " + name
        + " on a desktop, or run '" + name + " --where' from a console to see the friends file\n";
}

std::string countBoxText(int count, const FriendsLocation& location)
{
    // otherListsLine may be empty, and laidOut skips empty lines, so the box can be the count
    // alone.
    Advice below{{otherListsLine(location)}, {}};
    if (!location.relativeLocalAppData.empty())
        below += relativeLocalAppData(location.relativeLocalAppData);
    return laidOut(countMessage(count), below);
}

std::string otherListsLine(const FriendsLocation& location)
{
    const std::size_t count = location.otherLists.size();
    // Zero other lists gives an empty line. One list is named by its path. Several are only
    // counted, e.g. "3 other friends lists", and left to --where.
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
