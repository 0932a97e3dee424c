// What the program does and says for each thing the user does, without any window: the
// steps a window takes and the whole text of every message.
#include "controller/Controller.h"
#include "controller/Messages.h"
#include "controller/NameText.h"

#include "storage/tests/RecordingFileSystem.h"
#include "storage/tests/TempFolder.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace palkeep;
using Kind = Step::Kind;

namespace {

// The system's code for "access denied", as a standard user under Program Files gets it.
#ifdef _WIN32
constexpr int accessDenied = 5; // ERROR_ACCESS_DENIED
#else
constexpr int accessDenied = EACCES;
#endif


// A friends folder of its own, and the controller on its friends file.
struct Setup {
    TempFolder temp;
    std::string folder = temp / "common";
    std::string friends = folder + "/Friends.txt";
    std::string perUserCopy; // where this user's own copy would go, if anywhere
    Controller controller;

    explicit Setup(const std::string* file = nullptr, bool withPerUserCopy = false,
                   FileSystem& files = systemFileSystem())
        : perUserCopy(withPerUserCopy ? temp / "store/common/Friends.txt" : std::string())
        , controller(location(), files)
    {
        stdfs::create_directory(folder);
        if (file)
            writeBytes(friends, *file);
    }
    FriendsLocation location() const;
};

FriendsLocation Setup::location() const
{
    FriendsLocation location;
    location.path = friends;
    location.source = FriendsLocation::Source::Named;
    location.perUserCopy = perUserCopy;
    return location;
}

// Steps as one line each, so that a failed comparison shows the whole reply.
std::string describe(const Reply& reply)
{
    std::string all;
    for (const Step& step : reply) {
        switch (step.kind) {
        case Kind::Message:
            all += "message: " + step.text;
            break;
        case Kind::Question:
            all += "question: " + step.text;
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
    std::string rows;
    for (int row = 0; row < controller.rowCount(); ++row)
        rows += text::toUtf8(controller.rowText(row)) + "|";
    return rows;
}

} // namespace

TEST_CASE("start fills the list and counts it, or reports the failure")
{
    const struct {
        const char* name;
        std::string file;
        bool windowShownEarly;
        std::string rows;
        std::string reply;
    } cases[] = {
        {"empty file", "", false, "", "fill\nmessage: You currently have 0 friends.\n"},
        {"one name", "Ann\r\n", true, "Ann|", "fill\nmessage: You currently have 1 friends.\n"},
        {"three names", "Ann\r\nSmith, John", true, "Ann|Smith|John|", "fill\nmessage: You currently have 3 friends.\n"},
        {"Windows-1252", "Zo\xEB \x80\x81", true, "Zo\xC3\xAB \xE2\x82\xAC\xC2\x81|",
         "fill\nmessage: You currently have 1 friends.\n"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        Setup setup(&c.file);
        bool shown = false;
        CHECK(describe(setup.controller.start([&shown] { shown = true; })) == c.reply);
        CHECK(shown == c.windowShownEarly);
        CHECK(rowsOf(setup.controller) == c.rows);
    }

    SUBCASE("more than 100 names: the first 100, and the failure")
    {
        const std::string file = numberedNames(120);
        Setup setup(&file);
        CHECK(describe(setup.controller.start({}))
              == "fill\nmessage: Action failed due to error no: 1\rIndex out of range\r" + setup.friends
                     + "\rThe friends file " + setup.friends
                     + " holds more than 100 names; the list shows the first 100. SAVE will not replace the file, since"
                       " that would drop the others: to change this list, first cut the file down to 100 names in a"
                       " text editor, then start Palkeep again.\n");
        CHECK(setup.controller.rowCount() == 100);

        // SAVE would lose the names not read.
        CHECK(describe(setup.controller.save())
              == "message: Nothing was saved.\rThe friends file " + setup.friends
                  + " holds more than 100 names, and Palkeep read only the first 100: saving would drop the others."
                    "\rTo change this list, first cut the file down to 100 names in a text editor, then start "
                    "Palkeep again.\n");
        CHECK(readBytes(setup.friends) == file);
    }

    SUBCASE("a missing folder says where palkeep looked and what to do")
    {
        Setup setup;
        stdfs::remove(setup.folder);
        const Reply reply = setup.controller.start({});
        REQUIRE(reply.size() == 2);
        CHECK(reply[0].kind == Kind::FillList);
        const std::string& text = reply[1].text;
        const std::string head = "Action failed due to error no: 4\rFolder not found\r" + setup.friends + "\r";
        CHECK(text.substr(0, head.size()) == head);
        // Below the failure: where palkeep looked and what to do, then that SAVE will not replace the file.
        const std::string tail = "\r" + missingFolderAdvice(setup.controller.location())
            + "\rSAVE will not write the friends file in this run either: once its folder is there, start Palkeep again.";
        REQUIRE(text.size() > head.size() + tail.size());
        CHECK(text.substr(text.size() - tail.size()) == tail);
        CHECK(setup.controller.rowCount() == 0);
    }
}

TEST_CASE("adding a name, and every refusal")
{
    const std::string refused = "That name was not added: ";
    const std::string unsupported = "Palkeep can't keep the character \"%\" in it. Leave it out or use a plain letter "
                                    "instead, and try again.";
    auto naming = [&](const std::string& character) {
        std::string text = refused + unsupported;
        return text.replace(text.find('%'), 1, character);
    };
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
         "message: " + refused + "a name can't start with a double quote. Take the quote off the front and try again.\n",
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
         "message: " + refused + "Palkeep can't keep the character U+2028 in it. Leave it out or use a plain letter "
                                 "instead, and try again.\n",
         "Ann|"},
        {"zero-width space", u"Bob\u200B",
         "message: " + refused + "Palkeep can't keep the character U+200B in it. Leave it out or use a plain letter "
                                 "instead, and try again.\n",
         "Ann|"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        const std::string file = "Ann\r\n";
        Setup setup(&file);
        setup.controller.start({});
        CHECK(describe(setup.controller.add(c.typed)) == c.reply);
        CHECK(rowsOf(setup.controller) == c.rows);
    }

    SUBCASE("a full table refuses more until a name goes")
    {
        const std::string file = numberedNames(99);
        Setup setup(&file);
        setup.controller.start({});
        CHECK(describe(setup.controller.add(u"Hundredth")) == "append 99\n");
        CHECK(describe(setup.controller.add(u"One too many"))
              == "message: you Have 100 friends sorry there is no more room, please consult your provider.\n");
        setup.controller.deleteRow(0);
        CHECK(describe(setup.controller.add(u"One too many")) == "append 99\n");
    }
}

TEST_CASE("deleting a row announces it, named as the list shows it, then removes it")
{
    const std::string longName(200, 'x');
    const std::string file = "A\r\nB\r\n\" Bob \"\r\n" + longName + "\r\n";
    Setup setup(&file);
    setup.controller.start({});

    CHECK(describe(setup.controller.deleteRow(1)) == "message: Deleting 'B' from your friends list.\nremove 1\n");
    CHECK(describe(setup.controller.deleteRow(1)) == "message: Deleting ' Bob ' from your friends list.\nremove 1\n");
    CHECK(describe(setup.controller.deleteRow(1))
          == "message: Deleting '" + std::string(63, 'x') + "\xE2\x80\xA6' from your friends list.\nremove 1\n");
    CHECK(rowsOf(setup.controller) == "A|");

    // No row chosen is nothing; a row the table does not have is a failure.
    CHECK(describe(setup.controller.deleteRow(-1)).empty());
    CHECK(describe(setup.controller.deleteRow(1)) == "message: Action failed due to error no: 2\rInvalid argument\n");
    CHECK(rowsOf(setup.controller) == "A|");
}

TEST_CASE("a name is cut for a message at a whole character, never inside one")
{
    const std::u16string a62(62, u'a');
    const std::u16string emoji = u"\U0001F600";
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
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CHECK(text::nameForMessage(c.name16) == c.shown);
    }

    // A list row shows the first 1,000 characters of a huge name.
    const std::u16string row = text::fromFileText(std::string(70000, 'x'), 1000);
    CHECK(row == std::u16string(1000, u'x') + u"\u2026");
    CHECK(text::fromFileText(std::string(1000, 'x'), 1000) == std::u16string(1000, u'x'));
}

TEST_CASE("SAVE writes the list and says nothing; a file changed elsewhere is replaced only on Yes")
{
    const std::string file = "Ann\r\n";
    Setup setup(&file);
    setup.controller.start({});
    setup.controller.add(u"Bob");
    CHECK(describe(setup.controller.save()).empty());
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");
    CHECK(describe(setup.controller.answer(true)).empty()); // nothing was asked

    writeBytes(setup.friends, "Zed\r\n");
    setup.controller.add(u"Cy");
    const std::string question = "question: The friends file has changed since Palkeep last read or saved it: "
                                 "another program has written to it or replaced it.\r"
        + setup.friends + "\rReplace it with the list shown here?\n";
    CHECK(describe(setup.controller.save()) == question);
    CHECK(describe(setup.controller.answer(false)).empty());
    CHECK(readBytes(setup.friends) == "Zed\r\n");

    CHECK(describe(setup.controller.save()) == question);
    CHECK(describe(setup.controller.answer(true)).empty());
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\nCy\r\n");
    CHECK(describe(setup.controller.save()).empty()); // the file is the one saved: no question
}

TEST_CASE("a failed save is reported, and the next one works")
{
    const std::string file = "Ann\r\n";
    Setup setup(&file);
    setup.controller.start({});
    stdfs::remove_all(setup.folder);
    const Reply reply = setup.controller.save();
    REQUIRE(reply.size() == 1);
    CHECK(reply[0].kind == Kind::Message);
    const std::string head = "Action failed due to error no: 4\rFolder not found\r";
    CHECK(reply[0].text.substr(0, head.size()) == head);
    CHECK(reply[0].text.find(missingFolderAdvice(setup.controller.location())) != std::string::npos);

    stdfs::create_directory(setup.folder);
    CHECK(describe(setup.controller.save()).empty());
    CHECK(readBytes(setup.friends) == "Ann\r\n");
}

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
             "open, perhaps the gaming service: close it, then SAVE again.");
