#pragma once

#include "friends/Failure.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The few file-system calls that load and save make. There is one implementation per
// system (FileSystemPosix.cpp, FileSystemWindows.cpp) and the rest of the program knows
// neither. Every call passes through one recorder (FileSystem.cpp), so that a test can
// see each call with its target and make any one of them fail, on real files.
//
// A call reports failure through its return value and leaves the reason in lastError().
namespace palkeep::fs {

// An open file: a descriptor on POSIX systems, a HANDLE on Windows.
using Handle = std::intptr_t;
inline constexpr Handle NoHandle = -1;

// Why the last failed call on this thread failed.
struct Error {
    FailureKind kind = FailureKind::OtherFileFailure;
    int code = 0;       // errno, or GetLastError()
    std::string path;   // the file or folder the call was about
    std::string reason; // the system's own words for code, e.g. "No space left on device"
};
const Error& lastError();

// What a load and a save need to know of a file: whether it is a plain file, its size, and
// the rights a new file in its place must keep.
struct FileInfo {
    bool regular = false;
    std::uint64_t size = 0;
    std::uint32_t permissions = 0; // the mode's permission bits; 0 where there are none
    std::uint32_t group = 0;
};

// Creates an empty file when nothing is at path; leaves whatever is there alone.
bool createIfMissing(const std::string& path);

// Opens an existing file for reading, following links, without ever blocking: anything
// but a regular file (a folder, a FIFO, a device) fails. Fills info from the open file.
Handle openForReading(const std::string& path, FileInfo& info);

// What is at path now, following links. False when nothing is there.
bool infoOf(const std::string& path, FileInfo& info);

// The file path leads to once symbolic links are followed: a save replaces that file
// and leaves the link. Path itself when it is no link or cannot be resolved.
std::string resolveLinks(const std::string& path);

// Fails with access refused when the user may not change the existing file at path in place
// (a read-only file, a file on a read-only file system): a save must not replace such a file
// behind the user's back just because its folder is writable. Records "checkWritable".
bool checkWritable(const std::string& path);

// Creates a new file under a fresh name in folder, exclusively: it never follows, reuses or
// empties anything already there. It is readable by its owner only until copyPermissions.
Handle createScratch(const std::string& folder, std::string& scratchPath);

// Gives an open scratch file the permission bits (and the group, where allowed) of `like`.
bool copyPermissions(Handle file, const FileInfo& like);

// Bytes moved, or -1. Either may move fewer bytes than asked; interruptions are retried.
long readFile(Handle file, char* buffer, std::size_t size);
long writeFile(Handle file, const char* data, std::size_t size);

bool syncFile(Handle file);
bool closeFile(Handle file); // the handle is gone even when this fails

// Puts `from` in the place of `to` in one step: `to` is never missing on the way.
bool replaceFile(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);

// Makes a rename in folder survive a power cut (where the system needs telling).
bool syncFolder(const std::string& folder);

namespace testing {

// One call as made: its name ("open", "read", "write", "sync", "close", "replace",
// "remove", "syncFolder", ...) and its target: the path, or for a handle the path it
// was opened with.
struct Call {
    std::string name;
    std::string target;
    bool operator==(const Call& other) const { return name == other.name && target == other.target; }
};

enum class Fault {
    Fail,        // the call fails with `code` (errno or GetLastError) and does nothing
    Short,       // a read or write moves only half of what was asked (at least one byte)
    Interrupted, // the call is interrupted once before it runs (POSIX: EINTR)
};

// Records every call from now on; the call numbered `at` (from 1) meets `fault`.
// `at` 0 records without faults.
void startRecording(int at = 0, Fault fault = Fault::Fail, int code = 0);
void stopRecording();
const std::vector<Call>& calls();

// While recording, runs before each call is made (after it is recorded), so a test can act
// at an exact moment of a load or a save: pause it, change a file under it. Pass nullptr to stop.
void setCallHook(std::function<void(const Call&)> hook);

} // namespace testing

} // namespace palkeep::fs
