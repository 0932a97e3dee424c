// What the program does and says for each thing the user does, without any window: the
// steps a window takes and the whole text of every message.
#include "controller/Controller.h"
#include "controller/ConsoleReport.h"
#include "controller/EditMessages.h"
#include "controller/FailureText.h"
#include "controller/FileBoxes.h"
#include "controller/NameText.h"
#include "controller/PlaceTexts.h"
#include "controller/Questions.h"
#include "controller/ShownPath.h"
#include "friends/CodePage.h"
#include "friends/Utf.h"
#include "storage/FriendsPlaces.h"
#include "storage/Host.h"

#include "RecordingFileSystem.h"
#include "TempFolder.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include "EnvVar.h"

#include <fcntl.h>
#include <unistd.h>
#endif

using namespace palkeep;
using Kind = Step::Kind;

namespace {

// The names and refusals below are Windows-1252's, whatever the locale the tests run in.
const bool western = (codepage::choose(1252), true);

// The system's code for "access denied", as a standard user under Program Files gets it.
#ifdef _WIN32
constexpr int accessDenied = 5; // ERROR_ACCESS_DENIED
#else
// The error code every injected fault below returns; a standard user under Program Files gets the
// same code.
constexpr int accessDenied = EACCES;
#endif

// The user's answers, scripted: each question expected, in the order asked, with the answer given.
class Answers {
public:
    using Script = std::vector<std::pair<std::string, bool>>;

    // Replaces the whole script and starts again from its first entry, so questions left over from
    // an earlier script are dropped.
    void expect(Script script)
    {
        m_script = std::move(script);
        m_next = 0;
    }
    // A question beyond the script fails the check and is answered No, so an unexpected question
    // never writes anything.
    bool operator()(const std::string& question)
    {
        if (m_next == m_script.size()) {
            FAIL_CHECK("a question no one expected: " << question);
            return false;
        }
        // The whole question text must match, so any change of wording fails here.
        CHECK(question == m_script[m_next].first);
        return m_script[m_next++].second;
    }
    // saveAnswering checks this is zero, so every scripted question must have been asked.
    std::size_t left() const { return m_script.size() - m_next; }

private:
    Script m_script;
    std::size_t m_next = 0;
};

// SAVE with the questions it must ask answered as scripted; every one of them asked.
std::string describe(const Reply& reply);
// With the default empty script, any question the save asks fails the check.
std::string saveAnswering(Controller& controller, Answers& answers, Answers::Script script = {})
{
    answers.expect(std::move(script));
    const std::string reply = describe(controller.save());
    CHECK(answers.left() == 0);
    return reply;
}

// The system the program takes itself to run on, for one test.
struct PretendHost {
    // pretendHost is set on construction and cleared in the destructor. The class cannot be
    // copied, so the host is set and cleared exactly once per test.
    explicit PretendHost(Host host) { pretendHost(host); }
    ~PretendHost() { pretendHost(std::nullopt); }
    PretendHost(const PretendHost&) = delete;
    PretendHost& operator=(const PretendHost&) = delete;
};

// A friends folder of its own, and the controller on its friends file.
struct Setup {
    // The members are initialised in declaration order. The temporary folder comes first and paths
    // are built inside it; made runs make() before controller is built, so location() and the
    // controller see the folder and file in place.
    TempFolder temp;
    std::string folder = temp / "common";
    std::string friends = folder + "/Friends.txt";
    // Stays empty unless the Setup is asked for a per-user copy; the copy questions name this
    // path.
    std::string perUserCopy;                                    // where this user's own copy would go, if anywhere
    // A second place the search looked at, marked as holding nothing; the gone-file questions name
    // it.
    std::string otherPlace = temp / "other/common/Friends.txt"; // the search's other place
    Answers answers;
    // Always true. It exists so that make() runs in the initialiser list ahead of controller.
    bool made; // the folder, and the file if any, are there before the search
    Controller controller;

    // file null means only the folder is made, not the friends file. files lets a test put a
    // recording file system under the controller.
    explicit Setup(const std::string* file = nullptr, bool withPerUserCopy = false,
                   FileSystem& files = systemFileSystem())
        : perUserCopy(withPerUserCopy ? temp / "store/common/Friends.txt" : std::string())
        , made(make(file))
        , controller(location(), files)
    {
        // The controller's questions go to this Setup's Answers; the lambda captures this.
        controller.askWith([this](const std::string& question) { return answers(question); });
    }
    bool make(const std::string* file) const
    {
        stdfs::create_directory(folder);
        // Without file bytes, no friends file is written; the start then meets an existing folder
        // with no file.
        if (file)
            writeBytes(friends, *file);
        return true;
    }
    // The location as the search finds it now: the controller is handed what it found.
    FriendsLocation location() const;
    // A save answering the given script; by default the save may ask nothing.
    std::string save(Answers::Script script = {}) { return saveAnswering(controller, answers, std::move(script)); }
    // The question of a save that finds no list at the file's name, nor anywhere else.
    std::string goneQuestion() const
    {
        // The text goneFileQuestion gives when no list is at the file's name and only otherPlace
        // was also searched.
        return "The friends file is no longer where Palkeep read it:\r" + friends
            + "\rPalkeep found no friends list in that folder in any letter case, nor at:\r" + otherPlace
            + "\rWhat you can do:\r- if it was moved or renamed, answer No and start Palkeep on it where it is now"
              "\rSave the list shown here to the old place as a new file?";
    }
};

// Builds the location a command-line name would give, so the search sentences are not part of
// these replies.
FriendsLocation Setup::location() const
{
    FriendsLocation location;
    location.path = friends;
    location.source = FriendsLocation::Source::Named;
    location.perUserCopy = perUserCopy;
    // Builds a LookedAt by hand, without looking at the disk.
    const auto place = [](const std::string& path, LookedAt::Found found) {
        LookedAt at;
        at.path = path;
        at.found = found;
        return at;
    };
    // The friends file is looked at on the disk as it is now; otherPlace is always said to hold
    // nothing.
    location.lookedAt = {lookAt(friends), place(otherPlace, LookedAt::Found::Nothing)};
    return location;
}

// Under Wine, the owner of another Unix user's file, whom no Windows call names.
Owner anotherLinuxUser()
{
    // Only the flag is set. Under Wine no Windows call gives this owner a name.
    Owner owner;
    owner.anotherUnixUser = true;
    return owner;
}

// Steps as one line each, so that a failed comparison shows the whole reply.
std::string describe(const Reply& reply)
{
    // Each step ends with "\n". Message texts use '\r' inside, so step boundaries stay visible: a
    // fill then a message gives "fill\nmessage: ...\n".
    std::string all;
    for (const Step& step : reply) {
        switch (step.kind) {
        case Kind::Message:
            all += "message: " + step.text;
            break;
        case Kind::FillList:
            all += "fill";
            break;
        case Kind::AppendRow:
            all += "append " + std::to_string(step.row);
            break;
        case Kind::RemoveRow:
            all += "remove " + std::to_string(step.row);
            break;
        }
        all += "\n";
    }
    return all;
}

std::string rowsOf(const Controller& controller)
{
    // Each row is converted to UTF-8 and followed by "|": two rows give "Ann|Bob|", and an empty
    // row shows as "||".
    std::string rows;
    for (int row = 0; row < controller.rowCount(); ++row)
        rows += utf::toUtf8(controller.rowText(row)) + "|";
    return rows;
}

// What a failure's box says below the failure's own lines, as the user reads it: the advice.
std::string adviceBelow(const Failure& failure, const FriendsLocation& location, Host host,
                        Moment moment = Moment::Save)
{
    // The box must begin with the failure's own lines; whatever follows is the advice.
    const std::string box = failureReport(failure, location, host, moment);
    const std::string head = failureText(failure);
    REQUIRE(box.compare(0, head.size(), head) == 0);
    // The + 1 skips the '\r' between the failure lines and the advice. A box with no advice gives
    // an empty string.
    return box.size() == head.size() ? std::string() : box.substr(head.size() + 1);
}

// The advice for a refused access on `host`, in a box about no particular place.
std::string refusalAdvice(const Failure& failure, Host host, Moment moment = Moment::Save)
{
    // An empty location keeps search sentences out of the box, leaving only the refusal's own
    // advice.
    return adviceBelow(failure, {}, host, moment);
}

// The advice below the failure of a folder that is missing.
std::string missingFolderAdvice(const FriendsLocation& location, Moment moment = Moment::Save)
{
    // The missing-folder advice as this machine's host gives it, for a FolderNotFound on
    // location.path.
    return adviceBelow({FailureKind::FolderNotFound, location.path, {}}, location, currentHost(), moment);
}

} // namespace

// Runs a start on each file and compares the whole reply, the rows shown, and whether the start
// callback ran.
TEST_CASE("start fills the list and counts it, or reports the failure")
{
    // The callback runs for each file with names and not for the empty file. Spaces-only and
    // duplicate names are absent here; the add test covers them.
    const struct {
        const char* name;
        std::string file;
        bool windowShownEarly;
        std::string rows;
        std::string reply;
    } cases[] = {
        {"empty file", "", false, "", "fill\nmessage: You currently have 0 friends.\n"},
        {"one name", "Ann\r\n", true, "Ann|", "fill\nmessage: You currently have 1 friends.\n"},
        {"three names", "Ann\r\nSmith, John", true, "Ann|Smith|John|",
         "fill\nmessage: You currently have 3 friends.\n"},
        {"Windows-1252", "Zo\xEB \x80\x81", true, "Zo\xC3\xAB \xE2\x82\xAC\xC2\x81|",
         "fill\nmessage: You currently have 1 friends.\n"},
    };
    // Each case gets its own Setup and folder, so no case sees another's file.
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        // The file bytes are read in Windows-1252, which the namespace-scope flag chooses,
        // whatever the test's locale.
        Setup setup(&c.file);
        bool shown = false;
        CHECK(describe(setup.controller.start([&shown] { shown = true; })) == c.reply);
        CHECK(shown == c.windowShownEarly);
        CHECK(rowsOf(setup.controller) == c.rows);
    }

    // A file of 120 names: the start shows 100 rows and a failure, and a SAVE refuses, since
    // writing would drop the 20 unread names.
    SUBCASE("more than 100 names: the first 100, and the failure")
    {
        const std::string file = numberedNames(120);
        Setup setup(&file);
        CHECK(describe(setup.controller.start({}))
              == "fill\nmessage: Action failed due to error no: 1\rIndex out of range\r" + setup.friends
                  + "\rThe friends file holds more than 100 names; the list shows the first 100. SAVE will not "
                    "replace the file, since that would drop the others.\rWhat you can do:\r- to change this list, "
                    "cut the file down to 100 names in a text editor, then start Palkeep again\n");
        CHECK(setup.controller.rowCount() == 100);

        // SAVE would lose the names not read.
        CHECK(describe(setup.controller.save())
              == "message: Nothing was saved.\r" + setup.friends
                  + "\rThe friends file holds more than 100 names, and Palkeep read only the first 100: saving would "
                    "drop the others.\rWhat you can do:\r- cut the file down to 100 names in a text editor, then start "
                    "Palkeep again\n");
        // The refusal wrote nothing; the file still holds all 120 names.
        CHECK(readBytes(setup.friends) == file);
    }

    // A Setup without a file makes only the folder, which is removed here before the start.
    SUBCASE("a missing folder says where palkeep looked and what to do")
    {
        Setup setup;
        stdfs::remove(setup.folder);
        const Reply reply = setup.controller.start({});
        // Even with no folder the list is filled (empty) before the failure box.
        REQUIRE(reply.size() == 2);
        CHECK(reply[0].kind == Kind::FillList);
        const std::string& text = reply[1].text;
        // Below the failure: where palkeep looked, that SAVE will not write the file either, then
        // what to do, each way ending in a start again.
        const std::string folder = fs::folderOf(setup.friends);
        // The opening lines: error number 4, its name, then the friends file's path.
        const std::string head = "Action failed due to error no: 4\rFolder not found\r" + setup.friends + "\r";
        const std::string tail = "\rPalkeep was started with that friends file, but its folder does not exist.\rSAVE "
                                 "will not write the friends file in this run either.\rWhat you can do:\r- check the "
                                 "path\r- or create the folder "
            + folder + ", then start Palkeep again";
        // Only the opening and closing lines are compared; the system's reason between them
        // differs from system to system.
        CHECK(text.substr(0, head.size()) == head);
        REQUIRE(text.size() > head.size() + tail.size());
        CHECK(text.substr(text.size() - tail.size()) == tail);
        // Between them only the system's reason, on one line.
        CHECK(text.substr(head.size(), text.size() - head.size() - tail.size()).find('\r') == std::string::npos);
        CHECK(setup.controller.rowCount() == 0);
    }
}

