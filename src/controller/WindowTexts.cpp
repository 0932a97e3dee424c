/*
 * Builds the list's screen-reader description and tooltip, each showing the friends file's path
 * escaped by shownPath.
 */
#include "controller/WindowTexts.h"

#include "controller/ShownPath.h"

namespace palkeep {

// The path goes through shownPath, so a control character in it cannot reach a screen reader.
std::string listDescriptionText(const std::string& friendsFile)
{
    return "Your friends, as kept in " + shownPath(friendsFile)
        + ". Double-click a friend, or select one and press Delete, to remove the selected friend.";
}

std::string listToolTipText(const std::string& friendsFile)
{
    return "Friends file: " + shownPath(friendsFile);
}

} // namespace palkeep
