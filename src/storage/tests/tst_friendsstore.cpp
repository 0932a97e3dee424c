// Loading and saving the real friends file: what each call does, in which order and on
// which file, and what a failure, a short write or an interruption of any one leaves behind.
#include "SaveAnswering.h"
#include "StoreFixture.h"
#include "controller/FailureText.h"
#include "storage/FriendsFile.h"

#ifndef _WIN32
#include "storage/FileSystemPosix.h"
#endif

#include <doctest/doctest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace palkeep;

namespace {

int countOf(const std::vector<fstest::Call>& calls, fstest::Op op)
{
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const fstest::Call& c) { return c.op == op; }));
}

const std::string scratchStem = "/.Friends.txt.palkeep-";

// The scratch file a recorded save wrote, from its first write.
std::string scratchOf(const std::vector<fstest::Call>& calls)
{
    for (const fstest::Call& call : calls) {
        if (call.op == fstest::Op::Write)
            return call.target;
    }
    return {};
}

} // namespace

TEST_CASE("a missing friends file is created empty and loads as an empty list")
{
    FriendsFolder drive;
    FriendTable table;
    bool shown = false;
    const LoadResult result = LoadFriends(table, drive.friends, [&] { shown = true; });
    CHECK(result.complete());
    CHECK(table.FriendCount == 0);
    CHECK_FALSE(shown);
    CHECK(readBytes(drive.friends) == "");
}

TEST_CASE("fields load in file order, the window showing once before the first")
{
    FriendsFolder drive;
    writeBytes(drive.friends, "Ann\r\nSmith, John\r\n\"Doe, Jane\"");
    FriendTable table;
    int shown = 0;
    int countWhenShown = -1;
    const LoadResult result = LoadFriends(table, drive.friends, [&] {
        ++shown;
        countWhenShown = table.FriendCount;
    });
    CHECK(result.complete());
    CHECK(result.fieldsRead == 4);
    CHECK(shown == 1);
    CHECK(countWhenShown == 0);
    REQUIRE(table.FriendCount == 4);
    CHECK(*table.slot(2) == "Smith");
    CHECK(*table.slot(3) == "John");
    CHECK(*table.slot(4) == "Doe, Jane");
}

TEST_CASE("a load stops at the start of a 101st field, however long, and the save is refused")
{
    FriendsFolder drive;
    const std::string bytes = numberedNames(100) + std::string(1 << 20, 'x');
    writeBytes(drive.friends, bytes);
    FriendTable table;
    Recording recording;
    LoadResult result = load(drive.friends, table);
    CHECK(countOf(recording.calls(), fstest::Op::Read) == 1); // one buffer: the 1 MiB field is not read
    REQUIRE(result.failure);
    CHECK(result.failure->kind == FailureKind::IndexOutOfRange);
    CHECK(table.FriendCount == 100);
    CHECK(*table.slot(100) == "Friend100");

    bool asked = false;
    CHECK(save(table, drive.friends, result, [&] { return asked = true; }).outcome == SaveOutcome::Refused);
    CHECK_FALSE(asked);
    CHECK(readBytes(drive.friends) == bytes);
}

TEST_CASE("a load that fails part way keeps what it read, and counts it")
{
    FriendsFolder drive;
    const std::string name(40000, 'a');
    writeBytes(drive.friends, name + "\r\n" + name + "\r\n" + name);
    FriendTable table;
    LoadResult result;
    {
        Recording recording(4, fstest::Fault::Fail, diskFull); // create, open, read, read
        result = load(drive.friends, table);
        REQUIRE(recording.calls().size() >= 4);
        CHECK(recording.calls()[3].op == fstest::Op::Read);
    }
    REQUIRE(result.failure);
    CHECK(result.fieldsRead == 1);
    CHECK(table.FriendCount == 1);
#ifndef _WIN32
    CHECK(result.failure->reason == "No space left on device");
#endif
}

TEST_CASE("a file that grows while it loads is read only up to the size it had when opened")
{
    FriendsFolder drive;
    writeBytes(drive.friends, "Ann\r\n");
    FriendTable table;
    LoadResult result;
    {
        Recording recording;
        bool grown = false;
        fstest::suite::setCallHook([&](const fstest::Call& call) {
            if (call.op == fstest::Op::Read && !std::exchange(grown, true))
                std::ofstream(drive.friends, std::ios::binary | std::ios::app) << std::string(100000, 'x');
        });
        result = load(drive.friends, table);
    }
    CHECK(result.complete());
    CHECK(result.size == 5);
    REQUIRE(table.FriendCount == 1);
    CHECK(*table.slot(1) == "Ann");
}

TEST_CASE("load failures name the kind and the path")
{
    const struct {
        const char* situation;
        FailureKind kind;
    } table[] = {
        {"folder missing", FailureKind::FolderNotFound},
        {"friends file is a folder", FailureKind::OtherFileFailure},
        {"part of the path is a file", FailureKind::FolderNotFound},
    };
    for (const auto& row : table) {
        CAPTURE(row.situation);
        FriendsFolder drive;
        std::string path = drive.friends;
        if (row.kind == FailureKind::OtherFileFailure) {
            stdfs::create_directory(path);
        } else if (std::strcmp(row.situation, "folder missing") == 0) {
            stdfs::remove(drive.folder);
        } else {
            writeBytes(drive.folder + "/plain", "x");
            path = drive.folder + "/plain/Friends.txt";
        }
        FriendTable friends;
        const LoadResult result = load(path, friends);
        REQUIRE(result.failure);
        CHECK(result.failure->kind == row.kind);
        CHECK(result.failure->path == path);
        CHECK_FALSE(failureReason(*result.failure).empty()); // the system's words, or what was found there
        CHECK(friends.FriendCount == 0);
    }
}

TEST_CASE("a save replaces the file whole and leaves nothing else in the folder")
{
    FriendsFolder drive;
    writeBytes(drive.friends, "Old\r\n");
    const FriendTable table = tableOf({"Ann", "", " Bob "});
    for (int save = 1; save <= 2; ++save) { // a second save writes the same bytes again
        CAPTURE(save);
        CHECK(saveOver(table, drive.friends, files()).outcome == SaveOutcome::Saved);
        CHECK(readBytes(drive.friends) == "Ann\r\n\r\n\" Bob \"\r\n");
        CHECK(drive.others() == "");
    }
    CHECK(saveOver(FriendTable(), drive.friends, files()).outcome == SaveOutcome::Saved);
    CHECK(readBytes(drive.friends) == "");
}

#ifndef _WIN32
// Off Windows a backslash is part of a name, not a folder: the new list is written beside it.
TEST_CASE("a friends file whose name holds a backslash is saved in its own folder")
{
    FriendsFolder drive;
    const std::string named = drive.folder + "/my\\list.txt";
    writeBytes(named, "Old\r\n");
    CHECK(saveOver(tableOf({"Ann"}), named, files()).outcome == SaveOutcome::Saved);
    CHECK(readBytes(named) == "Ann\r\n");
    CHECK(namesIn(drive.folder) == ".my\\list.txt.palkeep-lock my\\list.txt"); // and the lock saves take turns by
}
#endif