#ifdef _WIN32
    CHECK(controller.failureReport({FailureKind::AccessRefused, "C:/x", "Access denied.", Refusal::Rights})
          == "Action failed due to error no: 5\rFile access refused\rC:/x\rAccess denied.\rWindows lets only an "
             "administrator change files in the Program Files folder. Start Palkeep with \"Run as administrator\", "
             "or give your account the right to change the folder.");
#else
    CHECK(controller.failureReport({FailureKind::AccessRefused, "/x", "Permission denied", Refusal::Rights})
          == "Action failed due to error no: 5\rFile access refused\r/x\rPermission denied");
#endif
    CHECK(controller.listDescription()
          == "Your friends, as kept in " + setup.friends
              + ". Double-click a friend, or select one and press Delete, to remove the selected friend.");
    CHECK(controller.listToolTip() == "Friends file: " + setup.friends);
}

TEST_CASE("text reaches the windows as UTF-8")
{
    CHECK(text::toUtf8(u"A\u00EB\u20AC\U0001F600") == "A\xC3\xAB\xE2\x82\xAC\xF0\x9F\x98\x80");
    CHECK(text::toUtf8(std::u16string(1, u'\xD800')) == "\xEF\xBF\xBD");
}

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
    CHECK(describe(controller.save()).empty());
    files.stop();
    int newFile = 0;
    while (newFile < static_cast<int>(files.calls().size()) && files.calls()[newFile].name != "createScratch")
        ++newFile;
    REQUIRE(newFile < static_cast<int>(files.calls().size()));
    controller.add(u"Cy");

    const std::string question = "question: Windows lets only an administrator change the friends file\r"
        + setup.friends + "\rSave the list for this Windows user only? It then goes to\r" + setup.perUserCopy
        + "\rwhich the gaming service reads when you run it without administrator rights; other users keep the list "
          "in Program Files.\n";
    files.start(newFile + 1, fs::testing::Fault::Fail, accessDenied);
    CHECK(describe(controller.save()) == question);
    files.stop();
    CHECK(describe(controller.answer(false)).empty());
    CHECK_FALSE(stdfs::exists(stdfs::u8path(setup.perUserCopy)));

    files.start(newFile + 1, fs::testing::Fault::Fail, accessDenied);
    CHECK(describe(controller.save()) == question);
    files.stop();
    CHECK(describe(controller.answer(true)).empty());
    CHECK(readBytes(setup.perUserCopy) == "Ann\r\nBob\r\nCy\r\n");
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");
    CHECK(controller.location().path == setup.perUserCopy);
    CHECK(controller.listToolTip() == "Friends file: " + setup.perUserCopy);

    // From then on SAVE writes the copy, asking nothing.
    controller.add(u"Di");
    CHECK(describe(controller.save()).empty());
    CHECK(readBytes(setup.perUserCopy) == "Ann\r\nBob\r\nCy\r\nDi\r\n");
    CHECK(readBytes(setup.friends) == "Ann\r\nBob\r\n");
}

