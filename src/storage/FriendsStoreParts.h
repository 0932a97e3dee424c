#pragma once

// The parts a load and a save share (FriendsStoreLoad.cpp, FriendsStoreSave.cpp): the hash
// that tells whether a file still holds the bytes read, the progress count, the file read in
// pieces, and the scratch file a save writes. Internal to the store: a failure inside it is
// thrown as Failed and turned into a result where the load or the save returns.
#include "storage/FileSystem.h"
#include "storage/FriendsStore.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace palkeep::store {

inline constexpr std::size_t pieceSize = 64 * 1024;
// A long new file is flushed each time this much more of it has been written.
inline constexpr std::uint64_t flushEvery = 16 * 1024 * 1024;

Failure outOfMemory(const std::string& path);

// No drive C to look in (say, a relative Wine prefix).
Failure noDriveC();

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

inline void check(const fs::Status& status)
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
    void add(std::uint64_t bytes);
    // The whole is done: some of what was counted on may not have been needed.
    void finish();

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
    ReadingFile(FileSystem& files, const std::string& path, Counter* counter = nullptr);

    std::size_t read(char* buffer, std::size_t size);
    // Reads to the end, for a file only compared.
    void readAll();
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

// The file a save replaces, as it is now: nullopt when nothing is there (the folder is).
std::optional<fs::FileInfo> currentFile(FileSystem& files, const std::string& target);

// What a file holds now, read whole; nullopt for anything but a regular file.
std::optional<Fingerprint> fingerprintOf(FileSystem& files, const std::string& path, const fs::FileInfo& info,
                                         Counter& counter);

// A scratch file beside the file it replaces: written, flushed and closed by write(), then put
// in the file's place; removed on every other way out.
class Scratch {
public:
    Scratch(FileSystem& files, const std::string& target);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& path() const { return m_path; }

    // The permissions go on before any byte goes in. Returns what was written.
    Fingerprint write(const FriendTable& table, const std::optional<fs::FileInfo>& like, Counter& counter);

    // Now the file's own: nothing to remove any more.
    void placed() { m_path.clear(); }

    // Leaves what the name holds now where it is, for the clean-up of a later save.
    void letGo() { (void)m_files.release(std::exchange(m_path, std::string())); }

    // Removes it now, reporting a failure.
    void removeNow();

private:
    // A file that stays is let go of, so that the clean-up of a later save can remove it.
    bool remove(const std::string& path) noexcept;

    FileSystem& m_files;
    fs::File m_file;
    std::string m_path;
};

} // namespace palkeep::store