TEST_CASE("a load and a save tell how far they have come, up to the whole")
{
    FriendsFolder drive;
    FriendTable table;
    for (int k = 1; k <= 100; ++k)
        table.setSlot(++table.FriendCount, std::string(10000, char('a' + k % 26)));
    REQUIRE(saveOver(table, drive.friends, files()).outcome == SaveOutcome::Saved);
    const std::uint64_t size = readBytes(drive.friends).size();

    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    const Progress progress = [&](std::uint64_t done, std::uint64_t total) { told.emplace_back(done, total); };
    auto checkTold = [&](std::uint64_t whole) {
        REQUIRE(told.size() > 1); // in pieces, not only at the end
        for (std::size_t i = 0; i < told.size(); ++i) {
            CAPTURE(i);
            CHECK(told[i].second == whole);
            CHECK(told[i].first <= whole);
            if (i > 0)
                CHECK(told[i].first > told[i - 1].first);
        }
        CHECK(told.back().first == whole);
    };

    FriendTable loaded;
    LoadResult result = LoadFriends(loaded, drive.friends, {}, files(), progress);
    REQUIRE(result.complete());
    checkTold(size);

    // A checked save reads the old file three times (before, just before the swap, and what the
    // swap took out; where it cannot swap, the third is counted done at the end), looks through
    // the names and writes the new file once.
    told.clear();
    SaveAsking asking;
    asking.progress = progress;
    REQUIRE(SaveFriends(loaded, drive.friends, result, asking, files()).outcome == SaveOutcome::Saved);
    checkTold(3 * size + writingWork(loaded));
}

TEST_CASE("one long name is looked through, hashed and written in pieces, each told, and reads back as saved")
{
    // A name far longer than any piece the windows can wait for between two paints.
    FriendsFolder drive;
    const std::string name = "Z" + std::string(1024 * 1024, 'n');
    const std::uint64_t whole = writingWork(tableOf({name}));
    std::vector<std::uint64_t> told;
    SaveAsking asking;
    asking.progress = [&](std::uint64_t done, std::uint64_t total) {
        CHECK(total == whole);
        told.push_back(done);
    };
    LoadResult loaded; // nothing there yet: the save only writes
    REQUIRE(SaveFriends(tableOf({name}), drive.friends, loaded, asking, files()).outcome == SaveOutcome::Saved);
    REQUIRE(told.size() > 4);
    CHECK(told.back() == whole);
    for (std::size_t i = 0; i < told.size(); ++i) {
        CAPTURE(i);
        CHECK(told[i] - (i > 0 ? told[i - 1] : 0) <= name.size() / 4);
    }

    // What the save says it wrote is what a load then reads: the next save asks nothing.
    FriendTable again;
    const LoadResult reread = load(drive.friends, again);
    REQUIRE(reread.complete());
    CHECK(*again.slot(1) == name);
    CHECK(reread.size == loaded.size);
    CHECK(reread.hash == loaded.hash);
}

TEST_CASE("a long name is looked through before its first byte is written, a piece at a time, each told")
{
    // Only its last byte tells that it goes in quotes, so all of it is looked at before the
    // first byte goes out: the windows, kept painting from the progress, must hear of that too.
    FriendsFolder drive;
    const std::string name = std::string(8 * 1024 * 1024, 'n') + ",";
    struct CountingWrites : fstest::ProxyFileSystem {
        using ProxyFileSystem::ProxyFileSystem;
        std::uint64_t written = 0;
        fs::Result<std::size_t> write(const fs::File& file, const char* data, std::size_t size) override
        {
            fs::Result<std::size_t> wrote = ProxyFileSystem::write(file, data, size);
            if (wrote)
                written += *wrote;
            return wrote;
        }
    } counting(files());
    struct Told {
        std::uint64_t done;
        std::uint64_t written; // by the file system, by then
    };
    std::vector<Told> told;
    SaveAsking asking;
    asking.progress = [&](std::uint64_t done, std::uint64_t) { told.push_back({done, counting.written}); };
    LoadResult nothingThere;
    REQUIRE(SaveFriends(tableOf({name}), drive.friends, nothingThere, asking, counting).outcome == SaveOutcome::Saved);
    CHECK(readBytes(drive.friends) == "\"" + name + "\"\r\n");

    const auto beforeFirstByte = std::count_if(told.begin(), told.end(), [](const Told& t) { return t.written == 0; });
    CHECK(beforeFirstByte >= static_cast<std::ptrdiff_t>(name.size() / scanPiece));
    // No more than a piece is looked through, or written, between two calls.
    for (std::size_t i = 1; i < told.size(); ++i) {
        CAPTURE(i);
        CHECK(told[i].done - told[i - 1].done <= scanPiece);
        CHECK(told[i].written - told[i - 1].written <= scanPiece);
    }
}

TEST_CASE("a large old list swapped out is given back a piece at a time, each told, before it goes")
{
#ifdef _WIN32
    MESSAGE("skipped: a Windows save replaces the old file, which the system lets go of");
#else
    // Freed at once, a large file stops the windows painting while the disk lets go of it.
    FriendsFolder drive;
    writeBytes(drive.friends, std::string(70 * 1024 * 1024, 'o') + "\r\n");
    FriendTable table;
    LoadResult loaded = load(drive.friends, table);
    REQUIRE(loaded.complete());
    struct Shrinks : fstest::ProxyFileSystem {
        using ProxyFileSystem::ProxyFileSystem;
        std::vector<std::uint64_t> sizes;
        int toldSince = 0;
        std::vector<int> toldBefore; // progress calls since the last piece, at each piece
        fs::Status shrink(const std::string& path, std::uint64_t size) override
        {
            sizes.push_back(size);
            toldBefore.push_back(std::exchange(toldSince, 0));
            return ProxyFileSystem::shrink(path, size);
        }
    } shrinking(files());
    SaveAsking asking;
    asking.progress = [&](std::uint64_t, std::uint64_t) { ++shrinking.toldSince; };
    REQUIRE(SaveFriends(tableOf({"Ann"}), drive.friends, loaded, asking, shrinking).outcome == SaveOutcome::Saved);
    CHECK(readBytes(drive.friends) == "Ann\r\n");
    CHECK(shrinking.sizes == std::vector<std::uint64_t>{(70 - 32) * 1024 * 1024 + 2, (70 - 64) * 1024 * 1024 + 2});
    CHECK(shrinking.toldBefore.at(1) >= 1);
    CHECK(drive.others() == "");
#endif
}

TEST_CASE("every byte but the delimiters survives a save and a load")
{
    FriendsFolder drive;
    std::string name = "a";
    for (int b = 1; b < 256; ++b) {
        if (b != ',' && b != '\r' && b != '\n')
            name += char(b);
    }
    REQUIRE(saveOver(tableOf({name}), drive.friends, files()).outcome == SaveOutcome::Saved);
    FriendTable loaded;
    CHECK(load(drive.friends, loaded).complete());
    REQUIRE(loaded.FriendCount == 1);
    CHECK(*loaded.slot(1) == name);
}

