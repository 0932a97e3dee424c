// Owners and rights on the POSIX calls: who owns a file, whether this user may write it, and
// whether a sticky folder or the folder's rights keep them from replacing it.
#include "storage/RightsPosix.h"
#include "storage/ErrorsPosix.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace palkeep::fs {

namespace {

// Whether the folder's sticky bit keeps this user from replacing another's file in it.
bool stickyFor(const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) && folder.st_uid != ::geteuid() && ::geteuid() != 0;
}

// Whether a new file may take the place of `file`, another user's, in `folder`: the folder
// lets this user add and remove files, and is not sticky against them.
bool mayReplaceIn(const std::string& folder, const struct stat& file)
{
    struct stat st {};
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 && ::stat(folder.c_str(), &st) == 0
        && !(stickyFor(st) && file.st_uid != ::geteuid());
}

} // namespace

Owner ownerOf(uid_t user)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    Owner owner;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        owner.name = found->pw_name;
    else
        owner.id = static_cast<std::uint32_t>(user);
    return owner;
}

void addCreateRefusal(Error& error, const std::string& path)
{
    if (error.refusal == Refusal::Rights) {
        error.refusal = Refusal::NoCreate;
        struct stat st {};
        if (::stat(folderOf(path).c_str(), &st) == 0 && st.st_uid != ::geteuid())
            error.owner = ownerOf(st.st_uid);
    }
}

Status mayWriteAndReplace(const std::string& path)
{
    const uid_t me = ::geteuid();
    struct stat file {};
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        const int code = errno;
        if (code == ENOENT)
            return {};
        Error error = errorFor(code, path);
        if (error.kind != FailureKind::AccessRefused)
            return error;
        // Only the owner (or root) may change another's mode: "make it writable" is advice for
        // the user's own file, or for a disk mounted read-only.
        if (code != EROFS && ::stat(path.c_str(), &file) == 0 && file.st_uid != me) {
            // In a folder the user may change, a new file can take its place all the same:
            // the save asks first whether to take the file from its owner.
            if (mayReplaceIn(folderOf(path), file))
                return {};
            error.refusal = Refusal::NotYours;
            error.owner = ownerOf(file.st_uid);
        } else {
            error.refusal = Refusal::ReadOnly;
        }
        return error;
    }
    // A sticky folder lets only the file's owner, the folder's owner and root rename over a
    // file: another user's list there may be written, but a save would fail at the end.
    struct stat folder {};
    if (me != 0 && ::stat(path.c_str(), &file) == 0 && file.st_uid != me && ::stat(folderOf(path).c_str(), &folder) == 0
        && stickyFor(folder)) {
        Error error = errorFor(EPERM, path);
        error.refusal = Refusal::NoReplace;
        error.owner = ownerOf(file.st_uid);
        return error;
    }
    return {};
}

std::optional<Owner> ownerSaveTakesFrom(const FileInfo& info)
{
    const uid_t me = ::geteuid();
    if (me == 0 || info.owner == me)
        return std::nullopt;
    return ownerOf(info.owner);
}

// Read from /proc where it can be, since setting the umask to learn it would race with other
// threads creating files.
mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace palkeep::fs
