#include "storage/FriendsStore.h"

#include "storage/FileSystem.h"
#include "storage/FriendsFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace palkeep {

namespace {

constexpr std::size_t pieceSize = 64 * 1024;

Failure outOfMemory(const std::string& path)
{
    return {FailureKind::OtherFileFailure, path, std::strerror(ENOMEM)};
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

// What a file held: its size and the hash of its bytes.
struct Fingerprint {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const Fingerprint& other) const { return size == other.size && hash == other.hash; }
    bool operator!=(const Fingerprint& other) const { return !(*this == other); }
};

// Thrown out of the reader's refill and the save's steps, so they end where the file failed.
struct Failed {
    Failure failure;
};

void check(const fs::Status& status)
{
    if (!status)
        throw Failed{status.error().failure()};
}

// The value of a call that worked; throws the failure of one that did not.
template <typename T>
T take(fs::Result<T>&& result)
{
    if (!result)
        throw Failed{result.error().failure()};
    return std::move(*result);
}

// Counts bytes against the total of a load or a save and tells the caller.
class Counter {
public:
    Counter(const Progress& progress, std::uint64_t total)
        : m_progress(progress)
        , m_total(total)
    {
    }
    void setTotal(std::uint64_t total) { m_total = total; }
    void add(std::uint64_t bytes)
    {
        m_done += bytes;
        if (m_progress)
            m_progress(m_done, m_total < m_done ? m_done : m_total);
    }

    // The whole is done: some of what was counted on may not have been needed.
    void finish()
    {
        if (m_done < m_total)
            add(m_total - m_done);
    }

private:
    Progress m_progress;
    std::uint64_t m_total;
    std::uint64_t m_done = 0;
};

// A friends file open for reading, closed once on every way out. It hands out no more than
// the size the file had when opened, so a file that keeps growing cannot keep the load going,
// and hashes what it hands out as it goes.
class ReadingFile {
public:
    ReadingFile(FileSystem& files, const std::string& path, Counter* counter = nullptr)
        : m_files(files)
        , m_counter(counter)
    {
        fs::OpenedFile opened = take(files.openForReading(path));
        m_file = std::move(opened.file);
        m_info = opened.info;
        m_left = m_info.size;
    }

    std::size_t read(char* buffer, std::size_t size)
    {
        if (m_left < size)
            size = static_cast<std::size_t>(m_left);
        for (;;) {
            if (size == 0)
                return 0;
            fs::Result<std::size_t> read = m_files.read(m_file, buffer, size);
            if (!read && read.error().retry)
                continue;
            const std::size_t n = take(std::move(read));
            m_left -= n;
            m_size += n;
            m_hash.add(buffer, n);
            if (m_counter)
                m_counter->add(n);
            return n;
        }
    }

    // Reads to the end, for a file only compared.
    void readAll()
    {
        std::vector<char> buffer(pieceSize);
        while (read(buffer.data(), buffer.size()) > 0) {
        }
    }

    void close() { check(m_file.close()); } // the file is gone even when this throws

