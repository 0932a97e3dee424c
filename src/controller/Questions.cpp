/*
 * Builds the Yes/No questions a save can ask, each naming the friends file and what a Yes does.
 * questionText is the entry point: it runs every path through shownPath first, then picks the text
 * by the question's kind. goneFileQuestion chooses among three explanations, in a fixed order of
 * precedence, and lays them out with laidOut before the closing question. changedFileQuestion also
 * covers any kind that questionText does not handle itself.
 */
#include "controller/Questions.h"

#include "controller/Advice.h"
#include "controller/FailureText.h"
#include "controller/ShownPath.h"

namespace palkeep {

// Asked when the file on disk differs from what was last loaded or saved. The tests compare
// against this exact text.
std::string changedFileQuestion(const std::string& friendsPath)
{
    return "The friends file has changed since Palkeep last read or saved it:\r" + friendsPath
        + "\rAnother program has written to it or replaced it.\rReplace it with the list shown here?";
}

// Paths must already be shown as shownPath shows them; questionText does that for its callers.
std::string goneFileQuestion(const std::string& friendsPath, const std::vector<std::string>& elsewhere,
                             const std::vector<std::string>& lookedAt, const std::optional<Failure>& notLooked)
{
    Advice advice;
    // A failed look comes first. Saying that a list is elsewhere, or is nowhere, would rest on a
    // search that did not finish.
    if (notLooked) {
        // Nothing is said to be found or not where palkeep could not look.
        advice = {
            {"Palkeep could not look for the friends list in:\r" + notLooked->path + "\r" + failureReason(*notLooked)},
            {"if it was moved or renamed, answer No and start Palkeep on it where it is now"}};
    } else if (!elsewhere.empty()) {
        // The heading agrees in number with the lists found; each path follows on its own line.
        std::string at = elsewhere.size() == 1 ? "A friends list is now at:" : "Friends lists are now at:";
        for (const std::string& path : elsewhere)
            at += "\r" + path;
        // The warning that a Yes makes a second list sits among the lines said, ahead of the way
        // out.
        advice = {{at, "Saving would start a second list in the old place."},
                  {"to keep the list that is there now, answer No and start Palkeep on it"}};
    } else {
        std::string looked = "Palkeep found no friends list in that folder in any letter case";
        // With no other places searched the sentence ends with "."; otherwise ", nor at:"
        // introduces them one per line.
        looked += lookedAt.empty() ? "." : ", nor at:";
        for (const std::string& path : lookedAt)
            looked += "\r" + path;
        advice = {{looked}, {"if it was moved or renamed, answer No and start Palkeep on it where it is now"}};
    }
    // The closing question goes after laidOut's advice, so it is always the last line the user
    // reads.
    return laidOut("The friends file is no longer where Palkeep read it:\r" + friendsPath, advice)
        + "\rSave the list shown here to the old place as a new file?";
}

std::string takeFileQuestion(const std::string& friendsPath, const std::string& owner)
{
    return "The friends file belongs to " + owner + ".\r" + friendsPath
        + "\rSaving puts a new file in its place, and that file will be yours: " + owner
        + " may then no longer be able to change it. Only an administrator can give it back.\r"
          "Save it anyway?";
}

// Paths are escaped here once, so none of the question builders sees a control character.
std::string questionText(const SaveQuestion& question)
{
    const std::string path = shownPath(question.path);
    switch (question.kind) {
    // ReplaceChanged breaks out to the final return, which also handles any kind the switch does
    // not name.
    case SaveQuestion::Kind::ReplaceChanged:
        break;
    case SaveQuestion::Kind::WriteWhereGone: {
        // Takes the paths by value and returns them escaped, leaving the question's own vectors
        // unchanged.
        const auto shown = [](std::vector<std::string> paths) {
            for (std::string& each : paths)
                each = shownPath(each);
            return paths;
        };
        // A failed look drops the lists found elsewhere; only the looked-at places and the escaped
        // failure go on.
        if (question.notLooked)
            return goneFileQuestion(path, {}, shown(question.lookedAt), shownFailure(*question.notLooked));
        return goneFileQuestion(path, shown(question.elsewhere), shown(question.lookedAt));
    }
    case SaveQuestion::Kind::TakeFromOwner:
        // ownerName turns the Owner into the words the question uses.
        return takeFileQuestion(path, ownerName(question.owner));
    }
    return changedFileQuestion(path);
}

// The service itself, run without administrator rights, keeps such a user's list in the
// VirtualStore copy, and shows it from then on.
std::string perUserCopyQuestion(const std::string& friendsPath, const std::string& copy, bool sharedList)
{
    // sharedList adds the clause that other users keep the list in Program Files. Without it the
    // sentence ends with a plain ".".
    return "Windows lets only an administrator change the friends file\r" + friendsPath
        + "\rThe list can go to this Windows user's own copy instead:\r" + copy
        + "\rwhich the gaming service reads when you run it without administrator rights"
        + (sharedList ? "; other users keep the list in Program Files." : ".")
        + "\rSave the list for this Windows user only?";
}

} // namespace palkeep
