// The main window and the help window, driven through their real controls on real files.
#include "Program.h"
#include "WindowSearch.h"
#include "controller/EditMessages.h"
#include "controller/FailureText.h"
#include "controller/FileBoxes.h"
#include "controller/Questions.h"
#include "layout/WindowTables.h"
#include "storage/Host.h"
#include "win32/Accessibility.h"

#include <oleacc.h>

#include <algorithm>

#include <cstdlib>
#include <functional>
#include <limits>
#include <tuple>

using namespace test;
using Rows = std::vector<std::wstring>;
namespace layout = palkeep::layout;

namespace {

// The controller's words, as the windows show them: this suite checks that each reached the
// screen, the controller's tests check the words.
std::wstring words(const std::string& text)
{
    // Every expected message in this suite goes through here: the controller's UTF-8 text is
    // turned into UTF-16 with the same fromUtf8 the table texts use, so a check compares like with
    // like against what a window holds.
    return palkeep::win32::fromUtf8(text);
}

// The windows' own words, as their tables give them: the layout's tests check the words.
std::wstring tableText(const char* text)
{
    REQUIRE(text); // a check against no text would pass on an empty control
    return palkeep::win32::fromUtf8(text);
}

// Looks the control up by its name in the layout table. Its text goes through tableText, so a
// control with no text in the table stops the test instead of matching an empty window.
std::wstring textOf(const layout::WindowTable& window, const char* control)
{
    return tableText(window.control(control).text);
}

// The accessible name comes from the table's own accessibleNameOf on the control's entry, not
// straight from a field, and then gets the same null check.
std::wstring accessibleNameOf(const layout::WindowTable& window, const char* control)
{
    return tableText(window.accessibleNameOf(window.control(control)));
}

std::wstring descriptionOf(const layout::WindowTable& window, const char* control)
{
    return tableText(window.control(control).description);
}

// The count box's words for a number of friends. For example, count(3) is what start-up shows
// after reading three names.
std::wstring count(int friends)
{
    return words(palkeep::countMessage(friends));
}

// This is the inverse of words: window text going back into controller functions that take UTF-8,
// such as failure paths and the name in a delete message.
std::string utf8(const std::wstring& text)
{
    return palkeep::win32::toUtf8(text);
}

} // namespace

TEST_CASE("the system code page is Windows-1252, as the tables below assume")
{
    // The byte-and-character pairs in the cases below only match under this code page. A REQUIRE
    // stops the run here, so a wrong code page gives one clear failure instead of many puzzling
    // ones.
    REQUIRE(GetACP() == 1252);
}

TEST_CASE("start-up counts an empty list before the window shows, names in front of it")
{
    struct Case {
        const char* name;
        std::string file;
        std::wstring message;
        bool windowVisible;
        Rows rows;
    };
    // The three-names case has two lines, but the unquoted comma splits "Smith, John" into two
    // fields, so the count is 3 and there are three rows. windowVisible records whether the window
    // was already on screen when the count box came up. It is false only for the empty file.
    const Case cases[] = {
        {"empty file", "", count(0), false, {}},
        {"one name", "Ann\r\n", count(1), true, {L"Ann"}},
        {"three names", "Ann\r\nSmith, John", count(3), true, {L"Ann", L"Smith", L"John"}},
        {"Windows-1252", "Zo\xEB \x80\x81\r\n", count(1), true, {L"Zo\u00EB \u20AC\u0081"}},
    };
    // Each case gets a fresh Program, so no file, window or recorded message carries over from the
    // case before.
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        Program program;
        Form1& form = program.start(c.file);
        // texts() holds only the count: start-up shows no other box for any of these files.
        CHECK(program.texts() == Rows{c.message});
        CHECK(program.messages[0].windowVisible == c.windowVisible);
        CHECK(program.messages[0].rows == c.rows);
        // Whatever happened before the box, the window ends up shown, in front, with the name box
        // focused, so the user can type at once.
        CHECK(IsWindowVisible(form.hwnd()));
        CHECK(GetForegroundWindow() == form.hwnd());
        CHECK(GetFocus() == program.box());
    }
}

TEST_CASE("a full list shows at start with its scroll bar over all the rows")
{
    Program program;
    // numberedNames(100) gives rows Friend1 to Friend100 in order. The check on the last row
    // relies on that order.
    program.start(numberedNames(100));
    REQUIRE(program.rows().size() == 100);
    CHECK(program.rows().back() == L"Friend100");
    CHECK(IsWindowVisible(program.list()));

    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    REQUIRE(GetScrollBarInfo(program.list(), OBJID_VSCROLL, &bar));
    // rgstate[0] describes the scroll bar as a whole. If neither flag is set, the bar is shown and
    // can be used.
    CHECK(!(bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE)));
    SCROLLINFO range{};
    range.cbSize = sizeof range;
    range.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    REQUIRE(GetScrollInfo(program.list(), SB_VERT, &range));
    CHECK(range.nMin == 0);
    // The range is zero-based with one unit per row, so 100 rows give 0 to 99.
    CHECK(range.nMax == 99);
    CHECK(range.nPos == 0);
    RECT client{};
    GetClientRect(program.list(), &client);
    const auto rowHeight = static_cast<int>(SendMessageW(program.list(), LB_GETITEMHEIGHT, 0, 0));
    REQUIRE(rowHeight > 0);
    // The page is the number of whole rows that fit in the client height. Integer division drops a
    // part row: a 170-pixel client with 16-pixel rows gives a page of 10.
    CHECK(range.nPage == static_cast<UINT>(client.bottom / rowHeight));
}

TEST_CASE("a missing friends file is created empty")
{
    Program program;
    // The friends file is not in place before start here. After start, the folder holds the new
    // empty file and nothing else: no lock file is left, unlike after a save.
    program.start({}, false);
    CHECK(program.texts() == Rows{count(0)});
    CHECK(readBytes(friendsFile).empty());
    CHECK(filesIn(friendsFolder) == Rows{L"Friends.txt"});
}

// The first lines are fixed; then the file and the system's own reason in its own words, which
// the controller is told of as the window's load or save met it; the rest is what the
// controller makes of that failure.
void checkFolderNotFound(const std::wstring& text, const std::function<std::string(const palkeep::Failure&)>& box)
{
    // INFO prints the whole window text if any check below fails, since the parts are only
    // compared piece by piece.
    INFO(utf8(text));
    const std::wstring head = words(palkeep::failureMessage(palkeep::FailureKind::FolderNotFound)) + L"\r" + friendsFile + L"\r";
    // rfind with position 0 checks that the text starts with the head. It cannot find a later
    // match.
    CHECK(text.rfind(head, 0) == 0);
    // The system's reason runs from the end of the head to the next carriage return. It must be
    // there and must not be empty.
    const std::size_t reasonEnd = text.find(L'\r', head.size());
    REQUIRE(reasonEnd != std::wstring::npos);
    CHECK(reasonEnd > head.size());
    // The test does not know the system's wording, so it builds the Failure from the reason it
    // just read back. The whole text must then equal what the caller's box function makes of it,
    // including every line after the reason.
    const palkeep::Failure failure{palkeep::FailureKind::FolderNotFound, utf8(friendsFile),
                                   utf8(text.substr(head.size(), reasonEnd - head.size()))};
    CHECK(text == words(box(failure)));
}