// Each add starts from a one-row list. The reply and the rows show what was added or why nothing
// was.
TEST_CASE("adding a name, and every refusal")
{
    // Every refusal starts with this text, followed by why the name was refused.
    const std::string refused = "That name was not added: ";
    const std::string unsupported = "the friends file's code page, Windows-1252 (Western), can't hold the character "
                                    "\"%\". Leave it out or use a plain letter instead, and try again.";
    // Puts the refused character, in UTF-8, where '%' stands in the code-page sentence.
    auto naming = [&](const std::string& character) {
        std::string text = refused + unsupported;
        return text.replace(text.find('%'), 1, character);
    };
    // Surrounding spaces are trimmed, a name of spaces only becomes an empty row, and a duplicate
    // is added like any other name. Only an empty entry, a comma, a leading quote, a line break or
    // an unsupported character is refused.
    const struct {
        const char* name;
        std::u16string typed;
        std::string reply;
        std::string rows;
    } cases[] = {
        {"name", u"Bob", "append 1\n", "Ann|Bob|"},
        {"trimmed", u"  Bob  ", "append 1\n", "Ann|Bob|"},
        {"spaces only", u"   ", "append 1\n", "Ann||"},
        {"duplicate", u"Ann", "append 1\n", "Ann|Ann|"},
        {"empty", u"", "message: You must type something in first\n", "Ann|"},
        {"comma", u"Smith, John",
         "message: " + refused + "a name can't have a comma in it. Take the comma out and try again.\n", "Ann|"},
        {"leading quote", u"\"Bob\"",
         "message: " + refused
             + "a name can't start with a double quote. Take the quote off the front and try again.\n",
         "Ann|"},
        {"line break", u"Bob\nRay",
         "message: " + refused + "a name has to fit on one line. Put it on one line and try again.\n", "Ann|"},
        {"outside the code page", u"\u0141ukasz", "message: " + naming("\xC5\x81") + "\n", "Ann|"},
        {"a look-alike is no way out", u"\u0100nn", "message: " + naming("\xC4\x80") + "\n", "Ann|"},
        // The character named is all that shows as one: a surrogate pair, a letter with its accent.
        {"emoji", u"Bob \U0001F600", "message: " + naming("\xF0\x9F\x98\x80") + "\n", "Ann|"},
        {"combining accent", u"Rene\u0301", "message: " + naming("e\xCC\x81") + "\n", "Ann|"},
        // What shows as a line break, as nothing or as blank space is named by its code.
        {"line separator", u"Bob\u2028Ray",
         "message: " + refused
             + "the friends file's code page, Windows-1252 (Western), can't hold the character "
               "U+2028. Leave it out or use a plain letter instead, and try again.\n",
         "Ann|"},
        {"zero-width space", u"Bob\u200B",
         "message: " + refused
             + "the friends file's code page, Windows-1252 (Western), can't hold the character "
               "U+200B. Leave it out or use a plain letter instead, and try again.\n",
         "Ann|"},
    };
    // A fresh one-name list for each case, so each reply stands alone.
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        const std::string file = "Ann\r\n";
        Setup setup(&file);
        setup.controller.start({});
        CHECK(describe(setup.controller.add(c.typed)) == c.reply);
        CHECK(rowsOf(setup.controller) == c.rows);
    }

    // The table holds 100 rows: the hundredth name is appended at row 99 and the next one is
    // refused. After one row is deleted, the same name goes in at row 99 again.
    SUBCASE("a full table refuses more until a name goes")
    {
        const std::string file = numberedNames(99);
        Setup setup(&file);
        setup.controller.start({});
        // 99 names fill rows 0 to 98, so the hundredth goes in at row 99.
        CHECK(describe(setup.controller.add(u"Hundredth")) == "append 99\n");
        CHECK(describe(setup.controller.add(u"One too many"))
              == "message: you Have 100 friends sorry there is no more room, please consult your provider.\n");
        setup.controller.deleteRow(0);
        CHECK(describe(setup.controller.add(u"One too many")) == "append 99\n");
    }
}

// Each deleteRow(1) removes whatever is now the second row, so three calls remove B, then " Bob ",
// then the long name.
TEST_CASE("deleting a row removes it, then announces it, named as the list showed it")
{
    // 200 characters, longer than the 64 a message shows.
    const std::string longName(200, 'x');
    // The quoted field " Bob " loses its quotes and keeps its spaces, and the deletion message
    // names it that way.
    const std::string file = "A\r\nB\r\n\" Bob \"\r\n" + longName + "\r\n";
    Setup setup(&file);
    setup.controller.start({});

    CHECK(describe(setup.controller.deleteRow(1)) == "remove 1\nmessage: Deleting 'B' from your friends list.\n");
    CHECK(describe(setup.controller.deleteRow(1)) == "remove 1\nmessage: Deleting ' Bob ' from your friends list.\n");
    // The 200-character name is cut to 63 characters plus an ellipsis, 64 characters in all.
    CHECK(describe(setup.controller.deleteRow(1))
          == "remove 1\nmessage: Deleting '" + std::string(63, 'x') + "\xE2\x80\xA6' from your friends list.\n");
    CHECK(rowsOf(setup.controller) == "A|");

    // No row chosen is nothing; a row the table does not have is a failure.
    CHECK(describe(setup.controller.deleteRow(-1)).empty());
    // With one row left, row 1 does not exist, and the reply is failure number 2.
    CHECK(describe(setup.controller.deleteRow(1)) == "message: Action failed due to error no: 2\rInvalid argument\n");
    CHECK(rowsOf(setup.controller) == "A|");
}

// nameForMessage counts user-visible characters, not UTF-16 units.
TEST_CASE("a name is cut for a message at a whole character, never inside one")
{
    // 62 plain letters, so the 63rd character is the one the cut falls on.
    const std::u16string a62(62, u'a');
    const std::u16string emoji = u"\U0001F600";
    // Two code units that make up one character.
    const std::u16string accented = u"e\u0301";
    std::u16string accents;
    for (int i = 0; i < 32; ++i)
        accents += accented;
    const struct {
        const char* name;
        std::u16string name16;
        std::u16string shown;
    } cases[] = {
        {"short", u"Ann", u"Ann"},
        {"64 characters", std::u16string(64, u'a'), std::u16string(64, u'a')},
        {"65 characters", std::u16string(65, u'a'), std::u16string(63, u'a') + u"\u2026"},
        {"surrogate pair at the cut", a62 + emoji + u"bbbbbb", a62 + emoji + u"\u2026"},
        {"combining accent at the cut", a62 + accented + u"bbbbbb", a62 + accented + u"\u2026"},
        {"64 with accents", std::u16string(32, u'a') + accents, std::u16string(32, u'a') + accents},
    };
    // Each name in turn.
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        CHECK(text::nameForMessage(c.name16) == c.shown);
    }

    // A list row shows the first 1,000 characters of a huge name.
    const std::u16string row = text::fromFileText(std::string(70000, 'x'), 1000);
    CHECK(row == std::u16string(1000, u'x') + u"\u2026");
    CHECK(text::fromFileText(std::string(1000, 'x'), 1000) == std::u16string(1000, u'x'));
}

// A plain save asks nothing and says nothing. Once another program writes the file, each SAVE
// asks, and only a Yes replaces the file.
TEST_CASE("SAVE writes the list and says nothing; a file changed elsewhere is replaced only on Yes")
{
    const std::string file = "Ann\r\n";
    Setup setup(&file);
    setup.controller.start({});
    setup.controller.add(u"Bob");
    // An empty reply also means no question, since the default script allows none.
    CHECK(setup.save().empty()); // and asks nothing
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");

    // Another program writes the file, so its bytes no longer match what the controller last read
    // or saved.
    writeBytes(setup.friends, "Zed\r\n");
    setup.controller.add(u"Cy");
    const std::string question = "The friends file has changed since Palkeep last read or saved it:\r" + setup.friends
        + "\rAnother program has written to it or replaced it.\rReplace it with the list shown here?";
    // A No writes nothing; the other program's bytes stay.
    CHECK(setup.save({{question, false}}).empty());
    CHECK(readBytes(setup.friends) == "Zed\r\n");

    CHECK(setup.save({{question, true}}).empty());
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\nCy\r\n");
    // The file now holds what this controller saved, so no question is asked.
    CHECK(setup.save().empty()); // the file is the one saved: no question

    // A Yes holds for that SAVE only: changed again, the file is asked about again.
    writeBytes(setup.friends, "Yul\r\n");
    // A Yes does not carry over: the same question is asked again once the file changes again.
    CHECK(setup.save({{question, false}}).empty());
    CHECK(readBytes(setup.friends) == "Yul\r\n");
    CHECK(setup.save({{question, true}}).empty());
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\nCy\r\n");
}

// The gone question names where the list now seems to be, or where palkeep searched when it finds
// none.
TEST_CASE("SAVE asks before it writes a list gone from its name, naming where the list seems to be")
{
    const std::string file = "Ann\r\n";
    Setup setup(&file);
    setup.controller.start({});
    setup.controller.add(u"Bob");
    const std::string head = "The friends file is no longer where Palkeep read it:\r" + setup.friends + "\r";
    const std::string tail = "Save the list shown here to the old place as a new file?";
    const std::string nowhere = setup.goneQuestion();
    // The question when one list is found elsewhere: a warning against a second list, and the way
    // to keep the one that is there.
    const auto foundAt = [&](const std::string& path) {
        return head + "A friends list is now at:\r" + path
            + "\rSaving would start a second list in the old place.\rWhat you can do:\r- to keep the list that is "
              "there now, answer No and start Palkeep on it\r"
            + tail;
    };

    // The file is deleted: a No leaves no file and a Yes writes the list again. After that, the
    // file is the one saved, so nothing is asked.
    SUBCASE("removed: No writes nothing, Yes writes it again")
    {
        stdfs::remove(setup.friends);
        CHECK(setup.save({{nowhere, false}}).empty());
        CHECK_FALSE(stdfs::exists(setup.friends));
        CHECK(setup.save({{nowhere, true}}).empty());
        CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");
        CHECK(setup.save().empty()); // there again
    }
    // The file is moved into otherPlace, which the search looks at, so the question names it
    // there.
    SUBCASE("moved to the other place the search looks at")
    {
        stdfs::create_directories(stdfs::u8path(fs::folderOf(setup.otherPlace)));
        stdfs::rename(setup.friends, setup.otherPlace);
        CHECK(setup.save({{foundAt(setup.otherPlace), false}}).empty());
        CHECK_FALSE(stdfs::exists(setup.friends));
        // A No leaves the moved list untouched.
        CHECK(readBytes(setup.otherPlace) == "Ann\r\n");
    }
#ifndef _WIN32
    // Wine finds files regardless of letter case, so a file renamed only in case is still the same
    // list.
    SUBCASE("renamed in another letter case")
    {
        // Wine reads the list under its new spelling: the save writes that one, the same list,
        // without a question, and never makes a second spelling.
        const std::string renamed = setup.folder + "/FRIENDS.TXT";
        stdfs::rename(setup.friends, renamed);
        CHECK(setup.save().empty());
        CHECK_FALSE(stdfs::exists(setup.friends));
        CHECK(readBytes(renamed) == "Ann\r\nBob\r\n");
    }
#endif
}

// A file created empty by the start does not count as a list that went missing, until a save has
// put names in it.
TEST_CASE("a file the start created empty is not a list gone: SAVE writes it again unasked, until it has saved one")
{
    Setup setup;
    setup.controller.start({});
    // The start created the missing file in the existing folder.
    REQUIRE(stdfs::exists(setup.friends));
    setup.controller.add(u"Ann");
    stdfs::remove(setup.friends);
    // Removing the file created empty at start does not bring up the gone question.
    CHECK(setup.save().empty());
    CHECK(readBytes(setup.friends) == "Ann\r\n");

    // Now it holds the list saved: gone, it is asked about.
    stdfs::remove(setup.friends);
    // Once the file holds a saved list, removing it brings up the gone question.
    CHECK(setup.save({{setup.goneQuestion(), false}}).empty());
    CHECK_FALSE(stdfs::exists(setup.friends));
}

// A folder at the friends file's name is reported as such, not as a file whose names would be
// lost.
TEST_CASE("a folder where the friends file should be is said to be one, at start and at SAVE")
{
    const std::string folderText = "A folder is where the friends file should be, so SAVE will not write the list "
                                   "there.\rWhat you can do:\r- move or rename that folder, then start Palkeep again";
    {
        Setup setup;
        // The folder is made after the Setup's own controller was built, so a new controller is
        // needed to see it.
        stdfs::create_directory(setup.friends);
        Controller controller(setup.location()); // the search finds the folder
        const Reply reply = controller.start({});
        REQUIRE(reply.size() == 2);
        CHECK(reply[1].text.size() > folderText.size());
        CHECK(reply[1].text.substr(reply[1].text.size() - folderText.size()) == folderText);
        // Nothing suggests names would be lost, since a folder holds none.
        CHECK(reply[1].text.find("names it holds") == std::string::npos);
    }

    // Put there after the load: no question of a changed file, no old list said to be kept.
    const std::string file = "Ann\r\n";
    Setup setup(&file);
    setup.controller.start({});
    setup.controller.add(u"Bob");
    stdfs::remove(setup.friends);
    stdfs::create_directory(setup.friends);
    const std::string tail = "\rA folder is now where the friends file was, so Palkeep did not save the list.\r"
                             "What you can do:\r- move or rename that folder, then SAVE again";
    const std::string reply = setup.save();
    // A save that meets a folder fails with number 6.
    CHECK(reply.rfind("message: Action failed due to error no: 6\rFile operation failed\r" + setup.friends + "\r", 0)
          == 0);
    REQUIRE(reply.size() > tail.size() + 1);
    // The tail says a folder is now where the file was, with the way out; it is followed by the
    // step's "\n".
    CHECK(reply.substr(reply.size() - tail.size() - 1) == tail + "\n");
    CHECK(reply.find("keeps its old list") == std::string::npos);
    CHECK(stdfs::is_directory(setup.friends));
    // Only the lock file and the folder remain; no scratch file is left behind.
    CHECK(namesIn(setup.folder) == ".Friends.txt.palkeep-lock Friends.txt"); // and the lock saves take turns by
}

namespace {

// Holds the lock that saves of `friends` take turns by, as another palkeep's save does, until
// it goes: a lock of its own open of the lock file, which this process's saves meet too.
class OtherSave {
public:
    // Takes the save lock itself, as another palkeep's save would, so the controller's save has to
    // wait.
    explicit OtherSave(const std::string& friends)
    {
        // Follows the lock name the saves use: a dot, the file name, and ".palkeep-lock", in the
        // file's folder.
        const std::string lock = fs::folderOf(friends) + "/.Friends.txt.palkeep-lock";
#ifdef _WIN32
        // The file is shared for reading, writing and deleting, so only the byte lock below stands
        // in the save's way, not the open itself.
        m_file = ::CreateFileW(reinterpret_cast<const wchar_t*>(utf::toUtf16(lock).c_str()),
                               GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_ALWAYS, 0, nullptr);
        OVERLAPPED byte{};
        // An exclusive lock on one byte at offset 0. If the lock cannot be taken at once, held
        // stays false and the test stops at its REQUIRE.
        held = m_file != INVALID_HANDLE_VALUE
            && ::LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &byte);
#else
        // The lock file is created if it is missing; O_CLOEXEC keeps the descriptor from passing
        // to child processes.
        m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // A write lock on the first byte.
        struct flock byte {};
        byte.l_type = F_WRLCK;
        byte.l_whence = SEEK_SET;
        byte.l_len = 1;
        // F_OFD_SETLK takes an open-file-description lock, which conflicts with other opens in the
        // same process. A classic per-process fcntl lock would not stand in the way of this
        // process's own saves.
        held = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &byte) == 0;
#endif
    }
    // Closing the handle or descriptor releases the lock, and the save can then go through.
    ~OtherSave()
    {
#ifdef _WIN32
        ::CloseHandle(m_file);
#else
        ::close(m_fd);
#endif
    }
    OtherSave(const OtherSave&) = delete;
    OtherSave& operator=(const OtherSave&) = delete;

    // The test checks this before relying on the lock.
    bool held = false;

