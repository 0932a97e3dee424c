// The failure table: what the user reads and quotes back to us.
#include "controller/FailureText.h"

#include <doctest/doctest.h>

using namespace palkeep;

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
    for (const auto& row : table) {
        CAPTURE(row.message);
        CHECK(failureMessage(row.kind) == row.message);
        CHECK(FailureError(row.kind).kind() == row.kind);
    }
}

TEST_CASE("a failure's box names its path and the system's words, each on a line, where there are any")
{
    CHECK(failureText({FailureKind::OtherFileFailure, "/x/Friends.txt", "No space left on device"})
          == "Action failed due to error no: 6\rFile operation failed\r/x/Friends.txt\rNo space left on device");
    CHECK(failureText({FailureKind::FileNotFound, {}, {}}) == "Action failed due to error no: 3\rFile not found");
}