TEST_CASE("a missing folder is reported and the window still opens")
{
    Program program;
    // The folder is removed before start, so the load itself meets the missing folder and its
    // report is the only text at start-up.
    removeFriendsFolder();
    Form1& form = program.start({}, false);
    REQUIRE(program.texts().size() == 1);
    // No service found: no folder to create, since only the service's installer knows where it belongs.
    const palkeep::FriendsLocation location = palkeep::locateFriendsFile();
    CHECK_FALSE(location.serviceInstalled());
    // Only the failure is set in this LoadResult. Every other field keeps its default, as for a
    // load that failed before it read anything.
    checkFolderNotFound(program.texts()[0], [&location](const palkeep::Failure& failure) {
        palkeep::LoadResult loaded;
        loaded.failure = failure;
        return palkeep::incompleteLoadText(loaded, location, palkeep::currentHost());
    });
    CHECK(IsWindowVisible(form.hwnd()));
    CHECK(program.rows().empty());
    CHECK(GetFocus() == program.box());
}

TEST_CASE("SAVE is refused after an incomplete load")
{
    Program program;
    // The file holds 120 names but the table keeps 100. The load stops with IndexOutOfRange after
    // 100 fields, and the expected text is built from those same two facts with an empty reason.
    const std::string file = numberedNames(120);
    program.start(file);
    palkeep::LoadResult loaded;
    loaded.failure = palkeep::Failure{palkeep::FailureKind::IndexOutOfRange, utf8(friendsFile), {}};
    loaded.fieldsRead = 100;
    CHECK(program.texts()
          == Rows{words(palkeep::incompleteLoadText(loaded, palkeep::locateFriendsFile(), palkeep::currentHost()))});
    CHECK(program.rows().size() == 100);

    // SAVE after the incomplete load gives a second message, the refusal. The file keeps all 120
    // names byte for byte, so the 20 the window never showed are not lost.
    program.save();
    REQUIRE(program.messages.size() == 2);
    CHECK(program.messages[1].text == words(palkeep::saveRefusedText(loaded, utf8(friendsFile))));
    CHECK(readBytes(friendsFile) == file);
}

TEST_CASE("the window shows its texts, its icon and its menu")
{
    Program program;
    Form1& form = program.start();
    CHECK(textOf(form.hwnd()) == tableText(layout::mainWindow.caption));
    CHECK(textOf(program.control(Form1::Label1)) == textOf(layout::mainWindow, "Label1"));
    CHECK(textOf(program.control(Form1::Label2)) == textOf(layout::mainWindow, "Label2"));
    CHECK(textOf(program.control(Form1::cmdAddFriend)) == textOf(layout::mainWindow, "cmdAddFriend"));
    CHECK(textOf(program.control(Form1::cmdExit)) == textOf(layout::mainWindow, "cmdExit"));
    CHECK(textOf(program.control(Form1::Command2)) == textOf(layout::mainWindow, "Command2"));
    // The box's limit must be at least one below the largest int, so long names are not cut off
    // while the user types.
    CHECK(SendMessageW(program.box(), EM_GETLIMITTEXT, 0, 0) >= std::numeric_limits<int>::max() - 1);
    // The list must not sort, so rows keep the order of the file and of the table. Other tests
    // compare rows() with entries() in that order.
    CHECK(!(GetWindowLongPtrW(program.list(), GWL_STYLE) & LBS_SORT));
    // The file in use, in view.
    const palkeep::Controller controller(palkeep::locateFriendsFile());
    CHECK(controller.location().path == utf8(friendsFile));
    CHECK(form.toolTip(program.list()) == words(controller.listToolTip()));

    const HMENU menu = GetMenu(form.hwnd());
    REQUIRE(menu);
    // The menu bar has one item. It is a command with the Help ID and no submenu, so choosing it
    // acts at once.
    CHECK(GetMenuItemCount(menu) == 1);
    wchar_t item[32] = {};
    GetMenuStringW(menu, 0, item, 32, MF_BYPOSITION);
    CHECK(std::wstring(item) == tableText(layout::helpMenuItem.text));
    CHECK(GetSubMenu(menu, 0) == nullptr);
    CHECK(GetMenuItemID(menu, 0) == Form1::Help);

    // Both the large and the small icon are set on the window class.
    CHECK(GetClassLongPtrW(form.hwnd(), GCLP_HICON) != 0);
    CHECK(GetClassLongPtrW(form.hwnd(), GCLP_HICONSM) != 0);
}

TEST_CASE("typing goes into the name box; Tab visits the controls in order")
{
    Program program;
    program.start();
    REQUIRE(GetFocus() == program.box());
    // Each character is posted with lParam 1, a repeat count of one. They only reach the box once
    // processPendingMessages dispatches them.
    for (const wchar_t ch : std::wstring(L"Ann"))
        PostMessageW(program.box(), WM_CHAR, ch, 1);
    palkeep::win32::processPendingMessages();
    CHECK(textOf(program.box()) == L"Ann");

    // After the name box, Tab goes to Add, the list, cmdExit (pressed as SAVE in later tests),
    // Command2 (pressed as EXIT), and back to the box. The last step checks that the order wraps
    // around.
    const int order[] = {Form1::cmdAddFriend, Form1::lstFriend, Form1::cmdExit, Form1::Command2, Form1::txtFriend};
    for (const int expected : order) {
        pressKey(GetFocus(), VK_TAB);
        CHECK(GetDlgCtrlID(GetFocus()) == expected);
    }
}

void CALLBACK endTheLoop(HWND, UINT, UINT_PTR, DWORD)
{
    // Quits with 99 and not 0, so a program that fails to end makes runMessageLoop return 99 and
    // the CHECK fails instead of the test hanging.
    PostQuitMessage(99);
}

TEST_CASE("EXIT and closing the frame end the program at once, without saving")
{
    // Both ways of ending run: the EXIT button and WM_CLOSE on the frame. Each gets its own
    // Program.
    for (const bool fromFrame : {false, true}) {
        CAPTURE(fromFrame);
        Program program;
        Form1& form = program.start("Ann\r\nBob\r\n");
        // Before ending, the program has unsaved changes (Cy added, Ann deleted) and an open help
        // window, so ending must discard the first and close the second.
        program.typeAndAdd(L"Cy");
        program.doubleClickRow(0);
        CHECK(program.rows() == Rows{L"Bob", L"Cy"});
        program.chooseHelp();

        if (fromFrame)
            PostMessageW(form.hwnd(), WM_CLOSE, 0, 0);
        else
            click(program.control(Form1::Command2));
        // Should the program not end, this ends the loop after a while with another code.
        const UINT_PTR timer = SetTimer(nullptr, 0, 10000, endTheLoop);
        // 0 is the program's own exit code. 99 would mean the safety timer ended the loop.
        CHECK(palkeep::win32::runMessageLoop() == 0);
        // The timer is killed so it cannot post a quit into a later test's loop.
        KillTimer(nullptr, timer);
        CHECK(form.hwnd() == nullptr);
        CHECK(form.helpWindow() == nullptr);
        // The file still holds the loaded names: neither way of ending saves.
        CHECK(readBytes(friendsFile) == "Ann\r\nBob\r\n");
        CHECK(program.messages.size() == 2); // the count and the deletion; nothing at the end
    }
}

