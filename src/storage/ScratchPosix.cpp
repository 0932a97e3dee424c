#include "storage/ScratchPosix.h"
#include "storage/ErrorsPosix.h"
#include "storage/ScratchNames.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace palkeep::fs {

namespace {

constexpr std::size_t scratchRandomLength = 6; // mkostemp's XXXXXX

} // namespace

PosixScratch::PosixScratch(FileSystem& files, std::function<void()> beforeLock, bool namedOnly, int modesFail)
    : m_files(files)
    , m_beforeLock(std::move(beforeLock))
    , m_namedOnly(namedOnly)
    , m_modesFail(modesFail)
{
}

// A disk that keeps no modes (FAT through FUSE, a share) refuses to change them: the file
// then has the disk's, as every file there does, and the save goes on.
bool PosixScratch::changeMode(int fd, mode_t permissions)
{
    const bool changed = m_modesFail == 0 ? ::fchmod(fd, permissions) == 0 : (errno = m_modesFail, false);
    return changed || errno == ENOSYS || errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP;
}

Result<File> PosixScratch::create(const std::string& target)
{
    const std::string folder = folderOf(target);
    const std::string stem = scratchStem(std::string_view(nameOf(target)));
    removeStaleScratch(folder, stem);
    // Made without a name, locked, and only then linked in under one: no other save's
    // clean-up can ever find it unlocked. Where the file system cannot make a file without
    // a name, see createNamedScratch.
    if (!m_namedOnly) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return failedInFolder(errno, folder);
        if (fd >= 0) {
            if (std::optional<File> file = linkLocked(fd, folder, stem))
                return std::move(*file);
        }
    }
    return createNamedScratch(folder, stem);
}

std::string PosixScratch::randomPart()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string part;
    for (std::size_t i = 0; i < scratchRandomLength; ++i)
        part += letters[random() % (sizeof letters - 1)];
    return part;
}

// Holds the lock of the open scratch file fd under its name.
Result<File> PosixScratch::hold(int fd, const std::string& name, const std::string& folder)
{
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock < 0)
        return failedInFolder(errno, folder);
    m_locks.hold(name, lock);
    return File(m_files, fd, name);
}

// Locks a file made without a name and links it in under a fresh one. None, with fd
// closed, where it cannot be linked (no /proc, say): the caller makes one by name instead.
std::optional<File> PosixScratch::linkLocked(int fd, const std::string& folder, const std::string& stem)
{
    if (m_beforeLock)
        m_beforeLock();
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && changeMode(fd, 0600)) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = folder + "/" + stem + randomPart();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                if (Result<File> held = hold(fd, name, folder))
                    return std::move(*held);
                ::unlink(name.c_str());
                break;
            }
            if (errno != EEXIST)
                break;
        }
    }
    ::close(fd);
    return std::nullopt;
}

// A file made by name is visible before it can be locked. It is made with no permission
// bits at all and given them only once locked, and the clean-up never takes a file without
// any: however long this save is held up in between, its file is left alone.
Result<File> PosixScratch::createNamedScratch(const std::string& folder, const std::string& stem)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "/" + stem + randomPart();
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return failedInFolder(errno, folder);
        }
        if (m_beforeLock)
            m_beforeLock();
        int code = 0;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !changeMode(fd, 0600))
            code = errno;
        if (code == 0) {
            Result<File> held = hold(fd, name, folder);
            if (held)
                return std::move(*held);
            code = held.error().code;
        }
        // Still without permission bits, so no clean-up has taken it: the name is this save's own.
        ::unlink(name.c_str());
        ::close(fd);
        if (code != 0 && code != EWOULDBLOCK)
            return failedInFolder(code, folder);
    }
    return failedInFolder(EEXIST, folder);
}

// A save killed outright leaves its scratch file; one of this target's that nobody holds
// locked, and that got its permission bits, is such a leftover, and it goes. Anything else
// (another name, a link, a folder) stays.
void PosixScratch::removeStaleScratch(const std::string& folder, const std::string& stem)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return; // a folder the user may write but not read: nothing can be found to remove
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (isScratchName(std::string_view(entry->d_name), std::string_view(stem), scratchRandomLength))
            names.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat there {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
            && (opened.st_mode & 07777) != 0 && ::lstat(name.c_str(), &there) == 0 && there.st_dev == opened.st_dev
            && there.st_ino == opened.st_ino)
            ::unlink(name.c_str());
        ::close(fd);
    }
}

} // namespace palkeep::fs