TEST_CASE("a save that cannot take the file's place keeps the old file and no scratch file")
{
    SUBCASE("the friends file's place holds a folder")
    {
        FriendsFolder drive;
        stdfs::create_directories(drive.friends + "/inside");
        const SaveResult result = saveOver(tableOf({"New"}), drive.friends, files());
        CHECK(result.outcome == SaveOutcome::Failed);
        REQUIRE(result.failure);
        CHECK(result.failure->kind == FailureKind::OtherFileFailure); // a folder, on both systems
        CHECK(result.failure->refusal == Refusal::None);
        CHECK(stdfs::is_directory(drive.friends + "/inside"));
        CHECK(drive.others() == "");
    }
    SUBCASE("the folder is gone")
    {
        FriendsFolder drive;
        stdfs::remove(drive.folder);
        const SaveResult result = saveOver(tableOf({"New"}), drive.friends, files());
        CHECK(result.outcome == SaveOutcome::Failed);
        REQUIRE(result.failure);
        CHECK(result.failure->kind == FailureKind::FolderNotFound);
        CHECK_FALSE(stdfs::exists(drive.folder));
    }
}

// The order is what keeps the file whole: the scratch file is in the friends file's own
// folder (a rename never crosses file systems), on disk before it takes the file's place,
// and the folder is flushed after the rename, not before. The file is checked again just
// before it is replaced; where the two can be swapped in one step (Linux), what the swap took
// out is compared too, and then removed.
TEST_CASE("a save makes its calls in order, on the right files")
{
    FriendsFolder drive;
    writeBytes(drive.friends, "Ann\r\n");
    FriendTable table;
    LoadResult loaded = load(drive.friends, table);
    table = tableOf({"Ann", "Bob"});

    const std::vector<fstest::Call> calls = callsOf([&] { save(table, drive.friends, loaded); });
    const std::string scratch = scratchOf(calls);
#ifdef _WIN32
    std::string scratchFolder = drive.folder + "\\"; // named with backslashes only, as messages show it
    std::replace(scratchFolder.begin(), scratchFolder.end(), '/', '\\');
    CHECK(scratch.rfind(scratchFolder + std::string(scratchStem).substr(1), 0) == 0);
#else
    CHECK(scratch.rfind(drive.folder + scratchStem, 0) == 0);
#endif
    const std::string& f = drive.friends;
    std::vector<fstest::Call> expected = {
        {fstest::Op::SpelledAsFound, f}, {fstest::Op::ResolveLinks, f}, // the file the path leads to
        {fstest::Op::Lock, f}, // this file's saves take turns, each from before its first look
        {fstest::Op::Stat, f}, {fstest::Op::Open, f}, {fstest::Op::Read, f}, {fstest::Op::Close, f}, // still the file loaded?
        {fstest::Op::CheckWritable, f}, {fstest::Op::OwnerLostBySave, ""},
        {fstest::Op::CreateScratch, drive.folder + scratchStem + "XXXXXX"},
        {fstest::Op::CopyPermissions, scratch}, {fstest::Op::Write, scratch}, {fstest::Op::Sync, scratch}, {fstest::Op::Close, scratch},
        {fstest::Op::Stat, f}, {fstest::Op::Open, f}, {fstest::Op::Read, f}, {fstest::Op::Close, f}, // and still, just before the swap?
        {fstest::Op::Exchange, f}};
#ifdef _WIN32
    expected.insert(expected.end(), {{fstest::Op::Replace, f}}); // Windows cannot swap: a plain rename
#else
    expected.insert(expected.end(), {{fstest::Op::Stat, scratch}, {fstest::Op::Open, scratch}, {fstest::Op::Read, scratch}, {fstest::Op::Close, scratch},
                                     {fstest::Op::Remove, scratch}}); // the old list, taken out whole
#endif
    expected.push_back({fstest::Op::SyncFolder, drive.folder});
    expected.push_back({fstest::Op::Close, drive.lock}); // the turn ends once the scratch file is gone
    CHECK(listOf(calls) == listOf(expected));
    CHECK(readBytes(f) == "Ann\r\nBob\r\n");
}

// The first check runs before the scratch file is written, which may take seconds; the file is
// checked again after that, just before it is replaced, on every system.
TEST_CASE("a file changed while the new list is written is found by the last check, and the user asked")
{
    for (const bool answer : {false, true}) {
        CAPTURE(answer);
        FriendsFolder drive;
        writeBytes(drive.friends, "Ann\r\n");
        FriendTable table;
        LoadResult loaded = load(drive.friends, table);
        table.setSlot(++table.FriendCount, std::string("Bob"));
        int asked = 0;
        SaveResult result;
        {
            Recording recording;
            fstest::suite::setCallHook([&](const fstest::Call& call) {
                if (call.op == fstest::Op::Sync) // the new list is written, not yet on disk
                    writeBytes(drive.friends, "Zed\r\n");
            });
            result = save(table, drive.friends, loaded, [&] {
                ++asked;
                return answer;
            });
        }
        CHECK(asked == 1);
        CHECK(result.outcome == (answer ? SaveOutcome::Saved : SaveOutcome::KeptChanged));
        CHECK(readBytes(drive.friends) == (answer ? "Ann\r\nBob\r\n" : "Zed\r\n"));
        CHECK(drive.others() == "");
    }
}

namespace {

// A file system that cannot swap two names in one step, as on Windows and some disks here: a
// save then checks the file once more and renames over it.
class NoExchange : public fstest::RecordingFileSystem {
public:
    fs::Result<bool> exchange(const std::string&, const std::string&) override { return false; }
};

} // namespace

// Rewritten with the same size, so only the bytes tell, while the new list is written, on a
// file system that cannot swap: the user is asked once, and the file replaced only on Yes.
TEST_CASE("without a swap, a file rewritten with the same size while the list is written is replaced only on Yes")
{
    for (const bool answer : {false, true}) {
        CAPTURE(answer);
        FriendsFolder drive;
        writeBytes(drive.friends, "Ann\r\n");
        NoExchange noSwap;
        FriendTable table;
        LoadResult loaded = LoadFriends(table, drive.friends, {}, noSwap);
        table.setSlot(++table.FriendCount, std::string("Bob"));
        noSwap.start();
        noSwap.setHook([&](const fstest::Call& call) {
            if (call.op == fstest::Op::Sync)
                writeBytes(drive.friends, "Zed\r\n");
        });
        int asked = 0;
        SaveAsking asking;
        asking.ask = answeringChanged([&] {
            ++asked;
            return answer;
        });
        const SaveResult result = SaveFriends(table, drive.friends, loaded, asking, noSwap);
        noSwap.stop();
        CHECK(asked == 1);
        CHECK(result.outcome == (answer ? SaveOutcome::Saved : SaveOutcome::KeptChanged));
        CHECK(readBytes(drive.friends) == (answer ? "Ann\r\nBob\r\n" : "Zed\r\n"));
        CHECK(countOf(noSwap.calls(), fstest::Op::Replace) == (answer ? 1 : 0));
        CHECK(drive.others() == "");
    }
}