#ifdef _WIN32
// Run as a standard user by tst_controller_standard_user (scripts/wine.sh sets up that user's
// drive C, where the service's list under Program Files is root's); skipped elsewhere.
TEST_CASE("a standard user saves the list into this user's own copy on Yes, and nowhere on No"
          * doctest::skip(std::getenv("PALKEEP_STANDARD_USER") == nullptr))
{
    const FriendsLocation location = locateFriendsFile();
    REQUIRE_FALSE(location.perUserCopy.empty());
    const std::string shared = location.path;
    const std::string copy = location.perUserCopy;
    const std::string before = readBytes(shared);
    REQUIRE(before == "Ann\r\nBob\r\n");

    Controller controller(location);
    controller.start({});
    controller.add(u"Cy");
    const std::string question = "question: Windows lets only an administrator change the friends file\r" + shared
        + "\rSave the list for this Windows user only? It then goes to\r" + copy
        + "\rwhich the gaming service reads when you run it without administrator rights; other users keep the list "
          "in Program Files.\n";
    CHECK(describe(controller.save()) == question);
    CHECK(describe(controller.answer(false)).empty());
    CHECK_FALSE(stdfs::exists(stdfs::u8path(copy)));

    CHECK(describe(controller.save()) == question);
    CHECK(describe(controller.answer(true)).empty());
    CHECK(readBytes(copy) == "Ann\r\nBob\r\nCy\r\n");
    CHECK(readBytes(shared) == before);
    // The next start finds the copy, as the service would.
    CHECK(locateFriendsFile().path == copy);
}
#endif

