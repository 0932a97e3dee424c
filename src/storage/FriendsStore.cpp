#include "storage/FriendsStore.h"

#include "storage/FileSystem.h"
#include "storage/FriendsFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>

namespace palkeep {

namespace {

std::string folderOf(const std::string& path)
{
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

FailureKind failureFromErrno(int error, const std::string& path)
{
    switch (error) {
    case ENOENT: {
        std::error_code ec;
        return std::filesystem::is_directory(folderOf(path), ec) ? FailureKind::FileNotFound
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

// Closes the descriptor on every way out of a failed load.
class OpenFile {
public:
    OpenFile(const std::string& path, int flags)
        : m_path(path)
        , m_fd(fs::openFile(path, flags))
    {
        if (m_fd < 0)
            throw FailureError(failureFromErrno(errno, path));
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            fs::closeFile(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return m_fd; }

    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (fs::closeFile(fd) != 0)
            throw FailureError(failureFromErrno(errno, m_path));
    }

private:
    std::string m_path;
    int m_fd;
};

std::optional<FailureKind> writeAll(int fd, const std::string& bytes, const std::string& path)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = fs::writeFile(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return failureFromErrno(errno, path);
        if (n == 0)
            return FailureKind::OtherFileFailure;
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

} // namespace

LoadResult LoadFriends(FriendTable& table, const std::string& friendsPath,
                       const std::function<void()>& beforeFirstField)
{
    try {
        OpenFile(friendsPath, O_RDWR | O_CREAT).close();

        OpenFile file(friendsPath, O_RDONLY);
        FieldReader reader([&](char* buffer, std::size_t size) {
            const long n = fs::readFile(file.fd(), buffer, size);
            if (n < 0)
                throw FailureError(failureFromErrno(errno, friendsPath));
            return static_cast<std::size_t>(n);
        });

        readFriends(reader, table, beforeFirstField);
        file.close();
    } catch (const FailureError& failure) {
        return {failure.kind()};
    } catch (const std::exception&) { // out of memory on a huge field, say
        return {FailureKind::OtherFileFailure};
    }
    return {};
}

std::optional<FailureKind> SaveFriends(const FriendTable& table, const std::string& friendsPath,
                                       const std::string& tempPath)
{
    const std::string bytes = writeFriends(table);

    const int fd = fs::openFile(tempPath, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return failureFromErrno(errno, tempPath);

    auto failure = writeAll(fd, bytes, tempPath);
    if (!failure && fs::syncFile(fd) != 0)
        failure = failureFromErrno(errno, tempPath);
    if (fs::closeFile(fd) != 0 && !failure)
        failure = failureFromErrno(errno, tempPath);
    if (failure) {
        fs::removeFile(tempPath);
        return failure;
    }

    if (fs::renameFile(tempPath, friendsPath) != 0)
        return failureFromErrno(errno, friendsPath);
    // Without this the rename may not survive a power cut.
    if (fs::syncFolder(folderOf(friendsPath)) != 0)
        return failureFromErrno(errno, friendsPath);
    return std::nullopt;
}

} // namespace palkeep
