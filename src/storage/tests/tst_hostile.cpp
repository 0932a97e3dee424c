// Hostile situations on real files and folders. Each row loads the friends file, adds a
// name and saves, as the window would, and gives what the user is told and every file under
// the test folder afterwards: kind, mode, owner, bytes. A file the save should not touch
// therefore keeps its bytes, and nothing appears outside the friends folder.
#include "StoreFixture.h"

#ifndef _WIN32
#include "storage/FileSystemPosix.h"
#endif

#include <doctest/doctest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace palkeep;

namespace {

const std::string oldList = "Ann\r\n";
const std::string newList = "Ann\r\nBob\r\n";

// The test folder: "c" stands for drive C, "c/friends" is the friends folder, "out" is
// somewhere else the user keeps files.
struct Tree {
    TempFolder root;
    std::string driveC = root / "c";
    std::string folder = root / "c/friends";
    std::string friends = root / "c/friends/Friends.txt";
    std::string tempoo = root / "c/tempoo.txt";
    std::string victim = root / "out/victim";
    bool mounted = false;
    std::string skipped; // why a row could not be set up here

    Tree()
    {
        stdfs::create_directories(folder);
        stdfs::create_directories(root / "out");
        writeBytes(friends, oldList);
        writeBytes(victim, "keep me");
#ifndef _WIN32
        // Every folder on the way is open to a user without rights; the rows take rights away.
        for (const std::string& path : {root.path().string(), driveC, folder, root / "out"})
            ::chmod(path.c_str(), 0755);
        ::chmod(friends.c_str(), 0644);
        ::chmod(victim.c_str(), 0644);
#endif
    }
    ~Tree()
    {
#ifndef _WIN32
        if (mounted)
            ::umount(folder.c_str());
#endif
    }

    std::string path(const std::string& relative) const { return root / relative; }
};

std::string escaped(const std::string& bytes)
{
    std::string text;
    for (char c : bytes)
        text += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return text;
}

// One line per entry under the root that is not a folder, in path order:
// "path kind mode owner:group [links] bytes-or-target".
std::vector<std::string> listing(const Tree& tree)
{
    std::vector<std::string> lines;
    for (auto it = stdfs::recursive_directory_iterator(tree.root.path()); it != stdfs::recursive_directory_iterator(); ++it) {
        const stdfs::path& path = it->path();
        const auto status = stdfs::symlink_status(path);
        if (status.type() == stdfs::file_type::directory)
            continue;
        std::string line = path.lexically_relative(tree.root.path()).generic_string();
        if (status.type() == stdfs::file_type::symlink) {
            lines.push_back(line + " link " + stdfs::read_symlink(path).generic_string());
            continue;
        }
        const char* kind = status.type() == stdfs::file_type::regular ? " file"
            : status.type() == stdfs::file_type::fifo                 ? " fifo"
                                                                      : " other";
        line += kind;
#ifndef _WIN32
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.permissions()) & 07777);
        line += std::string(" ") + mode;
        struct stat st {};
        ::lstat(path.c_str(), &st);
        line += " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
#endif
        if (status.type() == stdfs::file_type::regular) {
            if (stdfs::hard_link_count(path) > 1)
                line += " x" + std::to_string(stdfs::hard_link_count(path));
            line += " \"" + escaped(readBytes(path.string())) + "\"";
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

#ifdef _WIN32
// Windows has no POSIX modes or owners: the lines are compared without them.
std::vector<std::string> withoutModes(std::vector<std::string> lines)
{
    for (std::string& line : lines) {
        std::string kept;
        std::size_t start = 0;
        while (start <= line.size()) {
            std::size_t end = line.find(' ', start);
            if (end == std::string::npos || line[start] == '"')
                end = line.size();
            const std::string word = line.substr(start, end - start);
            const bool mode = word.size() == 4 && word.find_first_not_of("01234567") == std::string::npos;
            const bool owner = word.find(':') != std::string::npos && word.find_first_not_of("0123456789:") == std::string::npos;
            if (!mode && !owner)
                kept += (kept.empty() ? "" : " ") + word;
            start = end + 1;
        }
        line = kept;
    }
    return lines;
}
#else
std::vector<std::string> withoutModes(std::vector<std::string> lines)
{
    return lines;
}
#endif

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += "\n" + line;
    return all;
}

std::string described(const Failure& failure)
{
    return std::to_string(failureNumber(failure.kind)) + " " + failure.reason;
}

// The load, the other program's work, and the save with the user's answers, told in short:
// "loaded N" or "load failed <number> <reason>"; then "asked to take it from <owner>, " and
// "asked, " and "asked where it went, " for the questions asked; then "saved", "save refused", "kept", "kept theirs",
// "save failed <number> <reason>" or "saved, not flushed: <reason>".
std::string loadAndSave(const std::string& friends, const std::function<void()>& meanwhile, bool answer, bool take)
{
    FriendTable table;
    LoadResult loaded = LoadFriends(table, friends, {});
    std::string told = loaded.failure ? "load failed " + described(*loaded.failure)
                                      : "loaded " + std::to_string(table.FriendCount);
    if (meanwhile)
        meanwhile();
    table.setSlot(++table.FriendCount, std::string("Bob"));
    bool asked = false;
    bool askedWhereGone = false;
    std::string owner;
    SaveQuestions questions;
    questions.replaceChanged = [&] {
        asked = true;
        return answer;
    };
    questions.writeWhereGone = [&] {
        askedWhereGone = true;
        return answer;
    };
    questions.takeFromOwner = [&](const std::string& name) {
        owner = name;
        return take;
    };
    const SaveResult saved = SaveFriends(table, friends, loaded, questions);
    told += "; ";
    if (!owner.empty())
        told += "asked to take it from " + owner + ", ";
    if (asked)
        told += "asked, ";
    if (askedWhereGone)
        told += "asked where it went, ";
    switch (saved.outcome) {
    case SaveOutcome::Saved:
        return told + "saved";
    case SaveOutcome::SavedNotFlushed:
        return told + "saved, not flushed: " + saved.failure->reason;
    case SaveOutcome::Failed:
        return told + "save failed " + described(*saved.failure);
    case SaveOutcome::Refused:
        return told + "save refused";
    case SaveOutcome::KeptChanged:
        return told + "kept";
    case SaveOutcome::KeptOwned:
        return told + "kept theirs";
    }
    return told;
}

#ifndef _WIN32
constexpr unsigned nobody = 65534;

// Runs `action` in a child process that has given up root, and returns what it wrote back.
std::string asNobody(const std::function<std::string()>& action)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string told = setgid(nobody) == 0 && setuid(nobody) == 0 ? action() : "could not become nobody";
        (void)!::write(pipeEnds[1], told.data(), told.size());
        _exit(0);
    }
    ::close(pipeEnds[1]);
    std::string told;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return told;
}

