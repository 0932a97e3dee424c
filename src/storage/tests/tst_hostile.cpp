// Hostile situations on real files and folders. Each row loads the friends file, adds a
// name and saves, as the window would, and gives what the user is told and every file under
// the test folder afterwards: kind, mode, owner, bytes. A file the save should not touch
// therefore keeps its bytes, and nothing appears outside the friends folder.
#include "SaveAnswering.h"
#include "StoreFixture.h"
#include "controller/FailureText.h"

#ifndef _WIN32
#include "storage/FileSystemPosix.h"
#endif

#include <doctest/doctest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>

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
        // The lock saves take turns by stays, empty; anything else in its place shows.
        if (status.type() == stdfs::file_type::directory || FriendsFolder::isEmptyLock(path))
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
    std::string told = std::to_string(failureNumber(failure.kind)) + " " + failureReason(failure);
    if (failure.refusal == Refusal::NotYours)
        told += " (not yours: " + ownerName(failure.owner) + ")";
    if (failure.refusal == Refusal::NoReplace)
        told += " (not to be replaced: " + ownerName(failure.owner) + ")";
    if (failure.refusal == Refusal::NoCreate)
        told += " (missing, not to be created: " + ownerName(failure.owner) + ")";
    return told;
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
    SaveAsking asking;
    asking.ask = [&](const SaveQuestion& question) {
        switch (question.kind) {
        case SaveQuestion::Kind::ReplaceChanged:
            asked = true;
            return answer;
        case SaveQuestion::Kind::WriteWhereGone:
            askedWhereGone = true;
            return answer;
        case SaveQuestion::Kind::TakeFromOwner:
            owner = ownerName(question.owner);
            return take;
        }
        return false;
    };
    const SaveResult saved = SaveFriends(table, friends, loaded, asking);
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
          friendsNew, "c/tempoo.txt file 0644 0:0 \"old temp\"", victimKept}},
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
        // Another's file the user may not write: the owner is named, and no question is asked,
        // since the save could not take the file without a rename the owner's mode forbids.
        {"another user's Friends.txt of mode 0644 in their folder: refused as not the user's, naming the owner",
         {},
         "loaded 1; save failed 5 Permission denied (not yours: root)",
         {friendsOld, victimKept},
         {},
         false,
         true},
        // In a folder the user may change, a new file can take its place: asked first, as for a
        // file the user may write.
        {"another user's Friends.txt of mode 0644 in a folder the user may change: asked, and No leaves it theirs",
         [](Tree& t) { ::chmod(t.folder.c_str(), 0777); },
         "loaded 1; asked to take it from root, kept theirs",
         {friendsOld, victimKept},
         {},
         false,
         true},
        // A sticky folder lets the user write root's list but not rename over it: said before any
        // question, as the folder's doing, never as a busy file or a bare refusal.
        {"another user's Friends.txt of mode 0666 in a sticky folder: refused as not to be replaced",
         [](Tree& t) {
             ::chmod(t.folder.c_str(), 01777);
             ::chmod(t.friends.c_str(), 0666);
         },
         "loaded 1; save failed 5 Operation not permitted (not to be replaced: root)",
         {"c/friends/Friends.txt file 0666 0:0 \"Ann\\r\\n\"", victimKept},
         {},
         false,
         true},
        // Nothing there, in root's folder: missing, with the folder's owner, and no names to lose.
        {"no Friends.txt in a folder of root's: missing, and not to be created",
         [](Tree& t) { stdfs::remove(t.friends); },
         "load failed 5 Permission denied (missing, not to be created: root); save refused",
         {victimKept},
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
        {"Friends.txt renamed in another letter case while palkeep runs: that spelling, which Wine reads, is saved",
         {},
         "loaded 1; saved",
         {"c/friends/FRIENDS.TXT file 0644 0:0 \"Ann\\r\\nBob\\r\\n\"", victimKept},
         [](Tree& t) { stdfs::rename(t.friends, t.path("c/friends/FRIENDS.TXT")); }},
        {"the folder made anew as Friends while palkeep runs: the list there is found, and on No kept",
         {},
         "loaded 1; asked, kept",
         {"c/Friends/Friends.txt file 0644 0:0 \"Zed\\r\\n\"", victimKept},
         [](Tree& t) {
             stdfs::remove_all(t.folder);
             stdfs::create_directory(t.path("c/Friends"));
             writeBytes(t.path("c/Friends/Friends.txt"), "Zed\r\n");
         }},
        {"the folder made anew as Friends while palkeep runs: on Yes the list there is replaced, no other folder made",
         {},
         "loaded 1; asked, saved",
         {"c/Friends/Friends.txt file 0644 0:0 \"Ann\\r\\nBob\\r\\n\"", victimKept},
         [](Tree& t) {
             stdfs::remove_all(t.folder);
             stdfs::create_directory(t.path("c/Friends"));
             writeBytes(t.path("c/Friends/Friends.txt"), "Zed\r\n");
         },
         true},
        {"a list created empty at start, then written as FRIENDS.TXT by another program: asked, and No keeps it",
         [](Tree& t) { stdfs::remove(t.friends); },
         "loaded 0; asked, kept",
         {"c/friends/FRIENDS.TXT file 0644 0:0 \"Zed\\r\\n\"", victimKept},
         [](Tree& t) {
             stdfs::remove(t.friends);
             writeBytes(t.path("c/friends/FRIENDS.TXT"), "Zed\r\n");
         }},
        {"a list created empty at start, then written as FRIENDS.TXT by another program: Yes writes that spelling only",
         [](Tree& t) { stdfs::remove(t.friends); },
         "loaded 0; asked, saved",
         {"c/friends/FRIENDS.TXT file 0644 0:0 \"Bob\\r\\n\"", victimKept},
         [](Tree& t) {
             stdfs::remove(t.friends);
             writeBytes(t.path("c/friends/FRIENDS.TXT"), "Zed\r\n");
         },
         true},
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
// second waits its turn (and tells its progress meanwhile), then finds the first's list in the
// file and asks before it replaces it; either way the file holds one list whole, and no
// scratch file is left.
TEST_CASE("overlapping saves take turns: the second finds the first's list and asks; No keeps it, Yes replaces it")
{
    for (const bool answer : {false, true}) {
        CAPTURE(answer);
        Tree tree;
        int held[2];
        int go[2];
        int waiting[2];
        REQUIRE(pipe(held) == 0);
        REQUIRE(pipe(go) == 0);
        REQUIRE(pipe(waiting) == 0);
        const pid_t first = fork();
        REQUIRE(first >= 0);
        if (first == 0) {
            ::close(waiting[1]);
            FriendTable table;
            LoadResult loaded = LoadFriends(table, tree.friends, {});
            table.setSlot(++table.FriendCount, std::string("First"));
            Recording recording;
            fstest::suite::setCallHook([&](const fstest::Call& call) {
                if (call.op != fstest::Op::Write)
                    return;
                char c = 'h';
                (void)!::write(held[1], &c, 1);
                (void)!::read(go[0], &c, 1);
            });
            int asked = 0;
            const SaveOutcome outcome = save(table, tree.friends, loaded, [&] {
                                            ++asked;
                                            return true;
                                        }).outcome;
            _exit(outcome == SaveOutcome::Saved && asked == 0 ? 0 : 1);
        }
        ::close(held[1]);
        char c;
        REQUIRE(::read(held[0], &c, 1) == 1); // the first save writes its scratch file now

        const pid_t second = fork();
        REQUIRE(second >= 0);
        if (second == 0) {
            FriendTable table;
            LoadResult loaded = LoadFriends(table, tree.friends, {});
            table.setSlot(++table.FriendCount, std::string("Second"));
            SaveAsking asking;
            int asked = 0;
            asking.ask = answeringChanged([&] {
                ++asked;
                return answer;
            });
            bool told = false;
            asking.progress = [&](std::uint64_t done, std::uint64_t) {
                if (done == 0 && !told) // before it reads a byte: waiting for its turn
                    told = ::write(waiting[1], "w", 1) == 1;
            };
            const SaveOutcome outcome = SaveFriends(table, tree.friends, loaded, asking).outcome;
            const SaveOutcome expected = answer ? SaveOutcome::Saved : SaveOutcome::KeptChanged;
            _exit(outcome == expected && asked == 1 && told ? 0 : 1);
        }
        ::close(waiting[1]);
        // The second waits for the first's turn to end (or, should it not, has ended).
        CHECK(::read(waiting[0], &c, 1) == 1);
        CHECK(readBytes(tree.friends) == "Ann\r\n");

        CHECK(::write(go[1], "g", 1) == 1); // the first goes on in any case, and ends
        for (const pid_t saver : {first, second}) {
            int status = 0;
            REQUIRE(waitpid(saver, &status, 0) == saver);
            CHECK((WIFEXITED(status) && WEXITSTATUS(status) == 0));
        }
        const std::string kept = answer ? "Ann\\r\\nSecond\\r\\n" : "Ann\\r\\nFirst\\r\\n";
        CHECK(joined(listing(tree)) == joined({"c/friends/Friends.txt file 0644 0:0 \"" + kept + "\"", victimKept}));
        for (int end : {held[0], go[0], go[1], waiting[0]})
            ::close(end);
    }
}

// What one of several palkeeps saving at once told: its outcome, whether it was asked, and
// the last name of the list it found in the file when it was asked.
struct SaverReport {
    int saver = -1;
    SaveOutcome outcome = SaveOutcome::Failed;
    SaveStep step = SaveStep::Looking;
    int asked = 0;
    std::string found;
};

// The last name of the list in the file at path.
std::string lastNameIn(const std::string& path)
{
    const std::string bytes = readBytes(path);
    const std::size_t end = bytes.rfind("\r\n");
    const std::size_t start = end == std::string::npos || end == 0 ? std::string::npos : bytes.rfind("\r\n", end - 1);
    return end == std::string::npos
        ? std::string()
        : bytes.substr(start == std::string::npos ? 0 : start + 2, end - (start == std::string::npos ? 0 : start + 2));
}

// Several palkeeps, each with the same large list loaded and a name of its own added, press
// SAVE together, each answering the changed-file question its own way, beside a program that
// keeps a core busy. They take turns: the first saves without a question, each later one finds
// the list saved last and asks. So the file ends with the first save's list, or the last
// Yes's; no No lands, no list that landed is replaced without a question, and no scratch file
// is left.
TEST_CASE("several saves at once take turns: the file ends with the first list or the last Yes's, and nothing else")
{
    const pid_t hog = fork();
    REQUIRE(hog >= 0);
    if (hog == 0) {
        for (volatile unsigned long spin = 0;; ++spin) {
        }
    }
    const std::vector<std::vector<bool>> mixes = {
        {false, false, false},      {true, true, true},         {true, false, true, false},
        {false, true, false, true}, {true, true, false, false}, {false, false, true, true},
    };
    for (int round = 0; round < 2; ++round) {
        for (const std::vector<bool>& answers : mixes) {
            CAPTURE(round);
            CAPTURE(answers.size());
            Tree tree;
            std::string big;
            for (int i = 1; i <= 60; ++i)
                big += "Name" + std::to_string(i) + std::string(32 * 1024, 'x') + "\r\n";
            writeBytes(tree.friends, big);
            int start[2];
            int reports[2];
            REQUIRE(pipe(start) == 0);
            REQUIRE(pipe(reports) == 0);
            std::vector<pid_t> savers;
            for (std::size_t k = 0; k < answers.size(); ++k) {
                const pid_t saver = fork();
                REQUIRE(saver >= 0);
                if (saver == 0) {
                    ::close(start[1]);
                    FriendTable table;
                    LoadResult loaded = LoadFriends(table, tree.friends, {});
                    table.setSlot(++table.FriendCount, "Saver" + std::to_string(k));
                    SaverReport report;
                    report.saver = static_cast<int>(k);
                    SaveAsking asking;
                    asking.ask = answeringChanged([&] {
                        ++report.asked;
                        const std::string name = lastNameIn(tree.friends);
                        report.found = name.rfind("Saver", 0) == 0 && name.size() < 10 ? name : "another";
                        return bool(answers[k]);
                    });
                    char c;
                    (void)!::read(start[0], &c, 1); // all go when the start pipe closes
                    const SaveResult result = SaveFriends(table, tree.friends, loaded, asking);
                    const std::string line = std::to_string(k) + " " + std::to_string(int(result.outcome)) + " "
                        + std::to_string(int(result.step)) + " " + std::to_string(report.asked) + " "
                        + (report.found.empty() ? "-" : report.found) + "\n";
                    (void)!::write(reports[1], line.data(), line.size());
                    _exit(0);
                }
                savers.push_back(saver);
            }
            ::close(start[0]);
            ::close(reports[1]);
            ::close(start[1]); // go
            for (const pid_t saver : savers) {
                int status = 0;
                REQUIRE(waitpid(saver, &status, 0) == saver);
                CHECK((WIFEXITED(status) && WEXITSTATUS(status) == 0));
            }
            std::string told;
            char buffer[256];
            for (ssize_t n; (n = ::read(reports[0], buffer, sizeof buffer)) > 0;)
                told.append(buffer, static_cast<std::size_t>(n));
            ::close(reports[0]);
            CAPTURE(told);

            std::vector<SaverReport> all;
            std::istringstream lines(told);
            for (SaverReport r; lines >> r.saver;) {
                int outcome = 0;
                int step = 0;
                lines >> outcome >> step >> r.asked >> r.found;
                r.outcome = static_cast<SaveOutcome>(outcome);
                r.step = static_cast<SaveStep>(step);
                all.push_back(r);
            }
            REQUIRE(all.size() == answers.size());
            const std::string last = lastNameIn(tree.friends);
            int unasked = 0;
            for (const SaverReport& r : all) {
                CAPTURE(r.saver);
                const std::string name = "Saver" + std::to_string(r.saver);
                const bool seen = std::any_of(all.begin(), all.end(),
                                              [&](const SaverReport& o) { return o.found == name; });
                // How many later saves found this list and replaced it.
                const auto replacedBy = std::count_if(all.begin(), all.end(), [&](const SaverReport& o) {
                    return o.found == name && o.outcome == SaveOutcome::Saved;
                });
                if (r.asked == 0) {
                    ++unasked; // the first turn: nothing had changed
                    CHECK(r.outcome == SaveOutcome::Saved);
                } else {
                    CHECK(r.asked == 1);
                    CHECK(r.found.rfind("Saver", 0) == 0); // the list a save before it landed
                    CHECK(r.outcome == (answers[r.saver] ? SaveOutcome::Saved : SaveOutcome::KeptChanged));
                }
                if (r.outcome == SaveOutcome::Saved) {
                    // A list that landed is the last, or was found and replaced by exactly one
                    // later save, which asked: the lists that landed form one chain.
                    CHECK(replacedBy == (name == last ? 0 : 1));
                } else {
                    CHECK(name != last); // a No never lands
                    CHECK_FALSE(seen);
                }
            }
            CHECK(unasked == 1);
            CHECK(readBytes(tree.friends).substr(0, big.size()) == big); // one whole list
            CHECK(namesIn(tree.folder) == ".Friends.txt.palkeep-lock Friends.txt");
        }
    }
    ::kill(hog, SIGKILL);
    waitpid(hog, nullptr, 0);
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
            fstest::suite::setCallHook([&](const fstest::Call& call) {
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

// Two other programs at the last moment: one writes the file just before the swap, so the save
// swaps back; the other replaces the file just before that swap back. The swap back then brings
// the second one's file out under the scratch name, which is not the list this save wrote, so
// it is kept there, not removed as the save's own, and the user is told where.
TEST_CASE("a swap back that brings out someone else's file keeps it: no file but the save's own is removed")
{
    Tree tree;
    FriendTable table;
    LoadResult loaded = LoadFriends(table, tree.friends, {});
    table.setSlot(++table.FriendCount, std::string("Bob"));
    int exchanges = 0;
    SaveResult result;
    {
        Recording recording;
        fstest::suite::setCallHook([&](const fstest::Call& call) {
            if (call.op != fstest::Op::Exchange)
                return;
            if (++exchanges == 1) {
                inAnotherProcess([&] { writeBytes(tree.friends, "Zed\r\n"); });
            } else if (exchanges == 2) {
                inAnotherProcess([&] {
                    writeBytes(tree.path("c/late"), "Late\r\n");
                    stdfs::rename(tree.path("c/late"), tree.friends);
                });
            }
        });
        result = save(table, tree.friends, loaded, [] { return true; });
    }
    CHECK(exchanges == 2);
    CHECK(result.outcome == SaveOutcome::Failed);
    CHECK(result.step == SaveStep::OthersFileKept);
    CHECK(result.holds == FileHolds::OtherList); // the first one's, put back: not this save's list
    REQUIRE(result.failure);
    const std::string kept = result.failure->path;
    CHECK(kept.rfind(tree.folder + "/.Friends.txt.palkeep-", 0) == 0);
    CHECK(joined(listing(tree))
          == joined({"c/friends/" + fs::nameOf(kept) + " file 0644 0:0 \"Late\\r\\n\"",
                     "c/friends/Friends.txt file 0644 0:0 \"Zed\\r\\n\"", victimKept}));
}

// A save's clean-up removes the scratch files no save holds, and runs in the save's turn: another
// palkeep saving the same list meanwhile waits for that turn, gives up after a few seconds, and
// touches nothing, so the running save's scratch file stays.
TEST_CASE("a save's clean-up removes stale scratch files but never one a running save holds")
{
    Tree tree;
    writeBytes(tree.folder + "/" + staleScratch, "stale");
    std::string running;
    bool saved = false;
    {
        Recording recording;
        fstest::suite::setCallHook([&](const fstest::Call& call) {
            if (call.op != fstest::Op::Write || !running.empty())
                return;
            running = call.target;
            CHECK_FALSE(stdfs::exists(tree.folder + "/" + staleScratch));
            // Another palkeep saves while this one writes.
            inAnotherProcess([&] {
                const SaveResult other = saveOver(tableOf({"Other"}), tree.friends);
                if (other.outcome != SaveOutcome::Failed || other.step != SaveStep::OtherSaving)
                    _exit(1);
            });
            CHECK(stdfs::exists(running));
            std::vector<std::string> expected = {".Friends.txt.palkeep-lock", fs::nameOf(running), "Friends.txt"};
            std::sort(expected.begin(), expected.end());
            CHECK(namesIn(tree.folder) == expected[0] + " " + expected[1] + " " + expected[2]);
        });
        saved = saveOver(tableOf({"Mine"}), tree.friends, files()).outcome == SaveOutcome::Saved;
    }
    CHECK(saved);
    CHECK_FALSE(running.empty());
    CHECK(joined(listing(tree)) == joined({"c/friends/Friends.txt file 0644 0:0 \"Mine\\r\\n\"", victimKept}));
}

// A save held up between making its scratch file and locking it, while other palkeeps save this
// file and another one in the same folder: the save of the other file cleans up only its own
// file's leftovers, and the save of this file waits for the held one's turn and gives up, so
// no clean-up takes the held save's file, and it completes. Both ways of making the file:
// without a name, and by name where the file system cannot do without, also on a disk that
// shows every file with all permission bits (NTFS, exFAT, FAT), where the clean-up cannot
// tell a fresh file from a leftover by its bits.
TEST_CASE("a save held between making and locking its scratch file keeps it from another save's clean-up")
{
    struct Way {
        bool namedOnly;
        bool allBits;
    };
    for (const Way way : {Way{false, false}, Way{true, false}, Way{true, true}}) {
        CAPTURE(way.namedOnly);
        CAPTURE(way.allBits);
        Tree tree;
        const std::string other = tree.folder + "/Other.txt";
        const std::string staleOwn = tree.folder + "/" + staleScratch;
        const std::string staleOther = tree.folder + "/.Other.txt.palkeep-AbC123";
        int paused = 0;
        const auto held = fs::posixFileSystem(
            [&] {
                ++paused;
                std::vector<std::string> fresh; // the held save's own file, still unlocked
                for (const auto& entry : stdfs::directory_iterator(tree.folder)) {
                    if (entry.path().filename().string().rfind(".Friends.txt.palkeep-", 0) == 0
                        && !FriendsFolder::isEmptyLock(entry.path()))
                        fresh.push_back(entry.path().string());
                }
                if (way.allBits) {
                    for (const std::string& file : fresh)
                        ::chmod(file.c_str(), 0777);
                }
                writeBytes(staleOwn, "stale");
                writeBytes(staleOther, "stale");
                inAnotherProcess([&] {
                    if (saveOver(tableOf({"Other"}), other).outcome != SaveOutcome::Saved)
                        _exit(1);
                });
                CHECK(stdfs::exists(staleOwn)); // not Other.txt's to clean up
                CHECK_FALSE(stdfs::exists(staleOther));
                inAnotherProcess([&] {
                    if (saveOver(tableOf({"Meanwhile"}), tree.friends).step != SaveStep::OtherSaving)
                        _exit(1);
                });
                CHECK(stdfs::exists(staleOwn)); // not the waiting save's turn to clean up
                for (const std::string& file : fresh)
                    CHECK(stdfs::exists(file));
            },
            way.namedOnly);
        CHECK(saveOver(tableOf({"Held"}), tree.friends, *held).outcome == SaveOutcome::Saved);
        CHECK(paused == 1);
        CHECK(readBytes(tree.friends) == "Held\r\n");
        CHECK(readBytes(other) == "Other\r\n");
        // The leftover made during the held save goes with the next save's clean-up.
        CHECK(saveOver(tableOf({"Next"}), tree.friends).outcome == SaveOutcome::Saved);
        CHECK(namesIn(tree.folder) == ".Friends.txt.palkeep-lock .Other.txt.palkeep-lock Friends.txt Other.txt");
    }
}

#endif