// Each time the save looks at the file again before replacing it, another program has just
// written it anew, and the user says Yes each time: a file that changes before seven looks is
// saved over on the eighth; one that changes before eight ends the save on the ninth, with the
// other program's last file kept.
TEST_CASE("a save looks again at most eight times: saved on the eighth look, ended on the ninth")
{
    for (const int changes : {7, 8}) {
        CAPTURE(changes);
        FriendsFolder drive;
        writeBytes(drive.friends, "Ann\r\n");
        FriendTable table;
        LoadResult loaded = load(drive.friends, table);
        table.setSlot(++table.FriendCount, std::string("Bob"));
        int looks = 0;
        int asked = 0;
        SaveResult result;
        {
            Recording recording;
            bool written = false;
            fstest::suite::setCallHook([&](const fstest::Call& call) {
                written = written || call.op == fstest::Op::Sync;
                if (!written || call.op != fstest::Op::Stat || call.target != drive.friends)
                    return;
                if (++looks <= changes)
                    writeBytes(drive.friends, "Other" + std::to_string(looks) + "\r\n");
            });
            result = save(table, drive.friends, loaded, [&] {
                ++asked;
                return true;
            });
        }
        CHECK(asked == changes);
        if (changes == 7) {
            CHECK(looks == 8);
            CHECK(result.outcome == SaveOutcome::Saved);
            CHECK(readBytes(drive.friends) == "Ann\r\nBob\r\n");
        } else {
            CHECK(looks == 8); // the ninth round ends before it looks
            CHECK(result.outcome == SaveOutcome::Failed);
            CHECK(result.step == SaveStep::KeptChanging);
            CHECK(readBytes(drive.friends) == "Other8\r\n");
        }
        CHECK(drive.others() == "");
    }
}

TEST_CASE("short and interrupted reads and writes still move every byte")
{
    FriendsFolder drive;
    const std::string oldBytes = "Ann\r\n\"Smith, John\"\r\nZo\xEB\r\n";
    const std::string newBytes = oldBytes + "Bob\r\n";
    writeBytes(drive.friends, oldBytes);
    FriendTable table;
    LoadResult loaded = load(drive.friends, table);
    const int loadCalls = static_cast<int>(callsOf([&] {
                                               FriendTable again;
                                               load(drive.friends, again);
                                           }).size());
    table.setSlot(++table.FriendCount, std::string("Bob"));
    const int saveCalls = static_cast<int>(callsOf([&] {
                                               LoadResult copy = loaded;
                                               save(table, drive.friends, copy);
                                           }).size());
    writeBytes(drive.friends, oldBytes);

    for (const fstest::Fault fault : {fstest::Fault::Short, fstest::Fault::Interrupted}) {
        for (int at = 1; at <= loadCalls; ++at) {
            CAPTURE(at);
            FriendTable again;
            Recording recording(at, fault);
            const LoadResult result = load(drive.friends, again);
            CHECK(result.complete());
            CHECK(again.FriendCount == 3);
            CHECK(result.hash == loaded.hash);
        }
        for (int at = 1; at <= saveCalls; ++at) {
            CAPTURE(at);
            LoadResult before = loaded;
            std::vector<fstest::Call> calls;
            {
                Recording recording(at, fault);
                CHECK(save(table, drive.friends, before).outcome == SaveOutcome::Saved);
                calls = recording.calls();
            }
            CHECK(readBytes(drive.friends) == newBytes);
            // A short write is followed by another for the rest.
            if (fault == fstest::Fault::Short && calls.at(at - 1).op == fstest::Op::Write)
                CHECK(countOf(calls, fstest::Op::Write) == 2);
            writeBytes(drive.friends, oldBytes);
        }
    }
}

namespace {

// Ann and Bob on disk, Cy added to the table they were loaded into, and the calls a clean load
// and a clean save of them make, in order, so that each can be made to fail in turn. `saved`
// is what that clean save left the load's record as; the file has its old bytes again.
struct OneAdded {
    FriendsFolder drive;
    std::string oldBytes = "Ann\r\nBob\r\n";
    std::string newBytes = "Ann\r\nBob\r\nCy\r\n";
    FriendTable table;
    LoadResult loaded;
    LoadResult saved;
    std::vector<fstest::Call> loadCalls;
    std::vector<fstest::Call> saveCalls;

    OneAdded()
    {
        writeBytes(drive.friends, oldBytes);
        loaded = load(drive.friends, table);
        table.setSlot(++table.FriendCount, std::string("Cy"));
        loadCalls = callsOf([&] {
            FriendTable again;
            load(drive.friends, again);
        });
        saved = loaded;
        saveCalls = callsOf([&] { save(table, drive.friends, saved); });
        writeBytes(drive.friends, oldBytes);
    }
};

} // namespace

TEST_CASE("any call of a load or a save can fail: the user is told and the file keeps its bytes")
{
    OneAdded added;
    auto& [drive, oldBytes, newBytes, table, loaded, saved, loadCalls, saveCalls] = added;
    std::size_t opened = 1; // the call that opens the file
    while (loadCalls.at(opened - 1).op != fstest::Op::Open)
        ++opened;

    for (std::size_t at = 1; at <= loadCalls.size(); ++at) {
        CAPTURE(fstest::Call::nameOf(loadCalls[at - 1].op));
        FriendTable again;
        Recording recording(static_cast<int>(at), fstest::Fault::Fail, diskFull);
        const LoadResult result = load(drive.friends, again);
        REQUIRE(result.failure);
        CHECK(result.failure->path == drive.friends);
        CHECK_FALSE(result.failure->reason.empty());
        CHECK(readBytes(drive.friends) == oldBytes);
        // Each file opened is closed once, even by a close that fails: closing it again could
        // close whatever file got its number since.
        CHECK(countOf(recording.calls(), fstest::Op::Close) == (at > opened ? 1 : 0));
        CHECK(fstest::suite::recorder().closedTwice() == 0);
        CHECK(fstest::suite::recorder().stillOpen() == 0);
    }
    for (std::size_t at = 1; at <= saveCalls.size(); ++at) {
        const fstest::Op failing = saveCalls[at - 1].op;
        CAPTURE(fstest::Call::nameOf(saveCalls[at - 1].op));
        LoadResult before = loaded;
        SaveResult result;
        {
            Recording recording(static_cast<int>(at), fstest::Fault::Fail, diskFull);
            result = save(table, drive.friends, before);
        }
        if (failing == fstest::Op::SpelledAsFound || failing == fstest::Op::ResolveLinks) {
            // A look that fails leaves the path as given: the save goes on, and its own calls
            // say what is wrong there. (Whose the file is must be known: a save takes another's
            // only when the user says so.)
            CHECK(result.outcome == SaveOutcome::Saved);
            CHECK_FALSE(result.failure);
            CHECK(readBytes(drive.friends) == newBytes);
            CHECK(drive.others() == "");
        } else if (failing == fstest::Op::Remove) {
            // The old list, swapped out whole, could not be removed: the save is done, and the
            // old list waits in an unlocked scratch file that the next save removes.
            CHECK(result.outcome == SaveOutcome::Saved);
            CHECK_FALSE(result.failure);
            CHECK(readBytes(drive.friends) == newBytes);
            CHECK(readBytes(drive.folder + "/" + drive.others().substr(0, drive.others().size() - 1)) == oldBytes);
        } else if (saveCalls[at - 1] == fstest::Call{fstest::Op::Close, drive.lock}) {
            // The turn ends after the save: the lock goes with its file, closed or not.
            CHECK(result.outcome == SaveOutcome::Saved);
            CHECK(readBytes(drive.friends) == newBytes);
            CHECK(drive.others() == "");
        } else {
            REQUIRE(result.failure);
            CHECK_FALSE(result.failure->path.empty());
            CHECK_FALSE(result.failure->reason.empty());
            // Only the folder flush comes after the rename: then the file holds the new list,
            // and the save says so instead of calling itself failed.
            const bool afterRename = failing == fstest::Op::SyncFolder;
            CHECK(result.outcome == (afterRename ? SaveOutcome::SavedNotFlushed : SaveOutcome::Failed));
            CHECK(readBytes(drive.friends) == (afterRename ? newBytes : oldBytes));
            CHECK(drive.others() == "");
            CHECK(before.hash == (afterRename ? saved.hash : loaded.hash)); // the next save compares with what is there
        }

        // Nothing is left in the way of the next save.
        before = loaded;
        writeBytes(drive.friends, oldBytes);
        CHECK(save(table, drive.friends, before).outcome == SaveOutcome::Saved);
        CHECK(readBytes(drive.friends) == newBytes);
        CHECK(drive.others() == "");
        writeBytes(drive.friends, oldBytes);
    }

    // Running out of memory in any call ends the same way, with the system's words for it.
    for (std::size_t at = 1; at <= loadCalls.size(); ++at) {
        CAPTURE(fstest::Call::nameOf(loadCalls[at - 1].op));
        FriendTable again;
        Recording recording(static_cast<int>(at), fstest::Fault::OutOfMemory);
        const LoadResult result = load(drive.friends, again);
        REQUIRE(result.failure);
        CHECK(result.failure->reason == std::strerror(ENOMEM));
        CHECK(countOf(recording.calls(), fstest::Op::Close) == (at > opened ? 1 : 0));
    }
    for (std::size_t at = 1; at <= saveCalls.size(); ++at) {
        const fstest::Op failing = saveCalls[at - 1].op;
        CAPTURE(fstest::Call::nameOf(saveCalls[at - 1].op));
        LoadResult before = loaded;
        SaveResult result;
        {
            Recording recording(static_cast<int>(at), fstest::Fault::OutOfMemory);
            result = save(table, drive.friends, before);
        }
        const bool lockClosed = saveCalls[at - 1] == fstest::Call{fstest::Op::Close, drive.lock};
        const bool afterRename = failing == fstest::Op::SyncFolder || failing == fstest::Op::Remove || lockClosed;
        CHECK(readBytes(drive.friends) == (afterRename ? newBytes : oldBytes));
        if (failing != fstest::Op::Remove && !lockClosed) {
            REQUIRE(result.failure);
            CHECK(result.failure->reason == std::strerror(ENOMEM));
            CHECK(result.outcome == (afterRename ? SaveOutcome::SavedNotFlushed : SaveOutcome::Failed));
            CHECK(drive.others() == "");
        }
        writeBytes(drive.friends, oldBytes);
    }
}