private:
#ifdef _WIN32
    HANDLE m_file = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
};

} // namespace

// Another palkeep saving the same list holds its turn, and its question may wait for an answer:
// this one waits a few seconds with its progress shown, then gives up, saying so; nothing is
// written. Once the other is done, SAVE works.
TEST_CASE("a save that waits for another palkeep's save of the list gives up after a few seconds, and says so")
{
    // The file holds one name; the save is meant to leave it untouched.
    const std::string old = "Ann\r\n";
    Setup setup(&old);
    setup.controller.start({});
    setup.controller.add(u"Bob");
    std::vector<std::string> shown;
    // With no delay, progress is shown at once, so the wait is seen to show it.
    setup.controller.showProgressWith([&](const std::string& what, int) { shown.push_back(what); },
                                      std::chrono::milliseconds(0));
    std::string reply;
    {
        // The lock is released when this block ends, before the second save.
        const OtherSave other(setup.friends);
        REQUIRE(other.held);
        reply = setup.save();
    }
    CHECK(reply
          == "message: Action failed due to error no: 6\rFile operation failed\r" + setup.friends
              + "\rAnother Palkeep is saving this friends list, and it did not finish while this one waited its turn, "
                "so nothing was saved. The list shown here is still unsaved.\rWhat you can do:\r- SAVE again after "
                "the other Palkeep has saved\n");
    // The waiting save reported progress at least once under the saving caption.
    CHECK(std::count(shown.begin(), shown.end(), "Saving the friends list\u2026") >= 1);
    CHECK(readBytes(setup.friends) == old);
    // The save that gave up left neither the new list nor a scratch file.
    CHECK(namesIn(setup.folder) == ".Friends.txt.palkeep-lock Friends.txt");
    // With the other save's lock gone, the same list is saved without a question.
    CHECK(setup.save().empty());
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");
}

#ifndef _WIN32
// A list palkeep created empty at start is no exemption from the question once another program
// has put the list there under another spelling, which Wine reads: SAVE asks, and writes that
// spelling only on Yes; a second spelling is never made.
TEST_CASE("a list created empty at start and then written in another letter case is asked about, never forked")
{
    // The same steps for a No and for a Yes to the changed-file question.
    for (const bool yes : {false, true}) {
        CAPTURE(yes);
        Setup setup;
        // No file at first, so the start creates an empty one.
        CHECK(describe(setup.controller.start({})) == "fill\nmessage: You currently have 0 friends.\n");
        REQUIRE(stdfs::exists(setup.friends));
        setup.controller.add(u"Bob");
        // The same name in other letter case, which Wine reads as the same file.
        const std::string other = setup.folder + "/FRIENDS.TXT";
        stdfs::remove(setup.friends);
        writeBytes(other, "Zed\r\n");
        // The list under the other spelling counts as changed, so the changed-file question is
        // asked even though the start created the file empty.
        CHECK(setup.save({{changedFileQuestion(setup.friends), yes}}).empty());
        CHECK(readBytes(other) == (yes ? "Bob\r\n" : "Zed\r\n"));
        // The lock follows the spelling found, and no second Friends.txt is created beside it.
        CHECK(namesIn(setup.folder) == ".FRIENDS.TXT.palkeep-lock FRIENDS.TXT"); // no Friends.txt beside it
    }
}
#endif

// The owner question comes after the changed-file question, and the file is taken only on a Yes to
// both.
TEST_CASE("the owner question names the owner, after the changed-file question, and the file is taken only on Yes")
{
    // Every save is told the file belongs to a named owner, so the owner question always comes up.
    struct OwnedBySam : fs::testing::RecordingFileSystem {
        fs::Result<std::optional<Owner>> ownerLostBySave(const fs::FileInfo&) override
        {
            return std::optional<Owner>(Owner("Sam"));
        }
    } files;
    const std::string file = "Ann\r\n";
    Setup setup(&file, false, files);
    setup.controller.start({});
    setup.controller.add(u"Bob");
    const std::string owned = "The friends file belongs to Sam.\r" + setup.friends
        + "\rSaving puts a new file in its place, and that file will be yours: Sam may then no longer be able to "
          "change it. Only an administrator can give it back.\rSave it anyway?";
    // A No to the owner question writes nothing.
    CHECK(setup.save({{owned, false}}).empty());
    CHECK(readBytes(setup.friends) == "Ann\r\n");

    // Each question in turn, as the save comes to it.
    writeBytes(setup.friends, "Zed\r\n");
    const std::string changed = changedFileQuestion(setup.friends);
    // Yes to the changed-file question, then No to the owner, leaves the other program's bytes;
    // the script also fixes the order of the questions.
    CHECK(setup.save({{changed, true}, {owned, false}}).empty());
    CHECK(readBytes(setup.friends) == "Zed\r\n");
    CHECK(setup.save({{changed, true}, {owned, true}}).empty());
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");
}

// A save into a deleted folder reports it; once the folder is back, the gone question is asked and
// a Yes writes the list.
TEST_CASE("a failed save is reported, and the next one works")
{
    const std::string file = "Ann\r\n";
    Setup setup(&file);
    setup.controller.start({});
    // Removes the folder and its file, so the save meets a missing folder.
    stdfs::remove_all(setup.folder);
    const Reply reply = setup.controller.save();
    REQUIRE(reply.size() == 1);
    CHECK(reply[0].kind == Kind::Message);
    const std::string head = "Action failed due to error no: 4\rFolder not found\r";
    CHECK(reply[0].text.substr(0, head.size()) == head);
    // The save's box carries the same advice as a missing-folder failure for the controller's
    // location.
    CHECK(reply[0].text.find(missingFolderAdvice(setup.controller.location())) != std::string::npos);

    // The list is gone with its folder: written again once the user says so.
    stdfs::create_directory(setup.folder);
    CHECK(setup.save({{setup.goneQuestion(), true}}).empty());
    CHECK(readBytes(setup.friends) == "Ann\r\n");
}

// The calls as made, one a line: what each is and its target.
std::string listing(const std::vector<fs::testing::Call>& calls)
{
    std::string all;
    for (const fs::testing::Call& call : calls)
        all += std::string(fs::testing::Call::nameOf(call.op)) + " " + call.target + "\n";
    return all;
}

// Every file call goes through the recording file system, so a test can count calls and make one
// of them fail.
TEST_CASE("a start and a save make every file call through the file system, and one that fails is reported")
{
    using fs::testing::Op;
    // A file system that says a folder is at the friends file's name, whatever the disk holds.
    struct SaysFolder : fs::testing::RecordingFileSystem {
        std::string at;
        fs::Result<fs::Entry> entryAt(const std::string& path) override
        {
            const fs::Result<fs::Entry> real = RecordingFileSystem::entryAt(path);
            return path == at && real ? fs::Result<fs::Entry>(fs::Entry::Folder) : real;
        }
    } files;
    const std::string file = "Ann\r\n";
    // The Setup's own controller is not used; the one built below has a searched location.
    Setup setup(&file, false, files);
    // As the search found it: the service installed beside the list.
    const std::string service = setup.temp / "service";
    stdfs::create_directory(stdfs::u8path(service));
    FriendsLocation location = setup.location();
    // A searched location with a service folder, so the advice speaks of the service and not of a
    // command-line name.
    location.source = FriendsLocation::Source::Searched;
    location.serviceFolder = service;
    Controller controller(location, files);
    Answers answers;
    controller.askWith([&answers](const std::string& question) { return answers(question); });
    // Returns the 1-based position of the first matching call, or one past the count when there is
    // none; the REQUIREs compare against the count to tell the two apart.
    const auto firstCall = [&files](Op op, const std::string& target) {
        const std::vector<fs::testing::Call>& calls = files.calls();
        return static_cast<int>(std::find(calls.begin(), calls.end(), fs::testing::Call{op, target}) - calls.begin())
            + 1;
    };

    // The start reads the file and looks at nothing else: the search has just looked.
    files.start();
    controller.start({});
    // The start makes exactly these four calls on the file: create, open, read and close. It does
    // not search again.
    CHECK(listing(files.calls())
          == "create " + setup.friends + "\nopen " + setup.friends + "\nread " + setup.friends + "\nclose "
              + setup.friends + "\n");
    CHECK(controller.rowCount() == 1);

    // A save that works makes the save's calls only: on the file, its folder and its scratch file.
    controller.add(u"Bob");
    files.start();
    CHECK(saveAnswering(controller, answers) == "");
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");
    REQUIRE_FALSE(files.calls().empty());
    // Windows names the scratch file by the file's final path, with its own separators.
    const auto slashed = [](std::string path) {
#ifdef _WIN32
        std::replace(path.begin(), path.end(), '\\', '/');
#endif
        return path;
    };
    // A successful save neither looks up entries nor lists folders. Each target is the file, its
    // folder, or a dot-named palkeep file in that folder.
    for (const fs::testing::Call& call : files.calls()) {
        CAPTURE(listing({call}));
        CHECK(call.op != Op::EntryAt);
        CHECK(call.op != Op::FilesIn);
        const std::string target = slashed(call.target);
        // This call is made on what a look found, not on a path, so its target is empty.
        if (call.op == Op::OwnerLostBySave) { // asked of what a look found, not of a path
            CHECK(target.empty());
            continue;
        }
        CHECK((target == setup.friends || target == setup.folder
               || (fs::folderOf(target) == setup.folder && fs::nameOf(target).rfind(".Friends.txt.palkeep-", 0) == 0)));
    }

    // Gone from its name: where the list may be is looked for through the file system, the
    // file's folder first, then the other place's; a listing that fails is said in the question.
    const std::string otherFolder = fs::folderOf(setup.otherPlace);
    // The file is removed from its name before the next save.
    stdfs::remove(setup.friends);
    files.start();
    CHECK(saveAnswering(controller, answers, {{setup.goneQuestion(), false}}) == "");
    // Where the first folder listing happened; the fault below targets that position.
    const int listed = firstCall(Op::FilesIn, setup.folder);
    REQUIRE(listed <= static_cast<int>(files.calls().size()));
    // The other place's folder is listed right after the file's own folder.
    CHECK(firstCall(Op::FilesIn, otherFolder) == listed + 1);
    // The same save is run again with the file's folder listing made to fail at that position.
    files.start(listed, fs::testing::Fault::Fail, accessDenied);
    // The reason is made the way the controller makes it, so the expected question matches word
    // for word.
    const std::string reason = fs::systemError(accessDenied, setup.folder, fs::About::Folder).reason;
    CHECK(saveAnswering(controller, answers,
                        {{"The friends file is no longer where Palkeep read it:\r" + setup.friends
                              + "\rPalkeep could not look for the friends list in:\r" + setup.folder + "\r" + reason
                              + "\rWhat you can do:\r- if it was moved or renamed, answer No and start Palkeep on it "
                                "where it is now\rSave the list shown here to the old place as a new file?",
                          false}})
          == "");
    // Exactly one fault was injected and it was hit.
    CHECK(files.faultsFired() == 1);
    CHECK_FALSE(stdfs::exists(setup.friends));

    // A save that fails: its own failure is reported, with what the file system says is at the
    // file's name now, not what the disk holds.
    CHECK(saveAnswering(controller, answers, {{setup.goneQuestion(), true}}) == "");
    controller.add(u"Cy");
    files.start();
    // A clean save, run to find the position of the swap that puts the new list in place.
    CHECK(saveAnswering(controller, answers) == "");
    // Whether the platform uses Exchange or Replace, this picks the first of the two that was
    // called.
    int swap = firstCall(Op::Exchange, setup.friends);
    if (swap > static_cast<int>(files.calls().size()))
        swap = firstCall(Op::Replace, setup.friends);
    REQUIRE(swap <= static_cast<int>(files.calls().size()));
    const std::string folderNow = "A folder is now where the friends file was";
    // The same fault at the swap, once with the file system reporting a folder at the file's name
    // and once without.
    for (const bool saysFolder : {false, true}) {
        CAPTURE(saysFolder);
        files.at = saysFolder ? setup.friends : std::string();
        controller.add(saysFolder ? u"Dee" : u"Eve");
        files.start(swap, fs::testing::Fault::Fail, accessDenied);
        const std::string reply = saveAnswering(controller, answers);
        CHECK(files.faultsFired() == 1);
        CHECK(reply.rfind("message: Action failed due to error no: 5\r", 0) == 0);
        // A folder is mentioned only when the file system reports one, not according to what is
        // actually on the disk.
        CHECK((reply.find(folderNow) != std::string::npos) == saysFolder);
        // After the failure the save looks at what is at the file's name, and that is where
        // SaysFolder's answer comes in.
        CHECK(firstCall(Op::EntryAt, setup.friends) <= static_cast<int>(files.calls().size()));
        // The file on the disk is still a file.
        CHECK(stdfs::is_regular_file(stdfs::u8path(setup.friends)));
    }

    // A missing folder: the advice rests on whether the service's folder is still there, as the
    // file system says now; a look that fails leaves what was known.
    stdfs::remove_all(stdfs::u8path(setup.folder));
    const std::string installed = "The gaming service is installed in\r" + service;
    // A service folder that is there, or that the save failed to look at, is still said to be
    // installed; only a folder the save saw was gone drops that sentence.
    const struct {
        const char* name;
        bool serviceThere;
        bool lookFails;
        bool saidInstalled;
    } cases[] = {
        {"the service's folder there", true, false, true},
        {"the look at it fails", false, true, true},
        {"the service's folder gone", false, false, false},
    };
    // The position is taken from the save before. The first case injects no fault, so it needs
    // none.
    int serviceLook = 0; // which call looks at the service's folder, as the save before made them
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        if (c.serviceThere)
            stdfs::create_directory(stdfs::u8path(service));
        else
            stdfs::remove(stdfs::u8path(service));
        // The case whose look fails must have the position from an earlier case.
        REQUIRE((!c.lookFails || serviceLook > 0));
        // Position 0 matches no call, because calls are counted from 1, so the cases without a
        // failing look get no fault.
        files.start(c.lookFails ? serviceLook : 0, fs::testing::Fault::Fail, accessDenied);
        const std::string reply = saveAnswering(controller, answers);
        CHECK(reply.rfind("message: Action failed due to error no: 4\rFolder not found\r", 0) == 0);
        serviceLook = firstCall(Op::EntryAt, service);
        CHECK(serviceLook <= static_cast<int>(files.calls().size()));
        CHECK(files.faultsFired() == (c.lookFails ? 1 : 0));
        CHECK((reply.find(installed) != std::string::npos) == c.saidInstalled);
    }
    // Stops recording so that the file system is left clean for the teardown.
    files.stop();
}