TEST_CASE("a file changed elsewhere is replaced only when the user says so")
{
    Program program;
    program.start("Ann\r\n");
    program.typeAndAdd(L"Bob");
    // Only what the saves and EXIT show is counted from here, so the final check that messages are
    // empty covers all of them.
    program.messages.clear();
    writeBytes(friendsFile, "Zed\r\n"); // the same size: only the bytes tell

    // answer is false at this point, so the user declines the question. The file keeps the outside
    // change and the window keeps its rows.
    program.save();
    const std::wstring question = words(palkeep::changedFileQuestion(utf8(friendsFile)));
    CHECK(program.questions == Rows{question});
    CHECK(readBytes(friendsFile) == "Zed\r\n");
    CHECK(filesIn(friendsFolder)
          == Rows{L".Friends.txt.palkeep-lock", L"Friends.txt"}); // and the lock saves take turns by
    CHECK(program.rows() == Rows{L"Ann", L"Bob"});

    // With answer true, the same save overwrites the outside change with the window's list. The
    // same question is asked again, giving two entries.
    program.answer = true;
    program.save();
    CHECK(program.questions == Rows{question, question});
    CHECK(readBytes(friendsFile) == "Ann\r\nBob\r\n");
    CHECK(program.rows() == Rows{L"Ann", L"Bob"});

    // The file is now the one saved: the next SAVE asks nothing, and neither does EXIT.
    program.save();
    click(program.control(Form1::Command2));
    const UINT_PTR timer = SetTimer(nullptr, 0, 10000, endTheLoop);
    CHECK(palkeep::win32::runMessageLoop() == 0);
    KillTimer(nullptr, timer);
    CHECK(program.questions.size() == 2);
    CHECK(program.messages.empty());
    CHECK(readBytes(friendsFile) == "Ann\r\nBob\r\n");
}

TEST_CASE("SAVE writes the table and shows nothing")
{
    Program program;
    program.start("Ann\r\n\"Smith, John\"\r\n");
    // The typed name has spaces on both sides that are trimmed before it is stored. Its one
    // non-ASCII character is written as a single code-page byte. The loaded quoted name is written
    // back quoted, so its comma stays inside one field.
    program.typeAndAdd(L"  Zo\u00EB ");
    program.save();
    CHECK(readBytes(friendsFile) == "Ann\r\n\"Smith, John\"\r\nZo\xEB\r\n");
    CHECK(filesIn(friendsFolder)
          == Rows{L".Friends.txt.palkeep-lock", L"Friends.txt"}); // and the lock saves take turns by
    // The one message is the start-up count: a successful save shows nothing.
    CHECK(program.messages.size() == 1);
}

TEST_CASE("a failed save is reported and the program goes on")
{
    Program program;
    program.start("Ann\r\n");
    program.typeAndAdd(L"Bob");
    // The folder goes after the load, so the save is what meets it missing. The expected text uses
    // the Looking step for that save.
    removeFriendsFolder();
    program.save();
    const palkeep::FriendsLocation location = palkeep::locateFriendsFile();
    checkFolderNotFound(program.messages.back().text, [&location](const palkeep::Failure& failure) {
        const palkeep::SaveResult result{palkeep::SaveOutcome::Failed, failure, palkeep::SaveStep::Looking};
        return palkeep::saveFailedText(result, location, palkeep::currentHost());
    });
    // The failed save leaves the window's rows as they were, so nothing is lost and the user can
    // try again.
    CHECK(program.rows() == Rows{L"Ann", L"Bob"});

    // The list is gone with its folder: written again once the user says so.
    makeFriendsFolder();
    program.answer = true;
    program.save();
    REQUIRE(program.questions.size() == 1);
    // No list anywhere else: the question names the other places looked at.
    std::vector<std::string> others;
    // The question names every place the location looked at except the chosen path, in the order
    // they were looked at.
    for (const palkeep::LookedAt& place : location.lookedAt)
        if (place.path != location.path)
            others.push_back(place.path);
    CHECK(program.questions[0] == words(palkeep::goneFileQuestion(location.path, {}, others)));
    CHECK(readBytes(friendsFile) == "Ann\r\nBob\r\n");
}

TEST_CASE("adding a friend, and the names the file could not give back")
{
    struct Case {
        const wchar_t* typed;
        Rows rows;
        std::wstring boxAfter;
        palkeep::AddOutcome outcome; // Added: no message
    };
    using palkeep::AddOutcome;
    const Rows ann{L"Ann"};
    // Only spaces are trimmed, and from both ends. A name of spaces only is added as an empty row,
    // a repeat of an existing name is added, and a leading tab stays in the name. A refused name
    // stays in the box so the user can correct it.
    const Case cases[] = {
        {L"Bob", {L"Ann", L"Bob"}, L"", AddOutcome::Added},
        {L"  Bob  ", {L"Ann", L"Bob"}, L"", AddOutcome::Added},
        {L"   ", {L"Ann", L""}, L"", AddOutcome::Added},
        {L"Ann", {L"Ann", L"Ann"}, L"", AddOutcome::Added},
        {L"\tBob", {L"Ann", L"\tBob"}, L"", AddOutcome::Added},
        {L"", ann, L"", AddOutcome::BoxEmpty},
        {L"Smith, John", ann, L"Smith, John", AddOutcome::HasComma},
        {L"\"Bob\"", ann, L"\"Bob\"", AddOutcome::StartsWithQuote},
        {L"\u0141ukasz", ann, L"\u0141ukasz", AddOutcome::HasUnsupportedCharacter},
        // Characters the code page has a look-alike for are refused too, not swapped.
        {L"\u0100nn", ann, L"\u0100nn", AddOutcome::HasUnsupportedCharacter},
        {L"\uFF21nn", ann, L"\uFF21nn", AddOutcome::HasUnsupportedCharacter},
    };
    for (const Case& c : cases) {
        CAPTURE(std::wstring(c.typed));
        Program program;
        program.start("Ann\r\n");
        // The start-up count is cleared, so every message left afterwards comes from the add.
        program.messages.clear();
        program.typeAndAdd(c.typed);
        CHECK(program.rows() == c.rows);
        // entries() is the table behind the list. Checking both shows the add or refusal kept them
        // alike.
        CHECK(program.entries() == c.rows);
        CHECK(textOf(program.box()) == c.boxAfter);
        const bool refused = c.outcome != AddOutcome::Added;
        // A refusal shows exactly one message; an add shows none and puts the focus back in the
        // box for the next name.
        REQUIRE(program.messages.size() == (refused ? 1u : 0u));
        if (refused)
            CHECK(program.messages[0].text
                  == words(palkeep::addRefusedText(c.outcome, palkeep::win32::asUtf16(c.typed))));
        else
            CHECK(GetFocus() == program.box());
    }
}

TEST_CASE("Enter in the name box adds like the button")
{
    Program program;
    program.start();
    // The text is set directly, not typed, so only the Enter key's handling is tested here.
    SetWindowTextW(program.box(), L"Bob");
    pressKey(program.box(), VK_RETURN);
    CHECK(program.rows() == Rows{L"Bob"});
    CHECK(textOf(program.box()).empty());
}

