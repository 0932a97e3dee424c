#include "friends/Failure.h"

namespace palkeep {

namespace {

struct FailureRow {
    int number;
    const char* description;
};

// Indexed by FailureKind. The numbers are part of what users quote back to us: never renumber.
constexpr FailureRow failureTable[] = {
    {1, "Index out of range"},
    {2, "Invalid argument"},
    {3, "File not found"},
    {4, "Folder not found"},
    {5, "File access refused"},
    {6, "File operation failed"},
};

const FailureRow& rowOf(FailureKind kind)
{
    return failureTable[static_cast<int>(kind)];
}

} // namespace

int failureNumber(FailureKind kind)
{
    return rowOf(kind).number;
}

const char* failureDescription(FailureKind kind)
{
    return rowOf(kind).description;
}

std::string failureMessage(FailureKind kind)
{
    return "Action failed due to error no: " + std::to_string(failureNumber(kind)) + "\r"
        + failureDescription(kind);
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

FailureError::FailureError(FailureKind kind)
    : std::runtime_error(failureMessage(kind))
    , m_kind(kind)
{
}

} // namespace palkeep
