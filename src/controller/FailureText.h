#pragma once

#include "friends/Failure.h"

#include <string>

// A failure in words: its fixed number and description, then the path and the system's words.
namespace palkeep {

const char* failureDescription(FailureKind kind);

// "Action failed due to error no: N\rDescription".
std::string failureMessage(FailureKind kind);

// Who owns a file, as a box names them: the system's name, "user N" for a number without one,
// "another Linux user" under Wine; empty where nothing is known.
std::string ownerName(const Owner& owner);

// Why it failed, in the system's words or ours for what was found there, and the link the
// missing file was reached through: "No such file or directory (/x/Friends.txt is a link to
// it)". Empty where nothing more is known.
std::string failureReason(const Failure& failure);

// A line each for the path and the reason where there is one, each begun with CR.
std::string failureDetails(const Failure& failure);

// The whole text of a failure box: failureMessage's two lines, then failureDetails.
std::string failureText(const Failure& failure);

} // namespace palkeep
