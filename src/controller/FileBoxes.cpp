/*
 * Builds the message-box texts for a load that stopped short and for a save that was refused or
 * failed. Each public function starts from a head, which is failureText or a fixed "Nothing was
 * saved." line. It gathers Advice, made of sentences said and ways out, and hands both to laidOut.
 * causeOf picks advice for the failure's own cause: a missing folder, or an access refusal.
 * refusal splits an access refusal by its kind and by host (Windows, Wine or Posix) through
 * notYours, noReplace and noCreate. Moment decides whether each way ends with starting Palkeep
 * again or with SAVE again.
 */
#include "controller/FileBoxes.h"

#include "controller/PlaceTexts.h"
#include "storage/FriendsPlaces.h"
#include "controller/FailureText.h"

namespace palkeep {

namespace {

// The failure a load ended with, in words: "File operation failed: No space left on device".
std::string whyLoadStopped(const LoadResult& loaded)
{
    // A load result with no failure is read as a default Failure, so this still yields a
    // description instead of dereferencing an empty optional.
    const Failure failure = loaded.failure.value_or(Failure{});
    std::string why = failureDescription(failure.kind);
    // The reason comes through failureReason, so a folder or link found at the path shows here
    // too. With no reason, only the bare description remains, e.g. "File operation failed".
    if (const std::string reason = failureReason(failure); !reason.empty())
        why += ": " + reason;
    return why;
}

// Who may act on another's file: the owner where the system names one.
std::string ownerOrAdministrator(const std::string& owner)
{
    // Without a known owner this reads "its owner or an administrator".
    return (owner.empty() ? std::string("its owner") : owner) + " or an administrator";
}

// Another user's file, whose rights let this user not change it: only they or an
// administrator can change that, so the ways go through them.
Advice notYours(const std::string& owner, Host host, Moment moment)
{
    const std::string who = ownerOrAdministrator(owner);
    // The said sentence names the owner, or "another user". `who` above is used only in the ways.
    Advice advice{{"The file belongs to " + (owner.empty() ? std::string("another user") : owner)
                   + ", and only its owner or an administrator may let you change it."},
                  {}};
    // Windows gets one way. Wine and Posix get two, the second beginning with "or" as an
    // alternative to the first. Only the second way ends with again(moment).
    switch (host) {
    case Host::Windows:
        advice.ways = {"ask " + who
                       + " to give your Windows account the right to change the file (its Properties, "
                         "Security tab), then "
                       + again(moment)};
        break;
    case Host::Wine:
        advice.ways = {"run Palkeep as the Linux user who owns the file",
                       "or have an administrator make the file yours (sudo chown YOUR-LINUX-NAME on it), then "
                           + again(moment)};
        break;
    case Host::Posix:
        advice.ways = {"run Palkeep as " + (owner.empty() ? std::string("the file's owner") : owner),
                       "or ask " + who + " to make the file yours (chown) or writable for you, then " + again(moment)};
        break;
    }
    return advice;
}

// A file the user may change but not replace, while a save puts a new file in its place.
Advice noReplace(const std::string& owner, Host host, Moment moment)
{
    const std::string who = ownerOrAdministrator(owner);
    // On Windows the obstacle is the Delete right that the file's permissions lack, so only that
    // right is asked for.
    if (host == Host::Windows) {
        return {{"Windows lets your account change the file but not delete it (its permissions give Write but not "
                 "Delete), and a save puts a new file in its place: only "
                 + who + " may replace it."},
                {"ask " + who + " to give your Windows account the Delete right on the file, then " + again(moment)}};
    }
    Advice advice{{"The file belongs to " + (owner.empty() ? std::string("another user") : owner)
                   + ", in a folder that lets only a file's owner replace it (a sticky folder, as /tmp is). You may "
                     "change the file but not replace it, and a save puts a new file in its place: only its owner "
                     "or an administrator may."},
                  {}};
    // Both non-Windows hosts share the sticky-folder sentence above; only the ways differ.
    if (host == Host::Wine) {
        advice.ways = {"run Palkeep as the Linux user who owns the file",
                       "or have an administrator make the file yours (sudo chown YOUR-LINUX-NAME on it), then "
                           + again(moment)};
    } else {
        advice.ways = {"run Palkeep as " + (owner.empty() ? std::string("the file's owner") : owner),
                       "or ask " + who + " to make the file yours (chown), then " + again(moment)};
    }
    return advice;
}

// Declared ahead so that noCreate can borrow the ways of a rights refusal before refusal is
// defined.
Advice refusal(const Failure& failure, Host host, Moment moment);

// Nothing at the file's name, in a folder where the user may not create it: the file is
// missing, and holds no names; said with who owns the folder.
Advice noCreate(const Failure& failure, Host host, Moment moment)
{
    // Here the owner is the folder's owner, because there is no file to own.
    const std::string owner = ownerName(failure.owner);
    Advice advice{{"There is no friends file there, and Palkeep may not create one: "
                   + (owner.empty() ? std::string("its folder does not let you add files.")
                                    : "its folder belongs to " + owner + ", and does not let you add files.")},
                  {}};
    // A copy of the failure is relabelled Rights, and only its ways are taken. This gives the same
    // Program Files check and Security-tab way as a plain rights refusal, while the said sentence
    // stays noCreate's own. Rights does not lead back here, so the call cannot recurse.
    if (host == Host::Windows) {
        Failure rights = failure;
        rights.refusal = Refusal::Rights;
        advice.ways = refusal(rights, host, moment).ways;
    } else if (host == Host::Wine) {
        advice.ways = {"run Palkeep as the Linux user who owns the Wine prefix",
                       "or have an administrator make the folder yours (sudo chown YOUR-LINUX-NAME on it), then "
                           + again(moment)};
    } else if (owner.empty()) {
        advice.ways = {"make the folder writable for you (chmod u+w), then " + again(moment)};
    } else {
        advice.ways = {"ask " + owner
                       + " or an administrator to create the file and make it yours, or to let you add files to the "
                         "folder, then "
                       + again(moment)};
    }
    return advice;
}

Advice refusal(const Failure& failure, Host host, Moment moment)
{
    // Any refusal not handled below, and Rights on Posix, yields empty advice, so the box shows
    // only failureText's lines.
    switch (failure.refusal) {
    case Refusal::InUse:
        return {{"Another program has the file open, perhaps the gaming service."},
                {"close that program, then " + again(moment)}};
    case Refusal::Rights:
        switch (host) {
        case Host::Windows:
            // Program Files is checked by the failure's path. At Start the "SAVE again" suffix is
            // left off, since starting as administrator is the new start.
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
    case Refusal::NotYours:
        return notYours(ownerName(failure.owner), host, moment);
    case Refusal::NoReplace:
        return noReplace(ownerName(failure.owner), host, moment);
    case Refusal::NoCreate:
        return noCreate(failure, host, moment);
    case Refusal::ReadOnly: // the failed save's own text says to make it writable
    case Refusal::None:
        break;
    }
    return {};
}

// What the user can do about the very cause of a failure, where it calls for something.
Advice causeOf(const Failure& failure, const FriendsLocation& location, Host host, Moment moment)
{
    // Only these two kinds carry advice of their own. Every other kind gives empty advice, and the
    // caller's step text stands alone.
    if (failure.kind == FailureKind::FolderNotFound)
        return missingFolder(location, moment);
    if (failure.kind == FailureKind::AccessRefused)
        return refusal(failure, host, moment);
    return {};
}

// A link that leads nowhere holds no names to lose: said as what it is, where it is.
Advice brokenLink(const std::string& link)
{
    // `link` is the path of the link itself, shown as the subject of the sentence.
    return {{link
             + " is a link to a file that is not there, so there is no list to show, and SAVE will not write "
               "through it in this run."},
            {"make the link lead to the friends list, or remove it, then start Palkeep again"}};
}

} // namespace

Advice relativeLocalAppData(const std::string& value)
{
    // CR puts the relative value on a line of its own under the sentence.
    return {{"LOCALAPPDATA is set to a relative path, so Palkeep did not look for this Windows user's own copy of "
             "the list:\r"
             + value},
            {"set LOCALAPPDATA to the full path of your local application data folder "
             "(C:\\Users\\NAME\\AppData\\Local), then start Palkeep again"}};
}

std::string saveRefusedText(const LoadResult& loaded, const std::string& friendsPath)
{
    const std::string nothing = "Nothing was saved.";
    // The path gets its own line under "Nothing was saved." only when it is known.
    const std::string head = friendsPath.empty() ? nothing : nothing + "\r" + friendsPath;
    // The specific failures are tested before fieldsRead. A file cut off at 100 names, or one that
    // was never created, then gets its own text and not the generic "could not read".
    if (loaded.failure && loaded.failure->kind == FailureKind::IndexOutOfRange) {
        return laidOut(head,
                       {{"The friends file holds more than 100 names, and Palkeep read only the first 100: saving "
                         "would drop the others."},
                        {"cut the file down to 100 names in a text editor, then start Palkeep again"}});
    }
    if (loaded.failure && loaded.failure->kind == FailureKind::FolderNotFound) {
        // A folder missing at start may be a disk that was not there yet: its file may hold names.
        return laidOut(head,
                       {{"When it started, Palkeep found no folder for the friends file, so it cannot tell which "
                         "names the file holds: saving now could replace them all with the list shown here."},
                        {"once the folder is there, start Palkeep again"}});
    }
    // NoCreate is checked before fieldsRead == 0, which would also hold here because no file
    // existed to read.
    if (loaded.failure && loaded.failure->refusal == Refusal::NoCreate) {
        // No file, so no names to lose: the folder is what stands in the way.
        const std::string owner = ownerName(loaded.failure->owner);
        return laidOut(head,
                       {{"When it started, Palkeep found no friends file, and it may not create one in its folder"
                         + (owner.empty() ? std::string(".") : ", which belongs to " + owner + ".")},
                        {"once you may add files to that folder, start Palkeep again"}});
    }
    // For example, fieldsRead 0 takes this branch. With fieldsRead 37 the last branch reports
    // "Names read before it stopped: 37."
    if (loaded.fieldsRead == 0) {
        return laidOut(head,
                       {{"When it started, Palkeep could not read the friends file (" + whyLoadStopped(loaded)
                         + "), so it cannot tell which names it holds: saving now could replace them all with "
                           "the list shown here."},
                        {"solve that problem, then start Palkeep again"}});
    }
    return laidOut(head,
                   {{"When it started, Palkeep could not read the whole friends file (" + whyLoadStopped(loaded)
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
    const std::vector<std::string> solve = advice.ways.empty()
        ? std::vector<std::string>{"solve that problem, then start Palkeep again"}
        : std::vector<std::string>{};
    // The file is named where the failure's own path line does not.
    const std::string file = failure.path == location.path || location.path.empty()
        ? "the friends file"
        : "the friends file " + location.path;
    // Only one branch of this chain applies, in this order: a folder in the file's place, too many
    // names, a missing folder or no right to create, a broken link, nothing read, then partly
    // read.
    if (folderThere) {
        advice += {{"A folder is where the friends file should be, so SAVE will not write the list there."},
                   {"move or rename that folder, then start Palkeep again"}};
    } else if (failure.kind == FailureKind::IndexOutOfRange) {
        advice += {{"The friends file holds more than 100 names; the list shows the first 100. SAVE will not replace "
                    "the file, since that would drop the others."},
                   {"to change this list, cut the file down to 100 names in a text editor, then start Palkeep again"}};
    } else if (failure.kind == FailureKind::FolderNotFound || failure.refusal == Refusal::NoCreate) {
        // This branch adds no way, because the ways come from causeOf (missingFolder or noCreate).
        advice += {{"SAVE will not write the friends file in this run either."}, {}};
    } else if (const LookedAt* used = location.used();
               used && used->found == LookedAt::Found::BrokenLink && failure.kind == FailureKind::FileNotFound) {
        advice += brokenLink(location.path);
    } else if (loaded.fieldsRead == 0) {
        advice += {
            {"Palkeep could not read " + file + ", so SAVE will not replace it: the names it holds would be lost."},
            solve};
    } else {
        advice += {{"Palkeep read " + std::to_string(loaded.fieldsRead) + " names from " + file
                    + " before it stopped, so SAVE will not replace it: the names it could not read would be lost."},
                   solve};
    }
    // The LOCALAPPDATA note is added after whichever branch ran.
    if (!location.relativeLocalAppData.empty())
        advice += relativeLocalAppData(location.relativeLocalAppData);
    return laidOut(failureText(failure), advice);
}

std::string saveFailedText(const SaveResult& result, const FriendsLocation& location, Host host, bool folderThere)
{
    // A save result without a failure still gets lines, through a default Failure.
    Failure failure = result.failure.value_or(Failure{});
    // For NotAFile, the system's reason is kept when there is one; this text fills in only when it
    // is empty.
    if (result.step == SaveStep::NotAFile && failure.reason.empty())
        failure.reason = "Not a regular file";
    // For OthersFileKept, this sentence replaces whatever reason the system gave.
    if (result.step == SaveStep::OthersFileKept) {
        failure.reason = "Another program changed the friends file during the save, and its file could not be "
                         "put back; it is kept here";
    }
    const std::string& friendsPath = location.path;
    // The cause is worked out now but added last, after the step's own sentences. Its ways are
    // also checked at the NewFile branch below.
    const Advice cause = causeOf(failure, location, host, Moment::Save);
    Advice advice;
    // A folder counts only for the steps where the file's place was examined. For other steps the
    // usual text follows.
    if (folderThere && (result.step == SaveStep::NotAFile || result.step == SaveStep::Replacing)) {
        // There is no old list at that name to keep.
        advice = {{"A folder is now where the friends file was, so Palkeep did not save the list."},
                  {"move or rename that folder, then SAVE again"}};
    } else if (result.step == SaveStep::NotAFile) {
        advice = {{"Something that is not a file is now where the friends file was, so Palkeep did not save the list."},
                  {"move it away, then SAVE again"}};
    } else if (result.step == SaveStep::OtherSaving) {
        advice = {{"Another Palkeep is saving this friends list, and it did not finish while this one waited its "
                   "turn, so nothing was saved. The list shown here is still unsaved."},
                  {"SAVE again after the other Palkeep has saved"}};
    } else if (result.step == SaveStep::OthersFileKept) {
        // Looked at after the save: yet another program may have replaced the file meanwhile.
        switch (result.holds) {
        case FileHolds::NewList:
            advice.said.push_back("The friends file now holds the list shown here:\r" + friendsPath);
            break;
        case FileHolds::OtherList:
            advice += {{"The friends file now holds another program's list, not the one shown here, which is still "
                        "unsaved:\r"
                        + friendsPath},
                       {"SAVE again to replace that list with the one shown here"}};
            break;
        case FileHolds::Unknown:
            advice.said.push_back("Palkeep cannot tell which list the friends file holds now, so the list shown here "
                                  "may be unsaved:\r"
                                  + friendsPath);
            break;
        }
    } else {
        // Every step reaching this branch left the old file in place. The path is added only when
        // the failure's path line names a different file.
        advice.said.push_back(failure.path == friendsPath ? "The friends file keeps its old list."
                                                          : "The friends file keeps its old list:\r" + friendsPath);
        // A refused new file means the folder, not the file, stands in the way, so the sentence
        // says why creating a file is needed.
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
        } else if (result.step == SaveStep::Changing && failure.refusal == Refusal::ReadOnly) {
            advice += {{"Palkeep may not change the file: it is read-only, or on a disk that is."},
                       {"make it writable, then SAVE again"}};
        }
    }
    // The cause comes last, so its sentences and ways follow the step's own.
    advice += cause;
    return laidOut(failureText(failure), advice);
}

std::string notFlushedText(const Failure& failure)
{
    // failureDetails starts each line with CR, so the path and reason sit under this sentence.
    return "Your friends list was saved, but Palkeep could not flush its folder to disk, so the change "
           "might not survive a power cut."
        + failureDetails(failure);
}

} // namespace palkeep