    const fs::FileInfo& info() const { return m_info; }
    Fingerprint fingerprint() const { return {m_size, m_hash.value()}; }

private:
    FileSystem& m_files;
    Counter* m_counter;
    fs::File m_file;
    fs::FileInfo m_info;
    std::uint64_t m_left = 0;
    std::uint64_t m_size = 0; // handed out so far, and hashed
    Hash m_hash;
};

Failure noDriveC()
{
    return Failure{FailureKind::FolderNotFound, {}, {}};
}

SaveResult failed(Failure failure)
{
    return {SaveOutcome::Failed, std::move(failure)};
}

// The file a save replaces, as it is now: nullopt when nothing is there (the folder is).
std::optional<fs::FileInfo> currentFile(FileSystem& files, const std::string& target)
{
    fs::Result<fs::FileInfo> info = files.infoOf(target);
    if (info)
        return *info;
    if (info.error().kind == FailureKind::FileNotFound)
        return std::nullopt;
    throw Failed{info.error().failure()}; // names the file the links lead to, in the folder that is missing
}

// What a file holds now, read whole; nullopt for anything but a regular file.
std::optional<Fingerprint> fingerprintOf(FileSystem& files, const std::string& path, const fs::FileInfo& info,
                                         Counter& counter)
{
    if (!info.regular)
        return std::nullopt;
    ReadingFile file(files, path, &counter);
    file.readAll();
    file.close();
    return file.fingerprint();
}

// A scratch file beside the file it replaces: written, flushed and closed by write(), then put
// in the file's place; removed on every other way out.
class Scratch {
public:
    Scratch(FileSystem& files, const std::string& target)
        : m_files(files)
        , m_file(take(files.createScratch(target)))
        , m_path(m_file.path())
    {
    }
    ~Scratch()
    {
        m_file = fs::File(); // closed before it is removed
        if (!m_path.empty())
            remove(m_path);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& path() const { return m_path; }

    // The permissions go on before any byte goes in. Returns what was written.
    Fingerprint write(const FriendTable& table, const std::optional<fs::FileInfo>& like, Counter& counter)
    {
        check(m_files.copyPermissions(m_file, like));
        Hash hash;
        Fingerprint written;
        writeFriends(table, [&](const char* bytes, std::size_t size) {
            // A long name is hashed and written a piece at a time, each piece told, so that the
            // windows keep painting within it.
            while (size > 0) {
                std::size_t left = std::min(size, pieceSize);
                hash.add(bytes, left);
                written.size += left;
                size -= left;
                while (left > 0) {
                    fs::Result<std::size_t> wrote = m_files.write(m_file, bytes, left);
                    if (!wrote && wrote.error().retry)
                        continue;
                    const std::size_t n = take(std::move(wrote));
                    if (n == 0)
                        throw Failed{{FailureKind::OtherFileFailure, m_path, std::strerror(EIO)}};
                    bytes += n;
                    left -= n;
                    counter.add(n);
                }
            }
            return true;
        });
        written.hash = hash.value();
        check(m_files.sync(m_file));
        check(m_file.close());
        return written;
    }

    // Now the file's own: nothing to remove any more.
    void placed() { m_path.clear(); }

    // Leaves what the name holds now where it is, for the clean-up of a later save.
    void letGo() { m_files.release(std::exchange(m_path, std::string())); }

    // Removes it now, reporting a failure.
    void removeNow()
    {
        const std::string path = std::exchange(m_path, std::string());
        if (!remove(path))
            throw Failed{};
    }

private:
    // A file that stays is let go of, so that the clean-up of a later save can remove it.
    bool remove(const std::string& path) noexcept
    {
        try {
            if (m_files.remove(path))
                return true;
        } catch (...) {
        }
        m_files.release(path);
        return false;
    }

    FileSystem& m_files;
    fs::File m_file;
    std::string m_path;
};

// What a save expects at the file's place just before it replaces it: nullopt for nothing
// there, else what the file held when it was last looked at.
using Expected = std::optional<Fingerprint>;

// How many times a save looks at the file again after someone else changed or removed it.
constexpr int maxRounds = 8;

struct Save {
    FileSystem& files;
    const FriendTable& table;
    const SaveQuestions* questions; // null for a save that checks nothing and asks nothing
    const Fingerprint* loaded;      // what the load read, for a checked save
    Fingerprint written;
    SaveStep step = SaveStep::Looking;
    std::string folder; // of the file replaced

