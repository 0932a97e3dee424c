#pragma once

#include "friends/Failure.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The few file-system calls that load and save make, as an interface: one implementation per
// system (FileSystemPosix.cpp, FileSystemWindows.cpp) handed to the load and the save, which
// know neither. A test wraps one to see each call with its target, pause it, or make it fail.
//
// Every call returns its own error: a Result that holds either what the call gives or the
// Error. An open file is an object that closes itself.
namespace palkeep {
class FileSystem;
}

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
    Owner owner = {};                // for NotYours, NoReplace, NoCreate: who may change the file or folder
    Found found = Found::Anything;   // what was there, where that is the failure rather than code

    // What was at path where a file should be: not a system error, so no code and no words.
    static Error of(Found found, const std::string& path)
    {
        Error error{FailureKind::OtherFileFailure, 0, path, {}};
        error.found = found;
        return error;
    }

    // The failure the user is told of.
    Failure failure() const { return {kind, path, reason, refusal, owner, found, {}, code}; }
};

// What a call gives: its value (nothing, for a Status), or the Error it failed with.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Error error)
        : m_error(std::move(error))
    {
    }
    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); } // whether the call worked, not the value
    // Asking a Result for the side it does not hold is a bug: debug builds stop there.
    const Error& error() const
    {
        assert(m_error);
        return *m_error;
    }
    T& operator*()
    {
        assert(m_value);
        return *m_value;
    }
    const T& operator*() const
    {
        assert(m_value);
        return *m_value;
    }
    T* operator->() { return &**this; }
    const T* operator->() const { return &**this; }

private:
    std::optional<T> m_value;
    std::optional<Error> m_error;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default; // fine
    Result(Error error)
        : m_error(std::move(error))
    {
    }
    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const Error& error() const
    {
        assert(m_error);
        return *m_error;
    }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

