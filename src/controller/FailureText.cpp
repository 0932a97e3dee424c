/*
 * Puts a failure into words for a message box: a fixed number and description for its kind, then
 * one line for the path and one for the reason. Lines are joined with carriage returns.
 * failureText chains failureMessage and failureDetails. ownerName gives the owner's name as the
 * advice texts use it.
 */
#include "controller/FailureText.h"

namespace palkeep {

namespace {

// Indexed by failureNumber - 1.
constexpr const char* descriptions[] = {
    "Index out of range", "Invalid argument",    "File not found",
    "Folder not found",   "File access refused", "File operation failed",
};

} // namespace

const char* failureDescription(FailureKind kind)
{
    // The table has six entries, so failureNumber must lie between 1 and 6. For example, number 3
    // gives "File not found".
    return descriptions[failureNumber(kind) - 1];
}

std::string failureMessage(FailureKind kind)
{
    return "Action failed due to error no: " + std::to_string(failureNumber(kind)) + "\r" + failureDescription(kind);
}

std::string ownerName(const Owner& owner)
{
    // The order of checks sets precedence: the system's name comes first, then the numeric id,
    // then the Wine flag. For example, no name and id 1000 give "user 1000".
    if (!owner.name.empty())
        return owner.name;
    if (owner.id)
        return "user " + std::to_string(*owner.id);
    if (owner.anotherUnixUser)
        return "another Linux user";
    return {};
}

std::string failureReason(const Failure& failure)
{
    std::string reason = failure.reason;
    // What was found at the path overrides the system's own reason. The numeric code is used only
    // when no reason text exists and the code is nonzero; code 28 gives "Error 28".
    if (failure.found == Found::NotRegular)
        reason = "Not a regular file";
    else if (failure.found == Found::Folder)
        reason = "Is a directory"; // Linux's words for it, on both systems
    else if (reason.empty() && failure.code != 0)
        reason = "Error " + std::to_string(failure.code);
    // The link note is added to whichever reason was chosen above.
    if (!failure.linkFrom.empty())
        reason += " (" + failure.linkFrom + " is a link to it)";
    return reason;
}

std::string failureDetails(const Failure& failure)
{
    std::string lines;
    // An empty path or an empty reason adds no line. Each line begins with CR, so it follows the
    // two lines of failureMessage.
    for (const std::string& line : {failure.path, failureReason(failure)}) {
        if (!line.empty())
            lines += "\r" + line;
    }
    return lines;
}

std::string failureText(const Failure& failure)
{
    return failureMessage(failure.kind) + failureDetails(failure);
}

} // namespace palkeep
