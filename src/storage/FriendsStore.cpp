#include "storage/FriendsStore.h"

#include "storage/FileSystem.h"
#include "storage/FriendsFile.h"

namespace palkeep {

namespace {

Failure lastFailure()
{
    const fs::Error& error = fs::lastError();
    return {error.kind, error.path, error.reason};
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Thrown out of the reader's refill, so the load ends where the file failed.
struct ReadFailed {
    Failure failure;
};

// Closes the file on every way out of a load.
class ReadingFile {
public:
    explicit ReadingFile(const std::string& path)
        : m_file(fs::openForReading(path, m_info))
    {
        if (m_file == fs::NoHandle)
            throw ReadFailed{lastFailure()};
    }
    ~ReadingFile()
    {
        if (m_file != fs::NoHandle)
            fs::closeFile(m_file);
    }
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

    std::size_t read(char* buffer, std::size_t size)
    {
        const long n = fs::readFile(m_file, buffer, size);
        if (n < 0)
            throw ReadFailed{lastFailure()};
        return static_cast<std::size_t>(n);
    }

    void close()
    {
        const fs::Handle file = m_file;
        m_file = fs::NoHandle;
        if (!fs::closeFile(file))
            throw ReadFailed{lastFailure()};
    }

private:
    fs::FileInfo m_info;
    fs::Handle m_file;
};

bool writeAll(fs::Handle file, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = fs::writeFile(file, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

LoadResult LoadFriends(FriendTable& table, const std::string& friendsPath,
                       const std::function<void()>& beforeFirstField)
{
    try {
        if (!fs::createIfMissing(friendsPath))
            return {lastFailure()};
        ReadingFile file(friendsPath);
        FieldReader reader([&](char* buffer, std::size_t size) { return file.read(buffer, size); });
        readFriends(reader, table, beforeFirstField);
        file.close();
    } catch (const ReadFailed& failed) {
        return {failed.failure};
    } catch (const FailureError& failure) {
        return {Failure{failure.kind(), friendsPath, {}}};
    } catch (const std::exception& e) { // out of memory on a huge field, say
        return {Failure{FailureKind::OtherFileFailure, friendsPath, e.what()}};
    }
    return {};
}

std::optional<Failure> SaveFriends(const FriendTable& table, const std::string& friendsPath)
{
    const std::string bytes = writeFriends(table);
    const std::string folder = folderOf(friendsPath);

    std::string scratch;
    const fs::Handle file = fs::createScratch(folder, scratch);
    if (file == fs::NoHandle)
        return lastFailure();

    std::optional<Failure> failure;
    if (!writeAll(file, bytes) || !fs::syncFile(file))
        failure = lastFailure();
    if (!fs::closeFile(file) && !failure)
        failure = lastFailure();
    if (!failure && !fs::replaceFile(scratch, friendsPath))
        failure = lastFailure();
    if (failure) {
        fs::removeFile(scratch);
        return failure;
    }
    // Without this the rename may not survive a power cut.
    if (!fs::syncFolder(folder))
        return lastFailure();
    return std::nullopt;
}

} // namespace palkeep
