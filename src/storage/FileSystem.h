#pragma once

#include "friends/Failure.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// The few file-system calls that load and save make, as an interface: one implementation per
// system (FileSystemPosix.cpp, FileSystemWindows.cpp) handed to the load and the save, which
// know neither. A test wraps one to see each call with its target, pause it, or make it fail.
//
// Every call returns its own error: a Status that is either fine or holds the Error.
namespace palkeep::fs {

// An open file: a descriptor on POSIX systems, a HANDLE on Windows.
using Handle = std::intptr_t;
inline constexpr Handle NoHandle = -1;

// Why a call failed.
struct Error {
    FailureKind kind = FailureKind::OtherFileFailure;
    int code = 0;       // errno, or GetLastError()
    std::string path;   // the file or folder the call was about
    std::string reason; // the system's own words for code, e.g. "No space left on device"
    bool retry = false; // interrupted before it did anything: the same call may simply be made again
    Refusal refusal = Refusal::None; // for AccessRefused: why

    // The failure the user is told of.
    Failure failure() const { return {kind, path, reason, refusal}; }
};

class [[nodiscard]] Status {
public:
    Status() = default; // fine
    Status(Error error)
        : m_error(std::move(error))
    {
    }
    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

// An open file with the path it was opened by, which its errors name.
struct File {
    Handle handle = NoHandle;
    std::string path;
    bool isOpen() const { return handle != NoHandle; }
};

// What a load and a save need to know of a file: whether it is a plain file, its size, and
// the rights and owner a new file in its place must keep.
struct FileInfo {
    bool regular = false;
    std::uint64_t size = 0;
    std::uint32_t permissions = 0; // the mode's permission bits; 0 where there are none
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

// The folder that holds path: "." for a bare name, the root for a file at the root. Windows
// takes either slash; elsewhere a backslash is part of a name.
inline std::string folderOf(const std::string& path)
{
#ifdef _WIN32
    const auto slash = path.find_last_of("/\\");
    if (slash == 2 && path[1] == ':')
        return path.substr(0, 3); // "C:\", not "C:", which is the drive's current folder
#else
    const auto slash = path.find_last_of('/');
#endif
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The last part of path, after the folder folderOf gives.
inline std::string nameOf(const std::string& path)
{
#ifdef _WIN32
    const auto slash = path.find_last_of("/\\");
#else
    const auto slash = path.find_last_of('/');
#endif
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace palkeep::fs

namespace palkeep {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Creates an empty file when nothing is at path; leaves whatever is there alone.
    virtual fs::Status createIfMissing(const std::string& path) = 0;

    // Creates folder and the folders above it that are missing; fine when it exists.
    virtual fs::Status createFolders(const std::string& folder) = 0;

    // Opens an existing file for reading, following links, without ever blocking: anything
    // but a regular file (a folder, a FIFO, a device) fails. Fills info from the open file.
    virtual fs::Status openForReading(const std::string& path, fs::File& file, fs::FileInfo& info) = 0;

    // What is at path now, following links. Fails with FileNotFound when nothing is there.
    virtual fs::Status infoOf(const std::string& path, fs::FileInfo& info) = 0;

    // The file path leads to once symbolic links are followed, whether or not that file exists:
    // a save writes that file and leaves the links. Path itself when it is no link.
    virtual std::string resolveLinks(const std::string& path) = 0;

    // The name of the owner a save would take the file from (a file in its place would be the
    // user's own, and the system lets only an administrator give it back); empty when none.
    virtual std::string ownerLostBySave(const fs::FileInfo& info) = 0;

    // Fails with access refused when the user may not change the existing file at path in
    // place (a read-only file, a file on a read-only file system): a save must not replace such
    // a file behind the user's back just because its folder is writable.
    virtual fs::Status checkWritable(const std::string& path) = 0;

    // Creates a new file under a fresh name beside `target` (ScratchNames.h), exclusively: it
    // never follows, reuses or empties anything already there. The file is locked from the
    // moment another program can see it until it is replaced over another or removed, and
    // before making it, the call removes the scratch files of earlier saves of `target` that no
    // running save holds. Readable by its owner only until copyPermissions.
    virtual fs::Status createScratch(const std::string& target, fs::File& file) = 0;

    // Gives an open scratch file the permission bits, group and (where the system allows it)
    // owner of `like`; with no `like`, the mode a new file gets.
    virtual fs::Status copyPermissions(const fs::File& file, const std::optional<fs::FileInfo>& like) = 0;

    // Either may move fewer bytes than asked; `moved` is 0 at the end of a file.
    virtual fs::Status read(const fs::File& file, char* buffer, std::size_t size, std::size_t& moved) = 0;
    virtual fs::Status write(const fs::File& file, const char* data, std::size_t size, std::size_t& moved) = 0;

    virtual fs::Status sync(const fs::File& file) = 0;
    virtual fs::Status close(fs::File& file) = 0; // the file is closed (and forgotten) even when this fails

    // Puts `from` in the place of `to` in one step: `to` is never missing on the way.
    virtual fs::Status replace(const std::string& from, const std::string& to) = 0;
    // Swaps the two files in one step, where the system and the file system can: `swapped`
    // says whether it did. Fine and not swapped where it cannot.
    virtual fs::Status exchange(const std::string& from, const std::string& to, bool& swapped) = 0;
    virtual fs::Status remove(const std::string& path) = 0;
    // Lets go of a scratch file that could not be removed: the clean-up of a later save may.
    virtual void release(const std::string& scratchPath) = 0;

    // Makes a rename in folder survive a power cut (where the system needs telling).
    virtual fs::Status syncFolder(const std::string& folder) = 0;

    // The error this system reports for its error code `code` (errno, GetLastError()) in a
    // call on the file at path, or on the folder itself: the failure kind and the system's words.
    enum class About { File, Folder };
    virtual fs::Error errorOf(int code, const std::string& path, About about = About::File) const = 0;
};

// The file system of the system the program runs on.
FileSystem& systemFileSystem();

} // namespace palkeep