// The whole box text, for each failure kind and refusal.
TEST_CASE("the failure box's whole text for each failure")
{
    Setup setup;
    const Controller& controller = setup.controller;
    CHECK(controller.failureReport({FailureKind::FileNotFound, "C:/x", "not found"})
          == "Action failed due to error no: 3\rFile not found\rC:/x\rnot found");
    CHECK(controller.failureReport({FailureKind::OtherFileFailure, "C:/x", ""})
          == "Action failed due to error no: 6\rFile operation failed\rC:/x");
    CHECK(controller.failureReport({FailureKind::AccessRefused, "C:/x", "In use.", Refusal::InUse})
          == "Action failed due to error no: 5\rFile access refused\rC:/x\rIn use.\rAnother program has the file "
             "open, perhaps the gaming service.\rWhat you can do:\r- close that program, then SAVE again");
    // A Rights refusal's advice depends on the machine's host, so the expected text is built from
    // refusalAdvice.
    const Failure refused{FailureKind::AccessRefused, "C:/x", "Access denied.", Refusal::Rights};
    const std::string advice = refusalAdvice(refused, currentHost());
    CHECK(controller.failureReport(refused)
          == "Action failed due to error no: 5\rFile access refused\rC:/x\rAccess denied."
              + (advice.empty() ? std::string() : "\r" + advice));
    // On POSIX a Rights refusal gets no advice; on other hosts it gets the same advice as the
    // refusal above.
    CHECK(controller.failureReport({FailureKind::AccessRefused, "/x", "Permission denied", Refusal::Rights})
          == "Action failed due to error no: 5\rFile access refused\r/x\rPermission denied"
              + (currentHost() == Host::Posix ? std::string() : "\r" + advice));
    CHECK(controller.listDescription()
          == "Your friends, as kept in " + setup.friends
              + ". Double-click a friend, or select one and press Delete, to remove the selected friend.");
    CHECK(controller.listToolTip() == "Friends file: " + setup.friends);
}

// The same refusal gets different advice by host, path and kind.
TEST_CASE("a refusal of rights is advised as the system calls for: administrators only for Program Files on Windows")
{
    // A path under Program Files (x86), which counts as Program Files.
    const std::string programFiles = "C:\\Program Files (x86)\\microsoft internet gaming zone\\common\\Friends.txt";
    const std::string elsewhere = "D:\\Games\\Friends.txt";
    const std::string admin = "Windows lets only an administrator change files in the Program Files folder.\r"
                              "What you can do:\r"
                              "- start Palkeep with \"Run as administrator\", then SAVE again\r"
                              "- or give your Windows account the right to change the folder";
    const std::string account = "Windows does not let your account change this file or its folder.\r"
                                "What you can do:\r"
                                "- give your Windows account the right to change the folder (its Properties, Security "
                                "tab), then SAVE again";
    const std::string wine = "Under Wine, Palkeep may change only what the Linux user running it may change.\r"
                             "What you can do:\r"
                             "- run Palkeep as the Linux user who owns the Wine prefix\r"
                             "- or make the prefix yours (chown -R) or its folder writable for you (chmod u+w), then "
                             "SAVE again";
    const std::string busy = "Another program has the file open, perhaps the gaming service.\rWhat you can do:\r"
                             "- close that program, then SAVE again";
    const struct {
        Host host;
        std::string path;
        Refusal refusal;
        // A lowercase path with forward slashes still counts as Program Files. A VirtualStore copy
        // does not, so its advice is the account's. On POSIX a Rights refusal, and on Windows a
        // ReadOnly one, get no advice.
        std::string advice;
    } rows[] = {
        {Host::Windows, programFiles, Refusal::Rights, admin},
        {Host::Windows, "c:/program files/x/Friends.txt", Refusal::Rights, admin},
        {Host::Windows, elsewhere, Refusal::Rights, account},
        // The VirtualStore copy is the user's own: no administrator helps there.
        {Host::Windows, "C:\\Users\\ann\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Friends.txt",
         Refusal::Rights, account},
        {Host::Windows, programFiles, Refusal::InUse, busy},
        {Host::Wine, programFiles, Refusal::Rights, wine},
        {Host::Wine, elsewhere, Refusal::Rights, wine},
        {Host::Wine, programFiles, Refusal::InUse, busy},
        {Host::Posix, "/x/Friends.txt", Refusal::Rights, ""},
        {Host::Posix, "/x/Friends.txt", Refusal::InUse, busy},
        {Host::Windows, programFiles, Refusal::ReadOnly, ""},
    };
    // Each row's advice is compared in full.
    for (const auto& row : rows) {
        CAPTURE(row.path);
        CAPTURE(static_cast<int>(row.host));
        CHECK(refusalAdvice({FailureKind::AccessRefused, row.path, "", row.refusal}, row.host) == row.advice);
    }

    // At start, what helps is to start Palkeep again, not to SAVE.
    const struct {
        Host host;
        std::string path;
        Refusal refusal;
        std::string advice;
    } atStart[] = {
        {Host::Windows, programFiles, Refusal::InUse,
         "Another program has the file open, perhaps the gaming service.\rWhat you can do:\r- close that program, "
         "then start Palkeep again"},
        {Host::Wine, programFiles, Refusal::InUse,
         "Another program has the file open, perhaps the gaming service.\rWhat you can do:\r- close that program, "
         "then start Palkeep again"},
        {Host::Windows, programFiles, Refusal::Rights,
         "Windows lets only an administrator change files in the Program Files folder.\rWhat you can do:\r- start "
         "Palkeep with \"Run as administrator\"\r- or give your Windows account the right to change the folder"},
        {Host::Windows, elsewhere, Refusal::Rights,
         "Windows does not let your account change this file or its folder.\rWhat you can do:\r- give your Windows "
         "account the right to change the folder (its Properties, Security tab), then start Palkeep again"},
        {Host::Wine, elsewhere, Refusal::Rights,
         "Under Wine, Palkeep may change only what the Linux user running it may change.\rWhat you can do:\r- run "
         "Palkeep as the Linux user who owns the Wine prefix\r- or make the prefix yours (chown -R) or its folder "
         "writable for you (chmod u+w), then start Palkeep again"},
    };
    for (const auto& row : atStart) {
        CAPTURE(row.advice);
        const std::string advice = refusalAdvice({FailureKind::AccessRefused, row.path, "", row.refusal}, row.host,
                                                 Moment::Start);
        CHECK(advice == row.advice);
        // None of the ways at start mentions SAVE.
        CHECK(advice.find("SAVE") == std::string::npos);
    }
    // A relative LOCALAPPDATA adds its lines and its way below a count of 0 friends.
    FriendsLocation relative;
    relative.relativeLocalAppData = "AppData\\Local";
    CHECK(countBoxText(0, relative)
          == countMessage(0)
              + "\rLOCALAPPDATA is set to a relative path, so Palkeep did not look for this Windows user's own copy of "
                "the "
                "list:\rAppData\\Local\rWhat you can do:\r- set LOCALAPPDATA to the full path of your local "
                "application data folder (C:\\Users\\NAME\\AppData\\Local), then start Palkeep again");
    // A lookalike folder name and a path with no drive letter are not under Program Files.
    CHECK_FALSE(underProgramFiles("C:\\Program Filesx\\Friends.txt"));
    CHECK_FALSE(underProgramFiles("/Program Files/Friends.txt"));
}

// A save refused for rights offers this user's own copy, writes it only on a Yes, and from then on
// saves to the copy.
TEST_CASE("a save refused for rights offers this user's own copy, and writes it only on Yes")
{
    fs::testing::RecordingFileSystem files;
    const std::string file = "Ann\r\n";
    Setup setup(&file, true, files);
    Controller& controller = setup.controller;
    controller.start({});
    controller.add(u"Bob");

    // Which call of a save makes the new file, so that the next saves can be refused there.
    files.start();
    CHECK(setup.save().empty());
    files.stop();
    // The loop gives a 0-based index; newFile + 1 is the 1-based position that files.start takes.
    int newFile = 0;
    while (newFile < static_cast<int>(files.calls().size())
           && files.calls()[newFile].op != fs::testing::Op::CreateScratch)
        ++newFile;
    REQUIRE(newFile < static_cast<int>(files.calls().size()));
    controller.add(u"Cy");

    // sharedList holds here, since the friends file has names, so the question mentions other
    // users.
    const std::string question = "Windows lets only an administrator change the friends file\r" + setup.friends
        + "\rThe list can go to this Windows user's own copy instead:\r" + setup.perUserCopy
        + "\rwhich the gaming service reads when you run it without administrator rights; other users keep the list "
          "in Program Files.\rSave the list for this Windows user only?";
    // The creation of the scratch file is refused, and a No writes no copy.
    files.start(newFile + 1, fs::testing::Fault::Fail, accessDenied);
    CHECK(setup.save({{question, false}}).empty());
    files.stop();
    CHECK_FALSE(stdfs::exists(stdfs::u8path(setup.perUserCopy)));

#ifdef _WIN32
    // A file another program holds is busy, not refused for rights: no copy is offered for it.
    files.start(newFile + 1, fs::testing::Fault::Fail, 32); // ERROR_SHARING_VIOLATION
    const std::string busy = setup.save();
    files.stop();
    CHECK(busy.find("Another program has the file open") != std::string::npos);
    CHECK(controller.location().path == setup.friends);
#endif

    // The question is work like the save's own: what reaches the controller while it is up
    // (a SAVE or an edit another program sends the window) is refused.
    bool busyWhileAsked = false;
    std::string answeredWhileAsked;
    // The question comes up while the save is still working. Every call made from inside it must
    // be refused with an empty reply.
    controller.askWith([&](const std::string&) {
        busyWhileAsked = controller.busy();
        answeredWhileAsked = describe(controller.add(u"Eve")) + describe(controller.deleteRow(0))
            + describe(controller.save());
        return false;
    });
    files.start(newFile + 1, fs::testing::Fault::Fail, accessDenied);
    CHECK(describe(controller.save()).empty());
    files.stop();
    CHECK(busyWhileAsked);
    CHECK(answeredWhileAsked.empty());
    // The add and delete made during the question changed nothing.
    CHECK(rowsOf(controller) == "Ann|Bob|Cy|");
    CHECK_FALSE(controller.busy());
    // Questions go back to the scripted answers.
    controller.askWith([&setup](const std::string& asked) { return setup.answers(asked); });

    // With a Yes, the list goes to the copy, the shared file keeps the earlier save, and the path
    // in use becomes the copy.
    files.start(newFile + 1, fs::testing::Fault::Fail, accessDenied);
    CHECK(setup.save({{question, true}}).empty());
    files.stop();
    CHECK(readBytes(setup.perUserCopy) == "Ann\r\nBob\r\nCy\r\n");
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");
    CHECK(controller.location().path == setup.perUserCopy);
    CHECK(controller.listToolTip() == "Friends file: " + setup.perUserCopy);

    // From then on SAVE writes the copy, asking nothing.
    controller.add(u"Di");
    CHECK(setup.save().empty());
    CHECK(readBytes(setup.perUserCopy) == "Ann\r\nBob\r\nCy\r\nDi\r\n");
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");
}

// Without a copy, a rights refusal is only reported; the path stays, so a later SAVE tries the
// same file again.
TEST_CASE("a save refused for rights with no copy to offer asks nothing, and the next SAVE still targets the list")
{
    fs::testing::RecordingFileSystem files;
    const std::string file = "Ann\r\n";
    Setup setup(&file, false, files);
    setup.controller.start({});
    setup.controller.add(u"Bob");
    // Refused where the new file is made, as a folder the user may not write in refuses it.
    files.start();
    int newFile = 0;
    // The hook runs as each call is made. It records the call count at the first CreateScratch,
    // and that count is the fault's position below.
    files.setHook([&](const fs::testing::Call& call) {
        if (call.op == fs::testing::Op::CreateScratch && newFile == 0)
            newFile = static_cast<int>(files.calls().size());
    });
    CHECK(setup.save().empty());
    files.stop();
    files.setHook({});
    REQUIRE(newFile > 0);
    setup.controller.add(u"Cy");
    files.start(newFile, fs::testing::Fault::Fail, accessDenied);
    const std::string refused = setup.save();
    files.stop();
    // Error 5 is reported, and the file keeps the earlier save.
    CHECK(refused.rfind("message: Action failed due to error no: 5\rFile access refused\r", 0) == 0);
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");
    CHECK(setup.controller.location().path == setup.friends);

    // The next save, with no fault injected, writes the file.
    CHECK(setup.save().empty());
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\nCy\r\n");
}

