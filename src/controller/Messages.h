#pragma once

#include "friends/Failure.h"
#include "friends/FriendEdits.h"
#include "storage/FriendsLocation.h"
#include "storage/FriendsStore.h"
#include "storage/Host.h"

#include <string>
#include <string_view>
#include <vector>

// What the user is told of a load or a save that did not happen, or did not fully happen, and
// the questions a save asks: each with the real path and cause, and what to do.
namespace palkeep {

// The program's name as the user types it on this system.
#ifdef _WIN32
inline constexpr const char* programName = "palkeep.exe";
#else
inline constexpr const char* programName = "palkeep";
#endif

// The count the start shows.
std::string countMessage(int count);
// The two refusals whose words are fixed, shown as they are.
inline constexpr std::string_view tableFullMessage
    = "you Have 100 friends sorry there is no more room, please consult your provider.";
inline constexpr std::string_view boxEmptyMessage = "You must type something in first";
// Why "Add New Friend" did not add `typed`; empty for Added.
std::string addRefusedText(AddOutcome outcome, std::u16string_view typed);
// Before a row goes: the name as the row shows it, cut for a message.
std::string deletingMessage(const std::string& shownName);

// At start, palkeep starts again once the cause is mended; after a failed save, it SAVEs again.
enum class Moment { Start, Save };

// Every box that advises is laid out the same way, lines separated by CR: its fixed first
// lines, the path on a line of its own, what happened and what palkeep looked at, then
// "What you can do:" and the ways out, one a line.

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
// The file holds other bytes than those last loaded or saved: replace it? (Yes/No, No the default)
std::string changedFileQuestion(const std::string& friendsPath);
// The file loaded or last saved is gone from its name: save the list there as a new file?
// (Yes/No, No the default) Names the lists found elsewhere (`elsewhere`), or, with none, the
// other places palkeep looked in (`lookedAt`).
std::string goneFileQuestion(const std::string& friendsPath, const std::vector<std::string>& elsewhere,
                             const std::vector<std::string>& lookedAt);
// The file belongs to `owner`, and a save would make it the user's: take it? (Yes/No, No the default)
std::string takeFileQuestion(const std::string& friendsPath, const std::string& owner);
// Windows lets this user not change the file under Program Files: save to `copy`, the user's
// own copy, instead? (Yes/No, No the default)
// `sharedList`: the file under Program Files holds a list, which other users go on seeing.
std::string perUserCopyQuestion(const std::string& friendsPath, const std::string& copy, bool sharedList);
// What to do about a refused file access on `host`, where its cause calls for something
// particular; empty where it does not. Only a file under Program Files on real Windows is a
// matter for an administrator.
std::string refusalAdvice(const Failure& failure, Host host, Moment moment = Moment::Save);
// Whether `path` lies below a Program Files folder of its drive ("C:\Program Files (x86)\...").
bool underProgramFiles(const std::string& path);
// A line below the start box's own: LOCALAPPDATA is `value`, a relative path, so no copy of
// this user's was looked for.
std::string relativeLocalAppDataText(const std::string& value);
// Saved, but the folder could not be flushed.
std::string notFlushedText(const Failure& failure);

// The one line on standard error when there is no display to open the windows on.
std::string noDisplayText();

// Where the friends file is.
//
// Why drive C is the one searched, and why the file is the one used: plain sentences.
std::string originText(const FriendsLocation& location);
// What `palkeep --where` prints: the file and why, every place looked at, and the lists
// found but not used with why not.
std::string whereText(const FriendsLocation& location);
// The lines below a missing folder's failure lines: what palkeep looked at, then what to
// do, one way a line. Never a folder the service would not read.
std::string missingFolderAdvice(const FriendsLocation& location, Moment moment = Moment::Save);
// One line for below the count at start when palkeep found lists it does not use; empty
// when it found none.
std::string otherListsLine(const FriendsLocation& location);
// The box a complete load ends with: the count, then, where there are any, the lists found and
// not used, and why no copy for this Windows user was looked for.
std::string countBoxText(int count, const FriendsLocation& location);

} // namespace palkeep