void giveTo(const std::string& path, unsigned user, unsigned group)
{
    REQUIRE(::lchown(path.c_str(), user, group) == 0);
}
#endif

struct Situation {
    const char* name;
    std::function<void(Tree&)> setup;
    std::string told;
    std::vector<std::string> after;
    std::function<void(Tree&)> meanwhile = {}; // another program's work between load and SAVE
    bool answer = false;                       // to "replace the changed file?"
    bool asNobody = false;                     // load and save as a user without rights
    bool needsRoot = false;                    // for the set-up (chown, mount)
    bool take = false;                         // to "take the file from its owner?"
};

const std::string friendsNew = "c/friends/Friends.txt file 0644 0:0 \"Ann\\r\\nBob\\r\\n\"";
const std::string friendsOld = "c/friends/Friends.txt file 0644 0:0 \"Ann\\r\\n\"";
const std::string victimKept = "out/victim file 0644 0:0 \"keep me\"";

// A scratch name as this system's saves draw them.
#ifdef _WIN32
const std::string staleScratch = ".Friends.txt.palkeep-AbC12345";
#else
const std::string staleScratch = ".Friends.txt.palkeep-AbC123";
#endif

} // namespace

TEST_CASE("hostile situations: the user is told, and no byte is lost or written elsewhere")
{
    const Situation table[] = {
        {"a stale scratch file is removed; other names and an old C:/tempoo.txt are left alone",
         [](Tree& t) {
             writeBytes(t.folder + "/" + staleScratch, "stale");
             writeBytes(t.folder + "/.Friends.txt.palkeep-AbC12345x", "not ours");
             writeBytes(t.folder + "/.Friends.txt.palkeep", "not ours");
             writeBytes(t.tempoo, "old temp");
#ifndef _WIN32
             ::chmod((t.folder + "/.Friends.txt.palkeep-AbC12345x").c_str(), 0644);
             ::chmod((t.folder + "/.Friends.txt.palkeep").c_str(), 0644);
             ::chmod(t.tempoo.c_str(), 0644);
             stdfs::create_symlink("../../out/victim", t.folder + "/.Friends.txt.palkeep-Link01");
#endif
         },
         "loaded 1; saved",
         {"c/friends/.Friends.txt.palkeep file 0644 0:0 \"not ours\"",
          "c/friends/.Friends.txt.palkeep-AbC12345x file 0644 0:0 \"not ours\"",
#ifndef _WIN32
          "c/friends/.Friends.txt.palkeep-Link01 link ../../out/victim",
#endif
          friendsNew,
          "c/tempoo.txt file 0644 0:0 \"old temp\"", victimKept}},
        {"the file changed by another program, and the user keeps it",
         {},
         "loaded 1; asked, kept",
         {"c/friends/Friends.txt file 0644 0:0 \"Zed\\r\\n\"", victimKept},
         [](Tree& t) { writeBytes(t.friends, "Zed\r\n"); }, // same size: only the bytes tell
         false},
        {"the file changed by another program, and the user replaces it",
         {},
         "loaded 1; asked, saved",
         {friendsNew, victimKept},
         [](Tree& t) { writeBytes(t.friends, "Zed\r\n"); },
         true},
#ifndef _WIN32
        {"a symbolic link at C:/tempoo.txt",
         [](Tree& t) { stdfs::create_symlink("../out/victim", t.tempoo); },
         "loaded 1; saved",
         {friendsNew, "c/tempoo.txt link ../out/victim", victimKept}},
        {"a hard link at C:/tempoo.txt",
         [](Tree& t) { stdfs::create_hard_link(t.victim, t.tempoo); },
         "loaded 1; saved",
         {friendsNew, "c/tempoo.txt file 0644 0:0 x2 \"keep me\"", "out/victim file 0644 0:0 x2 \"keep me\""}},
        {"a FIFO at C:/tempoo.txt",
         [](Tree& t) { REQUIRE(::mkfifo(t.tempoo.c_str(), 0644) == 0); },
         "loaded 1; saved",
         {friendsNew, "c/tempoo.txt fifo 0644 0:0", victimKept}},
        {"Friends.txt is a symbolic link: the file it leads to is replaced, the link stays",
         [](Tree& t) {
             stdfs::rename(t.friends, t.path("out/list"));
             ::chmod(t.path("out/list").c_str(), 0640);
             stdfs::create_symlink("../../out/list", t.friends);
         },
         "loaded 1; saved",
         {"c/friends/Friends.txt link ../../out/list", "out/list file 0640 0:0 \"Ann\\r\\nBob\\r\\n\"", victimKept}},
        {"Friends.txt is a FIFO: start-up does not wait for a writer",
         [](Tree& t) {
             stdfs::remove(t.friends);
             REQUIRE(::mkfifo(t.friends.c_str(), 0644) == 0);
         },
         "load failed 6 Not a regular file; save refused",
         {"c/friends/Friends.txt fifo 0644 0:0", victimKept}},
        {"Friends.txt leads to a device that never ends",
         [](Tree& t) {
             stdfs::remove(t.friends);
             stdfs::create_symlink("/dev/zero", t.friends);
         },
         "load failed 6 Not a regular file; save refused",
         {"c/friends/Friends.txt link /dev/zero", victimKept}},
        {"Friends.txt of mode 0600 stays private",
         [](Tree& t) { ::chmod(t.friends.c_str(), 0600); },
         "loaded 1; saved",
         {"c/friends/Friends.txt file 0600 0:0 \"Ann\\r\\nBob\\r\\n\"", victimKept}},
        {"Friends.txt of mode 0640 keeps its group",
         [](Tree& t) {
             giveTo(t.friends, 0, 12345);
             ::chmod(t.friends.c_str(), 0640);
         },
         "loaded 1; saved",
         {"c/friends/Friends.txt file 0640 0:12345 \"Ann\\r\\nBob\\r\\n\"", victimKept},
         {},
         false,
         false,
         true},
        {"the friends folder on another file system",
         [](Tree& t) {
             if (::mount("palkeep-test", t.folder.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
                 t.skipped = std::string("no tmpfs could be mounted: ") + std::strerror(errno);
                 return;
             }
             t.mounted = true;
             writeBytes(t.friends, oldList);
             ::chmod(t.friends.c_str(), 0644);
         },
         "loaded 1; saved",
         {friendsNew, victimKept},
         {},
         false,
         false,
         true},
        {"Friends.txt read-only to its own user: it loads, and SAVE is refused",
         [](Tree& t) {
             giveTo(t.folder, nobody, nobody);
             giveTo(t.friends, nobody, nobody);
             ::chmod(t.friends.c_str(), 0444);
         },
         "loaded 1; save failed 5 Permission denied",
         {"c/friends/Friends.txt file 0444 65534:65534 \"Ann\\r\\n\"", victimKept},
         {},
         false,
         true},
        {"Friends.txt the user may not read",
         [](Tree& t) { ::chmod(t.friends.c_str(), 0600); },
         "load failed 5 Permission denied; save refused",
         {"c/friends/Friends.txt file 0600 0:0 \"Ann\\r\\n\"", victimKept},
         {},
         false,
         true},
        {"a friends folder the user may not write",
         [](Tree& t) { ::chmod(t.friends.c_str(), 0666); },
         "loaded 1; asked to take it from root, save failed 5 Permission denied",
         {"c/friends/Friends.txt file 0666 0:0 \"Ann\\r\\n\"", victimKept},
         {},
         false,
         true,
         false,
         true},
        {"a friends folder the user may write but not read: saved, and told the flush failed",
         [](Tree& t) {
             ::chmod(t.folder.c_str(), 0733);
             ::chmod(t.friends.c_str(), 0666);
         },
         // The group could not be given to a file of this user's, so the group loses its rights.
         "loaded 1; asked to take it from root, saved, not flushed: Permission denied",
         {"c/friends/Friends.txt file 0606 65534:65534 \"Ann\\r\\nBob\\r\\n\"", victimKept},
         {},
         false,
         true,
         false,
         true},
        {"another user's file, saved by root: the owner and group are kept",
         [](Tree& t) { giveTo(t.friends, nobody, 12345); },
         "loaded 1; saved",
         {"c/friends/Friends.txt file 0644 65534:12345 \"Ann\\r\\nBob\\r\\n\"", victimKept},
         {},
         false,
         false,
         true},
        {"another user's file the user may change: asked first, and No leaves it theirs",
         [](Tree& t) {
             ::chmod(t.folder.c_str(), 0777);
             ::chmod(t.friends.c_str(), 0666);
         },
         "loaded 1; asked to take it from root, kept theirs",
         {"c/friends/Friends.txt file 0666 0:0 \"Ann\\r\\n\"", victimKept},
         {},
         false,
         true},
        {"another user's file the user may change: Yes makes it the user's",
         [](Tree& t) {
             ::chmod(t.folder.c_str(), 0777);
             ::chmod(t.friends.c_str(), 0666);
         },
         "loaded 1; asked to take it from root, saved",
         {"c/friends/Friends.txt file 0606 65534:65534 \"Ann\\r\\nBob\\r\\n\"", victimKept},
         {},
         false,
         true,
         false,
         true},
        {"Friends.txt links to a file removed since the start: on Yes the file is written again, the link stays",
         [](Tree& t) {
             stdfs::rename(t.friends, t.path("out/list"));
             stdfs::create_symlink("../../out/list", t.friends);
         },
         "loaded 1; asked where it went, saved",
         {"c/friends/Friends.txt link ../../out/list", "out/list file 0644 0:0 \"Ann\\r\\nBob\\r\\n\"", victimKept},
         [](Tree& t) { stdfs::remove(t.path("out/list")); },
         true},
        {"Friends.txt links into a folder removed since the start: folder not found, nothing written",
         [](Tree& t) {
             stdfs::create_directories(t.path("gone"));
             stdfs::rename(t.friends, t.path("gone/list"));
             stdfs::create_symlink("../../gone/list", t.friends);
         },
         "loaded 1; save failed 4 No such file or directory",
         {"c/friends/Friends.txt link ../../gone/list", victimKept},
         [](Tree& t) { stdfs::remove_all(t.path("gone")); }},
        {"Friends.txt removed while palkeep runs comes back on Yes with a new file's mode",
         [](Tree& t) { ::chmod(t.friends.c_str(), 0600); },
         "loaded 1; asked where it went, saved",
         {friendsNew, victimKept},
         [](Tree& t) { stdfs::remove(t.friends); },
         true},
        {"Friends.txt renamed in another letter case while palkeep runs: on No nothing is written",
         {},
         "loaded 1; asked where it went, kept",
         {"c/friends/FRIENDS.TXT file 0644 0:0 \"Ann\\r\\n\"", victimKept},
         [](Tree& t) { stdfs::rename(t.friends, t.path("c/friends/FRIENDS.TXT")); }},
#endif
    };

#ifndef _WIN32
    ::umask(022); // the mode a new file gets, as the rows give it
#endif
    for (const Situation& row : table) {
        const std::string situation = row.name;
        CAPTURE(situation);
        Tree tree;
#ifndef _WIN32
        if ((row.needsRoot || row.asNobody) && geteuid() != 0) {
            MESSAGE("skipped, needs root to set up: " << row.name);
            continue;
        }
#endif
        if (row.setup)
            row.setup(tree);
        if (!tree.skipped.empty()) {
            MESSAGE("skipped, " << tree.skipped << ": " << row.name);
            continue;
        }
        const std::function<void()> meanwhile = row.meanwhile ? [&] { row.meanwhile(tree); } : std::function<void()>();
        std::string told;
#ifndef _WIN32
        if (row.asNobody)
            told = asNobody([&] { return loadAndSave(tree.friends, meanwhile, row.answer, row.take); });
        else
#endif
            told = loadAndSave(tree.friends, meanwhile, row.answer, row.take);
        CHECK(told == row.told);
        CHECK(joined(withoutModes(listing(tree))) == joined(withoutModes(row.after)));
    }
}

#ifndef _WIN32

// Runs `writer` in another process and waits for it to end.
void inAnotherProcess(const std::function<void()>& writer)
{
    const pid_t other = fork();
    REQUIRE(other >= 0);
    if (other == 0) {
        writer();
        _exit(0);
    }
    int status = 0;
    REQUIRE(waitpid(other, &status, 0) == other);
    REQUIRE((WIFEXITED(status) && WEXITSTATUS(status) == 0));
}

// Two programs save at once, the first held up in the middle of writing its scratch file: the
// second's list went in meanwhile, so the first asks before it replaces it, and either way the
// file holds one list whole. Each keeps a scratch file of its own, which the other leaves alone.
TEST_CASE("overlapping saves: the one held up finds the other's list and asks; No keeps it, Yes replaces it")
{
    for (const bool answer : {false, true}) {
        CAPTURE(answer);
        Tree tree;
        int held[2];
        int go[2];
        REQUIRE(pipe(held) == 0);
        REQUIRE(pipe(go) == 0);
        const pid_t slow = fork();
        REQUIRE(slow >= 0);
        if (slow == 0) {
            FriendTable table;
            LoadResult loaded = LoadFriends(table, tree.friends, {});
            table.setSlot(++table.FriendCount, std::string("Slow"));
            Recording recording;
            fstest::setCallHook([&](const fstest::Call& call) {
                if (call.op != fstest::Op::Write)
                    return;
                char c = 'h';
                (void)!::write(held[1], &c, 1);
                (void)!::read(go[0], &c, 1);
            });
            int asked = 0;
            const SaveOutcome outcome = save(table, tree.friends, loaded, [&] {
                                            ++asked;
                                            return answer;
                                        }).outcome;
            const SaveOutcome expected = answer ? SaveOutcome::Saved : SaveOutcome::KeptChanged;
            _exit(outcome == expected && asked == 1 ? 0 : 1);
        }
        ::close(held[1]);
        char c;
        REQUIRE(::read(held[0], &c, 1) == 1); // the slow save has its scratch file open now

        FriendTable table;
        LoadResult loaded = LoadFriends(table, tree.friends, {});
        table.setSlot(++table.FriendCount, std::string("Fast"));
        CHECK(save(table, tree.friends, loaded).outcome == SaveOutcome::Saved);
        CHECK(readBytes(tree.friends) == "Ann\r\nFast\r\n");

        REQUIRE(::write(go[1], "g", 1) == 1);
        int status = 0;
        REQUIRE(waitpid(slow, &status, 0) == slow);
        CHECK((WIFEXITED(status) && WEXITSTATUS(status) == 0));
        const std::string kept = answer ? "Ann\\r\\nSlow\\r\\n" : "Ann\\r\\nFast\\r\\n";
        CHECK(joined(listing(tree)) == joined({"c/friends/Friends.txt file 0644 0:0 \"" + kept + "\"", victimKept}));
        for (int end : {held[0], go[0], go[1]})
            ::close(end);
    }
}

// Another program writes the file at the last moment: after the save checked it again, just
// before the swap. What the swap took out is not what was checked, so it goes back, whole, and
// the user decides.
TEST_CASE("a file written between the last check and the swap is swapped back, and the user asked")
{
    for (const bool answer : {false, true}) {
        CAPTURE(answer);
        Tree tree;
        FriendTable table;
        LoadResult loaded = LoadFriends(table, tree.friends, {});
        table.setSlot(++table.FriendCount, std::string("Bob"));
        int checks = 0;
        int asked = 0;
        SaveOutcome outcome;
        {
            Recording recording;
            fstest::setCallHook([&](const fstest::Call& call) {
                if (call.op == fstest::Op::Exchange && ++checks == 1)
                    inAnotherProcess([&] { writeBytes(tree.friends, "Zed\r\n"); });
            });
            outcome = save(table, tree.friends, loaded, [&] {
                          ++asked;
                          return answer;
                      }).outcome;
        }
        CHECK(asked == 1);
        CHECK(outcome == (answer ? SaveOutcome::Saved : SaveOutcome::KeptChanged));
        const std::string kept = answer ? "Ann\\r\\nBob\\r\\n" : "Zed\\r\\n";
        CHECK(joined(listing(tree)) == joined({"c/friends/Friends.txt file 0644 0:0 \"" + kept + "\"", victimKept}));
    }
}

// A save that runs holds its scratch file: another save's clean-up leaves it, and removes only
// a scratch file that no save holds.
TEST_CASE("a save's clean-up removes stale scratch files but never one a running save holds")
{
    Tree tree;
    writeBytes(tree.folder + "/" + staleScratch, "stale");
    std::string running;
    bool saved = false;
    {
        Recording recording;
        fstest::setCallHook([&](const fstest::Call& call) {
            if (call.op != fstest::Op::Write || !running.empty())
                return;
            running = call.target;
            // Another palkeep saves while this one writes.
            inAnotherProcess([&] {
                if (SaveFriends(tableOf({"Other"}), tree.friends).outcome != SaveOutcome::Saved)
                    _exit(1);
            });
            CHECK(stdfs::exists(running));
            CHECK_FALSE(stdfs::exists(tree.folder + "/" + staleScratch));
        });
        saved = SaveFriends(tableOf({"Mine"}), tree.friends, files()).outcome == SaveOutcome::Saved;
    }
    CHECK(saved);
    CHECK_FALSE(running.empty());
    CHECK(joined(listing(tree)) == joined({"c/friends/Friends.txt file 0644 0:0 \"Mine\\r\\n\"", victimKept}));
}

// Another palkeep saves, this file and another one in the same folder, while a save is held up
// between making its scratch file and locking it: neither clean-up takes the held save's file,
// and it completes. Each clean-up takes only its own file's leftovers. Both ways of making the
// file: without a name, and by name where the file system cannot do without.
TEST_CASE("a save held between making and locking its scratch file keeps it from another save's clean-up")
{
    for (const bool namedOnly : {false, true}) {
        CAPTURE(namedOnly);
        Tree tree;
        const std::string other = tree.folder + "/Other.txt";
        const std::string staleOwn = tree.folder + "/" + staleScratch;
        const std::string staleOther = tree.folder + "/.Other.txt.palkeep-AbC123";
        int paused = 0;
        const auto held = fs::posixFileSystem(
            [&] {
                ++paused;
                writeBytes(staleOwn, "stale");
                writeBytes(staleOther, "stale");
                inAnotherProcess([&] {
                    if (SaveFriends(tableOf({"Other"}), other).outcome != SaveOutcome::Saved)
                        _exit(1);
                });
                CHECK(stdfs::exists(staleOwn)); // not Other.txt's to clean up
                CHECK_FALSE(stdfs::exists(staleOther));
                inAnotherProcess([&] {
                    if (SaveFriends(tableOf({"Meanwhile"}), tree.friends).outcome != SaveOutcome::Saved)
                        _exit(1);
                });
                CHECK_FALSE(stdfs::exists(staleOwn));
            },
            namedOnly);
        CHECK(SaveFriends(tableOf({"Held"}), tree.friends, *held).outcome == SaveOutcome::Saved);
        CHECK(paused == 1);
        CHECK(readBytes(tree.friends) == "Held\r\n");
        CHECK(readBytes(other) == "Other\r\n");
        CHECK(namesIn(tree.folder) == "Friends.txt Other.txt");
    }
}

#endif
