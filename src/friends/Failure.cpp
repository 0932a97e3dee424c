/*
 * Turns a failure kind into its fixed number, which the thrown error's message carries, as
 * "failure 3" for FileNotFound.
 */
#include "friends/Failure.h"

#include <string>

namespace palkeep {

int failureNumber(FailureKind kind)
{
    return static_cast<int>(kind);
}

FailureError::FailureError(FailureKind kind)
    : std::runtime_error("failure " + std::to_string(failureNumber(kind)))
    , m_kind(kind)
{
}

} // namespace palkeep