    SaveResult run(const std::string& friendsPath)
    {
        const std::string target = files.resolveLinks(friendsPath);
        folder = fs::folderOf(target);
        const std::optional<fs::FileInfo> old = currentFile(files, target);
        const std::uint64_t oldSize = old ? old->size : 0;
        Counter counter(questions ? questions->progress : Progress(), writtenSize(table) + (questions ? 3 * oldSize : 0));

        // Put there since the load: it holds no list, and a save must not take its place.
        if (old && !old->regular && questions) {
            step = SaveStep::NotAFile;
            throw Failed{{FailureKind::OtherFileFailure, target, "Not a regular file"}};
        }
        // A file gone from its name may live on under another: writing here could fork the list.
        Expected expected;
        if (old && questions) {
            expected = fingerprintOf(files, target, *old, counter);
            if (expected != *loaded && !ask(questions->replaceChanged))
                return {SaveOutcome::KeptChanged, {}};
        } else if (questions && !ask(questions->writeWhereGone)) {
            return {SaveOutcome::KeptChanged, {}};
        }
        if (old) {
            step = SaveStep::Changing;
            check(files.checkWritable(target));
            step = SaveStep::Looking;
            const std::optional<std::string> owner = files.ownerLostBySave(*old);
            if (owner) {
                if (!questions || !questions->takeFromOwner)
                    return failed({FailureKind::AccessRefused, target, ownedText(*owner)});
                if (!questions->takeFromOwner(*owner))
                    return {SaveOutcome::KeptOwned, {}};
            }
        }

        step = SaveStep::NewFile;
        Scratch scratch(files, target);
        written = scratch.write(table, old, counter);
        step = SaveStep::Replacing;
        if (questions) {
            if (!putInPlace(scratch, target, expected, counter))
                return {SaveOutcome::KeptChanged, {}};
        } else {
            placeOver(scratch, target);
        }
        counter.finish();
        // The file holds the new list from here on; without this the rename may not survive a
        // power cut, which the user is told, but the save is not undone.
        try {
            const fs::Status flushed = files.syncFolder(folder);
            if (!flushed)
                return {SaveOutcome::SavedNotFlushed, flushed.error().failure()};
        } catch (const std::bad_alloc&) {
            return {SaveOutcome::SavedNotFlushed, outOfMemory(folder)};
        }
        return {};
    }

    bool ask(const std::function<bool()>& question) const { return question && question(); }

    static std::string ownedText(const std::string& owner)
    {
        return "The file belongs to " + owner + ", and saving would make it yours.";
    }

    // Puts the scratch file in the file's place if the file still holds what is expected; asks
    // again when another program got in. False when the user then keeps the other's file. Each
    // round follows a change someone else made; a file that keeps changing ends the save.
    bool putInPlace(Scratch& scratch, const std::string& target, Expected expected, Counter& counter)
    {
        for (int round = 1;; ++round) {
            if (round > maxRounds) {
                step = SaveStep::KeptChanging;
                throw Failed{{FailureKind::OtherFileFailure, target, {}}};
            }
            // Checked again as late as can be, so that the window left for another program is
            // the few calls from here to the rename.
            const std::optional<fs::FileInfo> now = currentFile(files, target);
            if (now && !now->regular) {
                // A folder or a device in the file's place: the rename says what is wrong.
                placeOver(scratch, target);
                return true;
            }
            const Expected there = now ? fingerprintOf(files, target, *now, counter) : std::nullopt;
            if (there != expected) {
                if (!ask(there ? questions->replaceChanged : questions->writeWhereGone))
                    return false;
                expected = there;
                continue;
            }
            if (!now) {
                placeOver(scratch, target);
                return true;
            }
            fs::Result<bool> exchanged = files.exchange(scratch.path(), target);
            if (!exchanged && exchanged.error().kind == FailureKind::FileNotFound
                && scratchThere(scratch, exchanged.error()))
                continue; // the file was removed since the last check: look again
            if (!take(std::move(exchanged))) { // not swapped
                placeOver(scratch, target);
                return true;
            }
            // The scratch name holds what was taken out. Anything but the file just checked
            // means another program wrote in between: its file goes back, and the user decides.
            std::optional<Fingerprint> takenOut;
            try {
                const fs::FileInfo info = take(files.infoOf(scratch.path()));
                takenOut = fingerprintOf(files, scratch.path(), info, counter);
            } catch (...) {
                // Swapped back unread, and the save fails. Should that fail too, the new list
                // stays in place, and the save with it: what was taken out waits under the
                // scratch name, let go of, as when it cannot be removed.
                if (swapBack(scratch, target))
                    throw;
                scratch.letGo();
                return true;
            }
            if (takenOut == expected) {
                // The old list is no one's any more; should it stay, the next save removes it.
                try {
                    scratch.removeNow();
                } catch (...) {
                }
                return true;
            }
            if (!swapBack(scratch, target)) {
                // The other program's file stays under the scratch name rather than be lost.
                const std::string kept = scratch.path();
                scratch.placed();
                throw Failed{{FailureKind::OtherFileFailure, kept,
                              "Another program changed the friends file during the save, and its file could not be "
                              "put back; it is kept here"}};
            }
            if (!ask(questions->replaceChanged))
                return false;
            expected = takenOut;
        }
    }

