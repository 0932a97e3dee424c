#pragma once

#include "friends/Failure.h"
#include "friends/FriendTable.h"
#include "storage/FriendsStore.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace palkeep {

// Where the friends file is, as the program's start found it.
struct FriendsLocation {
    // The file as this system opens it. Empty when there is none to use (a relative Wine
    // prefix): the load then fails with "Folder not found" and nothing is touched.
    std::string path;
    // One plain sentence for the user on where the file was looked for and why, told with a
    // missing folder; empty when there is nothing worth telling.
    std::string origin;
};

// The friends file at the place this system keeps it: in the Wine prefix locateDriveC
// picks elsewhere than on Windows, as written on Windows.
FriendsLocation defaultFriendsLocation();

// One thing a window does for the controller, in the order given.
struct Step {
    enum class Kind {
        Message,   // show `text` in the program's OK box and wait for OK
        Question,  // ask `text` with Yes and No, No the default and Escape; hand the answer to answer()
        FillList,  // the list shows the rows 0 to rowCount() - 1 (once, at start)
        AppendRow, // the list gains row `row` as its last, scrolled into view; the name box is emptied and focused
        RemoveRow, // the list loses row `row`
    };
    Kind kind;
    std::string text; // Message, Question: UTF-8, lines separated by CR
    int row = -1;     // AppendRow, RemoveRow
};
using Reply = std::vector<Step>;

// The program without its windows: the friend table, the friends file in use and what the
// load found there. Each thing the user does is one call, which answers with what the window
// shows, in order. Every message text the user reads is made here.
class Controller {
public:
    explicit Controller(FriendsLocation location);

    // Reads the friends file; `beforeFirstField` runs once, when the file turns out not to be
    // empty, so the window can show behind the count. Then the list and the count, or the failure.
    Reply start(const std::function<void()>& beforeFirstField);

    // "Add New Friend" with `typed` in the name box.
    Reply add(std::u16string_view typed);

    // A double-click (or Delete) on list row `row`; nothing for no row (-1).
    Reply deleteRow(int row);

    // SAVE.
    Reply save();

    // The user's answer to the question the last step asked.
    Reply answer(bool yes);

    int rowCount() const { return m_table.FriendCount; }
    // What list row `row` shows.
    std::u16string rowText(int row) const;

    const FriendTable& table() const { return m_table; }
    const FriendsLocation& location() const { return m_location; }

    // What a screen reader says of the list: whose friends, from which file, and how to delete.
    std::string listDescription() const;

    // The failure box's text, with what to do where the user can do something.
    std::string failureReport(const Failure& failure) const;

private:
    Reply saved(const SaveResult& result) const;

    FriendsLocation m_location;
    FriendTable m_table;
    LoadResult m_load; // what the load read; a save compares the file with it
    bool m_asked = false;
};

// Texts the windows show that are not a flow's own: the count, and the two fixed refusals.
std::string countMessage(int count);
inline constexpr std::string_view tableFullMessage
    = "you Have 100 friends sorry there is no more room, please consult your provider.";
inline constexpr std::string_view boxEmptyMessage = "You must type something in first";

} // namespace palkeep
