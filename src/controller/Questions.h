#pragma once

#include "friends/Failure.h"
#include "storage/FriendsStore.h"

#include <optional>
#include <string>
#include <vector>

// The questions a save asks (Yes/No, No the default), each naming the file and what a Yes does.
namespace palkeep {

// The file holds other bytes than those last loaded or saved: replace it?
std::string changedFileQuestion(const std::string& friendsPath);
// The file loaded or last saved is gone from its name: save the list there as a new file?
// Names the lists found elsewhere (`elsewhere`), or, with none, the other places palkeep
// looked in (`lookedAt`); or, where that look failed (`notLooked`), what it could not see.
std::string goneFileQuestion(const std::string& friendsPath, const std::vector<std::string>& elsewhere,
                             const std::vector<std::string>& lookedAt,
                             const std::optional<Failure>& notLooked = std::nullopt);
// The file belongs to `owner`, and a save would make it the user's: take it?
std::string takeFileQuestion(const std::string& friendsPath, const std::string& owner);
// The words of a question a save asks, its paths and names shown as shownPath shows them.
std::string questionText(const SaveQuestion& question);
// Windows lets this user not change the file under Program Files: save to `copy`, the user's
// own copy, instead? `sharedList`: the file under Program Files holds a list, which other
// users go on seeing.
std::string perUserCopyQuestion(const std::string& friendsPath, const std::string& copy, bool sharedList);

} // namespace palkeep
