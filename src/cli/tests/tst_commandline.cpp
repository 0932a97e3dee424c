// The arguments, read the same way by both programs before any window exists.
#include <doctest/doctest.h>

#include "cli/CommandLine.h"
#include "controller/ConsoleReport.h"
#include "controller/FileBoxes.h"

#include "TempFolder.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace palkeep;
using Action = CommandLine::Action;

TEST_CASE("arguments are read the GNU way")
{
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::string file;
        std::string error;
    };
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
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += "[" + argument + "]";
        CAPTURE(shown);
        const CommandLine line = parseCommandLine(c.arguments);
        CHECK(line.action == c.action);
        CHECK(line.file == c.file);
        CHECK(line.error == c.error);
        CHECK(line.codePage == 0);
    }
}

TEST_CASE("--code-page names a code page palkeep knows, or nothing runs")
{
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
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += "[" + argument + "]";
        CAPTURE(shown);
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
    const std::string name = "palkeep.exe";
#else
    const std::string name = "palkeep";
#endif
    const Startup help = startUp({"--help"});
    CHECK_FALSE(help.openWindows);
    CHECK(help.exitStatus == 0);
#ifdef _WIN32
    CHECK(help.output.rfind("Usage: " + name + " [/code-page=N] [FILE]\n", 0) == 0);
#else
    CHECK(help.output.rfind("Usage: " + name + " [--code-page=N] [FILE]\n", 0) == 0);
#endif
    for (const char* named : {"FILE", "--where", "--version", "--help", "code-page=N"})
        CHECK_MESSAGE(help.output.find(named) != std::string::npos, named);
#ifndef _WIN32
    CHECK(help.output.find("WINEPREFIX") != std::string::npos);
#endif
    CHECK(help.errors.empty());

    // Every line fits a terminal of 80 columns.
    std::size_t lineStart = 0;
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
    CHECK(wrong.errors == name + ": unrecognized option '--bogus'\nTry '" + name + " --help' for more information.\n");
}

TEST_CASE("a named friends file is used as given, relative to the current folder")
{
    TempFolder folder;
    const stdfs::path before = stdfs::current_path();
    stdfs::current_path(folder.path());
    const std::string absolute = (folder.path() / "mine.txt").u8string();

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

    const Startup run = startUp({"mine.txt"});
    CHECK(run.openWindows);
    CHECK(run.location.path == absolute);
    CHECK(run.output.empty());

    const Startup noFolder = startUp({"--where", "nowhere/mine.txt"});
    CHECK(noFolder.exitStatus == 1);
    CHECK(noFolder.output.find("no such folder (used)") != std::string::npos);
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
