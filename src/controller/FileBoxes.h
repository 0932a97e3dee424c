#pragma once

#include "controller/Advice.h"
#include "friends/Failure.h"
#include "storage/FriendsLocation.h"
#include "storage/FriendsStore.h"
#include "storage/Host.h"

#include <string>

// What the user is told of a load or a save that did not happen, or did not fully happen:
// each box with the real path and cause, and what to do.
namespace palkeep {

// SAVE after an incomplete load: nothing was saved, and why.
std::string saveRefusedText(const LoadResult& loaded, const std::string& friendsPath);
// A failure's box: its own lines (failureText), then what the user can do about its cause
// on `host`, where that calls for something.
std::string failureReport(const Failure& failure, const FriendsLocation& location, Host host,
                          Moment moment = Moment::Save);
// The start box after an incomplete load: the failure's box, that SAVE will not replace the
// file and why, and a relative LOCALAPPDATA where there is one. Empty after a complete load.
// `folderThere`: a folder stands where the friends file should be.
std::string incompleteLoadText(const LoadResult& loaded, const FriendsLocation& location, Host host,
                               bool folderThere = false);
// The whole box for a Failed save: the failure's lines (failureText), that the file keeps its
// old list, what the failed step was for, and what to do where that helps.
// `folderThere`: a folder now stands where the friends file was.
std::string saveFailedText(const SaveResult& result, const FriendsLocation& location, Host host,
                           bool folderThere = false);
// Below a start box: LOCALAPPDATA is `value`, a relative path, so no copy of this user's was
// looked for.
Advice relativeLocalAppData(const std::string& value);
// Saved, but the folder could not be flushed.
std::string notFlushedText(const Failure& failure);

} // namespace palkeep