TEST_CASE("a full list refuses more until a name is deleted")
{
    Program program;
    // 99 names plus Hundredth fill the table to 100. The next add is refused with the table-full
    // message and leaves its text in the box.
    program.start(numberedNames(99));
    program.messages.clear();
    program.typeAndAdd(L"Hundredth");
    CHECK(program.rows().size() == 100);
    program.typeAndAdd(L"One too many");
    CHECK(program.texts() == Rows{words(std::string(palkeep::tableFullMessage))});
    CHECK(textOf(program.box()) == L"One too many");
    CHECK(program.rows().size() == 100);

    // Row 50 is zero-based, so Friend51 is deleted. That frees one place, and the same text then
    // adds at the end.
    program.doubleClickRow(50);
    program.typeAndAdd(L"One too many");
    CHECK(program.rows().size() == 100);
    CHECK(program.rows().back() == L"One too many");
    CHECK(program.rows() == program.entries());
    program.save();
    const std::string saved = readBytes(friendsFile);
    // The saved file must end with the last old name followed by the two added ones, and Friend51
    // must be gone from it.
    const std::string end = "Friend99\r\nHundredth\r\nOne too many\r\n";
    REQUIRE(saved.size() > end.size());
    CHECK(saved.substr(saved.size() - end.size()) == end);
    CHECK(saved.find("Friend51\r\n") == std::string::npos);
}

TEST_CASE("a double-click deletes exactly that row, gone from the list before the one message that says so")
{
    struct Case {
        const char* name;
        std::string file;
        int row;
        Rows after;
    };
    // "only row" has no line end in its file. For two equal names, deleting either row leaves one.
    // In "surrounding spaces", row 1 is the quoted name with spaces, and the unquoted Bob after it
    // stays.
    const Case cases[] = {
        {"only row", "Ann", 0, {}},
        {"middle row", "A\r\nB\r\nC", 1, {L"A", L"C"}},
        {"first of two equal", "Bob\r\nBob", 0, {L"Bob"}},
        {"second of two equal", "Bob\r\nBob", 1, {L"Bob"}},
        {"surrounding spaces", "A\r\n\" Bob \"\r\nBob", 1, {L"A", L"Bob"}},
        {"empty row", "A\r\n\r\nC", 1, {L"A", L"C"}},
        {"last of many", numberedNames(60), 59, {}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        Program program;
        program.start(c.file);
        const Rows before = program.rows();
        Rows after = c.after;
        // An empty after with more than one row before means "all but the last row". For "last of
        // many", 60 rows give Friend1 to Friend59. "only row" has one row before, so it stays
        // empty.
        if (after.empty() && before.size() > 1) {
            after = before;
            after.pop_back();
        }
        program.messages.clear();
        program.doubleClickRow(c.row);
        // The delete message names the row as the list showed it, turned back into UTF-8, and it
        // is the only text shown.
        CHECK(program.texts()
            == Rows{words(palkeep::deletingMessage(utf8(before[static_cast<std::size_t>(c.row)])))});
        REQUIRE(!program.messages.empty());
        CHECK(program.messages[0].rows == after); // gone from the list before the box
        CHECK(program.rows() == after);
        CHECK(program.entries() == after);
    }
}

TEST_CASE("nothing gets in while a box is up: the list and the table stay alike, and SAVE writes what the window shows")
{
    // A program that drives the window, while the box of a delete is up, selects a row and sends
    // the list's double-click, presses Delete, adds a name and presses SAVE.
    Program program;
    const std::string file = "Ann\r\nBob\r\nCy\r\nDee\r\n";
    program.start(file);
    std::vector<Rows> rowsAtBoxes;
    // The observer runs as each box comes up. At the first box it tries every way of deleting,
    // adding and saving. Any later box is only recorded.
    palkeep::win32::setMessageObserver([&](const std::wstring&, palkeep::win32::MessageKind) {
        rowsAtBoxes.push_back(program.rows());
        if (rowsAtBoxes.size() > 1)
            return false;
        SendMessageW(program.list(), LB_SETCURSEL, 1, 0);
        SendMessageW(program.form->hwnd(), WM_COMMAND, MAKEWPARAM(Form1::lstFriend, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(program.list()));
        program.doubleClickRow(1);
        SendMessageW(program.list(), LB_SETCURSEL, 1, 0);
        pressKey(program.list(), VK_DELETE);
        program.typeAndAdd(L"Eve");
        program.save();
        return false;
    });
    program.doubleClickRow(0);
    const Rows left{L"Bob", L"Cy", L"Dee"};
    // Only one box came up, and the list already lacked Ann when it did: none of the attempts made
    // while the box was up started a delete, an add or a save.
    CHECK(rowsAtBoxes == std::vector<Rows>{left});
    CHECK(program.rows() == left);
    CHECK(program.entries() == left);
    // The SAVE tried during the box wrote nothing. The SAVE after it writes exactly the three rows
    // the window shows.
    CHECK(readBytes(friendsFile) == file);

    program.save();
    CHECK(readBytes(friendsFile) == "Bob\r\nCy\r\nDee\r\n");
}

TEST_CASE("the session may not end while SAVE's question is up, and may once the save is done")
{
    Program program;
    program.start("Ann\r\n");
    program.typeAndAdd(L"Bob");
    writeBytes(friendsFile, "Cy\r\n"); // changed since the load: the save asks
    const HWND window = program.form->hwnd();
    // This starts at TRUE, so if the question never comes up, the FALSE check fails instead of
    // passing by default.
    LRESULT endWhileAsked = TRUE;
    palkeep::win32::setMessageObserver([&](const std::wstring&, palkeep::win32::MessageKind kind) {
        // Only during the question is the session asked to end, and the window must answer FALSE.
        // The save then goes ahead and writes the list.
        if (kind == palkeep::win32::MessageKind::Question)
            endWhileAsked = SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        return true;
    });
    program.save();
    CHECK(endWhileAsked == FALSE);
    CHECK(readBytes(friendsFile) == "Ann\r\nBob\r\n");
    // With the save done, the same request is granted.
    CHECK(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) == TRUE);
}

TEST_CASE("the delete message cuts a long name, as on Linux, so that its box fits the screen")
{
    Program program;
    // The long name is row 1. Deleting it must show a short message and still remove the whole
    // row.
    program.start("A\r\n" + std::string(5000, 'x') + "\r\n");
    program.messages.clear();
    program.doubleClickRow(1);
    // The name in the message is its first 63 characters followed by the bytes given here, not all
    // 5000 characters.
    CHECK(program.texts() == Rows{words(palkeep::deletingMessage(std::string(63, 'x') + "\xE2\x80\xA6"))});
    CHECK(program.rows() == Rows{L"A"});
}

TEST_CASE("a double-click below the last row deletes nothing")
{
    Program program;
    program.start("Ann\r\n");
    program.doubleClickRow(0); // selects and deletes Ann...
    program.typeAndAdd(L"Bob");
    SendMessageW(program.list(), LB_SETCURSEL, 0, 0); // ...and with Bob selected, a click on empty space
    program.messages.clear();
    RECT client{};
    GetClientRect(program.list(), &client);
    // The point is 3 pixels above the list's bottom edge, below Bob's only row. Although Bob is
    // selected, the double-click there deletes nothing and shows nothing.
    program.doubleClickAt({5, client.bottom - 3});
    CHECK(program.messages.empty());
    CHECK(program.rows() == Rows{L"Bob"});
}

TEST_CASE("Delete deletes the selected row, and nothing without one")
{
    Program program;
    program.start("A\r\nB\r\nC\r\n");
    program.messages.clear();
    // The list has the focus but no selected row, so Delete has nothing to act on.
    SetFocus(program.list());
    pressKey(program.list(), VK_DELETE);
    CHECK(program.messages.empty());

    // Index 2 is C. Delete shows its message and removes it from the list and the table alike.
    SendMessageW(program.list(), LB_SETCURSEL, 2, 0);
    pressKey(program.list(), VK_DELETE);
    CHECK(program.texts() == Rows{words(palkeep::deletingMessage("C"))});
    CHECK(program.entries() == Rows{L"A", L"B"});
    CHECK(program.rows() == Rows{L"A", L"B"});
}

TEST_CASE("a very long name is shown cut, and saved whole")
{
    Program program;
    // 70000 characters. The list row shows the first 1000 and an ellipsis, but the table keeps the
    // whole name, and the save writes it back unchanged.
    const std::string name(70000, 'x');
    program.start(name + "\r\nAnn\r\n");
    const Rows rows = program.rows();
    REQUIRE(rows.size() == 2);
    CHECK(rows[0] == std::wstring(1000, L'x') + L"\u2026");
    program.save();
    CHECK(readBytes(friendsFile) == name + "\r\nAnn\r\n");
}

TEST_CASE("the help window shows its texts")
{
    Program program;
    program.start();
    const HWND help = program.chooseHelp();
    CHECK(IsWindowVisible(help));
    // Help is owned by the main window, and its list has the focus so the user can scroll the
    // instructions at once.
    CHECK(GetWindow(help, GW_OWNER) == program.form->hwnd());
    CHECK(textOf(help) == tableText(layout::helpWindow.caption));
    const HWND rows = GetDlgItem(help, Form2::List1);
    Rows helpRows;
    // The expected rows are the layout's help rows, in their order.
    for (const char* row : layout::helpRows)
        helpRows.push_back(tableText(row));
    CHECK(rowsOf(rows) == helpRows);
    CHECK(GetFocus() == rows);
    CHECK(textOf(GetDlgItem(help, Form2::Label1)) == textOf(layout::helpWindow, "Label1"));
    CHECK(textOf(GetDlgItem(help, Form2::Command1)) == textOf(layout::helpWindow, "Command1"));
    CHECK(textOf(GetDlgItem(help, Form2::Label3)) == textOf(layout::helpWindow, "Label3"));

    // The list's background, as the window paints it.
    HDC dc = GetDC(rows);
    // The colour message is sent straight to the help window with the list's DC, as the list would
    // send it. The brush it returns and the background colour it sets on that DC must both be the
    // instructions' background.
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(help, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(rows)));
    LOGBRUSH colour{};
    REQUIRE(GetObjectW(brush, sizeof colour, &colour) == sizeof colour);
    const layout::Rgb background = layout::instructionColours.background;
    const COLORREF wanted = RGB(background.red, background.green, background.blue);
    CHECK(colour.lbColor == wanted);
    CHECK(GetBkColor(dc) == wanted);
    ReleaseDC(rows, dc);

    const HWND author = GetDlgItem(help, Form2::Label2);
    CHECK(textOf(author) == textOf(layout::helpWindow, "Label2"));
    LOGFONTW font{};
    // The author label's font must be the outline face, in bold.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(author, WM_GETFONT, 0, 0)), sizeof font, &font);
    CHECK(std::wstring(font.lfFaceName) == tableText(layout::authorFont.outlineFace)); // the bitmap face's outline cut
    CHECK(font.lfWeight == FW_BOLD);
    CHECK(font.lfOutPrecision == OUT_OUTLINE_PRECIS); // never the bitmap face, which keeps its 96-DPI size
    // lfHeight is negative for a character height in pixels, worked out from points and the
    // window's DPI. For example, 12 points at 144 DPI gives -24.
    CHECK(font.lfHeight == -MulDiv(layout::authorFont.points, palkeep::win32::dpiOf(help), 72));

    // The two lines, two pixels high on their twips line (at 1680 and 2640 twips), in the
    // window grown as its texts need.
    const int dpi = palkeep::win32::dpiOf(help);
    RECT client{};
    GetClientRect(help, &client);
    // The window may be wider than its 5784-twip design. scale is the client width over that
    // design width in pixels, and the lines' positions are checked at that scale. At 96 DPI the
    // design is 385.6 pixels, so a 434-pixel client gives about 1.125.
    const double scale = client.right / (5784 * dpi / 1440.0);
    for (const auto& [id, y] : {std::pair{Form2::Line1, 1680}, std::pair{Form2::Line2, 2640}}) {
        const HWND line = GetDlgItem(help, id);
        RECT rect{};
        GetWindowRect(line, &rect);
        MapWindowPoints(nullptr, help, reinterpret_cast<POINT*>(&rect), 2);
        // One pixel either way is allowed for rounding. The top sits one pixel above the twips
        // position, so the 2-pixel line is centred on it.
        CHECK(std::abs(rect.left - palkeep::win32::twipsToPixels(240, dpi, scale)) <= 1);
        CHECK(std::abs(rect.right - palkeep::win32::twipsToPixels(3360, dpi, scale)) <= 1);
        CHECK(std::abs(rect.top - (palkeep::win32::twipsToPixels(y, dpi, scale) - 1)) <= 1);
        CHECK(rect.bottom - rect.top == 2);
    }
}