// An open file with the path it was opened by, which its errors name. It is closed once: by
// close(), which tells whether that worked, or else when it goes.
class File {
public:
    File() = default;
    File(FileSystem& closer, Handle handle, std::string path)
        : m_closer(&closer)
        , m_handle(handle)
        , m_path(std::move(path))
    {
    }
    File(File&& other) noexcept
        : m_closer(other.m_closer)
        , m_handle(std::exchange(other.m_handle, NoHandle))
        , m_path(std::move(other.m_path))
    {
    }
    File& operator=(File&& other) noexcept
    {
        if (this != &other) {
            closeQuietly();
            m_closer = other.m_closer;
            m_handle = std::exchange(other.m_handle, NoHandle);
            m_path = std::move(other.m_path);
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { closeQuietly(); }

    Handle handle() const { return m_handle; }
    const std::string& path() const { return m_path; }
    bool isOpen() const { return m_handle != NoHandle; }

    // Closes the file now. It is closed even when this fails, and a file closed is not closed again.
    inline Status close();

    // A file system that hands calls on to another closes the files it hands out itself.
    void closeThrough(FileSystem& closer) { m_closer = &closer; }

private:
    void closeQuietly() noexcept
    {
        try {
            if (isOpen())
                (void)close();
        } catch (...) { // out of memory: the file is closed all the same
        }
    }

    FileSystem* m_closer = nullptr;
    Handle m_handle = NoHandle;
    std::string m_path;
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

// A file opened for reading, with what it is.
struct OpenedFile {
    File file;
    FileInfo info;
};

// Whether an error is about a file or about the folder a call was made in.
enum class About { File, Folder };

// The error this system's file calls report for its error code `code` (errno, GetLastError())
// in a call on the file at path, or on the folder itself: the failure kind and the system's
// words. For file systems over the system's that fail calls of their own.
Error systemError(int code, const std::string& path, About about = About::File);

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

// What is at a path, as looked at after the search (by the controller at save time).
enum class Entry { Nothing, File, Folder, Other };

// What a look finds at a path, or a folder's listing at one of its entries.
enum class Kind { Nothing, File, Folder, Link, Fifo, Device, Socket, Other };

// Whether a look at a link is a look at what it leads to or at the link itself.
enum class Links { Follow, Stop };

// When something last changed: seconds since 1970, and the nanoseconds after them.
struct Time {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    bool operator<(const Time& other) const
    {
        return seconds != other.seconds ? seconds < other.seconds : nanoseconds < other.nanoseconds;
    }
    bool operator>(const Time& other) const { return other < *this; }
};

// What is at a path, and when it last changed (for Nothing, no time).
struct Look {
    Kind kind = Kind::Nothing;
    Time changed;
};

// An entry of a folder's listing: its name and what it is, links not followed.
struct Listed {
    std::string name;
    Kind kind = Kind::Other;
};

} // namespace palkeep::fs

namespace palkeep {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Creates an empty file when nothing is at path; leaves whatever is there alone. Gives
    // whether it made the file.
    virtual fs::Result<bool> createIfMissing(const std::string& path) = 0;

    // Creates folder and the folders above it that are missing; fine when it exists.
    virtual fs::Status createFolders(const std::string& folder) = 0;

    // Opens an existing file for reading, following links, without ever blocking: anything
    // but a regular file (a folder, a FIFO, a device) fails. Tells what the open file is.
    virtual fs::Result<fs::OpenedFile> openForReading(const std::string& path) = 0;

    // What is at path now, following links. Fails with FileNotFound when nothing is there.
    virtual fs::Result<fs::FileInfo> infoOf(const std::string& path) = 0;

    // The file path leads to once symbolic links are followed, whether or not that file exists:
    // a save writes that file and leaves the links. Path itself when it is no link, or when
    // something other than a missing file stops the links (a loop): the calls on path say why.
    // Fails where a look at a link fails.
    virtual fs::Result<std::string> resolveLinks(const std::string& path) = 0;

    // `path` as Wine finds it: each part in its exact spelling where that exists, else in
    // another letter case that does, as the start's search does (WinePrefix.h). Where the system
    // finds names whatever their case itself, path as given.
    virtual fs::Result<std::string> spelledAsFound(const std::string& path) { return path; }

    // Takes, without waiting, the lock that saves of the file at `target` take turns by: an
    // exclusive lock on byte 0 of a hidden file beside it (ScratchNames.h's lockName), which
    // other processes, other users and Windows programs under Wine meet too. The File holds it
    // until it is closed. Fails with Refusal::InUse while someone else holds it. Where no lock
    // can be had (a folder the user may not create files in, a disk without locks), a File
    // that is not open: the save goes on without, and its own calls say what is wrong.
    virtual fs::Result<fs::File> lockList(const std::string& target) = 0;

    // The owner a save would take the file from (a file in its place would be the user's own,
    // and the system lets only an administrator give it back); none when none.
    virtual fs::Result<std::optional<Owner>> ownerLostBySave(const fs::FileInfo& info) = 0;

    // Whether this user may change the existing file at path and put another in its place: the
    // one place that decides it, before any question. Fails with access refused, and why:
    // Refusal::ReadOnly for a read-only file of the user's own or a read-only disk;
    // Refusal::NotYours, with the owner, for another user's file this user may not write where
    // no new file may take its place either (one may in a folder the user may change: the save
    // then asks whether to take the file from its owner); and
    // Refusal::NoReplace, with the owner, for a file the user may write but not replace (a
    // sticky folder, an ACL with Write but no Delete). A save must not replace a file the user
    // may not change just because its folder is writable. Nothing at path passes.
    virtual fs::Status checkWritable(const std::string& path) = 0;

    // Creates a new file under a fresh name beside `target` (ScratchNames.h), exclusively: it
    // never follows, reuses or empties anything already there. The file is locked from the
    // moment another program can see it until it is replaced over another or removed, and
    // before making it, the call removes the scratch files of earlier saves of `target` that no
    // running save holds. Readable by its owner only until copyPermissions.
    virtual fs::Result<fs::File> createScratch(const std::string& target) = 0;

    // Gives an open scratch file the permission bits, group and (where the system allows it)
    // owner of `like`; with no `like`, the mode a new file gets.
    virtual fs::Status copyPermissions(const fs::File& file, const std::optional<fs::FileInfo>& like) = 0;

    // Each gives the bytes it moved, which may be fewer than asked; a read gives 0 at the end.
    virtual fs::Result<std::size_t> read(const fs::File& file, char* buffer, std::size_t size) = 0;
    virtual fs::Result<std::size_t> write(const fs::File& file, const char* data, std::size_t size) = 0;

    virtual fs::Status sync(const fs::File& file) = 0;

    // Closes a handle this file system handed out in a File; File::close() makes the call, once.
    virtual fs::Status closeHandle(fs::Handle handle, const std::string& path) = 0;

    // Puts `from` in the place of `to` in one step: `to` is never missing on the way.
    virtual fs::Status replace(const std::string& from, const std::string& to) = 0;
    // Swaps the two files in one step, where the system and the file system can, and gives
    // whether it did: false, and no error, where it cannot.
    virtual fs::Result<bool> exchange(const std::string& from, const std::string& to) = 0;
    virtual fs::Status remove(const std::string& path) = 0;
    // Lets go of a scratch file that could not be removed: the clean-up of a later save may.
    // Fails where letting go of its lock fails; it is let go of all the same.
    virtual fs::Status release(const std::string& scratchPath) = 0;

    // Makes a rename in folder survive a power cut (where the system needs telling).
    virtual fs::Status syncFolder(const std::string& folder) = 0;

    // What the program looks at again after the search, so that no look passes this seam; made
    // of the search's own looks below, each a call of its own for a test to see and fail.
    // What is at path now, following links: Nothing where nothing is (a link that leads
    // nowhere, a folder on the way missing), File for a regular file.
    virtual fs::Result<fs::Entry> entryAt(const std::string& path);
    // The names in `folder` of all but plain folders: files, and links wherever they lead.
    // Fails with FolderNotFound where the folder is missing.
    virtual fs::Result<std::vector<std::string>> filesIn(const std::string& folder);

    // Cuts the file at path down to `size` bytes. A save gives back a large old list's space a
    // piece at a time before removing it, since a file system frees it all at once otherwise,
    // and the windows keep painting only between two calls.
    virtual fs::Status shrink(const std::string& path, std::uint64_t size) = 0;

    // The looks of the search for the friends file, of its Wine prefix and its dead ends.
    // What is at path: Nothing where nothing is (nor a folder on the way); with Links::Stop a
    // link is a Link. Windows tells files and folders only, and with Links::Stop a name its
    // folder lists that leads nowhere (a Unix link under Wine whose target is gone) is a Link.
    virtual fs::Result<fs::Look> look(const std::string& path, fs::Links links) = 0;
    // The entries of `folder` in the order the system lists them (readdir's, which Wine
    // follows), "." and ".." left out.
    virtual fs::Result<std::vector<fs::Listed>> list(const std::string& folder) = 0;
    // Where the link at path leads, as the link says it. Windows has none to read.
    virtual fs::Result<std::string> linkTarget(const std::string& path) = 0;
    // The path with every link on it followed, absolute, without "." or ".."; on Windows the
    // full path, links and all.
    virtual fs::Result<std::string> canonicalPath(const std::string& path) = 0;
    // A path made absolute against the current folder, as the system makes it.
    virtual fs::Result<std::string> absolutePath(const std::string& path) = 0;
    // The whole text of a small file of the system (its mount table, fstab). Windows has none.
    virtual fs::Result<std::string> systemText(const std::string& path) = 0;
};

fs::Status fs::File::close()
{
    if (!isOpen())
        return {};
    const Handle handle = std::exchange(m_handle, NoHandle);
    return m_closer->closeHandle(handle, m_path);
}

// The file system of the system the program runs on.
FileSystem& systemFileSystem();

} // namespace palkeep
