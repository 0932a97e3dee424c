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
    return descriptions[failureNumber(kind) - 1];
}

std::string failureMessage(FailureKind kind)
{
    return "Action failed due to error no: " + std::to_string(failureNumber(kind)) + "\r" + failureDescription(kind);
}

std::string failureDetails(const Failure& failure)
{
    std::string lines;
    for (const std::string* line : {&failure.path, &failure.reason}) {
        if (!line->empty())
            lines += "\r" + *line;
    }
    return lines;
}

std::string failureText(const Failure& failure)
{
    return failureMessage(failure.kind) + failureDetails(failure);
}

} // namespace palkeep