TEST_CASE("Alt+H opens Help from the keyboard; other letters do not")
{
    for (const auto& [key, opens] : {std::pair{'X', false}, std::pair{'H', true}}) {
        CAPTURE(key);
        Program program;
        Form1& form = program.start();
        // As the keyboard sends it; the loop's translation makes the character from it.
        const LPARAM altDown = 1 | (1 << 29);
        PostMessageW(program.box(), WM_SYSKEYDOWN, key, altDown);
        // The key-up adds bit 30 (the key was down before) and bit 31 (it is being released).
        PostMessageW(program.box(), WM_SYSKEYUP, key, altDown | (1u << 30) | (1u << 31));
        palkeep::win32::processPendingMessages();
        // Alt+X opens nothing, while Alt+H opens a visible help window.
        CHECK((form.helpWindow() && IsWindowVisible(form.helpWindow())) == opens);
    }
}

TEST_CASE("Help twice is one window; OK shows the main window and hides Help, kept as it was")
{
    Program program;
    Form1& form = program.start();
    const HWND help = program.chooseHelp();
    // Row 3 is selected before the second Help, so the checks below can tell a reused window from
    // a new one.
    SendMessageW(GetDlgItem(help, Form2::List1), LB_SETCURSEL, 3, 0);
    program.chooseHelp();
    CHECK(form.helpWindow() == help);
    // No top-level window of the help class comes after this one: the second Help made no other
    // window.
    CHECK(FindWindowExW(nullptr, help, Form2::ClassName, nullptr) == nullptr);
    CHECK(GetForegroundWindow() == help);

    // OK hides Help but keeps the window, and brings the main window to the front.
    click(GetDlgItem(help, Form2::Command1));
    CHECK(!IsWindowVisible(help));
    CHECK(IsWindow(help));
    CHECK(IsWindowVisible(form.hwnd()));
    CHECK(GetForegroundWindow() == form.hwnd());
    program.typeAndAdd(L"Bob"); // the main window works with or without help
    CHECK(program.rows() == Rows{L"Bob"});

    program.chooseHelp();
    CHECK(form.helpWindow() == help);
    CHECK(IsWindowVisible(help));
    // Help shown again is the same window, with the row chosen before still selected.
    CHECK(SendMessageW(GetDlgItem(help, Form2::List1), LB_GETCURSEL, 0, 0) == 3);
}

