#pragma once

#include <stdexcept>
#include <string>

namespace palkeep {

// Every failure the program reports, each with a fixed number and description.
enum class FailureKind {
    IndexOutOfRange,
    InvalidArgument,
    FileNotFound,
    FolderNotFound,
    AccessRefused,
    OtherFileFailure,
};

// Why an access was refused, where each calls for something else from the user.
enum class Refusal {
    None,     // not a refusal, or none of those below
    Rights,   // the user may not write there (under Program Files, only an administrator may)
    ReadOnly, // the file is read-only, or on a disk that is
    InUse,    // another program holds the file open
};

// A failure as the user is told of it: its kind, the file or folder it concerns, and the
// system's own words for it. Path and reason are empty where they add nothing.
struct Failure {
    FailureKind kind = FailureKind::OtherFileFailure;
    std::string path;
    std::string reason;
    Refusal refusal = Refusal::None;
};

int failureNumber(FailureKind kind);
const char* failureDescription(FailureKind kind);

// The text the user sees: "Action failed due to error no: N\rDescription".
std::string failureMessage(FailureKind kind);

// A line each for the path and the reason where there is one, each begun with CR.
std::string failureDetails(const Failure& failure);

// The whole text of a failure box: failureMessage's two lines, then failureDetails.
std::string failureText(const Failure& failure);

class FailureError : public std::runtime_error {
public:
    explicit FailureError(FailureKind kind);
    FailureKind kind() const { return m_kind; }

private:
    FailureKind m_kind;
};

} // namespace palkeep
