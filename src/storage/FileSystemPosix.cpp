#include "storage/FileSystemRecorder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palkeep::fs {

namespace {

using testing::Fault;

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

FailureKind kindOf(int code, const std::string& path)
{
    switch (code) {
    case ENOENT: {
        struct stat folder {};
        return ::stat(folderOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) ? FailureKind::FileNotFound
                                                                                        : FailureKind::FolderNotFound;
    }
    case ENOTDIR:
        return FailureKind::FolderNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return FailureKind::AccessRefused;
    default:
        return FailureKind::OtherFileFailure;
    }
}

bool failWith(int code, const std::string& path)
{
    return detail::fail(kindOf(code, path), code, path, std::strerror(code));
}

// A call on a folder: reported against the folder, its kind as for a file in it (a missing
// folder is "folder not found", not "file not found").
bool failInFolder(int code, const std::string& folder)
{
    return detail::fail(kindOf(code, folder + "/x"), code, folder, std::strerror(code));
}

// The errno of a failed call, or the one a test injected in its place.
bool failed(const std::string& path)
{
    return failWith(errno, path);
}

bool injectedFailure(const std::optional<Fault>& fault, const std::string& path)
{
    if (fault != Fault::Fail)
        return false;
    failWith(detail::injectedCode(), path);
    return true;
}

FileInfo infoFrom(const struct stat& st)
{
    FileInfo info;
    info.regular = S_ISREG(st.st_mode);
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
    info.group = st.st_gid;
    return info;
}

int fdOf(Handle file)
{
    return static_cast<int>(file);
}

// A read or write that a signal cuts short before it moves a byte is simply made again.
template <typename Call>
long retryingInterrupts(const std::optional<Fault>& fault, std::size_t& size, Call call)
{
    if (fault == Fault::Short)
        size = size > 1 ? size / 2 : size;
    bool interrupt = fault == Fault::Interrupted;
    long n;
    do {
        if (interrupt) {
            interrupt = false;
            n = -1;
            errno = EINTR;
            continue;
        }
        n = call(size);
    } while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

bool createIfMissing(const std::string& path)
{
    const auto fault = detail::enter("create", path);
    if (injectedFailure(fault, path))
        return false;
    // O_EXCL: an existing file, however read-only, and a link, wherever it points, are left alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    const int code = errno;
    struct stat st {};
    if (code == EEXIST || ::lstat(path.c_str(), &st) == 0)
        return true; // something is there: opening it will tell what
    return failWith(code, path);
}

bool checkWritable(const std::string& path)
{
    const auto fault = detail::enter("checkWritable", path);
    if (injectedFailure(fault, path))
        return false;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT)
        return true;
    return failed(path);
}

Handle openForReading(const std::string& path, FileInfo& info)
{
    const auto fault = detail::enter("open", path);
    if (injectedFailure(fault, path))
        return NoHandle;
    // Without O_NONBLOCK a FIFO would hold the program here until someone writes to it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failed(path);
        return NoHandle;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        failed(path);
        ::close(fd);
        return NoHandle;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            failWith(EISDIR, path);
        else
            detail::fail(FailureKind::OtherFileFailure, 0, path, "Not a regular file");
        return NoHandle;
    }
    info = infoFrom(st);
    detail::opened(fd, path);
    return fd;
}

bool infoOf(const std::string& path, FileInfo& info)
{
    const auto fault = detail::enter("stat", path);
    if (injectedFailure(fault, path))
        return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return failed(path);
    info = infoFrom(st);
    return true;
}

std::string resolveLinks(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path;
    return resolved;
}

Handle createScratch(const std::string& folder, std::string& scratchPath)
{
    std::string name = folder + "/.Friends.txt.palkeep-XXXXXX";
    const auto fault = detail::enter("createScratch", name);
    if (fault == Fault::Fail) {
        failInFolder(detail::injectedCode(), folder);
        return NoHandle;
    }
    // mkostemp creates the name exclusively, with mode 0600, and never follows a link.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        failInFolder(errno, folder);
        return NoHandle;
    }
    scratchPath = name;
    detail::opened(fd, name);
    return fd;
}

bool copyPermissions(Handle file, const FileInfo& like)
{
    const auto fault = detail::enter("copyPermissions", file);
    if (injectedFailure(fault, detail::pathOf(file)))
        return false;
    std::uint32_t permissions = like.permissions & 0777;
    // Where the group cannot be given, the group's rights would reach other people.
    struct stat st {};
    if (::fstat(fdOf(file), &st) == 0 && st.st_gid != like.group && ::fchown(fdOf(file), static_cast<uid_t>(-1), like.group) != 0)
        permissions &= ~std::uint32_t(070);
    if (::fchmod(fdOf(file), permissions) != 0)
        return failed(detail::pathOf(file));
    return true;
}

long readFile(Handle file, char* buffer, std::size_t size)
{
    const auto fault = detail::enter("read", file);
    if (injectedFailure(fault, detail::pathOf(file)))
        return -1;
    const long n = retryingInterrupts(fault, size, [&](std::size_t count) { return ::read(fdOf(file), buffer, count); });
    if (n < 0)
        failed(detail::pathOf(file));
    return n;
}

long writeFile(Handle file, const char* data, std::size_t size)
{
    const auto fault = detail::enter("write", file);
    if (injectedFailure(fault, detail::pathOf(file)))
        return -1;
    const long n = retryingInterrupts(fault, size, [&](std::size_t count) { return ::write(fdOf(file), data, count); });
    if (n < 0)
        failed(detail::pathOf(file));
    return n;
}

bool syncFile(Handle file)
{
    const auto fault = detail::enter("sync", file);
    if (injectedFailure(fault, detail::pathOf(file)))
        return false;
    return ::fsync(fdOf(file)) == 0 || failed(detail::pathOf(file));
}

bool closeFile(Handle file)
{
    const auto fault = detail::enter("close", file);
    const std::string path = detail::pathOf(file);
    detail::closed(file);
    const int result = ::close(fdOf(file)); // the descriptor must not leak even when a test fails the call
    if (injectedFailure(fault, path))
        return false;
    return result == 0 || failed(path);
}

bool replaceFile(const std::string& from, const std::string& to)
{
    const auto fault = detail::enter("replace", to);
    if (injectedFailure(fault, to))
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0 || failed(to);
}

bool removeFile(const std::string& path)
{
    const auto fault = detail::enter("remove", path);
    if (injectedFailure(fault, path))
        return false;
    return ::unlink(path.c_str()) == 0 || failed(path);
}

bool syncFolder(const std::string& folder)
{
    const auto fault = detail::enter("syncFolder", folder);
    if (fault == Fault::Fail)
        return failInFolder(detail::injectedCode(), folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failInFolder(errno, folder);
    const bool ok = ::fsync(fd) == 0 || failInFolder(errno, folder);
    ::close(fd);
    return ok;
}

} // namespace palkeep::fs
