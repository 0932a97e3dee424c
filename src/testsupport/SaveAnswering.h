#pragma once

// Saves as the suites make them: a scripted asker in the user's place.
#include "storage/FriendsStore.h"

#include <functional>
#include <string>

namespace palkeep {

// An asker that answers every question `yes`.
inline std::function<bool(const SaveQuestion&)> answering(bool yes)
{
    return [yes](const SaveQuestion&) { return yes; };
}

// An asker that answers the changed-file question with `replaceChanged` (No where empty) and
// every other question No.
inline std::function<bool(const SaveQuestion&)> answeringChanged(std::function<bool()> replaceChanged)
{
    return [replaceChanged = std::move(replaceChanged)](const SaveQuestion& question) {
        return question.kind == SaveQuestion::Kind::ReplaceChanged && replaceChanged && replaceChanged();
    };
}

// A save over whatever is at the name: after a load that read nothing, with Yes to every
// question, so that a list changed since, another user's, or none at all is replaced.
inline SaveResult saveOver(const FriendTable& table, const std::string& path, FileSystem& files = systemFileSystem())
{
    LoadResult nothingRead;
    SaveAsking asking;
    asking.ask = answering(true);
    return SaveFriends(table, path, nothingRead, asking, files);
}

} // namespace palkeep