TEST_CASE("the main window works while Help is open")
{
    Program program;
    Form1& form = program.start();
    program.chooseHelp();
    REQUIRE(IsWindowVisible(form.helpWindow()));
    // Help does not disable the main window: adding a name works with Help open, and Help stays
    // up.
    CHECK(IsWindowEnabled(form.hwnd()));
    program.typeAndAdd(L"Bob");
    CHECK(program.rows() == Rows{L"Bob"});
    CHECK(IsWindowVisible(form.helpWindow()));
}

TEST_CASE("closing Help from its frame ends it; the next Help starts afresh")
{
    Program program;
    Form1& form = program.start();
    const HWND help = program.chooseHelp();
    SendMessageW(GetDlgItem(help, Form2::List1), LB_SETCURSEL, 3, 0);
    // Closing from the frame destroys Help, unlike OK. The form's handle is cleared, and the next
    // Help is a new window with nothing selected.
    SendMessageW(help, WM_SYSCOMMAND, SC_CLOSE, 0);
    palkeep::win32::processPendingMessages();
    CHECK(!IsWindow(help));
    CHECK(form.helpWindow() == nullptr);
    CHECK(IsWindowVisible(form.hwnd()));

    program.chooseHelp();
    CHECK(IsWindowVisible(form.helpWindow()));
    CHECK(SendMessageW(GetDlgItem(form.helpWindow(), Form2::List1), LB_GETCURSEL, 0, 0) == LB_ERR);
}

// Presses a key with Ctrl held (or not) on a control, as the keyboard would.
void pressKeyWithControl(HWND control, WPARAM key, bool withControl)
{
    // The thread's keyboard state is read so only the Ctrl byte changes. 0x80 marks a key as down.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE before = keys[VK_CONTROL];
    keys[VK_CONTROL] = withControl ? 0x80 : 0;
    SetKeyboardState(keys);
    pressKey(control, key);
    // The earlier Ctrl state is put back, so a later key press does not see Ctrl still down.
    keys[VK_CONTROL] = before;
    SetKeyboardState(keys);
}

TEST_CASE("each key where it is pressed: Enter presses the focused button, Ctrl+S saves, F1 opens Help")
{
    // On "Ann", "Bob" loaded and "Cy" typed: the rows, the file and the help window after it.
    const struct {
        const char* name;
        int focus;
        WPARAM key;
        bool withControl;
        Rows rows;
        bool saved;
        bool helpShown;
    } cases[] = {
        {"Enter in the name box", Form1::txtFriend, VK_RETURN, false, {L"Ann", L"Bob", L"Cy"}, false, false},
        {"Enter on the Add button", Form1::cmdAddFriend, VK_RETURN, false, {L"Ann", L"Bob", L"Cy"}, false, false},
        {"Space on the Add button", Form1::cmdAddFriend, VK_SPACE, false, {L"Ann", L"Bob", L"Cy"}, false, false},
        {"Enter on SAVE", Form1::cmdExit, VK_RETURN, false, {L"Ann", L"Bob"}, true, false},
        {"Enter on the list", Form1::lstFriend, VK_RETURN, false, {L"Ann", L"Bob"}, false, false},
        {"Ctrl+S in the name box", Form1::txtFriend, 'S', true, {L"Ann", L"Bob"}, true, false},
        {"Ctrl+S on the list", Form1::lstFriend, 'S', true, {L"Ann", L"Bob"}, true, false},
        {"S alone in the name box", Form1::txtFriend, 'S', false, {L"Ann", L"Bob"}, false, false},
        {"F1 in the name box", Form1::txtFriend, VK_F1, false, {L"Ann", L"Bob"}, false, true},
        {"F1 on a button", Form1::cmdExit, VK_F1, false, {L"Ann", L"Bob"}, false, true},
    };
    // In every case "Cy" is in the box but not yet added. Only Enter in the box, and Enter or
    // Space on Add, add it. Enter on cmdExit or Ctrl+S saves. Enter on the list and S alone do
    // nothing. F1 opens Help from any control.
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        Program program;
        const std::string file = "Ann\r\nBob"; // a save adds the last line end
        Form1& form = program.start(file);
        SetWindowTextW(program.box(), L"Cy");
        // As a mouse click gives it: the focus, without the Tab key's default button.
        SetFocus(program.control(c.focus));
        program.messages.clear();
        pressKeyWithControl(GetFocus(), c.key, c.withControl);
        CHECK(program.rows() == c.rows);
        CHECK(program.entries() == c.rows);
        // A save writes the two loaded names with the last line end added. "Cy" is never in the
        // file, because saving does not add what is in the box.
        CHECK(readBytes(friendsFile) == (c.saved ? "Ann\r\nBob\r\n" : file));
        CHECK((form.helpWindow() && IsWindowVisible(form.helpWindow())) == c.helpShown);
        // None of these keys shows a message: the add succeeds, the save finds the file as loaded,
        // and Help shows no box.
        CHECK(program.messages.empty());
    }
}

TEST_CASE("an added row is scrolled into view")
{
    Program program;
    // 15 names then "New" make 16 rows, with the new row at index 15.
    program.start(numberedNames(15));
    program.typeAndAdd(L"New");
    REQUIRE(program.rows().size() == 16);
    const auto top = static_cast<int>(SendMessageW(program.list(), LB_GETTOPINDEX, 0, 0));
    RECT client{};
    GetClientRect(program.list(), &client);
    const auto rowHeight = static_cast<int>(SendMessageW(program.list(), LB_GETITEMHEIGHT, 0, 0));
    REQUIRE(rowHeight > 0);
    // The list has scrolled, and row 15 lies between the top row and the last whole visible row.
    // With 10 visible rows and a top of 6, rows 6 to 15 show.
    CHECK(top > 0);
    CHECK(15 >= top);
    CHECK(15 < top + client.bottom / rowHeight);
}

TEST_CASE("Escape and Enter on OK leave Help as OK does")
{
    const struct {
        const char* name;
        int focus;
        WPARAM key;
    } cases[] = {
        {"Escape in the instructions", Form2::List1, VK_ESCAPE},
        {"Escape on OK", Form2::Command1, VK_ESCAPE},
        {"Enter on OK", Form2::Command1, VK_RETURN},
        {"Space on OK", Form2::Command1, VK_SPACE},
    };
    // Escape in the list or on OK, and Enter or Space on OK, each hide Help as OK does, keeping
    // the window and bringing the main window forward.
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        Program program;
        Form1& form = program.start();
        const HWND help = program.chooseHelp();
        REQUIRE(GetForegroundWindow() == help);
        SetFocus(GetDlgItem(help, c.focus));
        pressKey(GetFocus(), c.key);
        CHECK(!IsWindowVisible(help));
        CHECK(IsWindow(help));
        CHECK(GetForegroundWindow() == form.hwnd());
    }

    SUBCASE("Enter in the instructions stays in Help")
    {
        Program program;
        program.start();
        const HWND help = program.chooseHelp();
        SetFocus(GetDlgItem(help, Form2::List1));
        // Enter in the instructions list is not taken as OK, so Help stays visible.
        pressKey(GetFocus(), VK_RETURN);
        CHECK(IsWindowVisible(help));
    }
}

