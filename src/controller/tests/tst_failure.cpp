// The failure table: what the user reads and quotes back to us.
#include "controller/FailureText.h"

#include <doctest/doctest.h>

using namespace palkeep;

// Each kind must keep its number and text, because users quote these back; the carriage return
// separates the error-number line from the short text line in the message.
TEST_CASE("every failure has its fixed number and text")
{
    const struct {
        FailureKind kind;
        const char* message;
    } table[] = {
        {FailureKind::IndexOutOfRange, "Action failed due to error no: 1\rIndex out of range"},
        {FailureKind::InvalidArgument, "Action failed due to error no: 2\rInvalid argument"},
        {FailureKind::FileNotFound, "Action failed due to error no: 3\rFile not found"},
        {FailureKind::FolderNotFound, "Action failed due to error no: 4\rFolder not found"},
        {FailureKind::AccessRefused, "Action failed due to error no: 5\rFile access refused"},
        {FailureKind::OtherFileFailure, "Action failed due to error no: 6\rFile operation failed"},
    };
    // CAPTURE attaches the expected message to any failing check, so a report names the row that
    // broke, not just the loop.
    for (const auto& row : table) {
        CAPTURE(row.message);
        CHECK(failureMessage(row.kind) == row.message);
        // Checks that the thrown error carries the kind it was built with, so catchers can recover
        // the same message.
        CHECK(FailureError(row.kind).kind() == row.kind);
    }
}

TEST_CASE("a failure's box names its path and the system's words, each on a line, where there are any")
{
    // failureText appends the path and then the system's words, each after its own carriage
    // return.
    CHECK(failureText({FailureKind::OtherFileFailure, "/x/Friends.txt", "No space left on device"})
          == "Action failed due to error no: 6\rFile operation failed\r/x/Friends.txt\rNo space left on device");
    // With both empty, nothing is appended and the text equals the bare message for kind 3.
    CHECK(failureText({FailureKind::FileNotFound, {}, {}}) == "Action failed due to error no: 3\rFile not found");
}

// The rows show the order in which a reason is chosen: system words win over a numeric code (Disk
// full beats 28), and a code alone becomes Error 1234.
TEST_CASE("what storage found is put in words here: the thing in the file's place, the link, a code without words")
{
    const struct {
        const char* name;
        Failure failure;
        const char* reason;
    } table[] = {
        {"not a regular file",
         {FailureKind::OtherFileFailure, "/x/f", {}, Refusal::None, {}, Found::NotRegular},
         "Not a regular file"},
        {"a folder in its place",
         {FailureKind::OtherFileFailure, "C:\\f", {}, Refusal::None, {}, Found::Folder},
         "Is a directory"},
        {"a link to a missing file",
         {FailureKind::FileNotFound, "/y/list", "No such file or directory", Refusal::None, {}, Found::Anything, "/x/f"},
         "No such file or directory (/x/f is a link to it)"},
        {"a code the system has no words for",
         {FailureKind::OtherFileFailure, "C:\\f", {}, Refusal::None, {}, Found::Anything, {}, 1234},
         "Error 1234"},
        {"the system's words before its code",
         {FailureKind::OtherFileFailure, "/x/f", "Disk full", Refusal::None, {}, Found::Anything, {}, 28},
         "Disk full"},
        {"nothing more known", {FailureKind::FileNotFound, "/x/f", {}}, ""},
    };
    for (const auto& row : table) {
        CAPTURE(std::string(row.name));
        CHECK(failureReason(row.failure) == row.reason);
        // An empty reason adds no separator, so the details are just a carriage return and the
        // path; for the last row that is carriage return followed by /x/f.
        const std::string reasonLine = *row.reason ? std::string("\r") + row.reason : std::string();
        CHECK(failureDetails(row.failure) == "\r" + row.failure.path + reasonLine);
    }
}

TEST_CASE("an owner storage tells as a fact is named here: by name, by number, or as another Linux user")
{
    Owner numbered;
    numbered.id = 1234;
    Owner otherUnixUser;
    otherUnixUser.anotherUnixUser = true;
    // The name wins over the number: sam with id 1000 is shown as sam, not user 1000.
    Owner namedWithNumber("sam");
    namedWithNumber.id = 1000;
    const struct {
        const char* name;
        Owner owner;
        const char* named;
    } table[] = {
        {"a name", Owner("PC\\Ann"), "PC\\Ann"},
        {"a number the system has no name for", numbered, "user 1234"},
        {"another Unix user under Wine", otherUnixUser, "another Linux user"},
        {"the name before the number", namedWithNumber, "sam"},
        {"nothing known", Owner(), ""},
    };
    for (const auto& row : table) {
        CAPTURE(std::string(row.name));
        CHECK(ownerName(row.owner) == row.named);
        // known() must be true exactly when ownerName gives non-empty text, so an empty Owner
        // stays unknown.
        CHECK(row.owner.known() == (*row.named != '\0'));
    }
}