TEST_CASE("where a standard user may not create the file, the list starts empty and SAVE offers the own copy")
{
    fs::testing::RecordingFileSystem files;
    Setup setup(nullptr, true, files);
    files.start(1, fs::testing::Fault::Fail, accessDenied); // the load's first call creates the file
    CHECK(describe(setup.controller.start({})) == "fill\nmessage: You currently have 0 friends.\n");
    REQUIRE(files.calls().at(0).name == "create");
    files.stop();

    // Without that copy to offer, the refusal is reported as it is.
    Setup plain(nullptr, false, files);
    files.start(1, fs::testing::Fault::Fail, accessDenied);
    const Reply reply = plain.controller.start({});
    files.stop();
    REQUIRE(reply.size() == 2);
    CHECK(reply[1].text.rfind("Action failed due to error no: 5\rFile access refused\r", 0) == 0);
}

TEST_CASE("progress is shown only for work that has gone on long enough, and closed when it ends")
{
    const std::string name(300 * 1024, 'a');
    const std::string file = name + "\r\n" + name + "\r\n";
    for (const auto after : {std::chrono::milliseconds(0), std::chrono::milliseconds(std::chrono::hours(1))}) {
        CAPTURE(after.count());
        Setup setup(&file);
        std::vector<std::pair<std::string, int>> shown;
        setup.controller.showProgressWith([&](const std::string& what, int thousandths) { shown.emplace_back(what, thousandths); },
                                          after);
        CHECK(describe(setup.controller.start({})) == "fill\nmessage: You currently have 2 friends.\n");
        const std::vector<std::pair<std::string, int>> loading = shown;
        using Shown = const std::vector<std::pair<std::string, int>>*;
        shown.clear();
        CHECK(describe(setup.controller.save()).empty());
        if (after.count() > 0) {
            CHECK(loading.empty());
            CHECK(shown.empty());
            continue;
        }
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
            if (thousandths < 0)
                return;
            ++told;
            CHECK(setup.controller.busy());
            Controller& c = setup.controller;
            answered += describe(c.add(u"Eve")) + describe(c.deleteRow(0)) + describe(c.save())
                + describe(c.answer(true)) + describe(c.start({}));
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
    CHECK(*setup.controller.table().slot(2) == name);
    CHECK(readBytes(setup.friends) == file);
    CHECK(std::count(files.calls().begin(), files.calls().end(), fs::testing::Call{fs::testing::Op::Create, setup.friends}) == 1);
    CHECK(std::count_if(files.calls().begin(), files.calls().end(),
                        [](const fs::testing::Call& call) { return call.name == "createScratch"; })
          == 1);

    // Once the work is over, the same calls are made again.
    CHECK(describe(setup.controller.add(u"Eve")) == "append 3\n");
}

TEST_CASE("after an incomplete load the start box says that SAVE will not replace the file, and why")
{
    const std::string f = "/x/common/Friends.txt";
    LoadResult loaded;
    CHECK(incompleteLoadText(loaded, f) == "");

    loaded.failure = Failure{FailureKind::IndexOutOfRange, f, {}};
    loaded.fieldsRead = 100;
    CHECK(incompleteLoadText(loaded, f)
          == "The friends file " + f
              + " holds more than 100 names; the list shows the first 100. SAVE will not replace the file, since "
                "that would drop the others: to change this list, first cut the file down to 100 names in a text "
                "editor, then start Palkeep again.");

    loaded.failure = Failure{FailureKind::OtherFileFailure, f, "Input/output error"};
    loaded.fieldsRead = 7;
    CHECK(incompleteLoadText(loaded, f)
          == "Palkeep read 7 names from the friends file " + f
              + " before it stopped, so SAVE will not replace it: the names it could not read would be lost. Solve "
                "that problem, then start Palkeep again.");

    // No folder at start (or no drive C at all): no file to name, nothing said of its names.
    loaded.failure = Failure{FailureKind::FolderNotFound, {}, {}};
    loaded.fieldsRead = 0;
    CHECK(incompleteLoadText(loaded, "")
          == "SAVE will not write the friends file in this run either: once its folder is there, start Palkeep again.");
    CHECK(saveRefusedText(loaded, "")
          == "Nothing was saved.\rWhen it started, Palkeep found no folder for the friends file, so it cannot tell "
             "which names the file holds: saving now could replace them all with the list shown here.\rOnce the "
             "folder is there, start Palkeep again.");

    // Nothing read at all: no count of names read "before it stopped".
    loaded.failure = Failure{FailureKind::AccessRefused, f, "Permission denied"};
    loaded.fieldsRead = 0;
    CHECK(incompleteLoadText(loaded, f)
          == "Palkeep could not read the friends file " + f
              + ", so SAVE will not replace it: the names it holds would be lost. Solve that problem, then start "
                "Palkeep again.");
    CHECK(saveRefusedText(loaded, f)
          == "Nothing was saved.\rWhen it started, Palkeep could not read the friends file " + f
              + " (File access refused: Permission denied), so it cannot tell which names the file holds: saving now "
                "could replace them all with the list shown here.\rSolve that problem, then start Palkeep again.");
}

TEST_CASE("a save's other texts: the refusal after a part-read load, a failed save's box, an unflushed folder")
{
    const std::string f = "/x/common/Friends.txt";
    LoadResult partly;
    partly.failure = Failure{FailureKind::OtherFileFailure, f, "No space left on device"};
    partly.fieldsRead = 1;
    CHECK(saveRefusedText(partly, f)
          == "Nothing was saved.\rWhen it started, Palkeep could not read the whole friends file " + f
              + " (File operation failed: No space left on device). Names read before it stopped: 1. Saving now "
                "could drop names it did not read.\rSolve that problem, then start Palkeep again.");

    // The failure's lines, then what the failed step was for where that helps, then that the
    // file is whole.
    const std::string folder = "/x/common";
    const struct {
        SaveStep step;
        Failure failure;
        std::string advice;
    } rows[] = {
        {SaveStep::Changing, {FailureKind::AccessRefused, f, "Permission denied", Refusal::ReadOnly},
         "Palkeep may not change that file (it is read-only, or on a disk that is): make it writable, then save again."},
        {SaveStep::NewFile, {FailureKind::AccessRefused, folder, "Permission denied", Refusal::Rights},
         "To save safely, Palkeep writes the new list to a new file in that folder and then puts it in the place of "
             + f
             + ": it must be allowed to create files in the folder, not only to change the file. Ask for the right to "
               "change the folder, then save again."},
        {SaveStep::NewFile, {FailureKind::OtherFileFailure, folder, "No space left on device"},
         "Palkeep was writing the new list to a new file in that folder; that file is removed again."},
        {SaveStep::Replacing, {FailureKind::OtherFileFailure, f, "Input/output error"}, ""},
        {SaveStep::NewFileGone, {FailureKind::FileNotFound, folder + "/.Friends.txt.palkeep-a1B2c3", "No such file or directory"},
         "Another program removed the new file Palkeep had written the list to, before it could take the place of the "
         "friends file. The list shown here is still unsaved: SAVE again to save it."},
        {SaveStep::KeptChanging, {FailureKind::OtherFileFailure, f, ""},
         "Another program kept changing the friends file while Palkeep tried to replace it. The list shown here is "
         "still unsaved: close that program, then SAVE again."},
    };
    for (const auto& row : rows) {
        CAPTURE(row.advice);
        const SaveResult result{SaveOutcome::Failed, row.failure, row.step};
        CHECK(saveFailedText(result, f)
              == failureText(row.failure) + (row.advice.empty() ? "" : "\r" + row.advice) + "\r" + f
                  + " keeps its old list.");
    }

    CHECK(notFlushedText({FailureKind::AccessRefused, "/f", "Permission denied"})
          == "Your friends list was saved, but Palkeep could not flush its folder to disk, so the change might not "
             "survive a power cut.\r/f\rPermission denied");
}

TEST_CASE("the missing-folder box: the place on its own line, what palkeep looked at, then one way a line")
{
#ifdef _WIN32
    const std::string name = "palkeep.exe";
#else
    const std::string name = "palkeep";
#endif
    const std::string fileWay = "- or start Palkeep with the path of the friends file: " + name + " FILE";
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
    const std::string service = temp / "drive_c/Program Files/Zone";
    stdfs::create_directories(stdfs::u8path(service));
    FriendsLocation named;
    named.source = FriendsLocation::Source::Named;
    named.path = "/home/u/lists/Friends.txt";
    FriendsLocation windows = searched(DriveC::Why::ThisSystem, {});
    windows.path = "C:\\Program Files\\Zone\\common\\Friends.txt";
    for (const char* place : {"C:\\Users\\u\\VirtualStore\\Program Files\\Zone\\common\\Friends.txt",
                              "C:\\Program Files\\Zone\\common\\Friends.txt",
                              "C:\\Program Files (x86)\\Zone\\common\\Friends.txt"})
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
             + temp.path().u8string() + "/drive_c/Program Files/Zone/common\r" + fileWay},
        {"a relative WINEPREFIX", searched(DriveC::Why::RelativeWinePrefix, {}),
         "WINEPREFIX \"wine\" is not an absolute path, so there is no drive C: Wine refuses a relative prefix, and so "
         "does palkeep.\rWhat you can do:\r- set WINEPREFIX to the absolute path of the Wine prefix where the gaming "
         "service is installed\r"
             + fileWay},
        {"a file named on the command line", named,
         "Palkeep was started with that friends file, but its folder does not exist.\rWhat you can do:\r- check the "
         "path\r- or create the folder /home/u/lists first"},
#ifdef _WIN32
        {"Windows, with no service", windows,
         "Palkeep looked for the gaming service and its friends list in\rC:\\Program Files\\Zone\rC:\\Program Files "
         "(x86)\\Zone\rand found neither.\rWhat you can do:\r- install the gaming service, then start Palkeep again\r"
             + fileWay},
#endif
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CHECK(missingFolderAdvice(c.location) == c.advice);
    }
}