TEST_CASE("Help's OK brings the main window forward from behind another program's window")
{
    Program program;
    Form1& form = program.start();
    const HWND help = program.chooseHelp();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION other{};
    // The command line is a writable array because CreateProcessW may change the buffer it is
    // given.
    wchar_t command[] = L"C:\\windows\\notepad.exe";
    REQUIRE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &other));
    const HWND otherWindow = waitForWindow(other.dwProcessId, L"Notepad", 30);
    REQUIRE(otherWindow);
    // Another process's window is put in front before OK is clicked. That is the case where
    // bringing the main window forward must still work.
    SetForegroundWindow(otherWindow);
    REQUIRE(GetForegroundWindow() == otherWindow);

    click(GetDlgItem(help, Form2::Command1));
    CHECK(GetForegroundWindow() == form.hwnd());

    // The other process is ended and its handles closed, so nothing from it is left for later
    // tests.
    TerminateProcess(other.hProcess, 0);
    WaitForSingleObject(other.hProcess, 10000);
    CloseHandle(other.hThread);
    CloseHandle(other.hProcess);
}

TEST_CASE("a long load or save shows its progress, with the main window taking no input meanwhile")
{
    namespace fstest = palkeep::fs::testing;
    Program program;
    // With no delay, the progress window shows from the first read or write, so the hook below
    // sees it.
    program.progressAfter = std::chrono::milliseconds(0); // as if the work had taken long already
    const std::string name(300 * 1024, 'a');
    std::vector<std::wstring> seen; // what the progress window said at each read or write
    std::vector<std::wstring> made; // its class and caption, and whether it was as its table has it
    // At every recorded read or write while the progress window is visible and the main window is
    // disabled, the hook records the progress window's text, and its class and caption marked with
    // whether its size and bar range match the progress table.
    fstest::suite::setCallHook([&](const fstest::Call& call) {
        const HWND progress = program.form ? program.form->progressWindow() : nullptr;
        if ((call.op == fstest::Op::Read || call.op == fstest::Op::Write) && progress && IsWindowVisible(progress)
            && !IsWindowEnabled(program.form->hwnd())) {
            seen.push_back(palkeep::win32::windowText(GetWindow(progress, GW_CHILD)));
            wchar_t className[64] = L"";
            GetClassNameW(progress, className, 64);
            RECT client{};
            GetClientRect(progress, &client);
            const HWND bar = FindWindowExW(progress, nullptr, PROGRESS_CLASSW, nullptr);
            const int dpi = palkeep::win32::dpiOf(progress);
            // PBM_GETRANGE with FALSE returns the bar's upper limit, which must equal the table's
            // step count. The client width must reach the table's width in pixels.
            const bool sized = client.right
                    >= palkeep::layout::twipsToPixels(palkeep::layout::progressWindow.width, dpi)
                && SendMessageW(bar, PBM_GETRANGE, FALSE, 0) == palkeep::layout::progressWindow.steps;
            made.push_back(std::wstring(className) + L" " + palkeep::win32::windowText(progress)
                           + (sized ? L"" : L" (not sized)"));
        }
    });
    fstest::suite::startRecording();
    program.start(name + "\r\n" + name + "\r\n");
    CHECK(std::count(seen.begin(), seen.end(), L"Reading the friends list\u2026") > 0);
    REQUIRE(!made.empty());
    // The first time the window was seen, it had the table's class name and caption and was
    // already sized.
    CHECK(made.front()
          == palkeep::win32::fromUtf8(palkeep::layout::progressWindow.name) + L" "
              + palkeep::win32::fromUtf8(palkeep::layout::progressWindow.caption));
    CHECK(program.form->progressWindow() == nullptr); // gone before the count box
    CHECK(IsWindowEnabled(program.form->hwnd()));
    // The two long names are counted as two friends, and only the count box is shown.
    CHECK(program.texts() == Rows{count(2)});

    seen.clear();
    program.save();
    // Recording and the hook are switched off so later tests run without them.
    fstest::suite::stopRecording();
    fstest::suite::setCallHook(nullptr);
    CHECK(std::count(seen.begin(), seen.end(), L"Saving the friends list\u2026") > 0);
    CHECK(program.form->progressWindow() == nullptr);
    CHECK(IsWindowEnabled(program.form->hwnd()));
    CHECK(readBytes(friendsFile) == name + "\r\n" + name + "\r\n");
}

