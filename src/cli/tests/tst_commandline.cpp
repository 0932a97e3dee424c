// The arguments, read the same way by both programs before any window exists.
#include <doctest/doctest.h>

#include "cli/CommandLine.h"
#include "controller/ConsoleReport.h"
#include "controller/Controller.h"
#include "controller/FileBoxes.h"

#include "RecordingFileSystem.h"
#include "TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include "EnvVar.h"
#endif

using namespace palkeep;
using Action = CommandLine::Action;

namespace {

// A case's arguments as a failing check prints them, each in brackets.
std::string shown(const std::vector<std::string>& arguments)
{
    std::string text;
    // Brackets show each argument's bounds, so an empty argument shows as "[]" and a space inside
    // one stays visible.
    for (const std::string& argument : arguments)
        text += "[" + argument + "]";
    return text;
}

} // namespace

TEST_CASE("arguments are read the GNU way")
{
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::string file;
        std::string error;
    };
    // Of --help and --version, the first one given wins, and either one beats --where. A wrong
    // option is still an error after --help, so every argument gets read. "-hh" bundles short
    // options, while "-hx" fails on the x. Off Windows, "/?" and "/where" are just file names.
    const Case cases[] = {
        {{}, Action::Run, "", ""},
        {{"list.txt"}, Action::Run, "list.txt", ""},
        {{"-"}, Action::Run, "-", ""},
        {{"--", "--where"}, Action::Run, "--where", ""},
        {{"--help"}, Action::Help, "", ""},
        {{"-h"}, Action::Help, "", ""},
        {{"--version"}, Action::Version, "", ""},
        {{"--version", "--help"}, Action::Version, "", ""},
        {{"--help", "--version"}, Action::Help, "", ""},
        {{"--where", "--version"}, Action::Version, "", ""},
        {{"-hh"}, Action::Help, "", ""},
        {{"-hx"}, Action::Error, "", "invalid option -- 'x'"},
        {{"--where"}, Action::Where, "", ""},
        {{"--where", "list.txt"}, Action::Where, "list.txt", ""},
        {{"list.txt", "--where"}, Action::Where, "list.txt", ""},
        {{"--wher"}, Action::Error, "", "unrecognized option '--wher'"},
        {{"-x"}, Action::Error, "", "invalid option -- 'x'"},
        {{"--help", "--bogus"}, Action::Error, "", "unrecognized option '--bogus'"},
        {{"a.txt", "b.txt"}, Action::Error, "", "only one friends file can be given, but 'b.txt' follows 'a.txt'"},
        {{""}, Action::Error, "", "the friends file's name is empty"},
#ifdef _WIN32
        {{"/?"}, Action::Help, "", ""},
        {{"/help"}, Action::Help, "", ""},
        {{"/version"}, Action::Version, "", ""},
        {{"/where"}, Action::Where, "", ""},
        {{"/where", "list.txt"}, Action::Where, "list.txt", ""},
        {{"/wher"}, Action::Error, "", "unrecognized option '/wher'"},
        {{"/x"}, Action::Error, "", "unrecognized option '/x'"},
        {{"--", "/where"}, Action::Run, "/where", ""},
        // Windows options are taken in any letter case.
        {{"/WHERE"}, Action::Where, "", ""},
        {{"/Help"}, Action::Help, "", ""},
        {{"/VERSION"}, Action::Version, "", ""},
        {{"/where=1"}, Action::Error, "", "unrecognized option '/where=1'"},
#else
        {{"/?"}, Action::Run, "/?", ""},
        {{"/where"}, Action::Run, "/where", ""},
#endif
    };
    for (const Case& c : cases) {
        CAPTURE(shown(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments);
        CHECK(line.action == c.action);
        CHECK(line.file == c.file);
        CHECK(line.error == c.error);
        // An argument list without --code-page leaves codePage at 0.
        CHECK(line.codePage == 0);
    }
}