#ifdef _WIN32
// Run as a standard user by tst_controller_standard_user (scripts/wine.sh sets up that user's
// drive C, where the service's list under Program Files is root's); skipped elsewhere.
TEST_CASE("a standard user on real Windows saves the list into this user's own copy on Yes, and nowhere on No"
          * doctest::skip(std::getenv("PALKEEP_STANDARD_USER") == nullptr))
{
    // The host is made to count as real Windows, because Wine keeps no VirtualStore copy.
    const PretendHost realWindows(Host::Windows); // Wine keeps no such copy: see below
    // The real search runs on the prepared standard user's drive C.
    const FriendsLocation location = locateFriendsFile();
    REQUIRE_FALSE(location.perUserCopy.empty());
    const std::string shared = location.path;
    const std::string copy = location.perUserCopy;
    const std::string before = readBytes(shared);
    // The shared list must hold what the setup script put there, or the rest of the test means
    // nothing.
    REQUIRE(before == "Ann\r\nBob\r\n");

    Controller controller(location);
    Answers answers;
    controller.askWith([&answers](const std::string& question) { return answers(question); });
    controller.start({});
    controller.add(u"Cy");
    const std::string question = "Windows lets only an administrator change the friends file\r" + shared
        + "\rThe list can go to this Windows user's own copy instead:\r" + copy
        + "\rwhich the gaming service reads when you run it without administrator rights; other users keep the list "
          "in Program Files.\rSave the list for this Windows user only?";
    CHECK(saveAnswering(controller, answers, {{question, false}}).empty());
    CHECK_FALSE(stdfs::exists(stdfs::u8path(copy)));

    CHECK(saveAnswering(controller, answers, {{question, true}}).empty());
    CHECK(readBytes(copy) == "Ann\r\nBob\r\nCy\r\n");
    CHECK(readBytes(shared) == before);
    // The next start finds the copy, as the service would.
    CHECK(locateFriendsFile().path == copy);
}

// Under Wine, no copy is offered; the refusal names the Linux owner and gives Linux-side ways.
TEST_CASE("a standard user under Wine is offered no copy and told the Linux-side fix; SAVE still targets the list"
          * doctest::skip(std::getenv("PALKEEP_STANDARD_USER") == nullptr))
{
    REQUIRE(currentHost() == Host::Wine);
    const FriendsLocation location = locateFriendsFile();
    CHECK(location.perUserCopy.empty());
    for (const LookedAt& place : location.lookedAt)
        CHECK(place.path.find("VirtualStore") == std::string::npos);
    const std::string shared = location.path;
    REQUIRE(readBytes(shared) == "Ann\r\nBob\r\n");

    Controller controller(location);
    Answers answers;
    controller.askWith([&answers](const std::string& question) { return answers(question); });
    controller.start({});
    controller.add(u"Cy");
    // Two saves, to show the refusal is the same each time and neither save asks anything.
    for (int save = 0; save < 2; ++save) {
        // Root's list, of mode 0644, is another user's the user may not write: refused naming
        // its owner, with the Linux-side ways, and not asked for, since no save could take it.
        const std::string reply = saveAnswering(controller, answers, {});
        CHECK(reply.rfind("message: Action failed due to error no: 5\rFile access refused\r", 0) == 0);
        CHECK(reply.find("The file belongs to another Linux user, and only its owner or an administrator may let "
                         "you change it.")
              != std::string::npos);
        CHECK(reply.find("run Palkeep as the Linux user who owns the file") != std::string::npos);
        CHECK(reply.find("make it writable") == std::string::npos);
        CHECK(reply.find("Run as administrator") == std::string::npos); // no Windows way under Wine
        CHECK(controller.location().path == shared);
    }
    CHECK(readBytes(shared) == "Ann\r\nBob\r\n");
}
#endif

// When the file cannot be created at start, the list starts empty with no failure box, because a
// copy can be offered at SAVE.
TEST_CASE("where a standard user may not create the file, the list starts empty and SAVE offers the own copy")
{
    fs::testing::RecordingFileSystem files;
    Setup setup(nullptr, true, files);
    // The start's first call, creating the file, is refused.
    files.start(1, fs::testing::Fault::Fail, accessDenied); // the load's first call creates the file
    CHECK(describe(setup.controller.start({})) == "fill\nmessage: You currently have 0 friends.\n");
    REQUIRE(files.calls().at(0).op == fs::testing::Op::Create);
    files.stop();

    // No list in Program Files either: the question does not speak of one there.
    setup.controller.add(u"Ann");
    // The fifth call of the save, creating the scratch file, is refused; that call's kind is
    // checked below.
    files.start(5, fs::testing::Fault::Fail, accessDenied); // the save finds the file, takes its turn, looks, makes one
    // The question ends with a plain "." because no list is under Program Files.
    CHECK(setup.save({{"Windows lets only an administrator change the friends file\r" + setup.friends
                           + "\rThe list can go to this Windows user's own copy instead:\r" + setup.perUserCopy
                           + "\rwhich the gaming service reads when you run it without administrator rights.\rSave "
                             "the list for this Windows user only?",
                       false}})
              .empty());
    REQUIRE(files.calls().at(4).op == fs::testing::Op::CreateScratch);
    files.stop();

    // Without that copy to offer, the refusal is reported as it is.
    Setup plain(nullptr, false, files);
    files.start(1, fs::testing::Fault::Fail, accessDenied);
    const Reply reply = plain.controller.start({});
    files.stop();
    REQUIRE(reply.size() == 2);
    CHECK(reply[1].text.rfind("Action failed due to error no: 5\rFile access refused\r", 0) == 0);
}

// Progress is reported only after the delay, and each report sequence ends with a close.
TEST_CASE("progress is shown only for work that has gone on long enough, and closed when it ends")
{
    // Two names of 300 KiB each make the load and the save take many steps.
    const std::string name(300 * 1024, 'a');
    const std::string file = name + "\r\n" + name + "\r\n";
    // A delay of zero shows progress at once; an hour's delay means no progress is ever shown.
    for (const auto after : {std::chrono::milliseconds(0), std::chrono::milliseconds(std::chrono::hours(1))}) {
        CAPTURE(after.count());
        Setup setup(&file);
        std::vector<std::pair<std::string, int>> shown;
        setup.controller.showProgressWith(
            [&](const std::string& what, int thousandths) { shown.emplace_back(what, thousandths); }, after);
        CHECK(describe(setup.controller.start({})) == "fill\nmessage: You currently have 2 friends.\n");
        // The load's reports are kept before the list of reports is cleared for the save.
        const std::vector<std::pair<std::string, int>> loading = shown;
        using Shown = const std::vector<std::pair<std::string, int>>*;
        shown.clear();
        CHECK(setup.save().empty());
        if (after.count() > 0) {
            CHECK(loading.empty());
            CHECK(shown.empty());
            continue;
        }
        // Each work reports at least three times: rising thousandths, 1000 just before the end,
        // then ("", -1), which closes the window.
        for (Shown work : {Shown(&loading), Shown(&shown)}) {
            REQUIRE(work->size() >= 3);
            CHECK(work->back() == std::pair<std::string, int>("", -1));
            for (std::size_t i = 1; i + 1 < work->size(); ++i)
                CHECK((*work)[i].second >= (*work)[i - 1].second);
            CHECK((*work)[work->size() - 2].second == 1000);
        }
        CHECK(loading.front().first == "Reading the friends list\u2026");
        CHECK(shown.front().first == "Saving the friends list\u2026");
    }
}

// Calls that reach the controller from its own progress callback, as a click during painting
// would, are refused and answer nothing.
TEST_CASE("while a load or a save runs, calls that reach the controller from its progress are refused")
{
    // The windows keep painting from inside the work, so a click may get through to here.
    const std::string name(300 * 1024, 'a');
    const std::string file = "Ann\r\n" + name + "\r\nBob\r\n";
    fs::testing::RecordingFileSystem files;
    Setup setup(&file, false, files);
    int told = 0;
    std::string answered; // what every call made from inside the work answered
    setup.controller.showProgressWith(
        [&](const std::string&, int thousandths) {
            // A negative value closes the window and is not counted.
            if (thousandths < 0)
                return;
            ++told;
            CHECK(setup.controller.busy());
            Controller& c = setup.controller;
            // Each call is made from inside the work, and each must reply with nothing.
            answered += describe(c.add(u"Eve")) + describe(c.deleteRow(0)) + describe(c.save()) + describe(c.start({}));
        },
        std::chrono::milliseconds(0));

    files.start();
    CHECK(describe(setup.controller.start({})) == "fill\nmessage: You currently have 3 friends.\n");
    CHECK(describe(setup.controller.save()).empty());
    files.stop();
    CHECK(told > 2);
    CHECK(answered.empty());
    CHECK_FALSE(setup.controller.busy());
    REQUIRE(setup.controller.rowCount() == 3);
    // The long row is whole in the table, unchanged by the calls made during the work.
    CHECK(*setup.controller.table().slot(2) == name);
    // The save wrote back the same bytes, so the add and delete inside the work had no effect.
    CHECK(readBytes(setup.friends) == file);
    // Only one create call and one scratch file were made, so neither the start nor the save
    // inside the callback ran.
    CHECK(std::count(files.calls().begin(), files.calls().end(),
                     fs::testing::Call{fs::testing::Op::Create, setup.friends})
          == 1);
    CHECK(std::count_if(files.calls().begin(), files.calls().end(),
                        [](const fs::testing::Call& call) { return call.op == fs::testing::Op::CreateScratch; })
          == 1);

    // Once the work is over, the same calls are made again.
    CHECK(describe(setup.controller.add(u"Eve")) == "append 3\n");
}

// The start box's text after a load that did not read the whole file.
TEST_CASE("after an incomplete load the start box says that SAVE will not replace the file, and why")
{
    const std::string f = "/x/common/Friends.txt";
    FriendsLocation location;
    location.source = FriendsLocation::Source::Named;
    location.path = f;
    LoadResult loaded;
    // A load with no failure adds nothing.
    CHECK(incompleteLoadText(loaded, location, Host::Posix) == "");

    // 100 names read before the table was full.
    loaded.failure = Failure{FailureKind::IndexOutOfRange, f, {}};
    loaded.fieldsRead = 100;
    CHECK(incompleteLoadText(loaded, location, Host::Posix)
          == "Action failed due to error no: 1\rIndex out of range\r" + f
              + "\rThe friends file holds more than 100 names; the list shows the first 100. SAVE will not replace the "
                "file, since that would drop the others.\rWhat you can do:\r- to change this list, cut the file down "
                "to 100 names in a text editor, then start Palkeep again");

    // 7 names read before an I/O error.
    loaded.failure = Failure{FailureKind::OtherFileFailure, f, "Input/output error"};
    loaded.fieldsRead = 7;
    const std::string partRead = "Palkeep read 7 names from the friends file before it stopped, so SAVE will not "
                                 "replace it: the names it could not read would be lost.\rWhat you can do:\r- solve "
                                 "that problem, then start Palkeep again";
    CHECK(incompleteLoadText(loaded, location, Host::Posix)
          == "Action failed due to error no: 6\rFile operation failed\r" + f + "\rInput/output error\r" + partRead);
    // The failure's own path is another (a link's target): the friends file is named as well.
    loaded.failure = Failure{FailureKind::OtherFileFailure, "/y/Target.txt", "Input/output error"};
    CHECK(incompleteLoadText(loaded, location, Host::Posix)
          == "Action failed due to error no: 6\rFile operation failed\r/y/Target.txt\rInput/output error\rPalkeep read "
             "7 names from the friends file "
              + f
              + " before it stopped, so SAVE will not replace it: the names it could not read would be lost.\rWhat you "
                "can do:\r- solve that problem, then start Palkeep again");

    // No drive C at all: no file to name, nothing said of its names.
    FriendsLocation nowhere;
    // A relative prefix gives no path, so the box speaks of WINEPREFIX and says nothing of names.
    nowhere.drive.why = DriveC::Why::RelativeWinePrefix;
    nowhere.drive.winePrefix = "wine";
    loaded.failure = Failure{FailureKind::FolderNotFound, {}, {}};
    loaded.fieldsRead = 0;
    CHECK(
        incompleteLoadText(loaded, nowhere, Host::Posix)
        == "Action failed due to error no: 4\rFolder not found\rWINEPREFIX \"wine\" is not an absolute path, so there "
           "is no drive C: Wine refuses a relative prefix, and so does palkeep.\rSAVE will not write the friends file "
           "in this run either.\rWhat you can do:\r- set WINEPREFIX to the absolute path of the Wine prefix where "
           "the gaming service is installed\r- or start Palkeep with the path of the friends file: "
            + std::string(programName) + " FILE");
    // With no path there is no path line in the refusal.
    CHECK(saveRefusedText(loaded, "")
          == "Nothing was saved.\rWhen it started, Palkeep found no folder for the friends file, so it cannot tell "
             "which names the file holds: saving now could replace them all with the list shown here.\rWhat you can "
             "do:\r- once the folder is there, start Palkeep again");

    // Nothing read at all: no count of names read "before it stopped". The cause's own ways,
    // where it has some, stand for "solve that problem"; a relative LOCALAPPDATA joins the list.
    loaded.failure = Failure{FailureKind::AccessRefused, f, "Permission denied", Refusal::Rights};
    const std::string head = "Action failed due to error no: 5\rFile access refused\r" + f + "\rPermission denied\r";
    const std::string unread
        = "Palkeep could not read the friends file, so SAVE will not replace it: the names it holds would be lost.";
    CHECK(incompleteLoadText(loaded, location, Host::Posix)
          == head + unread + "\rWhat you can do:\r- solve that problem, then start Palkeep again");
    // Under Wine with a relative LOCALAPPDATA, the host's sentence comes before the unread one,
    // and the ways of both are merged into one list.
    location.relativeLocalAppData = "AppData\\Local";
    CHECK(incompleteLoadText(loaded, location, Host::Wine)
          == head + "Under Wine, Palkeep may change only what the Linux user running it may change.\r" + unread
              + "\rLOCALAPPDATA is set to a relative path, so Palkeep did not look for this Windows user's own copy of "
                "the list:\rAppData\\Local\rWhat you can do:\r- run Palkeep as the Linux user who owns the Wine "
                "prefix\r- or make the prefix yours (chown -R) or its folder writable for you (chmod u+w), then start "
                "Palkeep again\r- set LOCALAPPDATA to the full path of your local application data folder "
                "(C:\\Users\\NAME\\AppData\\Local), then start Palkeep again");
    CHECK(saveRefusedText(loaded, f)
          == "Nothing was saved.\r" + f
              + "\rWhen it started, Palkeep could not read the friends file (File access refused: Permission denied), "
                "so it cannot tell which names it holds: saving now could replace them all with the list shown "
                "here.\rWhat you can do:\r- solve that problem, then start Palkeep again");

    // No file, in a folder where the user may add none: said to be missing, with the folder's
    // owner, never as a file whose names would be lost.
    location.relativeLocalAppData.clear();
    // No file, and a root-owned folder the user may not add to: the box says the file is missing
    // and names the folder's owner.
    loaded.failure = Failure{FailureKind::AccessRefused, f, "Permission denied", Refusal::NoCreate, Owner("root")};
    const std::string missing = "There is no friends file there, and Palkeep may not create one: its folder belongs "
                                "to root, and does not let you add files.";
    CHECK(incompleteLoadText(loaded, location, Host::Posix)
          == head + missing
              + "\rSAVE will not write the friends file in this run either.\rWhat you can do:\r- ask root or an "
                "administrator to create the file and make it yours, or to let you add files to the folder, then "
                "start Palkeep again");
    CHECK(incompleteLoadText(loaded, location, Host::Wine)
          == head + missing
              + "\rSAVE will not write the friends file in this run either.\rWhat you can do:\r- run Palkeep as the "
                "Linux user who owns the Wine prefix\r- or have an administrator make the folder yours (sudo chown "
                "YOUR-LINUX-NAME on it), then start Palkeep again");
    CHECK(saveRefusedText(loaded, f)
          == "Nothing was saved.\r" + f
              + "\rWhen it started, Palkeep found no friends file, and it may not create one in its folder, which "
                "belongs to root.\rWhat you can do:\r- once you may add files to that folder, start Palkeep again");
    for (const std::string& text : {incompleteLoadText(loaded, location, Host::Posix), saveRefusedText(loaded, f)})
        CHECK(text.find("names it holds") == std::string::npos);
    // The user's own folder, read-only: theirs to make writable.
    loaded.failure->owner = Owner();
    CHECK(incompleteLoadText(loaded, location, Host::Posix)
          == head
              + "There is no friends file there, and Palkeep may not create one: its folder does not let you add "
                "files.\rSAVE will not write the friends file in this run either.\rWhat you can do:\r- make the "
                "folder writable for you (chmod u+w), then start Palkeep again");
}