// A code each system gives for a missing file.
#ifdef _WIN32
constexpr int notFound = 2; // ERROR_FILE_NOT_FOUND
#else
constexpr int notFound = ENOENT;
#endif

// Stops a save that would otherwise never end: the test fails instead of hanging.
void endless(const fstest::Call&)
{
    if (fstest::suite::calls().size() > 500)
        throw std::runtime_error("the save does not end");
}

// Someone removes the new file just before it would take the file's place: nothing can bring
// the list back, so the save ends, saying so, and the file keeps its list.
TEST_CASE("a scratch file removed during the save ends it, as a failure of its own")
{
    // Where the system swaps the two files, and where it only renames over the old one.
    for (const bool swaps : {true, false}) {
        CAPTURE(swaps);
        FriendsFolder drive;
        writeBytes(drive.friends, "Ann\r\n");
        FriendTable table;
        LoadResult loaded = load(drive.friends, table);
        table.setSlot(++table.FriendCount, std::string("Bob"));
        std::string scratch;
        SaveResult result;
        {
            NoExchange noSwap;
            fstest::RecordingFileSystem& recorder = swaps ? fstest::suite::recorder() : noSwap;
            recorder.start();
            recorder.setHook([&](const fstest::Call& call) {
                if (recorder.calls().size() > 500)
                    throw std::runtime_error("the save does not end");
                if (call.op == fstest::Op::Write && scratch.empty())
                    scratch = call.target;
                if (call.op == (swaps ? fstest::Op::Exchange : fstest::Op::Replace) && !scratch.empty())
                    stdfs::remove(scratch);
            });
            SaveAsking asking;
            asking.ask = answering(true);
            result = SaveFriends(table, drive.friends, loaded, asking, recorder);
            recorder.setHook(nullptr);
            recorder.stop();
        }
#ifdef _WIN32
        // A removed file that a handle holds stays until the handle lets go: the save may take
        // it into place all the same, and then it holds the new list.
        CHECK(readBytes(drive.friends) == (result.outcome == SaveOutcome::Saved ? "Ann\r\nBob\r\n" : "Ann\r\n"));
#else
        CHECK(result.outcome == SaveOutcome::Failed);
        REQUIRE(result.failure);
        CHECK(result.step == SaveStep::NewFileGone);
        CHECK(result.failure->kind == FailureKind::FileNotFound);
        CHECK(result.failure->path == scratch);
        CHECK(readBytes(drive.friends) == "Ann\r\n");
#endif
        CHECK(drive.others() == "");
    }
}

// Every call from one on fails, the clean-up after it too: the save still ends, the file holds
// one whole list, every file opened is closed once, and the next save clears what is left. A
// missing-file error from every call is the hardest: the save must not take it for a file
// that is simply gone and look again for ever.
TEST_CASE("every call from any one on can fail: each save and load ends, and closes each file once")
{
    OneAdded added;
    auto& [drive, oldBytes, newBytes, table, loaded, saved, loadCalls, saveCalls] = added;

    for (const int code : {diskFull, notFound}) {
        CAPTURE(code);
        for (std::size_t at = 1; at <= loadCalls.size(); ++at) {
            CAPTURE(fstest::Call::nameOf(loadCalls[at - 1].op));
            FriendTable again;
            Recording recording(static_cast<int>(at), fstest::Fault::Fail, code, fstest::Faults::FromThenOn);
            const LoadResult result = load(drive.friends, again);
            CHECK_FALSE(result.complete());
            CHECK(fstest::suite::recorder().faultsFired() >= 1);
            CHECK(fstest::suite::recorder().closedTwice() == 0);
            CHECK(fstest::suite::recorder().stillOpen() == 0);
        }
        for (std::size_t at = 1; at <= saveCalls.size(); ++at) {
            CAPTURE(fstest::Call::nameOf(saveCalls[at - 1].op));
            LoadResult before = loaded;
            SaveResult result;
            {
                Recording recording(static_cast<int>(at), fstest::Fault::Fail, code, fstest::Faults::FromThenOn);
                fstest::suite::setCallHook(endless);
                result = save(table, drive.friends, before, [] { return true; });
                CHECK(fstest::suite::recorder().faultsFired() >= 1);
                CHECK(fstest::suite::recorder().closedTwice() == 0);
                CHECK(fstest::suite::recorder().stillOpen() == 0);
            }
            const std::string now = readBytes(drive.friends);
            CHECK(((now == oldBytes) || (now == newBytes)));
            if (result.outcome == SaveOutcome::Failed)
                CHECK(now == oldBytes);

            before = loaded;
            writeBytes(drive.friends, oldBytes);
            CHECK(save(table, drive.friends, before).outcome == SaveOutcome::Saved);
            CHECK(drive.others() == "");
            writeBytes(drive.friends, oldBytes);
        }
    }
}

