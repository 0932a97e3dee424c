#include "storage/FileSystemPosix.h"
#include "storage/ErrorsPosix.h"
#include "storage/LooksPosix.h"
#include "storage/RightsPosix.h"
#include "storage/ScratchNames.h"
#include "storage/ScratchPosix.h"
#include "storage/WinePrefix.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace palkeep::fs {

namespace {

FileInfo infoFrom(const struct stat& st)
{
    FileInfo info;
    info.regular = S_ISREG(st.st_mode);
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
    info.owner = st.st_uid;
    info.group = st.st_gid;
    return info;
}

int fdOf(const File& file)
{
    return static_cast<int>(file.handle());
}

class PosixFileSystem final : public FileSystem {
public:
    PosixFileSystem()
        : m_scratch(*this, {}, false, 0)
    {
    }
    PosixFileSystem(std::function<void()> beforeScratchLock, bool namedScratchOnly, int modesFail)
        : m_scratch(*this, std::move(beforeScratchLock), namedScratchOnly, modesFail)
    {
    }

    Status createFolders(const std::string& folder) override
    {
        for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
            const std::string part = folder.substr(0, end);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return failedInFolder(errno, part);
            if (end == std::string::npos)
                return {};
        }
    }

    Result<bool> createIfMissing(const std::string& path) override
    {
        // O_EXCL: an existing file, however read-only, and a link, wherever it points, are left alone.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        const int code = errno;
        struct stat st {};
        if (code == EEXIST || ::lstat(path.c_str(), &st) == 0)
            return false; // something is there: opening it will tell what
        Error error = errorFor(code, path);
        addCreateRefusal(error, path);
        return error;
    }