TEST_CASE("--code-page names a code page palkeep knows, or nothing runs")
{
    // The fixed tail of the unknown-code-page message; each error case quotes the value as typed
    // before it, even an empty one.
    const std::string unknown = "': palkeep knows 874, 932, 936, 949, 950, 1250 to 1258 and 65001";
    const struct {
        std::vector<std::string> arguments;
        Action action;
        int codePage;
        std::string error;
    } cases[] = {
        {{"--code-page=1251"}, Action::Run, 1251, ""},
        {{"--code-page", "932", "list.txt"}, Action::Run, 932, ""},
        {{"--where", "--code-page=65001"}, Action::Where, 65001, ""},
        {{"--code-page=1252", "--code-page=1250"}, Action::Run, 1250, ""},
        {{"--code-page=1259"}, Action::Error, 0, "unknown code page '1259" + unknown},
        {{"--code-page=cp1251"}, Action::Error, 0, "unknown code page 'cp1251" + unknown},
        {{"--code-page="}, Action::Error, 0, "unknown code page '" + unknown},
        {{"--code-page=-1252"}, Action::Error, 0, "unknown code page '-1252" + unknown},
        {{"--code-page=0001252"}, Action::Error, 0, "unknown code page '0001252" + unknown},
        {{"--code-page"}, Action::Error, 0, "option '--code-page' requires an argument"},
#ifdef _WIN32
        {{"/code-page=1251"}, Action::Run, 1251, ""},
        {{"/CODE-PAGE=932", "/Where"}, Action::Where, 932, ""},
        {{"/code-page=12"}, Action::Error, 0, "unknown code page '12" + unknown},
        {{"/code-page"}, Action::Error, 0, "unknown code page '" + unknown},
#endif
    };
    for (const auto& c : cases) {
        CAPTURE(shown(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments);
        CHECK(line.action == c.action);
        CHECK(line.codePage == c.codePage);
        CHECK(line.error == c.error);
    }
    // A number palkeep does not know is said in one line, with no usage to try.
    const Startup wrong = startUp({"--code-page=437"});
    CHECK(wrong.exitStatus == 2);
    CHECK_FALSE(wrong.openWindows);
    CHECK(std::count(wrong.errors.begin(), wrong.errors.end(), '\n') == 1);
    CHECK(wrong.errors.find("unknown code page '437'") != std::string::npos);
}

TEST_CASE("what each action says, and its exit status")
{
#ifdef _WIN32
    // Each message names the program, which carries .exe on Windows.
    const std::string name = "palkeep.exe";
#else
    const std::string name = "palkeep";
#endif
    const Startup help = startUp({"--help"});
    CHECK_FALSE(help.openWindows);
    CHECK(help.exitStatus == 0);
#ifdef _WIN32
    // Windows spells the option in the usage line with a slash, and other systems with two dashes.
    CHECK(help.output.rfind("Usage: " + name + " [/code-page=N] [FILE]\n", 0) == 0);
#else
    CHECK(help.output.rfind("Usage: " + name + " [--code-page=N] [FILE]\n", 0) == 0);
#endif
    // "code-page=N" is checked without its prefix so that both spellings pass.
    for (const char* named : {"FILE", "--where", "--version", "--help", "code-page=N"})
        CHECK_MESSAGE(help.output.find(named) != std::string::npos, named);
#ifndef _WIN32
    CHECK(help.output.find("WINEPREFIX") != std::string::npos);
#endif
    CHECK(help.errors.empty());

    // Every line fits a terminal of 80 columns.
    std::size_t lineStart = 0;
    // Only lines ending in a line end are measured; end - lineStart is a line's length without it.
    for (std::size_t end; (end = help.output.find('\n', lineStart)) != std::string::npos; lineStart = end + 1)
        CHECK_MESSAGE(end - lineStart <= 79, help.output.substr(lineStart, end - lineStart));

    const Startup version = startUp({"--version"});
    CHECK(version.output.rfind("palkeep " PALKEEP_VERSION "\nCopyright \u00a9 2026 Palkeep developers\nLicense: MIT", 0)
          == 0);
    CHECK(version.exitStatus == 0);

    const Startup wrong = startUp({"--bogus"});
    CHECK_FALSE(wrong.openWindows);
    CHECK(wrong.exitStatus == 2);
    CHECK(wrong.output.empty());
    // An unknown option prints nothing on standard output, and two lines on standard error: the
    // fault after the program's name, then the pointer to --help.
    CHECK(wrong.errors == name + ": unrecognized option '--bogus'\nTry '" + name + " --help' for more information.\n");
}

TEST_CASE("a named friends file is used as given, relative to the current folder")
{
    TempFolder folder;
    const stdfs::path before = stdfs::current_path();
    // The current folder becomes the temporary one so that "mine.txt" resolves inside it; it is
    // put back at the end of the case.
    stdfs::current_path(folder.path());
    const std::string absolute = (folder.path() / "mine.txt").u8string();

    // With no file there: exit status 1, a line saying the file would be created at the absolute
    // path, the code page line, why this place was chosen, and the one place looked at, marked as
    // used.
    const Startup missing = startUp({"--where", "mine.txt"});
    CHECK(missing.exitStatus == 1);
    CHECK(missing.output
          == "No friends file yet. Palkeep would create it at start: " + absolute + "\n"
              + codePageLine(codepage::chosen()) + "It was named on the command line.\nLooked at:\n  " + absolute
              + ": its folder, no friends file (used)\n");

    std::ofstream(folder.path() / "mine.txt") << "Ann\r\n";
    const Startup there = startUp({"--where", "mine.txt"});
    CHECK(there.exitStatus == 0);
    CHECK(there.output.rfind("Friends file: " + absolute + "\n", 0) == 0);

    // A plain run with a named file opens the windows on its absolute path and prints nothing.
    const Startup run = startUp({"mine.txt"});
    CHECK(run.openWindows);
    CHECK(run.location.path == absolute);
    CHECK(run.output.empty());

    const Startup noFolder = startUp({"--where", "nowhere/mine.txt"});
    CHECK(noFolder.exitStatus == 1);
    CHECK(noFolder.output.find("no such folder (used)") != std::string::npos);
    // Without --where the path is still kept, so the report for a missing folder can name the
    // absolute folder to create.
    const FriendsLocation named = startUp({"nowhere/mine.txt"}).location;
    CHECK(failureReport({FailureKind::FolderNotFound, named.path, {}}, named, currentHost())
              .find("create the folder " + (folder.path() / "nowhere").u8string())
          != std::string::npos);

    // The exit status is the search's answer, said by its first line: 0 for a friends file only.
    stdfs::create_directory(folder.path() / "folder.txt");
    const Startup folderThere = startUp({"--where", "folder.txt"});
    CHECK(folderThere.exitStatus == 1);
    CHECK(
        folderThere.output.rfind("No friends file: " + (folder.path() / "folder.txt").u8string() + " is a folder.\n", 0)
        == 0);
    stdfs::current_path(before);
}

#ifdef _WIN32
TEST_CASE("UNC and \\\\?\\ paths are kept as they are")
{
    for (const std::string path : {"\\\\server\\share\\Friends.txt", "\\\\?\\C:\\lists\\Friends.txt",
                                   "\\\\?\\UNC\\server\\share\\Friends.txt"}) {
        CAPTURE(path);
        CHECK(startUp({path}).location.path == path);
    }
}
#endif

namespace {

using palkeep::fs::testing::Call;
using palkeep::fs::testing::Op;
using palkeep::fs::testing::RecordingFileSystem;

bool made(const std::vector<Call>& calls, Op op, const std::string& target)
{
    // Tells whether the recorded calls hold this operation on this exact target.
    return std::find(calls.begin(), calls.end(), Call{op, target}) != calls.end();
}

// The look the search takes at a place itself: at the name, without following a link to it.
// Windows looks through links, except under Wine, whose Unix links may lead nowhere.
Op lookAtPlace()
{
#ifdef _WIN32
    return currentHost() == Host::Wine ? Op::LookAtLink : Op::Look;
#else
    return Op::LookAtLink;
#endif
}

#ifdef _WIN32
// Platform error codes for a refused access and for a failing device, handed to the recording file
// system as faults.
constexpr int refusedCode = ERROR_ACCESS_DENIED;
constexpr int diskErrorCode = ERROR_NOT_READY;
#else
constexpr int refusedCode = EACCES;
constexpr int diskErrorCode = EIO;
#endif

} // namespace

TEST_CASE("a start, a save and --where look at the disk through the file system given, which can fail each look")
{
    TempFolder folder;
    const std::string given = folder / "Friends.txt";
    writeBytes(given, "Ann\r\n");
    RecordingFileSystem files;

    // --where on a named file: made whole and looked at through the seam.
    files.start();
    const Startup where = startUp({"--where", given}, files);
    files.stop();
    CHECK(where.exitStatus == 0);
    const std::string path = where.location.path;
    REQUIRE(where.output.rfind("Friends file: " + path + "\n", 0) == 0);
    // The named file is made absolute through the file system given, not by the process directly.
    CHECK(made(files.calls(), Op::AbsolutePath, given));
    const auto look = std::find(files.calls().begin(), files.calls().end(), Call{lookAtPlace(), path});
    REQUIRE(look != files.calls().end());
    // The 1-based number of the look among the recorded calls. The runs below fail just that call,
    // which holds only while each run makes the same calls in the same order.
    const int lookNumber = static_cast<int>(look - files.calls().begin()) + 1;

    // The look refused: the file is neither said to be there nor to be missing, but unseen.
    files.start(lookNumber, palkeep::fs::testing::Fault::Fail, refusedCode);
    const Startup refused = startUp({"--where", given}, files);
    files.stop();
    // One fault fired, so the message below comes from the refused look and not from some other
    // call.
    CHECK(files.faultsFired() == 1);
    CHECK(refused.exitStatus == 1);
    CHECK(refused.output.rfind("No friends file to be seen: palkeep may not enter the folder ", 0) == 0);
    files.start(lookNumber, palkeep::fs::testing::Fault::Fail, refusedCode);
    // Without --where, a refused look still opens the windows, but the used place is marked Shut
    // and the file is not said to exist.
    const Startup unseen = startUp({given}, files);
    files.stop();
    CHECK(unseen.openWindows);
    REQUIRE(unseen.location.used());
    CHECK(unseen.location.used()->found == LookedAt::Found::Shut);
    CHECK_FALSE(unseen.location.exists());

    // A look that fails otherwise (a disk error) is said to have failed, and why: never that
    // nothing is there, nor that palkeep would create the file.
    files.start(lookNumber, palkeep::fs::testing::Fault::Fail, diskErrorCode);
    const Startup failedLook = startUp({"--where", given}, files);
    files.stop();
    CHECK(files.faultsFired() == 1);
    CHECK(failedLook.exitStatus == 1);
    // The message must carry the system's own reason for the code, so an empty reason would prove
    // nothing.
    const std::string reason = palkeep::fs::systemError(diskErrorCode, path).reason;
    REQUIRE_FALSE(reason.empty());
    CHECK(failedLook.output.rfind("No friends file to be seen: palkeep could not look at " + path + ": " + reason + "\n", 0)
          == 0);
    // A failed look must never lead to an offer to create the file over one that may be there.
    CHECK(failedLook.output.find("create") == std::string::npos);
    REQUIRE(failedLook.location.used());
    CHECK(failedLook.location.used()->found == LookedAt::Found::Unseen);

    // The windows' start and save go through the same file system.
    const Startup run = startUp({given}, files);
    REQUIRE(run.location.exists());
    // The controller gets the same recording file system, so its reads and writes show up among
    // the calls.
    Controller controller(run.location, files);
    files.start();
    (void)controller.start({});
    CHECK(made(files.calls(), Op::Open, path));
    (void)controller.add(u"Bob");
    files.start();
    (void)controller.save();
    files.stop();
    // The save appends Bob with the same CRLF line end as the existing line.
    CHECK(readBytes(given) == "Ann\r\nBob\r\n");
    CHECK(made(files.calls(), Op::Lock, path));
    // The save locks the file and writes through a scratch file, both through the file system
    // given.
    CHECK(std::any_of(files.calls().begin(), files.calls().end(),
                      [](const Call& call) { return call.op == Op::CreateScratch; }));
}

TEST_CASE("the search looks at the Wine prefixes and the places through the file system given")
{
#ifndef _WIN32
    // A home of its own, with its usual prefix and a launcher's.
    TempFolder home;
    const std::string wine = home / ".wine";
    const std::string list = wine + "/drive_c/Program Files/Microsoft Internet Gaming Zone/common/Friends.txt";
    stdfs::create_directories(stdfs::path(list).parent_path());
    writeBytes(list, "Ann\r\n");
    stdfs::create_directories(home.path() / "Games" / "game");
    // On other systems HOME points at a temporary home and WINEPREFIX is unset, so the search goes
    // to ~/.wine and the launcher folders under ~/Games.
    const EnvVar homeSet("HOME", home.path().c_str());
    const EnvVar noPrefix("WINEPREFIX", nullptr);
#endif
    RecordingFileSystem files;
    files.start();
    const Startup where = startUp({"--where"}, files);
    files.stop();
    const std::vector<Call>& calls = files.calls();
    REQUIRE_FALSE(where.location.lookedAt.empty());
    // Every place the search reports was looked at through the seam, with the look that does not
    // follow a link to the place.
    for (const LookedAt& place : where.location.lookedAt) {
        CAPTURE(place.path);
        CHECK(made(calls, lookAtPlace(), place.path));
    }
#ifndef _WIN32
    CHECK(where.exitStatus == 0);
    CHECK(where.location.path == list);
    CHECK(made(calls, Op::LookAtLink, wine));        // the way to the prefix, for a link that leads nowhere
    CHECK(made(calls, Op::Look, wine + "/drive_c")); // the prefix itself
    CHECK(made(calls, Op::List, home / "Games"));    // a launcher's prefixes
    CHECK(made(calls, Op::Look, home / "Games/game/drive_c"));

    // The look at the list refused: the search says what it could not see, and claims no file.
    // (In the prefix named, where the first look at the list itself is the place's.)
    const EnvVar prefixSet("WINEPREFIX", wine.c_str());
    files.start();
    (void)startUp({"--where"}, files);
    // `calls` refers to the file system's list, so it now holds the calls of the run just above.
    const auto lookAtList = std::find(calls.begin(), calls.end(), Call{Op::LookAtLink, list});
    REQUIRE(lookAtList != calls.end());
    // The next run fails that exact look at the list with a refused access.
    files.start(static_cast<int>(lookAtList - calls.begin()) + 1, palkeep::fs::testing::Fault::Fail, EACCES);
    const Startup refused = startUp({"--where"}, files);
    files.stop();
    CHECK(files.faultsFired() == 1);
    CHECK(refused.exitStatus == 1);
    // The refusal names the folder that could not be entered and the list it was on the way to,
    // and claims no file.
    CHECK(refused.output.rfind("No friends file to be seen: palkeep may not enter the folder "
                                   + stdfs::path(list).parent_path().string() + " on the way to " + list + "\n",
                               0)
          == 0);
#endif
}