// The open file closes itself: once, through the file system a test wraps around the system's,
// whether it is closed on purpose, moved, or simply let go of.
TEST_CASE("an open file is closed once: by close(), which reports a failure, or else when it goes")
{
    FriendsFolder drive;
    writeBytes(drive.friends, "Ann\r\n");
    const auto closes = [] {
        return std::count_if(fstest::suite::calls().begin(), fstest::suite::calls().end(),
                             [](const fstest::Call& call) { return call.op == fstest::Op::Close; });
    };
    {
        Recording recording;
        {
            fs::Result<fs::OpenedFile> opened = files().openForReading(drive.friends);
            REQUIRE(opened.ok());
            CHECK(opened->info.size == 5);
            fs::File moved = std::move(opened->file);
            CHECK_FALSE(opened->file.isOpen());
            CHECK(fstest::suite::recorder().stillOpen() == 1);
        } // let go of: closed here
        CHECK(closes() == 1);
        CHECK(fstest::suite::recorder().stillOpen() == 0);
        CHECK(fstest::suite::recorder().closedTwice() == 0);
    }
    {
        Recording failing(2, fstest::Fault::Fail, diskFull); // the close
        fs::Result<fs::OpenedFile> opened = files().openForReading(drive.friends);
        REQUIRE(opened.ok());
        const fs::Status closed = opened->file.close();
        REQUIRE_FALSE(closed);
        CHECK(closed.error().path == drive.friends);
        CHECK_FALSE(opened->file.isOpen());
        CHECK(opened->file.close().ok()); // nothing left to close
        CHECK(closes() == 1);
        CHECK(fstest::suite::recorder().stillOpen() == 0);
    }
}

// The call that puts the new file in the old one's place: a swap where the system has one.
bool putsInPlace(fstest::Op op)
{
    return op == fstest::Op::Exchange || op == fstest::Op::Replace;
}

TEST_CASE("the failure box names the file and gives the system's reason below its first two lines")
{
    FriendsFolder drive;
    writeBytes(drive.friends, "Old\r\n");
    SaveResult result;
    {
        const auto calls = callsOf([&] { saveOver(tableOf({"Ann"}), drive.friends, files()); });
        int at = 1;
        while (!putsInPlace(calls.at(at - 1).op))
            ++at;
        writeBytes(drive.friends, "Old\r\n");
        Recording failing(at, fstest::Fault::Fail, diskFull);
        result = saveOver(tableOf({"Ann"}), drive.friends, files());
    }
    REQUIRE(result.failure);
    CHECK(readBytes(drive.friends) == "Old\r\n");
    CHECK(result.failure->kind == FailureKind::OtherFileFailure);
    CHECK(result.failure->path == drive.friends);
#ifndef _WIN32
    CHECK(result.failure->reason == "No space left on device");
#endif
}

// A code each system gives for a refused access.
#ifdef _WIN32
constexpr int accessDenied = 5; // ERROR_ACCESS_DENIED
#else
constexpr int accessDenied = EACCES;
#endif

TEST_CASE("a failed save says which step failed, on which file or folder, and the file keeps its list")
{
    const struct {
        fstest::Op failing;
        int code;
        SaveStep step;
        bool namesFolder;
    } table[] = {
        {fstest::Op::CheckWritable, accessDenied, SaveStep::Changing, false},
        {fstest::Op::CreateScratch, accessDenied, SaveStep::NewFile, true},
        {fstest::Op::Write, diskFull, SaveStep::NewFile, true},
        {fstest::Op::Replace, diskFull, SaveStep::Replacing, false},
    };
    for (const auto& row : table) {
        CAPTURE(fstest::Call::nameOf(row.failing));
        FriendsFolder drive;
        writeBytes(drive.friends, "Old\r\n");
        const auto calls = callsOf([&] { saveOver(tableOf({"Ann"}), drive.friends, files()); });
        writeBytes(drive.friends, "Old\r\n");
        int at = 1;
        while (calls.at(at - 1).op != row.failing
               && !(row.failing == fstest::Op::Replace && putsInPlace(calls.at(at - 1).op)))
            ++at;
        SaveResult result;
        {
            Recording failing(at, fstest::Fault::Fail, row.code);
            result = saveOver(tableOf({"Ann"}), drive.friends, files());
        }
        REQUIRE(result.outcome == SaveOutcome::Failed);
        CHECK(result.step == row.step);
        CHECK(result.failure->path == (row.namesFolder ? drive.folder : drive.friends)); // never the removed new file
        CHECK(readBytes(drive.friends) == "Old\r\n");
        CHECK(drive.others() == "");
    }
}

#ifndef _WIN32
// Something else than a file put in the file's place after the load: the save stops there,
// giving the step and the path, and no words of its own (the controller has those).
TEST_CASE("a FIFO put in the file's place after the load stops the save as not a file, in kinds, not words")
{
    FriendsFolder drive;
    writeBytes(drive.friends, "Old\r\n");
    FriendTable table;
    LoadResult loaded = LoadFriends(table, drive.friends, {});
    REQUIRE(loaded.complete());
    stdfs::remove(drive.friends);
    REQUIRE(::mkfifo(drive.friends.c_str(), 0644) == 0);
    const SaveResult result = SaveFriends(tableOf({"Ann"}), drive.friends, loaded, SaveAsking{}, files());
    CHECK(result.outcome == SaveOutcome::Failed);
    CHECK(result.step == SaveStep::NotAFile);
    REQUIRE(result.failure);
    CHECK(result.failure->path == drive.friends);
    CHECK(result.failure->reason.empty());
    CHECK(stdfs::is_fifo(drive.friends));
}
#endif

// Whether a list was at the name is the load's fact, and the last save's: a file the load
// created empty is written again without a word, a list gone from its name is asked about,
// with what the save found elsewhere, or what it could not look at.
TEST_CASE("a list gone from its name is asked about with the lists found elsewhere; a file the load made is not")
{
    FriendsFolder drive;
    const std::string otherPlace = drive.temp / "other/Friends.txt";
    stdfs::create_directories(fs::folderOf(otherPlace));
    writeBytes(otherPlace, "Zed\r\n");
    std::vector<SaveQuestion> asked;
    bool yes = false;
    SaveAsking asking;
    asking.ask = [&](const SaveQuestion& question) {
        asked.push_back(question);
        return yes;
    };
    asking.otherPlaces = {drive.friends, otherPlace}; // the list's own place is never elsewhere

    FriendTable table;
    LoadResult loaded = load(drive.friends, table);
    CHECK_FALSE(loaded.listThere); // nothing was there: the load made the file
    table.setSlot(++table.FriendCount, std::string("Ann"));
    stdfs::remove(drive.friends);
    CHECK(SaveFriends(table, drive.friends, loaded, asking, files()).outcome == SaveOutcome::Saved);
    CHECK(asked.empty());
    CHECK(loaded.listThere);
    CHECK(readBytes(drive.friends) == "Ann\r\n");

    stdfs::remove(drive.friends);
    CHECK(SaveFriends(table, drive.friends, loaded, asking, files()).outcome == SaveOutcome::KeptChanged);
    REQUIRE(asked.size() == 1);
    CHECK(asked[0].kind == SaveQuestion::Kind::WriteWhereGone);
    CHECK(asked[0].path == drive.friends);
    CHECK(asked[0].elsewhere == std::vector<std::string>{otherPlace});
    CHECK(asked[0].lookedAt == std::vector<std::string>{otherPlace});
    CHECK_FALSE(asked[0].notLooked);
    CHECK_FALSE(stdfs::exists(drive.friends));

    // A folder that cannot be listed: nothing is said to be found or not, only what was not seen.
    struct Unlistable : fstest::ProxyFileSystem {
        using ProxyFileSystem::ProxyFileSystem;
        fs::Result<std::vector<std::string>> filesIn(const std::string& folder) override
        {
            return fs::systemError(diskFull, folder, fs::About::Folder);
        }
    } unlistable(files());
    asked.clear();
    yes = true;
    CHECK(SaveFriends(table, drive.friends, loaded, asking, unlistable).outcome == SaveOutcome::Saved);
    REQUIRE(asked.size() == 1);
    CHECK(asked[0].elsewhere.empty());
    REQUIRE(asked[0].notLooked);
    CHECK(asked[0].notLooked->path == drive.folder);
    CHECK(asked[0].lookedAt == std::vector<std::string>{otherPlace});
    CHECK(readBytes(drive.friends) == "Ann\r\n");
}

