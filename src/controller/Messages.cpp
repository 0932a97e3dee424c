#include "controller/Messages.h"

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
    const Failure failure = result.failure.value_or(Failure{});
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