// While the list is read, and again while it is written, the user presses Escape on the
// progress window and closes it, double-clicks a row, presses Delete, Add, SAVE and Ctrl+S,
// and closes the main window: posted as another program (or input that got past the disabled
// windows) would, so that each reaches the window procedures through the work's own message
// handling. None of it reaches the list or starts other work, and the progress stays.
TEST_CASE("while a long load or save runs, nothing sent to the windows reaches the list")
{
    namespace fstest = palkeep::fs::testing;
    Program program;
    program.progressAfter = std::chrono::milliseconds(0); // as if the work had taken long already
    program.answer = true; // a false "changed" question would let a second save through
    const std::string name(300 * 1024, 'a');
    const std::string file = "Ann\r\n" + name + "\r\nBob\r\n";
    bool meddle = true; // at the next read or write while the progress shows
    int meddled = 0;    // times all of it was sent
    int looked = 0;     // times it was looked at after that, once it had been handled
    bool keptOut = true;
    fstest::suite::setCallHook([&](const fstest::Call& call) {
        Form1* form = program.form.get();
        const HWND progress = form ? form->progressWindow() : nullptr;
        // Only reads and writes while the progress window exists and the main window is visible
        // count. Other calls, and calls outside a load or save, pass through.
        if ((call.op != fstest::Op::Read && call.op != fstest::Op::Write) || !progress || !IsWindowVisible(form->hwnd()))
            return;
        const HWND main = form->hwnd();
        const HWND help = form->helpWindow();
        // After the input has been posted, the next qualifying call checks once that the progress
        // and main windows are still visible, the main window still disabled, and Help, if open,
        // disabled too.
        if (!meddle) {
            // The work has handled its messages since the last call: what was sent is done with.
            if (looked < meddled) {
                ++looked;
                keptOut = keptOut && IsWindowVisible(progress) && IsWindowVisible(main) && !IsWindowEnabled(main)
                    && (!help || !IsWindowEnabled(help));
            }
            return;
        }
        // The input is posted once per load or save. The test re-arms it before the save.
        meddle = false;
        ++meddled;
        PostMessageW(progress, WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessageW(progress, WM_KEYUP, VK_ESCAPE, 1 | (1u << 30) | (1u << 31));
        PostMessageW(progress, WM_SYSCOMMAND, SC_CLOSE, 0);
        PostMessageW(progress, WM_CLOSE, 0, 0);
        const HWND list = program.list();
        // The row-based input is only posted when the list has rows. During the load it may still
        // be empty.
        if (SendMessageW(list, LB_GETCOUNT, 0, 0) > 0) {
            SendMessageW(list, LB_SETCURSEL, 0, 0);
            RECT item{};
            SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
            // The double-click goes to the centre of row 0. For example, a rectangle of 0,0 to
            // 200,16 gives the point 100,8.
            const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
            PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            PostMessageW(main, WM_COMMAND, MAKEWPARAM(Form1::lstFriend, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
            PostMessageW(list, WM_KEYDOWN, VK_DELETE, 1);
        }
        // The box text is set at once, not posted, so the posted Add would have a name to add if
        // it got through.
        SetWindowTextW(program.box(), L"Eve");
        const HWND add = program.control(Form1::cmdAddFriend);
        const HWND save = program.control(Form1::cmdExit);
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(Form1::cmdAddFriend, BN_CLICKED), reinterpret_cast<LPARAM>(add));
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(Form1::cmdExit, BN_CLICKED), reinterpret_cast<LPARAM>(save));
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(Form1::cmdExit, 1), 0); // Ctrl+S
        PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        PostMessageW(main, WM_CLOSE, 0, 0);
    });
    fstest::suite::startRecording();
    program.start(file);
    // During the load, the input was posted once and checked once, with the windows kept as they
    // should be. No question or other box came up, and only the count of three names was shown.
    CHECK(meddled == 1);
    CHECK(looked == 1);
    CHECK(keptOut);
    CHECK(program.questions.empty());
    CHECK(program.texts() == Rows{count(3)});
    // The table holds three friends, and slot 2 holds a name as long as the long one, so the load
    // read it whole despite the input.
    REQUIRE(program.form->table().FriendCount == 3);
    CHECK(program.form->table().slot(2)->size() == name.size());
    const Rows rows = program.rows();
    REQUIRE(rows.size() == 3);
    CHECK(rows.front() == L"Ann");
    CHECK(rows.back() == L"Bob");
    CHECK(IsWindowEnabled(program.form->hwnd()));

    // Help open meanwhile is kept out too, and comes back with the main window.
    const HWND help = program.chooseHelp();
    program.messages.clear();
    // The same input is posted again during the save, this time with Help open.
    meddle = true;
    fstest::suite::startRecording();
    program.save();
    fstest::suite::stopRecording();
    fstest::suite::setCallHook(nullptr);
    // Pending messages are handled after the save, so anything posted that could still act would
    // show in the checks below.
    palkeep::win32::processPendingMessages();
    CHECK(meddled == 2);
    CHECK(looked == 2);
    CHECK(keptOut);
    CHECK(program.questions.empty());
    CHECK(program.texts().empty());
    // One scratch file was created while recording, so the posted SAVE and Ctrl+S did not start a
    // second save.
    CHECK(std::count_if(fstest::suite::calls().begin(), fstest::suite::calls().end(),
                        [](const fstest::Call& call) { return call.op == fstest::Op::CreateScratch; })
          == 1);
    // The file is written back with the same content as loaded, and the rows are unchanged: the
    // posted delete and add did not reach the list.
    CHECK(readBytes(friendsFile) == file);
    CHECK(program.rows() == rows);
    CHECK(program.form->progressWindow() == nullptr);
    REQUIRE(program.form->hwnd());
    CHECK(IsWindowVisible(program.form->hwnd()));
    CHECK(IsWindowEnabled(program.form->hwnd()));
    // The main window and Help are both enabled again after the save.
    CHECK(IsWindowEnabled(help));

    // Once the work is over, the same input works again.
    program.typeAndAdd(L"Eve");
    CHECK(program.rows().back() == L"Eve");
}

namespace {

// The name Windows' own accessible object gives a screen reader for a window's client area.
std::wstring accessibleName(HWND window)
{
    // The client object is asked for its name as a whole (CHILDID_SELF). A missing name gives an
    // empty string. The BSTR is freed and the object released before returning.
    IAccessible* object = nullptr;
    REQUIRE(SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                 reinterpret_cast<void**>(&object))));
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    object->get_accName(self, &name);
    std::wstring text = name ? name : L"";
    SysFreeString(name);
    object->Release();
    return text;
}

// Asks for a window's accessible object, as a screen reader does when the window comes forward.
void askAsAScreenReader(HWND window)
{
    // The object is released as soon as it is obtained. What the test watches is the annotations
    // the window hands over when asked.
    IAccessible* object = nullptr;
    REQUIRE(SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                                 reinterpret_cast<void**>(&object))));
    object->Release();
}

} // namespace

// Wine 8 keeps no annotations, so what Windows would read back is seen as it is handed over.
TEST_CASE("a screen reader hears each list's name, and what each control does once it asks")
{
    using palkeep::win32::Annotation;
    using Property = Annotation::Property;
    using Seen = std::tuple<HWND, UINT, Property, std::wstring>;
    // Each annotation is recorded as control, menu item, property and text, so the order and
    // content can be compared in one go.
    std::vector<Seen> seen;
    palkeep::win32::setAnnotationObserver([&seen](const Annotation& given) {
        seen.emplace_back(given.control, given.menuItem, given.property, given.text);
    });
    // COM is set up in an apartment-threaded mode before any accessible object is requested on
    // this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Program program;
    Form1& form = program.start();
    // The list's name can be read at once through the system's own object, before any annotation
    // has been handed over.
    CHECK(accessibleName(program.list()) == accessibleNameOf(layout::mainWindow, "lstFriend"));
    CHECK(seen.empty()); // nothing at start-up, nor for a question to one control

    // The first request on the main window hands over all eight annotations in this order. The
    // last one is on the window itself, for menu item 1, with the Help item's description.
    askAsAScreenReader(form.hwnd());
    const auto at = [&](int id) { return program.control(id); };
    CHECK(seen == std::vector<Seen>{
        {at(Form1::lstFriend), 0, Property::Name, accessibleNameOf(layout::mainWindow, "lstFriend")},
        {at(Form1::txtFriend), 0, Property::Name, accessibleNameOf(layout::mainWindow, "txtFriend")},
        {at(Form1::txtFriend), 0, Property::Description, descriptionOf(layout::mainWindow, "txtFriend")},
        {at(Form1::cmdAddFriend), 0, Property::Description, descriptionOf(layout::mainWindow, "cmdAddFriend")},
        {at(Form1::cmdExit), 0, Property::Description, descriptionOf(layout::mainWindow, "cmdExit")},
        {at(Form1::Command2), 0, Property::Description, descriptionOf(layout::mainWindow, "Command2")},
        {at(Form1::lstFriend), 0, Property::Description,
         words(palkeep::Controller(palkeep::locateFriendsFile()).listDescription())},
        {form.hwnd(), 1, Property::Description, tableText(layout::helpMenuItem.description)},
    });
    // A second request on the same window hands over nothing more.
    askAsAScreenReader(form.hwnd());
    CHECK(seen.size() == 8); // once per window

    // The list is cleared so only Help's annotations are compared. Help's list name can be read
    // before Help is asked.
    seen.clear();
    const HWND help = program.chooseHelp();
    CHECK(accessibleName(GetDlgItem(help, Form2::List1)) == accessibleNameOf(layout::helpWindow, "List1"));
    askAsAScreenReader(help);
    CHECK(seen == std::vector<Seen>{
        {GetDlgItem(help, Form2::List1), 0, Property::Name, accessibleNameOf(layout::helpWindow, "List1")},
        {GetDlgItem(help, Form2::List1), 0, Property::Description, descriptionOf(layout::helpWindow, "List1")},
        {GetDlgItem(help, Form2::Command1), 0, Property::Description, descriptionOf(layout::helpWindow, "Command1")},
    });
    // The observer is removed so later code that hands over annotations does not write to this
    // test's vector.
    palkeep::win32::setAnnotationObserver(nullptr);
}