TEST_CASE("a save asks before it takes another user's file, naming the owner, and No leaves it theirs")
{
    struct OwnedBySam : fstest::ProxyFileSystem {
        using ProxyFileSystem::ProxyFileSystem;
        fs::Result<std::optional<Owner>> ownerLostBySave(const fs::FileInfo&) override
        {
            Owner sam;
            sam.name = "Sam";
            return std::optional<Owner>(sam);
        }
    } owned(files());
    FriendsFolder drive;
    writeBytes(drive.friends, "Old\r\n");
    FriendTable table;
    LoadResult loaded = load(drive.friends, table);
    table.setSlot(++table.FriendCount, std::string("Ann"));
    for (const bool yes : {false, true}) {
        CAPTURE(yes);
        std::vector<SaveQuestion> asked;
        SaveAsking asking;
        asking.ask = [&](const SaveQuestion& question) {
            asked.push_back(question);
            return yes;
        };
        const SaveResult result = SaveFriends(table, drive.friends, loaded, asking, owned);
        REQUIRE(asked.size() == 1);
        CHECK(asked[0].kind == SaveQuestion::Kind::TakeFromOwner);
        CHECK(asked[0].path == drive.friends);
        CHECK(asked[0].owner.name == "Sam");
        CHECK(result.outcome == (yes ? SaveOutcome::Saved : SaveOutcome::KeptOwned));
        CHECK(readBytes(drive.friends) == (yes ? "Old\r\nAnn\r\n" : "Old\r\n"));
        CHECK(drive.others() == "");
    }
}


#ifndef _WIN32

// The POSIX layer's share of the failure texts: which errno gives which failure.
TEST_CASE("each errno gives its failure kind, with the file and the system's words")
{
    const struct {
        int code;
        bool folderThere;
        FailureKind kind;
    } table[] = {
        {ENOENT, true, FailureKind::FileNotFound},     {ENOENT, false, FailureKind::FolderNotFound},
        {ENOTDIR, true, FailureKind::FolderNotFound},  {EACCES, true, FailureKind::AccessRefused},
        {EPERM, true, FailureKind::AccessRefused},     {EROFS, true, FailureKind::AccessRefused},
        {ENOSPC, true, FailureKind::OtherFileFailure}, {EIO, true, FailureKind::OtherFileFailure},
        {EISDIR, true, FailureKind::OtherFileFailure},
    };
    for (const auto& row : table) {
        CAPTURE(std::strerror(row.code));
        CAPTURE(row.folderThere);
        FriendsFolder drive;
        if (!row.folderThere)
            stdfs::remove(drive.folder);
        FriendTable friends;
        LoadResult result;
        {
            Recording recording(1, fstest::Fault::Fail, row.code);
            result = load(drive.friends, friends);
        }
        REQUIRE(result.failure);
        CHECK(result.failure->kind == row.kind);
        CHECK(result.failure->path == drive.friends);
        CHECK(result.failure->reason == std::strerror(row.code));
    }
}

TEST_CASE("a link to a missing file: the start names the missing file, a save writes it and keeps the link")
{
    FriendsFolder drive;
    const std::string elsewhere = drive.temp / "elsewhere";
    stdfs::create_directory(elsewhere);
    stdfs::create_symlink("../elsewhere/list", drive.friends);
    const std::string target = drive.folder + "/../elsewhere/list";

    FriendTable table;
    const LoadResult loaded = load(drive.friends, table);
    REQUIRE(loaded.failure);
    CHECK(loaded.failure->kind == FailureKind::FileNotFound);
    CHECK(loaded.failure->path == target);
    CHECK(loaded.failure->reason == std::strerror(ENOENT));
    CHECK(loaded.failure->linkFrom == drive.friends); // the link the user knows the file by
    CHECK_FALSE(stdfs::exists(elsewhere + "/list")); // reported, not made

    CHECK(saveOver(tableOf({"Ann"}), drive.friends, files()).outcome == SaveOutcome::Saved);
    CHECK(stdfs::is_symlink(drive.friends));
    CHECK(readBytes(elsewhere + "/list") == "Ann\r\n");
    CHECK(namesIn(elsewhere) == ".list.palkeep-lock list"); // the lock beside the file saved

    stdfs::remove_all(elsewhere);
    const SaveResult result = saveOver(tableOf({"Bob"}), drive.friends, files());
    CHECK(result.outcome == SaveOutcome::Failed);
    REQUIRE(result.failure);
    CHECK(result.failure->kind == FailureKind::FolderNotFound);
    CHECK(result.failure->path == target); // the file the link leads to, in the folder that is missing
    CHECK(stdfs::is_symlink(drive.friends));
    CHECK(namesIn(drive.folder) == "Friends.txt");
}

TEST_CASE("a file removed between the last check and the swap is looked at again, and the user asked where it went")
{
    for (const bool yes : {true, false}) {
        CAPTURE(yes);
        FriendsFolder drive;
        writeBytes(drive.friends, "Ann\r\n");
        FriendTable table;
        LoadResult loaded = load(drive.friends, table);
        table.setSlot(++table.FriendCount, std::string("Bob"));
        int askedGone = 0;
        SaveAsking asking;
        asking.ask = [&](const SaveQuestion& question) {
            if (question.kind != SaveQuestion::Kind::WriteWhereGone) {
                FAIL_CHECK("asked whether to replace a changed file");
                return false;
            }
            ++askedGone;
            return yes;
        };
        SaveResult result;
        {
            Recording recording;
            fstest::suite::setCallHook([&](const fstest::Call& call) {
                if (call.op == fstest::Op::Exchange)
                    stdfs::remove(drive.friends);
            });
            result = SaveFriends(table, drive.friends, loaded, asking, files());
        }
        CHECK(askedGone == 1);
        CHECK(result.outcome == (yes ? SaveOutcome::Saved : SaveOutcome::KeptChanged));
        CHECK(stdfs::exists(drive.friends) == yes);
        if (yes)
            CHECK(readBytes(drive.friends) == "Ann\r\nBob\r\n");
        CHECK(drive.others() == "");
    }
}