    // A rename that finds nothing to rename: the scratch file itself is gone, taken by someone
    // else, and with it the new list. Nothing will bring it back, so the save ends there.
    void placeOver(Scratch& scratch, const std::string& target)
    {
        const fs::Status placed = files.replace(scratch.path(), target);
        if (!placed && placed.error().kind == FailureKind::FileNotFound)
            scratchThere(scratch, placed.error());
        check(placed);
        scratch.placed();
    }

    // Whether the scratch file is still there after `error`; throws when it is gone, or when
    // that cannot be told.
    bool scratchThere(Scratch& scratch, const fs::Error& error)
    {
        const fs::Result<fs::FileInfo> info = files.infoOf(scratch.path());
        if (info)
            return true;
        if (info.error().kind != FailureKind::FileNotFound)
            throw Failed{error.failure()};
        step = SaveStep::NewFileGone;
        throw Failed{info.error().failure()};
    }

    bool swapBack(Scratch& scratch, const std::string& target) noexcept
    {
        try {
            const fs::Result<bool> swapped = files.exchange(scratch.path(), target);
            return swapped.ok() && *swapped;
        } catch (...) {
            return false;
        }
    }
};

SaveResult saveGuarded(Save& save, const std::string& friendsPath)
{
    if (friendsPath.empty())
        return failed(noDriveC());
    SaveResult result;
    try {
        return save.run(friendsPath);
    } catch (const Failed& error) {
        result = failed(error.failure);
    } catch (const std::bad_alloc&) {
        result = failed(outOfMemory(friendsPath));
    }
    result.step = save.step;
    // The new file is gone by now: the failure is told of the folder it was made in.
    if (save.step == SaveStep::NewFile)
        result.failure->path = save.folder;
    return result;
}

} // namespace

LoadResult LoadFriends(FriendTable& table, const std::string& friendsPath, const std::function<void()>& beforeFirstField,
                       FileSystem& files, const Progress& progress)
{
    LoadResult result;
    try {
        // No drive C to look in (say, a relative Wine prefix): nothing relative to the current folder is touched.
        if (friendsPath.empty())
            throw Failed{noDriveC()};
        check(files.createIfMissing(friendsPath));
        Counter counter(progress, 0);
        std::optional<ReadingFile> file;
        try {
            file.emplace(files, friendsPath, &counter);
            counter.setTotal(file->info().size);
        } catch (const Failed& failed) {
            // A link to a file that is not there: name the file that is missing, not the link.
            const std::string target = files.resolveLinks(friendsPath);
            if (target == friendsPath || (failed.failure.kind != FailureKind::FileNotFound && failed.failure.kind != FailureKind::FolderNotFound))
                throw;
            Failure missing = failed.failure;
            missing.path = target;
            missing.reason += " (" + friendsPath + " is a link to it)";
            throw Failed{missing};
        }
        FieldReader reader([&](char* buffer, std::size_t size) { return file->read(buffer, size); });
        readFriends(reader, table, beforeFirstField);
        file->close();
        result.size = file->fingerprint().size;
        result.hash = file->fingerprint().hash;
    } catch (const Failed& failed) {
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

SaveResult SaveFriends(const FriendTable& table, const std::string& friendsPath, FileSystem& files)
{
    Save save{files, table, nullptr, nullptr, {}, SaveStep::Looking, {}};
    return saveGuarded(save, friendsPath);
}

SaveResult SaveFriends(const FriendTable& table, const std::string& friendsPath, LoadResult& loaded,
                       const SaveQuestions& questions, FileSystem& files)
{
    if (!loaded.complete())
        return {SaveOutcome::Refused, {}};
    const Fingerprint before {loaded.size, loaded.hash};
    Save save{files, table, &questions, &before, {}, SaveStep::Looking, {}};
    const SaveResult result = saveGuarded(save, friendsPath);
    if (result.outcome == SaveOutcome::Saved || result.outcome == SaveOutcome::SavedNotFlushed) {
        loaded.size = save.written.size;
        loaded.hash = save.written.hash;
    }
    return result;
}

} // namespace palkeep