// The remaining texts of a save: refusal after a partial load, a failed save's box, and a folder
// not flushed.
TEST_CASE("a save's other texts: the refusal after a part-read load, a failed save's box, an unflushed folder")
{
    const std::string f = "/x/common/Friends.txt";
    LoadResult partly;
    partly.failure = Failure{FailureKind::OtherFileFailure, f, "No space left on device"};
    partly.fieldsRead = 1;
    // One name read before a failure, so a save is refused.
    CHECK(saveRefusedText(partly, f)
          == "Nothing was saved.\r" + f
              + "\rWhen it started, Palkeep could not read the whole friends file (File operation failed: No space "
                "left on device). Names read before it stopped: 1. Saving now could drop names it did not read.\rWhat "
                "you can do:\r- solve that problem, then start Palkeep again");

    // The failure's lines, then that the file is whole (named where the failure names another
    // path), what the failed step was for, and the ways out where there are some.
    const std::string folder = "/x/common";
    const std::string kept = "The friends file keeps its old list.";
    const std::string keptNamed = "The friends file keeps its old list:\r" + f;
    const std::string newFileRule = "To save safely, Palkeep writes the new list to a new file in the folder and then "
                                    "puts it in the place of the friends file: it must be allowed to create files in "
                                    "the folder, not only to change the file.";
    const std::string programFiles = "C:\\Program Files (x86)\\Zone\\common";
    // Each row is a step, a failure, a host and a path, with what comes below the failure's lines.
    // The folder's failures name the kept file; a NotAFile step does not say the file is kept.
    const struct {
        SaveStep step;
        Failure failure;
        Host host;
        std::string path;
        std::string below;
    } rows[] = {
        {SaveStep::Changing,
         {FailureKind::AccessRefused, f, "Permission denied", Refusal::ReadOnly},
         Host::Posix,
         f,
         kept
             + "\rPalkeep may not change the file: it is read-only, or on a disk that is.\rWhat you can do:\r- make it "
               "writable, then SAVE again"},
        // Another's file: its owner named, and only ways that work for someone who is not them;
        // never "make it writable".
        {SaveStep::Changing,
         {FailureKind::AccessRefused, f, "Permission denied", Refusal::NotYours, Owner("sam")},
         Host::Posix,
         f,
         kept
             + "\rThe file belongs to sam, and only its owner or an administrator may let you change it.\rWhat you can "
               "do:\r- run Palkeep as sam\r- or ask sam or an administrator to make the file yours (chown) or "
               "writable for you, then SAVE again"},
        {SaveStep::Changing,
         {FailureKind::AccessRefused, f, "Access denied.", Refusal::NotYours, anotherLinuxUser()},
         Host::Wine,
         f,
         kept
             + "\rThe file belongs to another Linux user, and only its owner or an administrator may let you "
               "change it.\rWhat you can do:\r- run Palkeep as the Linux user who owns the file\r- or have an "
               "administrator make the file yours (sudo chown YOUR-LINUX-NAME on it), then SAVE again"},
        {SaveStep::Changing,
         {FailureKind::AccessRefused, programFiles + "\\Friends.txt", "Access denied.", Refusal::NotYours,
          Owner("PC\\Ann")},
         Host::Windows,
         programFiles + "\\Friends.txt",
         kept
             + "\rThe file belongs to PC\\Ann, and only its owner or an administrator may let you change it.\rWhat "
               "you can do:\r- ask PC\\Ann or an administrator to give your Windows account the right to change the "
               "file (its Properties, Security tab), then SAVE again"},
        // A file the user may write but not replace: the folder's or the ACL's doing, with who may.
        {SaveStep::Changing,
         {FailureKind::AccessRefused, f, "Operation not permitted", Refusal::NoReplace, Owner("root")},
         Host::Posix,
         f,
         kept
             + "\rThe file belongs to root, in a folder that lets only a file's owner replace it (a sticky folder, as "
               "/tmp is). You may change the file but not replace it, and a save puts a new file in its place: only "
               "its owner or an administrator may.\rWhat you can do:\r- run Palkeep as root\r- or ask root or an "
               "administrator to make the file yours (chown), then SAVE again"},
        {SaveStep::Replacing,
         {FailureKind::AccessRefused, f, "Access denied.", Refusal::NoReplace, anotherLinuxUser()},
         Host::Wine,
         f,
         kept
             + "\rThe file belongs to another Linux user, in a folder that lets only a file's owner replace it (a "
               "sticky folder, as /tmp is). You may change the file but not replace it, and a save puts a new file in "
               "its place: only its owner or an administrator may.\rWhat you can do:\r- run Palkeep as the "
               "Linux user who owns the file\r- or have an administrator make the file yours (sudo chown "
               "YOUR-LINUX-NAME on it), then SAVE again"},
        {SaveStep::Changing,
         {FailureKind::AccessRefused, "C:\\Games\\Friends.txt", "Access denied.", Refusal::NoReplace, Owner("PC\\Ann")},
         Host::Windows,
         "C:\\Games\\Friends.txt",
         kept
             + "\rWindows lets your account change the file but not delete it (its permissions give Write but not "
               "Delete), and a save puts a new file in its place: only PC\\Ann or an administrator may replace "
               "it.\rWhat you can do:\r- ask PC\\Ann or an administrator to give your Windows account the Delete "
               "right on the file, then SAVE again"},
        {SaveStep::NewFile,
         {FailureKind::AccessRefused, folder, "Permission denied", Refusal::Rights},
         Host::Posix,
         f,
         keptNamed + "\r" + newFileRule
             + "\rWhat you can do:\r- ask for the right to change the folder, then SAVE again"},
        // The system's own ways to that right take the place of the plain one.
        {SaveStep::NewFile,
         {FailureKind::AccessRefused, programFiles, "Access denied.", Refusal::Rights},
         Host::Windows,
         programFiles + "\\Friends.txt",
         "The friends file keeps its old list:\r" + programFiles + "\\Friends.txt\r" + newFileRule
             + "\rWindows lets only an administrator change files in the Program Files folder.\rWhat you can do:\r- "
               "start Palkeep with \"Run as administrator\", then SAVE again\r- or give your Windows account the right "
               "to change the folder"},
        {SaveStep::NewFile,
         {FailureKind::OtherFileFailure, folder, "No space left on device"},
         Host::Posix,
         f,
         keptNamed + "\rPalkeep was writing the new list to a new file in the folder; that file is removed again."},
        {SaveStep::Replacing, {FailureKind::OtherFileFailure, f, "Input/output error"}, Host::Posix, f, kept},
        {SaveStep::Replacing,
         {FailureKind::AccessRefused, f, "In use.", Refusal::InUse},
         Host::Posix,
         f,
         kept
             + "\rAnother program has the file open, perhaps the gaming service.\rWhat you can do:\r- close that "
               "program, then SAVE again"},
        {SaveStep::NewFileGone,
         {FailureKind::FileNotFound, folder + "/.Friends.txt.palkeep-a1B2c3", "No such file or directory"},
         Host::Posix,
         f,
         keptNamed
             + "\rAnother program removed the new file Palkeep had written the list to, before it could take the place "
               "of the friends file. The list shown here is still unsaved.\rWhat you can do:\r- SAVE again"},
        {SaveStep::KeptChanging,
         {FailureKind::OtherFileFailure, f, ""},
         Host::Posix,
         f,
         kept
             + "\rAnother program kept changing the friends file while Palkeep tried to replace it. The list shown "
               "here is still unsaved.\rWhat you can do:\r- close that program, then SAVE again"},
        {SaveStep::NotAFile,
         {FailureKind::OtherFileFailure, f, "Not a regular file"},
         Host::Posix,
         f,
         "Something that is not a file is now where the friends file was, so Palkeep did not save the list.\rWhat you "
         "can do:\r- move it away, then SAVE again"},
    };
    // A Named location keeps search sentences out of the expected text.
    for (const auto& row : rows) {
        CAPTURE(row.below);
        FriendsLocation location;
        location.source = FriendsLocation::Source::Named;
        location.path = row.path;
        const SaveResult result{SaveOutcome::Failed, row.failure, row.step};
        CHECK(saveFailedText(result, location, row.host) == failureText(row.failure) + "\r" + row.below);
    }

    // The store gives the facts; the sentence is made here.
    FriendsLocation named;
    named.source = FriendsLocation::Source::Named;
    named.path = f;
    // The store gives the step alone for something not a file in the file's place; the words are
    // the controller's.
    const SaveResult notAFile{SaveOutcome::Failed, Failure{FailureKind::OtherFileFailure, f, {}}, SaveStep::NotAFile};
    CHECK(saveFailedText(notAFile, named, Host::Posix)
          == failureText({FailureKind::OtherFileFailure, f, "Not a regular file"})
              + "\rSomething that is not a file is now where the friends file was, so Palkeep did not save the "
                "list.\rWhat you can do:\r- move it away, then SAVE again");
    // There the swap had put the new list in place: the file does not keep its old one.
    const std::string othersFile = folder + "/.Friends.txt.palkeep-a1B2c3";
    // What the file holds then is what the save saw there at the end, never assumed.
    const struct {
        FileHolds holds;
        std::string below;
    } held[] = {
        {FileHolds::NewList, "The friends file now holds the list shown here:\r" + f},
        {FileHolds::OtherList,
         "The friends file now holds another program's list, not the one shown here, which is still unsaved:\r" + f
             + "\rWhat you can do:\r- SAVE again to replace that list with the one shown here"},
        {FileHolds::Unknown,
         "Palkeep cannot tell which list the friends file holds now, so the list shown here may be unsaved:\r" + f},
    };
    for (const auto& row : held) {
        CAPTURE(row.below);
        // The failure is on the other program's file, which the save kept under a palkeep name.
        SaveResult othersKept{SaveOutcome::Failed, Failure{FailureKind::OtherFileFailure, othersFile, {}},
                              SaveStep::OthersFileKept};
        othersKept.holds = row.holds;
        CHECK(saveFailedText(othersKept, named, Host::Posix)
              == failureText({FailureKind::OtherFileFailure, othersFile,
                              "Another program changed the friends file during the save, and its file could not be "
                              "put back; it is kept here"})
                  + "\r" + row.below);
    }

    // The flush failure follows the saved message with the path and the reason.
    CHECK(notFlushedText({FailureKind::AccessRefused, "/f", "Permission denied"})
          == "Your friends list was saved, but Palkeep could not flush its folder to disk, so the change might not "
             "survive a power cut.\r/f\rPermission denied");
}

