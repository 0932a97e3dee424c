#pragma once

#include "controller/Advice.h"
#include "friends/Failure.h"
#include "friends/FriendTable.h"
#include "storage/FileSystem.h"
#include "storage/FriendsLocation.h"
#include "storage/FriendsStore.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace palkeep {

// One thing a window does for the controller, in the order given.
struct Step {
    enum class Kind {
        Message,   // show `text` in the program's OK box and wait for OK
        FillList,  // the list shows the rows 0 to rowCount() - 1 (once, at start)
        AppendRow, // the list gains row `row` as its last, scrolled into view; the name box is emptied and focused
        RemoveRow, // the list loses row `row`
    };
    Kind kind;
    std::string text; // Message: UTF-8, lines separated by CR
    int row = -1;     // AppendRow, RemoveRow
};
using Reply = std::vector<Step>;

// The program without its windows: the friend table, the friends file in use and what the
// load found there. Each thing the user does is one call, which answers with what the window
// shows, in order. Every message text the user reads is made here.
class Controller {
public:
    // `files` is the file system the load and the saves go through; a test hands in its own.
    explicit Controller(FriendsLocation location, FileSystem& files = systemFileSystem());

    // Reads the friends file; `beforeFirstField` runs once, when the file turns out not to be
    // empty, so the window can show behind the count. Then the list and the count, or the failure.
    Reply start(const std::function<void()>& beforeFirstField);

    // "Add New Friend" with `typed` in the name box.
    Reply add(std::u16string_view typed);

    // A double-click (or Delete) on list row `row`; nothing for no row (-1). The row leaves the
    // table and the list before the box that says so, so that the two never differ.
    Reply deleteRow(int row);

    // SAVE. Its questions go to the asker, as the save comes to them.
    Reply save();

    // How a window asks the user something a save needs to know: `question` (UTF-8, lines
    // separated by CR) with Yes and No, No the default and Escape; true for Yes. It returns once
    // the user has answered. Without one, every question is answered No.
    using Asker = std::function<bool(const std::string& question)>;
    void askWith(Asker asker) { m_asker = std::move(asker); }

    // What a window shows while a load or a save goes on: what it does, and how far, in
    // thousandths; -1 once it is over. Called only for work that has taken `after` already, so
    // that quick ones never flash a dialog, on the calling thread: the window keeps itself
    // painted from there.
    using ProgressShown = std::function<void(const std::string& what, int thousandths)>;
    static constexpr std::chrono::milliseconds progressDelay{500};
    void showProgressWith(ProgressShown shown, std::chrono::milliseconds after = progressDelay);

    // True while a load or a save runs, a question is asked, or a window shows one of the
    // program's boxes. The windows keep painting then, so a call may reach the controller from
    // inside that work or from behind that box: start, add, deleteRow and save refuse it with an
    // empty reply, and the table stays as it was.
    bool busy() const { return m_busy > 0 || m_boxes > 0; }
    // True while a load or a save runs, or a question is asked: the windows do not close then.
    // (A box alone does not keep them open.)
    bool working() const { return m_busy > 0; }

    // True from SAVE to the end of its save, its questions included (not its boxes after): the
    // windows refuse the end of the session meanwhile, so that it drops no save.
    bool saving() const { return m_saving; }
    // Why the session must wait, for the system to show.
    std::string savingReason() const;

    // Held by a window for as long as it shows a box of a reply: busy meanwhile.
    class BoxShown {
    public:
        explicit BoxShown(Controller& controller)
            : m_boxes(controller.m_boxes)
        {
            ++m_boxes;
        }
        ~BoxShown() { --m_boxes; }
        BoxShown(const BoxShown&) = delete;
        BoxShown& operator=(const BoxShown&) = delete;

    private:
        int& m_boxes;
    };

    int rowCount() const { return m_table.FriendCount; }
    // What list row `row` shows.
    std::u16string rowText(int row) const;

    const FriendTable& table() const { return m_table; }
    const FriendsLocation& location() const { return m_location; }

    // What a screen reader says of the list: whose friends, from which file, and how to delete.
    std::string listDescription() const;
    // The list's tooltip: the friends file in use, which a save may move to this user's copy.
    std::string listToolTip() const;

    // The failure box's text, with what to do where the user can do something.
    std::string failureReport(const Failure& failure, Moment moment = Moment::Save) const;

private:
    // Asks the user, with no progress window in the way.
    bool ask(const std::string& question);
    // One save of the list to the file in use, asking as it goes.
    SaveResult saveOnce();
    // A save refused for rights, offered to this user's own copy: on Yes the list goes there.
    Reply offerPerUserCopy();
    // The boxes that tell how a save ended, if any.
    Reply reportSave(const SaveResult& result);
    // The text of a failed save, with what the user can do about that very cause.
    std::string saveFailure(const SaveResult& result) const;
    // Before a box advises on a missing folder: whether the service's folder found by the
    // search is still there, looked at through the file system.
    void lookAtServiceAgain(const std::optional<Failure>& failure);

    // The progress of the work named `what`, for the load or the save.
    Progress progressOf(const char* what);
    void endProgress();

    FileSystem& m_files;
    ProgressShown m_progressShown;
    std::chrono::milliseconds m_progressAfter = progressDelay;
    bool m_progressShowing = false;
    int m_busy = 0;  // how many of the work and the questions are under way
    int m_boxes = 0; // how many boxes the windows show
    bool m_saving = false;
    FriendsLocation m_location;
    FriendTable m_table;
    LoadResult m_load; // what the load read; a save compares the file with it
    Asker m_asker;
};

} // namespace palkeep