TEST_CASE("the scratch file is never readable by more people than the old file")
{
    FriendsFolder drive;
    writeBytes(drive.friends, "Ann\r\n");
    ::chmod(drive.friends.c_str(), 0600);
    int looked = 0;
    Recording recording;
    fstest::suite::setCallHook([&](const fstest::Call& call) {
        if (call.target.find(scratchStem) == std::string::npos || call.op == fstest::Op::CreateScratch)
            return;
        struct stat st {};
        CHECK(::stat(call.target.c_str(), &st) == 0);
        CHECK((st.st_mode & 0777 & ~0600u) == 0);
        ++looked;
    });
    CHECK(saveOver(tableOf({"Bob"}), drive.friends, files()).outcome == SaveOutcome::Saved);
    CHECK(looked >= 4); // copyPermissions, write, sync, close
}

// A disk that keeps no Unix modes (FAT through FUSE, some shares) refuses every change of mode,
// with one of three codes: the save goes on there and says nothing, with the scratch file made
// either way. Any other failure of the same call still ends the save; and where modes exist,
// the file keeps its own.
TEST_CASE("on a disk that keeps no modes the save goes on; where modes exist they are kept")
{
    struct Row {
        int code;
        bool saved;
    };
    const Row rows[] = {{ENOSYS, true}, {EPERM, true}, {ENOTSUP, true}, {EIO, false}};
    for (const Row& row : rows) {
        for (const bool namedOnly : {false, true}) {
            CAPTURE(std::strerror(row.code));
            CAPTURE(namedOnly);
            FriendsFolder drive;
            writeBytes(drive.friends, "Ann\r\n");
            FriendTable table;
            LoadResult loaded = load(drive.friends, table);
            table.setSlot(++table.FriendCount, std::string("Bob"));
            const auto noModes = fs::posixFileSystem({}, namedOnly, row.code);
            const SaveResult result = SaveFriends(table, drive.friends, loaded, SaveAsking{}, *noModes);
            CHECK(result.outcome == (row.saved ? SaveOutcome::Saved : SaveOutcome::Failed));
            if (!row.saved) {
                REQUIRE(result.failure);
                CHECK(result.failure->reason == std::strerror(row.code));
            }
            CHECK(readBytes(drive.friends) == (row.saved ? "Ann\r\nBob\r\n" : "Ann\r\n"));
            CHECK(drive.others() == "");
        }
    }
    FriendsFolder drive;
    writeBytes(drive.friends, "Ann\r\n");
    ::chmod(drive.friends.c_str(), 0640);
    CHECK(saveOver(tableOf({"Bob"}), drive.friends, files()).outcome == SaveOutcome::Saved);
    struct stat st {};
    REQUIRE(::stat(drive.friends.c_str(), &st) == 0);
    CHECK((st.st_mode & 07777) == 0640);
}

#if defined(__SANITIZE_ADDRESS__)
#define PALKEEP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PALKEEP_ASAN 1
#endif
#endif

// What /proc/self/status says of a memory figure, in bytes ("VmHWM", "VmRSS").
std::uint64_t statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0 && line[std::strlen(field)] == ':')
            return std::stoull(line.substr(std::strlen(field) + 1)) * 1024; // in kB
    }
    return 0;
}

// The figure the README quotes: the process's peak memory while it saves a 100 MiB list it
// has loaded, against the file's size. The names themselves are most of it.
TEST_CASE("a save's peak memory stays within 1.2 times the file, the loaded names included")
{
#ifdef PALKEEP_ASAN
    MESSAGE("skipped: the address sanitizer's shadow memory and quarantine are not the program's");
#else
    FriendsFolder drive;
    {
        FriendTable big;
        for (int k = 1; k <= 100; ++k)
            big.setSlot(++big.FriendCount, std::string(1 << 20, char('a' + k % 26)));
        REQUIRE(saveOver(big, drive.friends, files()).outcome == SaveOutcome::Saved);
    }
    const std::uint64_t size = stdfs::file_size(drive.friends);
    int figures[2];
    REQUIRE(pipe(figures) == 0);
    const pid_t child = fork();
    REQUIRE(child >= 0);
    if (child == 0) {
        // A process of its own, so that nothing the suite did before counts.
        FriendTable table;
        LoadResult loaded = LoadFriends(table, drive.friends, {}, files());
        table.setSlot(1, std::string(1 << 20, 'z'));
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const std::uint64_t before = statusBytes("VmRSS");
        const bool saved = loaded.complete() && save(table, drive.friends, loaded).outcome == SaveOutcome::Saved;
        const std::uint64_t told[3] = {saved, before, statusBytes("VmHWM")};
        (void)!::write(figures[1], told, sizeof told);
        _exit(0);
    }
    ::close(figures[1]);
    std::uint64_t told[3] = {};
    REQUIRE(::read(figures[0], told, sizeof told) == sizeof told);
    ::close(figures[0]);
    REQUIRE(waitpid(child, nullptr, 0) == child);
    CHECK(told[0] == 1);
    const double mib = 1024.0 * 1024.0;
    MESSAGE("a save of a " << size / mib << " MiB file: the process held " << told[1] / mib << " MiB before it and "
                           << told[2] / mib << " MiB at its peak, " << double(told[2]) / double(size)
                           << " times the file");
    CHECK(told[2] > 0);
    CHECK(double(told[2]) <= 1.2 * double(size));
#endif
}

// A save streams the table to the file: it needs no copy of the list, so memory far smaller
// than the list is enough.
TEST_CASE("a save of a list much larger than the memory left still saves it whole")
{
#ifdef PALKEEP_ASAN
    MESSAGE("skipped: the address sanitizer reserves far more address space than any limit left here");
#else
    FriendsFolder drive;
    writeBytes(drive.friends, "Old\r\n");
    constexpr std::size_t nameSize = 1 << 20;
    const pid_t child = fork();
    REQUIRE(child >= 0);
    if (child == 0) {
        FriendTable big;
        for (int k = 1; k <= 100; ++k)
            big.setSlot(++big.FriendCount, std::string(nameSize, char('a' + k % 26)));
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (8u << 20); // 8 MiB for a 100 MiB list
        const rlimit capped{limit, limit};
        if (setrlimit(RLIMIT_AS, &capped) != 0)
            _exit(2);
        const SaveResult result = saveOver(big, drive.friends, files());
        _exit(result.outcome == SaveOutcome::Saved ? 0 : 1);
    }
    int status = 0;
    REQUIRE(waitpid(child, &status, 0) == child);
    REQUIRE(WIFEXITED(status)); // not ended by std::terminate's SIGABRT
    CHECK(WEXITSTATUS(status) == 0);
    FriendTable loaded;
    CHECK(load(drive.friends, loaded).complete());
    REQUIRE(loaded.FriendCount == 100);
    for (int k = 1; k <= 100; ++k) {
        CAPTURE(k);
        CHECK(*loaded.slot(k) == std::string(nameSize, char('a' + k % 26)));
    }
    CHECK(drive.others() == "");
#endif
}

#endif
