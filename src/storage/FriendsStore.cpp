#include "storage/FriendsStore.h"

#include "storage/FileSystem.h"
#include "storage/FriendsFile.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace palkeep {

namespace {

Failure lastFailure()
{
    const fs::Error& error = fs::lastError();
    return {error.kind, error.path, error.reason};
}

Failure outOfMemory(const std::string& path)
{
    return {FailureKind::OtherFileFailure, path, std::strerror(ENOMEM)};
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// FNV-1a: enough to tell whether a file still holds the bytes a load read.
class Hash {
public:
    void add(const char* bytes, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            m_value = (m_value ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3u;
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325u;
};

// Thrown out of the reader's refill, so the load ends where the file failed.
struct ReadFailed {
    Failure failure;
};

// A friends file open for reading, closed on every way out. It hands out no more than the
// size the file had when opened, so a file that keeps growing cannot keep the load going.
class ReadingFile {
public:
    explicit ReadingFile(const std::string& path)
        : m_file(fs::openForReading(path, m_info))
    {
        if (m_file == fs::NoHandle)
            throw ReadFailed{lastFailure()};
        m_left = m_info.size;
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
        if (m_left < size)
            size = static_cast<std::size_t>(m_left);
        if (size == 0)
            return 0;
        const long n = fs::readFile(m_file, buffer, size);
        if (n < 0)
            throw ReadFailed{lastFailure()};
        m_left -= static_cast<std::uint64_t>(n);
        m_read += static_cast<std::uint64_t>(n);
        m_hash.add(buffer, static_cast<std::size_t>(n));
        return static_cast<std::size_t>(n);
    }

    void close()
    {
        const fs::Handle file = m_file;
        m_file = fs::NoHandle;
        if (!fs::closeFile(file))
            throw ReadFailed{lastFailure()};
    }

    std::uint64_t bytesRead() const { return m_read; }
    std::uint64_t hash() const { return m_hash.value(); }

private:
    fs::FileInfo m_info;
    fs::Handle m_file;
    std::uint64_t m_left = 0;
    std::uint64_t m_read = 0;
    Hash m_hash;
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

Failure noDriveC()
{
    return Failure{FailureKind::FolderNotFound, {}, {}};
}

SaveResult failed(Failure failure)
{
    return {SaveOutcome::Failed, std::move(failure)};
}

// The file a save replaces, as it is now: nullopt when nothing is there (the folder is).
std::optional<fs::FileInfo> currentFile(const std::string& target, std::optional<Failure>& failure)
{
    fs::FileInfo info;
    if (fs::infoOf(target, info))
        return info;
    if (fs::lastError().kind != FailureKind::FileNotFound)
        failure = lastFailure();
    return std::nullopt;
}

// Whether the file still holds exactly the bytes the load read.
bool holdsWhatWasLoaded(const std::string& target, const fs::FileInfo& now, const LoadResult& loaded)
{
    if (!now.regular || now.size != loaded.size)
        return false;
    ReadingFile file(target);
    std::vector<char> buffer(64 * 1024);
    while (file.read(buffer.data(), buffer.size()) > 0) {
    }
    file.close();
    return file.bytesRead() == loaded.size && file.hash() == loaded.hash;
}

// The scratch file gets the old file's permissions before any byte goes in, and takes the
// old file's place only once it is whole and on disk.
SaveResult writeOver(const std::string& bytes, const std::string& target, const std::optional<fs::FileInfo>& old)
{
    const std::string folder = folderOf(target);
    if (old && !fs::checkWritable(target))
        return failed(lastFailure());

    std::string scratch;
    const fs::Handle file = fs::createScratch(folder, scratch);
    if (file == fs::NoHandle)
        return failed(lastFailure());

    std::optional<Failure> failure;
    if ((old && !fs::copyPermissions(file, *old)) || !writeAll(file, bytes) || !fs::syncFile(file))
        failure = lastFailure();
    if (!fs::closeFile(file) && !failure)
        failure = lastFailure();
    if (!failure && !fs::replaceFile(scratch, target))
        failure = lastFailure();
    if (failure) {
        fs::removeFile(scratch);
        return failed(std::move(*failure));
    }
    // The file holds the new list from here on; without this the rename may not survive a
    // power cut, which the user is told, but the save is not undone.
    if (!fs::syncFolder(folder))
        return {SaveOutcome::SavedNotFlushed, lastFailure()};
    return {};
}

} // namespace

LoadResult LoadFriends(FriendTable& table, const std::string& friendsPath,
                       const std::function<void()>& beforeFirstField)
{
    LoadResult result;
    try {
        // No drive C to look in (say, a relative Wine prefix): nothing relative to the current folder is touched.
        if (friendsPath.empty())
            throw ReadFailed{noDriveC()};
        if (!fs::createIfMissing(friendsPath))
            throw ReadFailed{lastFailure()};
        ReadingFile file(friendsPath);
        FieldReader reader([&](char* buffer, std::size_t size) { return file.read(buffer, size); });
        readFriends(reader, table, beforeFirstField);
        file.close();
        result.size = file.bytesRead();
        result.hash = file.hash();
    } catch (const ReadFailed& failed) {
        result.failure = failed.failure;
    } catch (const FailureError& failure) {
        result.failure = Failure{failure.kind(), friendsPath, {}};
    } catch (const std::bad_alloc&) { // a huge field
        result.failure = outOfMemory(friendsPath);
    } catch (const std::exception& e) {
        result.failure = Failure{FailureKind::OtherFileFailure, friendsPath, e.what()};
    }
    result.fieldsRead = table.FriendCount;
    return result;
}

namespace {

// A save of the table over the file the friends path leads to. `mayReplace` is asked about
// a file that is there; `bytes` gets what was written.
template <typename MayReplace>
SaveResult saveOver(const FriendTable& table, const std::string& friendsPath, MayReplace mayReplace, std::string& bytes)
{
    if (friendsPath.empty())
        return failed(noDriveC());
    try {
        bytes = writeFriends(table);
        const std::string target = fs::resolveLinks(friendsPath);
        std::optional<Failure> failure;
        const std::optional<fs::FileInfo> old = currentFile(target, failure);
        if (failure)
            return failed(std::move(*failure));
        // A file removed since holds nothing a save could overwrite.
        if (old && !mayReplace(target, *old))
            return {SaveOutcome::KeptChanged, {}};
        return writeOver(bytes, target, old);
    } catch (const ReadFailed& error) {
        return failed(error.failure);
    } catch (const std::bad_alloc&) {
        return failed(outOfMemory(friendsPath));
    }
}

} // namespace

SaveResult SaveFriends(const FriendTable& table, const std::string& friendsPath)
{
    std::string bytes;
    return saveOver(table, friendsPath, [](const std::string&, const fs::FileInfo&) { return true; }, bytes);
}

SaveResult SaveFriends(const FriendTable& table, const std::string& friendsPath, LoadResult& loaded,
                       const std::function<bool()>& replaceChanged)
{
    if (!loaded.complete())
        return {SaveOutcome::Refused, {}};
    std::string bytes;
    const SaveResult result = saveOver(
        table, friendsPath,
        [&](const std::string& target, const fs::FileInfo& old) {
            return holdsWhatWasLoaded(target, old, loaded) || (replaceChanged && replaceChanged());
        },
        bytes);
    if (result.outcome == SaveOutcome::Saved || result.outcome == SaveOutcome::SavedNotFlushed) {
        Hash hash;
        hash.add(bytes.data(), bytes.size());
        loaded.size = bytes.size();
        loaded.hash = hash.value();
    }
    return result;
}

std::string saveRefusedText(const LoadResult& loaded, const std::string& friendsPath)
{
    const Failure failure = loaded.failure.value_or(Failure{});
    if (failure.kind == FailureKind::IndexOutOfRange) {
        return "Nothing was saved.\rThe friends file " + friendsPath
            + " holds more than 100 names, and Palkeep read only the first 100: saving would drop the others."
              "\rTo change this list, first cut the file down to 100 names in a text editor, then start Palkeep again.";
    }
    std::string why = failureDescription(failure.kind);
    if (!failure.reason.empty())
        why += ": " + failure.reason;
    return "Nothing was saved.\rWhen it started, Palkeep could not read the whole friends file " + friendsPath + " ("
        + why + "). Names read before it stopped: " + std::to_string(loaded.fieldsRead)
        + ". Saving now could drop names it did not read.\rSolve that problem, then start Palkeep again.";
}

std::string changedFileQuestion(const std::string& friendsPath)
{
    return "The friends file has changed since Palkeep last read or saved it: another program has written to "
           "it or replaced it.\r"
        + friendsPath + "\rReplace it with the list shown here?";
}

std::string notFlushedText(const Failure& failure)
{
    return "Your friends list was saved, but Palkeep could not flush its folder to disk, so the change "
           "might not survive a power cut."
        + failureDetails(failure);
}

} // namespace palkeep