// Where palkeep looked when the folder is missing, then one way per line.
TEST_CASE("the missing-folder box: the place on its own line, what palkeep looked at, then one way a line")
{
#ifdef _WIN32
    const std::string name = "palkeep.exe";
#else
    const std::string name = "palkeep";
#endif
    const std::string fileWay = "- or start Palkeep with the path of the friends file: " + name + " FILE";
    // Builds a searched location. A relative prefix sets WINEPREFIX to "wine", and an empty prefix
    // leaves no path.
    const auto searched = [](DriveC::Why why, const std::string& prefix, const std::string& service = {}) {
        FriendsLocation location;
        location.drive.why = why;
        location.drive.prefix = prefix;
        location.drive.winePrefix = why == DriveC::Why::RelativeWinePrefix ? "wine" : prefix;
        location.drive.usualPrefix = "/home/u/.wine";
        location.serviceFolder = service;
        location.path = prefix.empty() ? std::string() : prefix + "/drive_c/Program Files/Zone/common/Friends.txt";
        return location;
    };
    // The service's folder, which is there.
    TempFolder temp;
    // The service folder is real, so the installed case is taken.
    const std::string service = temp / "drive_c/Program Files/Zone";
    stdfs::create_directories(stdfs::u8path(service));
    FriendsLocation named;
    named.source = FriendsLocation::Source::Named;
    named.path = "/home/u/lists/Friends.txt";
    // Windows: three places searched, the first a per-user copy, which is left out of the listing.
    FriendsLocation windows = searched(DriveC::Why::ThisSystem, {});
    windows.path = "C:\\Program Files\\Zone\\common\\Friends.txt";
    for (const char* place :
         {"C:\\Users\\u\\VirtualStore\\Program Files\\Zone\\common\\Friends.txt",
          "C:\\Program Files\\Zone\\common\\Friends.txt", "C:\\Program Files (x86)\\Zone\\common\\Friends.txt"})
        windows.lookedAt.push_back(lookAt(place));
    windows.lookedAt[0].perUserCopy = true;

    const struct {
        const char* name;
        FriendsLocation location;
        std::string advice;
    } cases[] = {
#ifndef _WIN32
        {"no service in any Wine prefix", searched(DriveC::Why::Usual, "/home/u/.wine"),
         "Palkeep looked for the gaming service and its friends list in\r/home/u/.wine/drive_c\r(WINEPREFIX is not "
         "set) and found neither there nor in the launchers' Wine prefixes.\rWhat you can do:\r- install the gaming "
         "service, then start Palkeep again\r- or set WINEPREFIX to the Wine prefix where it is installed\r"
             + fileWay},
        {"no service in the prefix WINEPREFIX names", searched(DriveC::Why::WinePrefix, "/srv/zone"),
         "Palkeep looked for the gaming service and its friends list in\r/srv/zone/drive_c\r(WINEPREFIX is /srv/zone) "
         "and found neither.\rWhat you can do:\r- install the gaming service in this Wine prefix\r- or set WINEPREFIX "
         "to the Wine prefix where it is installed\r"
             + fileWay},
#endif
        {"the service installed without its list's folder",
         searched(DriveC::Why::UsualHasService, temp.path().u8string(), service),
         "The gaming service is installed in\r" + service
             + "\rbut the folder it keeps its friends list in is missing.\rWhat you can do:\r- create the folder "
             + temp.path().u8string() + "/drive_c/Program Files/Zone/common, then SAVE again\r" + fileWay},
        {"a relative WINEPREFIX", searched(DriveC::Why::RelativeWinePrefix, {}),
         "WINEPREFIX \"wine\" is not an absolute path, so there is no drive C: Wine refuses a relative prefix, and so "
         "does palkeep.\rWhat you can do:\r- set WINEPREFIX to the absolute path of the Wine prefix where the gaming "
         "service is installed\r"
             + fileWay},
        {"a file named on the command line", named,
         "Palkeep was started with that friends file, but its folder does not exist.\rWhat you can do:\r- check the "
         "path\r- or create the folder /home/u/lists, then SAVE again"},
#ifdef _WIN32
        {"Windows, with no service", windows,
         "Palkeep looked for the gaming service and its friends list in\rC:\\Program Files\\Zone\rC:\\Program Files "
         "(x86)\\Zone\rand found neither.\rWhat you can do:\r- install the gaming service, then start Palkeep again\r"
             + fileWay},
#endif
    };
    // Each case's advice is compared whole.
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        CHECK(missingFolderAdvice(c.location) == c.advice);
    }
}

#ifndef _WIN32
// A dead end is shown with where it leads, never as a service to install or a folder to create.
TEST_CASE("a way that leads nowhere is said with where it leads, and never as a service to install")
{
    const std::string fileWay = "- or start Palkeep with the path of the friends file: palkeep FILE";
    const std::string otherPrefix = "- or set WINEPREFIX to the Wine prefix where it is installed\r";
    // Builds a dead end from its kind and three paths.
    const auto deadEnd = [](DeadEnd::Kind kind, std::string path, std::string target, std::string mountPoint) {
        DeadEnd end;
        end.kind = kind;
        end.path = std::move(path);
        end.target = std::move(target);
        end.mountPoint = std::move(mountPoint);
        return end;
    };
    // ~/.wine as the search found it: no service anywhere, and what is on the way to the file.
    const auto usual = [](DeadEnd onTheWay, std::vector<DeadEnd> deadEnds) {
        FriendsLocation location;
        location.drive.why = DriveC::Why::Usual;
        location.drive.prefix = location.drive.usualPrefix = "/home/u/.wine";
        location.drive.deadEnds = std::move(deadEnds);
        location.path = "/home/u/.wine/drive_c/Program Files/Zone/common/Friends.txt";
        LookedAt place;
        place.path = location.path;
        place.deadEnd = std::move(onTheWay);
        location.lookedAt = {place};
        return location;
    };
    // A link into a drive that is not mounted, a link to a target that is gone, a launcher's link
    // to a USB drive, and ~/.wine as a file.
    const DeadEnd unmounted = deadEnd(DeadEnd::Kind::BrokenLink, "/home/u/.wine", "/mnt/data/wine", "/mnt/data");
    const DeadEnd gone = deadEnd(DeadEnd::Kind::BrokenLink, "/home/u/.wine", "/home/u/old/wine", "");
    const DeadEnd usb = deadEnd(DeadEnd::Kind::BrokenLink, "/home/u/Games/zone", "/media/u/USB/zone", "/media");
    const DeadEnd file = deadEnd(DeadEnd::Kind::File, "/home/u/.wine", "", "");
    const struct {
        const char* name;
        FriendsLocation location;
        std::string advice;
    } cases[] = {
        {"~/.wine leads to a drive not mounted", usual(unmounted, {unmounted}),
         "The way to the friends file leads nowhere:\r/home/u/.wine is a link "
         "to /mnt/data/wine, which is not there (no drive is mounted at /mnt/data).\rWhat you can do:\r- mount the "
         "drive that holds /mnt/data/wine, then SAVE again\r"
             + otherPrefix + fileWay},
        {"~/.wine leads to a folder that is gone", usual(gone, {gone}),
         "The way to the friends file leads nowhere:\r/home/u/.wine is a link "
         "to /home/u/old/wine, which is not there.\rWhat you can do:\r- bring back /home/u/old/wine, or point the link "
         "/home/u/.wine at the Wine prefix where the gaming service is installed, then SAVE again\r"
             + otherPrefix + fileWay},
        {"a launcher's prefix on a drive not mounted", usual({}, {usb}),
         "Palkeep could not look for the gaming service and its friends list in every Wine prefix:\r/home/u/Games/zone "
         "is a "
         "link to /media/u/USB/zone, which is not there (no drive is mounted at /media).\rWhat you can do:\r- mount "
         "the drive that holds /media/u/USB/zone, then SAVE again\r"
             + otherPrefix + fileWay},
        {"~/.wine is a file", usual(file, {}),
         "The way to the friends file leads nowhere:\r/home/u/.wine is a file, "
         "where a folder should be.\rWhat you can do:\r- move or rename the file /home/u/.wine if it does not belong "
         "there, so that the folder can be there, then SAVE again\r"
             + otherPrefix + fileWay},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CHECK(missingFolderAdvice(c.location) == c.advice);
        // No case suggests installing the service or creating a folder.
        CHECK(missingFolderAdvice(c.location).find("install the gaming service") == std::string::npos);
        CHECK(missingFolderAdvice(c.location).find("create the folder") == std::string::npos);
        // originText's clause about prefixes palkeep could look into appears only when drive dead
        // ends exist.
        const bool couldNotLook = originText(c.location).find("no Wine prefix that palkeep could look into holds")
            != std::string::npos;
        CHECK(couldNotLook == !c.location.drive.deadEnds.empty());
    }
    // A file named on the command line, through a link that leads nowhere.
    FriendsLocation named = usual(gone, {});
    named.source = FriendsLocation::Source::Named;
    CHECK(
        missingFolderAdvice(named)
        == "Palkeep was started with that friends file, but the way to it leads nowhere:\r/home/u/.wine is a link to "
           "/home/u/old/wine, which is not there.\rWhat you can do:\r- bring back /home/u/old/wine, or point the link "
           "/home/u/.wine elsewhere, then SAVE again\r- or check the path");

    // Where the service is installed, its missing folder comes before a launcher's prefix that
    // leads nowhere; a file in its place does not.
    TempFolder temp;
    const std::string service = temp / "drive_c/Program Files/Zone";
    stdfs::create_directories(stdfs::u8path(service));
    // With the service installed, its missing folder comes before a launcher's dead end.
    FriendsLocation installed = usual({}, {usb});
    installed.drive.why = DriveC::Why::UsualHasService;
    installed.serviceFolder = service;
    installed.path = service + "/common/Friends.txt";
    installed.lookedAt[0].path = installed.path;
    CHECK(missingFolderAdvice(installed).find("- create the folder " + service + "/common, then SAVE again")
          != std::string::npos);
    // A file on the way to the service's folder takes precedence, and no folder is offered.
    installed.lookedAt[0].deadEnd = deadEnd(DeadEnd::Kind::File, service + "/common", "", "");
    CHECK(missingFolderAdvice(installed).rfind("The way to the friends file leads nowhere:\r" + service
                                                   + "/common is a file, where a folder should be.\r",
                                               0)
          == 0);
    CHECK(missingFolderAdvice(installed).find("create the folder") == std::string::npos);

    // With a list found elsewhere, the count box names the prefix that leads nowhere all the same.
    FriendsLocation loaded = usual({}, {unmounted});
    loaded.drive.why = DriveC::Why::LauncherHoldsList;
    CHECK(countBoxText(1, loaded)
          == "You currently have 1 friends.\rNot looked into, since it leads nowhere: /home/u/.wine is a link to "
             "/mnt/data/wine, which is not there (no drive is mounted at /mnt/data).");

    // --where names each, the one on the way first, and the others once.
    const std::string where = whereText(usual(unmounted, {unmounted, usb}));
    CHECK(where.rfind("No friends file found: /home/u/.wine is a link to /mnt/data/wine, which is not there (no drive "
                      "is mounted at /mnt/data).\n",
                      0)
          == 0);
    CHECK(where.find("Not looked into, since they lead nowhere:\n  /home/u/Games/zone is a link to /media/u/USB/zone, "
                     "which is not there (no drive is mounted at /media)\n")
          != std::string::npos);
    CHECK(where.find(": /home/u/.wine is a link to /mnt/data/wine") != std::string::npos); // the place looked at
    CHECK(where.find("  /home/u/.wine is a link") == std::string::npos);                   // not said again
}
#endif

#ifndef _WIN32
TEST_CASE("at start, a newer list in a launcher's prefix is named first, and a ~/.wine that leads nowhere is said")
{
    // HOME points to a temporary folder and WINEPREFIX is unset, so the real search runs on
    // prefixes the test makes.
    TempFolder home;
    const EnvVar homeSet("HOME", home.path().c_str());
    const EnvVar noPrefix("WINEPREFIX", nullptr);
    const std::string inDriveC = "/drive_c/Program Files (x86)/Microsoft Internet Gaming Zone/common/Friends.txt";
    const std::string usual = home / ".wine" + inDriveC;
    const std::string lutris = home / "Games/zone" + inDriveC;
    const auto now = stdfs::file_time_type::clock::now();
    // The ~/.wine list is two years old and the launcher's list is new.
    for (const auto& [file, age] :
         {std::pair{usual, std::chrono::hours(2 * 365 * 24)}, std::pair{lutris, std::chrono::hours(0)}}) {
        stdfs::create_directories(stdfs::path(file).parent_path());
        writeBytes(file, "Ann\r\n");
        stdfs::last_write_time(file, now - age);
    }
    // The usual prefix's list is used, and the newer list in the launcher's prefix comes first
    // among those not used.
    Reply reply = Controller(locateFriendsFile()).start({});
    REQUIRE(reply.size() == 2);
    CHECK(reply[1].text.rfind("You currently have 1 friends.\rPalkeep does not use another friends list it found:\r"
                                  + lutris + " (last changed ",
                              0)
          == 0);

    stdfs::remove_all(home / ".wine");
    stdfs::remove_all(home / "Games");
    // ~/.wine becomes a link to a path that is not mounted.
    stdfs::create_symlink("/mnt/palkeep-not-mounted/wine", home / ".wine");
    reply = Controller(locateFriendsFile()).start({});
    REQUIRE(reply.size() == 2);
    CHECK(reply[1].text.find(home / ".wine" + " is a link to /mnt/palkeep-not-mounted/wine, which is not there")
          != std::string::npos);
    CHECK(reply[1].text.find("install the gaming service") == std::string::npos);
}
#endif

