#pragma once

// A friends folder of its own for each test, and the recorder of file-system calls that the
// loads and saves of the suites go through.
#include "TempFolder.h"

#include "RecordingFileSystem.h"

#include "storage/FriendsStore.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace fstest = palkeep::fs::testing;

// "<temp>/common/Friends.txt", the folder made, the file not.
struct FriendsFolder {
    TempFolder temp;
    std::string folder = temp / "common";
    std::string friends = folder + "/Friends.txt";

    FriendsFolder() { stdfs::create_directory(folder); }

#ifdef _WIN32
    // Named with backslashes only, as messages show Windows paths.
    std::string lock = [this] {
        std::string path = folder + "\\.Friends.txt.palkeep-lock";
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }();
#else
    std::string lock = folder + "/.Friends.txt.palkeep-lock";
#endif

    // Everything in the friends folder but the friends file and the lock that saves take turns
    // by (as long as it is the empty file it should be): a scratch file left behind.
    std::string others() const
    {
        std::string all;
        for (const auto& entry : stdfs::directory_iterator(folder)) {
            if (entry.path().filename() != "Friends.txt" && !isEmptyLock(entry.path()))
                all += entry.path().filename().string() + " ";
        }
        return all;
    }

    static bool isEmptyLock(const stdfs::path& path)
    {
        const std::string name = path.filename().string();
        const std::string tail = ".palkeep-lock";
        return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0
            && stdfs::symlink_status(path).type() == stdfs::file_type::regular && stdfs::file_size(path) == 0;
    }
};

// Records calls (and fails the one numbered `at`, or every one from it on) until the end of the scope.
class Recording {
public:
    explicit Recording(int at = 0, fstest::Fault fault = fstest::Fault::Fail, int code = 0,
                       fstest::Faults faults = fstest::Faults::One)
    {
        fstest::suite::startRecording(at, fault, code, faults);
    }
    ~Recording()
    {
        fstest::suite::setCallHook(nullptr);
        fstest::suite::stopRecording();
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    std::vector<fstest::Call> calls() const { return fstest::suite::calls(); }
};

// The calls an action makes when nothing fails.
template <typename Action> std::vector<fstest::Call> callsOf(Action action)
{
    Recording recording;
    action();
    return recording.calls();
}

// "name target" per call, one a line, for readable comparisons.
inline std::string listOf(const std::vector<fstest::Call>& calls)
{
    std::string all;
    for (const fstest::Call& call : calls)
        all += std::string(fstest::Call::nameOf(call.op)) + " " + call.target + "\n";
    return all;
}

// A code each system gives for a full disk.
#ifdef _WIN32
constexpr int diskFull = 112; // ERROR_DISK_FULL
#else
constexpr int diskFull = ENOSPC;
#endif

// The recording file system: it only records or fails calls between start and stop.
inline palkeep::FileSystem& files()
{
    return fstest::suite::recorder();
}

inline palkeep::LoadResult load(const std::string& path, palkeep::FriendTable& table)
{
    return palkeep::LoadFriends(table, path, {}, files());
}

// A save that asks nothing; the changed-file question, when given, is answered by `replaceChanged`.
inline palkeep::SaveResult save(const palkeep::FriendTable& table, const std::string& path, palkeep::LoadResult& loaded,
                                std::function<bool()> replaceChanged = {})
{
    palkeep::SaveAsking asking;
    asking.ask = palkeep::answeringChanged(std::move(replaceChanged));
    return palkeep::SaveFriends(table, path, loaded, asking, files());
}
