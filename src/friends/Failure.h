#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace palkeep {

// Every failure the program reports, each with a fixed number (controller/FailureText.h has
// its words).
// The numbers are part of what users quote back to us: never renumber.
enum class FailureKind {
    IndexOutOfRange = 1,
    InvalidArgument = 2,
    FileNotFound = 3,
    FolderNotFound = 4,
    AccessRefused = 5,
    OtherFileFailure = 6,
};

// Why an access was refused, where each calls for something else from the user.
enum class Refusal {
    None,      // not a refusal, or none of those below
    Rights,    // the user may not write there (under Program Files, only an administrator may)
    ReadOnly,  // the file is read-only, or on a disk that is
    InUse,     // another program holds the file open
    NotYours,  // the file belongs to `owner`, whose rights let this user not change it
    NoReplace, // the user may change the file but not put another in its place (a sticky folder,
               // an ACL with Write but no Delete): only `owner` or an administrator may
    NoCreate,  // nothing is at the file's name, and its folder (`owner`'s; none for the user's own)
               // lets this user not create it
};

// What was at the path where that, not a system error, is why a call failed.
enum class Found {
    Anything,   // no such reason
    NotRegular, // not a regular file: a FIFO, a device, a pipe, a link where none may be
    Folder,     // a folder where the file should be, which Windows refuses as access denied
};

// Who owns a file or folder, as the system tells it: facts, which controller/FailureText.h
// puts in words. Nothing known where all are empty.
struct Owner {
    Owner() = default;
    explicit Owner(std::string name)
        : name(std::move(name))
    {
    }

    std::string name;                // the system's name for the account
    std::optional<std::uint32_t> id; // the user's number, where the system knows no name for it
    bool anotherUnixUser = false;    // under Wine: a Unix user other than Wine's, whom no Windows call names

    bool known() const { return !name.empty() || id || anotherUnixUser; }
    bool operator==(const Owner& other) const
    {
        return name == other.name && id == other.id && anotherUnixUser == other.anotherUnixUser;
    }
    bool operator!=(const Owner& other) const { return !(*this == other); }
};

// A failure: its kind, the file or folder it concerns, and the system's own words for it.
// Path and reason are empty where they add nothing; controller/FailureText.h puts the rest in words.
struct Failure {
    FailureKind kind = FailureKind::OtherFileFailure;
    std::string path;
    std::string reason;
    Refusal refusal = Refusal::None;
    Owner owner = {}; // for NotYours, NoReplace, NoCreate: who may change the file or folder
    Found found = Found::Anything;
    std::string linkFrom = {}; // the link the user's path is, where path is the missing file it leads to
    int code = 0;              // the system's error code (errno, GetLastError()), told where it has no words for it
};

// The number the user reads and quotes back to us.
int failureNumber(FailureKind kind);

// A failure thrown by the friend table and the reader, caught by whoever reports it.
class FailureError : public std::runtime_error {
public:
    explicit FailureError(FailureKind kind);
    FailureKind kind() const { return m_kind; }

private:
    FailureKind m_kind;
};

} // namespace palkeep