TEST_CASE("a list found but not used is told in one line below the count, and --where says why")
{
#ifdef _WIN32
    const std::string name = "palkeep.exe";
#else
    const std::string name = "palkeep";
#endif
    TempFolder temp;
    const std::string file = temp / "Friends.txt";
    writeBytes(file, "Ann\r\n");
    FriendsLocation location;
    location.path = file;
    location.lookedAt = {lookAt(file)};
    location.serviceFolder = temp.path().u8string();
    location.otherLists = {{"/old/Friends.txt", OtherList::Why::ServiceElsewhere}};
    Controller controller(location);
    CHECK(describe(controller.start({}))
          == "fill\nmessage: You currently have 1 friends.\rPalkeep does not use another friends list it found, "
             "/old/Friends.txt: " + name + " --where says why.\n");
    CHECK(whereText(location).find("Other friends lists, not used:\n  /old/Friends.txt: the gaming service is installed in "
                                   + location.serviceFolder + " and reads the list used\n")
          != std::string::npos);

    location.otherLists.push_back({"/older/Friends.txt", OtherList::Why::LookAlike});
    CHECK(otherListsLine(location) == "Palkeep does not use 2 other friends lists it found: " + name
                                          + " --where lists them and says why.");
    location.otherLists.clear();
    CHECK(describe(Controller(location).start({})) == "fill\nmessage: You currently have 1 friends.\n");
}
