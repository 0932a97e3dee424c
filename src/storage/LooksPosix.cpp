// The looks of the search on the POSIX calls: what is at a path, a folder's listing, a link's
// target, a path made whole, and the system's small files.
#include "storage/LooksPosix.h"
#include "storage/ErrorsPosix.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace palkeep::fs::posix {

namespace {

// A file's mode maps to its Kind, and any type not tested falls to Other.
Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::File;
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISLNK(mode))
        return Kind::Link;
    if (S_ISFIFO(mode))
        return Kind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Kind::Device;
    return S_ISSOCK(mode) ? Kind::Socket : Kind::Other;
}

// The entry's type as the listing gives it; Other where it does not know.
Kind kindListed(unsigned char type)
{
    // DT_UNKNOWN, given by file systems that leave the type out, falls to the default Other, which
    // list then settles with fstatat.
    switch (type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
        return Kind::Link;
    case DT_FIFO:
        return Kind::Fifo;
    case DT_CHR:
    case DT_BLK:
        return Kind::Device;
    case DT_SOCK:
        return Kind::Socket;
    default:
        return Kind::Other;
    }
}

} // namespace

Result<Look> look(const std::string& path, Links links)
{
    struct stat st {};
    // With Follow, stat gives the kind of what a link leads to; otherwise lstat reports the link
    // itself as Link.
    if ((links == Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Result<Look>(Look()) : failed(path);
    return Look{kindOf(st.st_mode),
                {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int32_t>(st.st_mtim.tv_nsec)}};
}

Result<std::vector<Listed>> list(const std::string& folder)
{
    DIR* const listing = ::opendir(folder.c_str());
    if (!listing)
        return failedInFolder(errno, folder);
    std::vector<Listed> entries;
    int code = 0;
    for (;;) {
        // A null from readdir means either the end or an error, told apart only by errno, so errno
        // is cleared before each call.
        errno = 0;
        const struct dirent* entry = ::readdir(listing);
        if (!entry) {
            code = errno;
            break;
        }
        Listed listed{entry->d_name, kindListed(entry->d_type)};
        if (listed.name == "." || listed.name == "..")
            continue;
        // Without the type in the entry, the entry itself is looked at.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            // The lookup is made relative to the open listing and does not follow links, so a link
            // reads as Link, as DT_LNK would; if the lookup fails, the kind stays Other.
            if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                listed.kind = kindOf(st.st_mode);
        }
        entries.push_back(std::move(listed));
    }
    ::closedir(listing);
    // The listing is closed before an error is returned, so it is closed on both paths.
    if (code != 0)
        return failedInFolder(code, folder);
    return entries;
}

Result<std::string> linkTarget(const std::string& path)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0)
        return failed(path);
    // readlink writes no terminating NUL and returns the byte count, so the buffer is cut to
    // exactly the target's bytes.
    target.resize(static_cast<std::size_t>(n));
    return target;
}

Result<std::string> canonicalPath(const std::string& path)
{
    // With a null buffer realpath allocates the result with malloc, hence the free below; it
    // resolves links, "." and "..", and fails where the path does not exist.
    char* const real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return failed(path);
    std::string canonical = real;
    std::free(real);
    return canonical;
}

Result<std::string> absolutePath(const std::string& path)
{
    std::error_code ec;
    // Unlike canonicalPath, this only joins the path to the working folder, without resolving
    // links or needing the path to exist.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec)
        return errorFor(ec.value(), path);
    return absolute.string();
}

Result<std::string> systemText(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return failed(path);
    std::ostringstream text;
    // The whole file is read into one string through its stream buffer.
    text << in.rdbuf();
    return text.str();
}

} // namespace palkeep::fs::posix