// Other lists are named with their change time and reason, a few at most, the rest counted.
TEST_CASE("the lists found but not used are named below the count and by --where, a few, with when and why")
{
#ifndef _WIN32
    // The times are told in local time: UTC here, so that the test reads the same anywhere.
    const char* savedZone = std::getenv("TZ");
    const std::string zone = savedZone ? savedZone : "";
    // TZ is set to UTC, so the time reads the same on any machine.
    setenv("TZ", "UTC0", 1);
    tzset();
    const std::string changed = " (last changed 2024-03-01 10:15)";
#endif
    TempFolder temp;
    const std::string file = temp / "Friends.txt";
    writeBytes(file, "Ann\r\n");
    FriendsLocation location;
    location.path = file;
    location.lookedAt = {lookAt(file)};
    location.serviceFolder = temp.path().u8string();
    location.drive.why = DriveC::Why::UsualHoldsList;
    location.drive.usualPrefix = "/home/u/.wine";
    // Under UTC this time is shown as the `changed` text above.
    location.otherLists = {{"/old/Friends.txt", OtherList::Why::ServiceElsewhere, 1709288100}};
    const std::string serviceWhy = "the gaming service is installed in " + location.serviceFolder
        + " and reads the list used";
#ifndef _WIN32
    CHECK(describe(Controller(location).start({}))
          == "fill\nmessage: You currently have 1 friends.\rPalkeep does not use another friends list it found:\r"
             "/old/Friends.txt"
              + changed + ": " + serviceWhy + "\n");
    CHECK(whereText(location).find("Other friends lists, not used:\n  /old/Friends.txt" + changed + ": " + serviceWhy
                                   + "\n")
          != std::string::npos);
#endif

    // Three are named, each with why; the rest are counted. A time that cannot be told is left out.
    location.otherLists.emplace_back("/look/Friends.txt", OtherList::Why::LookAlike);
    location.otherLists.emplace_back("/lutris/Friends.txt", OtherList::Why::OtherPrefix);
    location.otherLists.emplace_back("/more/Friends.txt", OtherList::Why::OtherPrefix);
    location.otherLists.emplace_back("/most/Friends.txt", OtherList::Why::OtherPrefix);
    // Five lists give three named and "and 2 more".
    const std::vector<std::string> lines = otherListLines(location);
    REQUIRE(lines.size() == 4);
    CHECK(lines[1] == "/look/Friends.txt: another spelling of the same folders, which Wine does not read through");
    CHECK(
        lines[2]
        == "/lutris/Friends.txt: in another Wine prefix; palkeep takes the list in /home/u/.wine first, as Wine takes "
           "that prefix when WINEPREFIX is not set");
    CHECK(lines[3] == "and 2 more");
    std::string box = "Palkeep does not use 5 other friends lists it found:";
    for (const std::string& line : lines)
        box += "\r" + line;
    CHECK(otherListsLine(location) == box);
    CHECK(whereText(location).find("  " + lines[2] + "\n  and 2 more\n") != std::string::npos);
    // --where leaves the uncounted lists unnamed too.
    CHECK(whereText(location).find("/more/Friends.txt") == std::string::npos);

    // When a launcher's list was used, the OtherPrefix reason is about change times.
    location.drive.why = DriveC::Why::LauncherHoldsList;
    CHECK(otherListLines(location)[2]
          == "/lutris/Friends.txt: in another Wine prefix, whose friends file did not change after the one used");
    // With no other lists, only the count is shown.
    location.otherLists.clear();
    CHECK(describe(Controller(location).start({})) == "fill\nmessage: You currently have 1 friends.\n");
#ifndef _WIN32
    // The user's TZ is put back, or unset if there was none.
    if (savedZone)
        setenv("TZ", zone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
#endif
}

// Control characters in a path come out escaped in --where, the boxes, the tooltip and the
// description.
TEST_CASE("control characters in paths are shown escaped in --where, the boxes, the tooltip and the description")
{
    // Characters that move a console's cursor, clear it, colour it or break a line, in the
    // C0 set, DEL and the C1 set (U+009B, a console's one-byte escape, as UTF-8).
    // A box's own line break is a carriage return: one inside a path is escaped before the
    // box is laid out, so it breaks no line there either.
    const struct {
        const char* name;
        std::string raw, shown;
        bool inBoxes;
    } cases[] = {
        {"an escape sequence", "\x1b[2J", "\\x1B[2J", true},
        {"a line break and a tab", "a\nb\tc", "a\\x0Ab\\x09c", true},
        {"a carriage return", "a\rb", "a\\x0Db", true},
        {"DEL", "a\x7f", "a\\x7F", true},
        {"a C1 control",
         "a\xc2\x9b"
         "31m",
         "a\\u009B31m", true},
    };
    // Counts bytes below 0x20 other than lineBreak, plus DEL, plus 1 if C2 9B occurs. With
    // lineBreak 0, every C0 control except NUL counts.
    const auto controlsIn = [](const std::string& text, char lineBreak) {
        return std::count_if(text.begin(), text.end(),
                             [&](char c) {
                                 const auto byte = static_cast<unsigned char>(c);
                                 return (byte < 0x20 && c != lineBreak) || byte == 0x7F;
                             })
            + static_cast<long>(text.find("\xc2\x9b") != std::string::npos);
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        TempFolder temp;
        // A folder that is not there: the start reports it, with the path, in a box.
        // Joined as bytes: the system's path type would take them in its own code page.
        const std::string folder = temp / "common" + c.raw;
        FriendsLocation location;
        location.path = folder + "/Friends.txt";
        LookedAt place;
        place.path = location.path;
        location.lookedAt = {place};
        // A path in the other lists carries the same characters.
        location.otherLists = {{temp / "other" + c.raw + "/Friends.txt", OtherList::Why::EarlierPlace}};

        const std::string where = whereText(location);
        // --where lines are separated by '\n'; no other control may remain.
        CHECK(controlsIn(where, '\n') == 0);
        CHECK(where.find("common" + c.shown + "/Friends.txt") != std::string::npos);
        CHECK(where.find("other" + c.shown + "/Friends.txt") != std::string::npos);

        Controller controller(location);
        const Reply start = controller.start({});
        REQUIRE(!start.empty());
        for (const Step& step : start) {
            // A box keeps '\r' as its line break, and nothing else.
            CHECK(controlsIn(step.text, '\r') == 0);
            if (step.kind == Kind::Message && c.inBoxes)
                CHECK(step.text.find("common" + c.shown) != std::string::npos);
        }
        CHECK(controller.listToolTip() == "Friends file: " + shownPath(location.path));
        CHECK(controlsIn(controller.listToolTip(), 0) == 0);
        CHECK(controlsIn(controller.listDescription(), 0) == 0);
        CHECK(controller.listDescription().find("common" + c.shown) != std::string::npos);
    }
}

// Lists found elsewhere beside a missing folder, an unread copy only beside an empty list, and a
// file where the folder should be.
TEST_CASE("the start box names lists found elsewhere beside a missing folder, a copy nobody reads only beside an empty "
          "list, and a file in a folder's way")
{
    TempFolder temp;
    const std::string common = temp / "common";
    // The separator follows the host.
    const std::string file = common + (currentHost() == Host::Posix ? "/" : "\\") + "Friends.txt";
    const std::string elsewhere = temp / "elsewhere.txt";
    const std::string found = "Palkeep does not use another friends list it found:\r" + elsewhere;

    // The service's folder has no common yet, and a list with names was found elsewhere.
    FriendsLocation location;
    location.path = file;
    location.lookedAt = {lookAt(file)};
    location.serviceFolder = temp.path().u8string();
    // A list with names elsewhere, while the service's common folder is missing.
    location.otherLists = {{elsewhere, OtherList::Why::ServiceElsewhere}};
    std::string box = describe(Controller(location).start({}));
    CHECK(box.find("but the folder it keeps its friends list in is missing.") != std::string::npos);
    CHECK(box.find(found) != std::string::npos);

    // A file where that folder should be: said to be a file, never to be made a folder.
    writeBytes(common, "not a folder");
    location.lookedAt = {lookAt(file)};
#ifdef _WIN32
    CHECK(location.lookedAt[0].deadEnd.kind == DeadEnd::Kind::File);
    CHECK(location.lookedAt[0].deadEnd.path == common);
#endif
    // Set by hand, as the Windows search finds it, so the check does not depend on the host.
    location.lookedAt[0].deadEnd = {DeadEnd::Kind::File, common, {}, {}}; // as the Windows search finds it
    box = describe(Controller(location).start({}));
    CHECK(box.find(common + " is a file, where a folder should be.") != std::string::npos);
    CHECK(box.find("move or rename the file " + common) != std::string::npos);
    CHECK(box.find("create the folder") == std::string::npos);
    CHECK(whereText(location).find(file + ": " + common + " is a file, where a folder should be") != std::string::npos);

    // Under Wine a VirtualStore copy is named in every --where, in the start box only when the
    // list in use is empty.
    stdfs::remove(stdfs::u8path(common));
    const std::string copy = "C:\\users\\me\\AppData\\Local\\VirtualStore\\Program Files\\common\\Friends.txt";
    stdfs::create_directories(stdfs::u8path(common));
    writeBytes(file, "Ann\r\n");
    location.lookedAt = {lookAt(file)};
    location.otherLists = {{copy, OtherList::Why::UnreadCopy}};
    const std::string why = copy
        + ": a copy Windows keeps for one user under VirtualStore; under Wine nobody reads that copy\n";
    // With one friend, the unread copy is left out of the start box.
    CHECK(describe(Controller(location).start({})) == "fill\nmessage: You currently have 1 friends.\n");
    CHECK(whereText(location).find("Other friends lists, not used:\n  " + why) != std::string::npos);
    // With the list empty, the copy is named in the box.
    writeBytes(file, "");
    box = describe(Controller(location).start({}));
    CHECK(box.find("You currently have 0 friends.") != std::string::npos);
    CHECK(box.find("Palkeep does not use another friends list it found:\r" + copy) != std::string::npos);
    CHECK(whereText(location).find("  " + why) != std::string::npos);
}

#ifdef _WIN32
#include "WineUnix.h"

// Under Wine palkeep.exe sees a Unix link whose target is gone as no file at all: it is named
// as a link that leads nowhere, where it is, never as a file whose names would be lost.
TEST_CASE("under Wine a friends file that is a link leading nowhere is said to be one at start and in --where")
{
    // Only under Wine can palkeep.exe make a Unix link.
    if (!wineunix::underWine()) {
        MESSAGE("skipped: not under Wine");
        return;
    }
    TempFolder temp;
    const std::string link = temp.path().u8string() + "\\Friends.txt";
    const std::string unixLink = wineunix::unixPath(stdfs::u8path(link).wstring());
    // A relative link to a target that does not exist.
    REQUIRE(wineunix::shell("ln -s gone/list '" + unixLink + "'") == 0);
    const FriendsLocation location = givenFriendsFile(link);
    REQUIRE(location.lookedAt.size() == 1);
    CHECK(location.lookedAt[0].found == LookedAt::Found::BrokenLink);
    // A missing file in an existing folder is found as a folder.
    CHECK(lookAt(temp.path().u8string() + "\\Missing.txt").found == LookedAt::Found::Folder);

    Controller controller(location);
    const std::string box = describe(controller.start({}));
    CHECK(box.find(link + " is a link to a file that is not there") != std::string::npos);
    CHECK(box.find("would be lost") == std::string::npos);
    CHECK(whereText(location).find("No friends file: " + link + " is a link to a file that is gone.")
          != std::string::npos);
    // The link is removed so that the temporary folder can be deleted.
    CHECK(wineunix::shell("rm '" + unixLink + "'") == 0);
}
#endif
// Each row's character is the first that its code page cannot hold.
TEST_CASE("a refusal names the character and the code page that cannot hold it, in plain words")
{
    const struct {
        int page;
        // For 65001, a lone low surrogate, which cannot print, is named by its code.
        std::u16string typed;
        std::string named; // the code page, then the character
    } rows[] = {
        {1252, u"\u0418\u0432\u0430\u043D", "Windows-1252 (Western), can't hold the character \"\u0418\""},
        {1251, u"\u0418\u0432\u00E1n", "Windows-1251 (Cyrillic), can't hold the character \"\u00E1\""},
        {1250, u"\u0141ukasz \u0416", "Windows-1250 (Central European), can't hold the character \"\u0416\""},
        {1253, u"\u0393\u05D0", "Windows-1253 (Greek), can't hold the character \"\u05D0\""},
        {1255, u"\u05D3\u0416", "Windows-1255 (Hebrew), can't hold the character \"\u0416\""},
        {1258, u"Vi\u1EC7t", "Windows-1258 (Vietnamese), can't hold the character \"\u1EC7\""},
        {874, u"\u0E2A\u00E9", "Windows-874 (Thai), can't hold the character \"\u00E9\""},
        {932, u"\u7530\u4E2D\u20AC", "Windows-932 (Japanese), can't hold the character \"\u20AC\""},
        {936, u"\u738B\uD55C", "Windows-936 (Simplified Chinese), can't hold the character \"\uD55C\""},
        {949, u"\uAE40\u0E2A", "Windows-949 (Korean), can't hold the character \"\u0E2A\""},
        {950, u"\u9673\U0001F600", "Windows-950 (Traditional Chinese), can't hold the character \"\U0001F600\""},
        {65001, std::u16string(u"A\xDC00", 2), "Windows-65001 (UTF-8), can't hold the character U+DC00"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.page);
        CHECK(unsupportedCharacterText(row.typed, row.page)
              == "That name was not added: the friends file's code page, " + row.named
                  + ". Leave it out or use a plain letter instead, and try again.");
    }
}

// The code-page line names the page and where it came from; the option's spelling depends on the
// platform.
TEST_CASE("--where names the code page in use and where it came from")
{
    using Origin = codepage::Choice::Origin;
    const struct {
        codepage::Choice choice;
        std::string line;
    } rows[] = {
        {{1251, Origin::Locale, "LC_CTYPE", "ru_RU.UTF-8"},
         "Code page: Windows-1251 (Cyrillic), from LC_CTYPE=ru_RU.UTF-8\n"},
        {{932, Origin::Locale, "LANG", "ja_JP.UTF-8"}, "Code page: Windows-932 (Japanese), from LANG=ja_JP.UTF-8\n"},
#ifdef _WIN32
        {{1250, Origin::Option, "", ""}, "Code page: Windows-1250 (Central European), from /code-page=1250\n"},
#else
        {{1250, Origin::Option, "", ""}, "Code page: Windows-1250 (Central European), from --code-page=1250\n"},
#endif
        {{1252, Origin::System, "", ""}, "Code page: Windows-1252 (Western), the system's\n"},
        {{437, Origin::System, "", ""}, "Code page: Windows-437, the system's\n"},
        {{1252, Origin::NoLocale, "", ""},
         "Code page: Windows-1252 (Western), as no locale is set (LC_ALL, LC_CTYPE and LANG are empty)\n"},
        {{1252, Origin::LocaleMissing, "LANG", "ru_RU.UTF-8"},
         "Code page: Windows-1252 (Western), as a locale the environment names is not installed (LANG=ru_RU.UTF-8)\n"},
    };
    // A page with no plain name, such as 437, gets no name in parentheses.
    for (const auto& row : rows)
        CHECK(codePageLine(row.choice) == row.line);
    // --where includes the line for the code page chosen.
    CHECK(whereText(givenFriendsFile("/nowhere/Friends.txt")).find(codePageLine(codepage::chosen()))
          != std::string::npos);
}