    Result<OpenedFile> openForReading(const std::string& path) override
    {
        // Without O_NONBLOCK a FIFO would hold the program here until someone writes to it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return failed(path);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const Error error = failed(path);
            ::close(fd);
            return error;
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            if (S_ISDIR(st.st_mode))
                return errorFor(EISDIR, path);
            return Error::of(Found::NotRegular, path);
        }
        return OpenedFile{File(*this, fd, path), infoFrom(st)};
    }

    Result<FileInfo> infoOf(const std::string& path) override
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return failed(path);
        return infoFrom(st);
    }

    Result<std::string> resolveLinks(const std::string& path) override
    {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR ? Result<std::string>(path) : failed(path);
        if (!S_ISLNK(st.st_mode))
            return path;
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
            return std::string(resolved);
        // A link to a file that is not there (yet): follow the chain by hand to the name it
        // ends at, so that a save writes that file rather than putting a file in the link's place.
        std::string current = path;
        for (int hops = 0; hops < 40; ++hops) {
            if (::lstat(current.c_str(), &st) != 0)
                return errno == ENOENT ? Result<std::string>(current) : failed(current);
            if (!S_ISLNK(st.st_mode))
                return path; // something else stops it (a loop through folders, no rights)
            std::vector<char> target(PATH_MAX);
            const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
            if (n < 0)
                return failed(current);
            if (n == 0 || static_cast<std::size_t>(n) >= target.size())
                return path;
            const std::string next(target.data(), static_cast<std::size_t>(n));
            current = next.front() == '/' ? next : folderOf(current) + "/" + next;
        }
        return path; // a loop: the calls on path will say so
    }

    Result<std::string> spelledAsFound(const std::string& path) override { return spelledAsWineFinds(path, *this); }

    Result<File> lockList(const std::string& target) override
    {
        const std::string folder = folderOf(target);
        const std::string path = spelledAsWineFinds(folder + "/" + lockName(std::string_view(nameOf(target))), *this);
        int fd = -1;
        for (int attempt = 0; fd < 0 && attempt < 10; ++attempt) {
            // Never through a link: the lock file is only ever a plain file of its own.
            fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0 || errno != ENOENT)
                break;
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
            if (fd >= 0) {
                // Whoever may change the list may take its lock: in a folder other users share,
                // the lock file is as open to them as the list.
                struct stat list {};
                if (::stat(target.c_str(), &list) == 0 && S_ISREG(list.st_mode))
                    (void)::fchmod(fd, list.st_mode & 0666);
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (fd < 0) {
            const int code = errno;
            if (code == EACCES || code == EPERM || code == EROFS || code == ENOENT || code == ENOTDIR)
                return File(); // no file may be made here: nor may the scratch file, and the save says why
            return code == ELOOP ? Error::of(Found::NotRegular, path) : errorFor(code, path);
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int code = errno;
            ::close(fd);
            return S_ISREG(st.st_mode) ? errorFor(code, path) : Error::of(Found::NotRegular, path);
        }
        // An open file description's lock: one per open, whichever process or thread holds it,
        // and it meets the record locks Wine takes for a Windows program on the same byte.
        struct flock byte {};
        byte.l_type = F_WRLCK;
        byte.l_whence = SEEK_SET;
        byte.l_start = 0;
        byte.l_len = 1;
        if (::fcntl(fd, F_OFD_SETLK, &byte) != 0) {
            const int code = errno;
            ::close(fd);
            if (code == EAGAIN || code == EACCES) {
                Error busy = errorFor(EAGAIN, path);
                busy.kind = FailureKind::AccessRefused;
                busy.refusal = Refusal::InUse;
                return busy;
            }
            if (code == ENOLCK || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP)
                return File(); // a disk without locks: saved as before there were any
            return errorFor(code, path);
        }
        return File(*this, fd, path);
    }

    Result<std::optional<Owner>> ownerLostBySave(const FileInfo& info) override { return ownerSaveTakesFrom(info); }

    Status checkWritable(const std::string& path) override { return mayWriteAndReplace(path); }

    Result<File> createScratch(const std::string& target) override { return m_scratch.create(target); }

    Status copyPermissions(const File& file, const std::optional<FileInfo>& like) override
    {
        if (!like)
            return setMode(file, newFileMode());
        std::uint32_t permissions = like->permissions & 0777;
        struct stat st {};
        if (::fstat(fdOf(file), &st) != 0)
            return failed(file.path());
        if (::geteuid() == 0) {
            // An administrator's save keeps the file its owner's.
            if ((st.st_uid != like->owner || st.st_gid != like->group) && ::fchown(fdOf(file), like->owner, like->group) != 0)
                return failed(file.path());
        } else if (st.st_gid != like->group && ::fchown(fdOf(file), static_cast<uid_t>(-1), like->group) != 0) {
            // Where the group cannot be given, the group's rights would reach other people.
            permissions &= ~std::uint32_t(070);
        }
        return setMode(file, permissions);
    }

    Result<std::size_t> read(const File& file, char* buffer, std::size_t size) override
    {
        const ssize_t n = ::read(fdOf(file), buffer, size);
        if (n < 0)
            return failed(file.path());
        return static_cast<std::size_t>(n);
    }

    Result<std::size_t> write(const File& file, const char* data, std::size_t size) override
    {
        const ssize_t n = ::write(fdOf(file), data, size);
        if (n < 0)
            return failed(file.path());
        return static_cast<std::size_t>(n);
    }

    Status sync(const File& file) override
    {
        if (::fsync(fdOf(file)) != 0)
            return failed(file.path());
        return {};
    }

    Status closeHandle(Handle handle, const std::string& path) override
    {
        // Never closed twice, even when it fails: the number may already be another file's.
        if (::close(static_cast<int>(handle)) != 0 && errno != EINTR)
            return failed(path);
        return {};
    }

    Status replace(const std::string& from, const std::string& to) override
    {
        if (::rename(from.c_str(), to.c_str()) != 0)
            return failed(to);
        m_scratch.locks().release(from);
        return {};
    }

    Result<bool> exchange(const std::string& from, const std::string& to) override
    {
        // The file taken out gets the lock under its new name, so no other save cleans it away
        // while this one compares it; a file someone else holds locked is swapped all the same.
        const int held = ::open(to.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (held >= 0)
            ::flock(held, LOCK_EX | LOCK_NB); // held elsewhere: swapped all the same, unlocked
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
            const int code = errno;
            if (held >= 0)
                ::close(held);
            if (code == EINVAL || code == ENOSYS || code == ENOTSUP)
                return false; // this file system cannot swap: the caller replaces instead
            return errorFor(code, to);
        }
        m_scratch.locks().release(from);
        if (held >= 0)
            m_scratch.locks().hold(from, held);
        return true;
    }

    Status remove(const std::string& path) override
    {
        const bool removed = ::unlink(path.c_str()) == 0;
        const Error error = removed ? Error() : failed(path);
        m_scratch.locks().release(path);
        if (!removed)
            return error;
        return {};
    }

    Status release(const std::string& scratchPath) override
    {
        // Let go of even when the close fails: the number may already be another file's.
        const std::optional<int> closed = m_scratch.locks().release(scratchPath);
        if (closed && *closed != 0 && errno != EINTR)
            return failed(scratchPath);
        return {};
    }

    Status syncFolder(const std::string& folder) override
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return failedInFolder(errno, folder);
        const bool ok = ::fsync(fd) == 0;
        const int code = errno;
        ::close(fd);
        if (!ok)
            return failedInFolder(code, folder);
        return {};
    }

    Status shrink(const std::string& path, std::uint64_t size) override
    {
        int result;
        do
            result = ::truncate(path.c_str(), static_cast<off_t>(size));
        while (result != 0 && errno == EINTR);
        if (result != 0)
            return failed(path);
        return {};
    }

    Result<Look> look(const std::string& path, Links links) override { return posix::look(path, links); }
    Result<std::vector<Listed>> list(const std::string& folder) override { return posix::list(folder); }
    Result<std::string> linkTarget(const std::string& path) override { return posix::linkTarget(path); }
    Result<std::string> canonicalPath(const std::string& path) override { return posix::canonicalPath(path); }
    Result<std::string> absolutePath(const std::string& path) override { return posix::absolutePath(path); }
    Result<std::string> systemText(const std::string& path) override { return posix::systemText(path); }

private:
    Status setMode(const File& file, std::uint32_t permissions)
    {
        if (!m_scratch.changeMode(fdOf(file), permissions))
            return failed(file.path());
        return {};
    }

    PosixScratch m_scratch;
};

} // namespace

} // namespace palkeep::fs

std::unique_ptr<palkeep::FileSystem> palkeep::fs::posixFileSystem(std::function<void()> beforeScratchLock,
                                                                  bool namedScratchOnly, int modesFail)
{
    return std::make_unique<PosixFileSystem>(std::move(beforeScratchLock), namedScratchOnly, modesFail);
}

palkeep::FileSystem& palkeep::systemFileSystem()
{
    static fs::PosixFileSystem instance;
    return instance;
}
