/*
 * Implements the pieces a load and a save share. Each failure leaves them as a thrown Failed, made
 * by take() or check(). ReadingFile reads a file in pieces, never past the size it had when
 * opened, hashing each piece and reporting it to a Counter. fingerprintOf reads a whole file that
 * way. Scratch writes the new list the same way into a file that its destructor removes unless
 * placed() or letGo() ran first.
 */
#include "storage/FriendsStoreParts.h"

#include "storage/FriendsFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace palkeep::store {

Failure outOfMemory(const std::string& path)
{
    return {FailureKind::OtherFileFailure, path, std::strerror(ENOMEM)};
}

Failure noDriveC()
{
    return Failure{FailureKind::FolderNotFound, {}, {}};
}

void Counter::add(std::uint64_t bytes)
{
    m_done += bytes;
    // When more is done than was counted on, the total reported rises to match: total 100 and done
    // 130 report (130, 130).
    if (m_progress)
        m_progress(m_done, m_total < m_done ? m_done : m_total);
}

void Counter::finish()
{
    // Tops up to the total, so the last report is (total, total): 70 done of 100 adds 30.
    if (m_done < m_total)
        add(m_total - m_done);
}

ReadingFile::ReadingFile(FileSystem& files, const std::string& path, Counter* counter)
    : m_files(files)
    , m_counter(counter)
{
    fs::OpenedFile opened = take(files.openForReading(path));
    m_file = std::move(opened.file);
    m_info = opened.info;
    m_left = m_info.size;
}

std::size_t ReadingFile::read(char* buffer, std::size_t size)
{
    // A file that grew after it was opened is read only up to its old size; with nothing left this
    // returns 0, which readAll takes as the end.
    if (m_left < size)
        size = static_cast<std::size_t>(m_left);
    for (;;) {
        if (size == 0)
            return 0;
        fs::Result<std::size_t> read = m_files.read(m_file, buffer, size);
        // A retryable error repeats the same read; any other is thrown by take().
        if (!read && read.error().retry)
            continue;
        const std::size_t n = take(std::move(read));
        m_left -= n;
        m_size += n;
        // Size and hash cover exactly the bytes handed out, so fingerprint() describes what the
        // caller read.
        m_hash.add(buffer, n);
        if (m_counter)
            m_counter->add(n);
        return n;
    }
}

void ReadingFile::readAll()
{
    std::vector<char> buffer(pieceSize);
    while (read(buffer.data(), buffer.size()) > 0) {
    }
}

std::optional<fs::FileInfo> currentFile(FileSystem& files, const std::string& target)
{
    fs::Result<fs::FileInfo> info = files.infoOf(target);
    if (info)
        return *info;
    // Only a missing file means "nothing there"; any other failure, such as a missing folder, is
    // thrown.
    if (info.error().kind == FailureKind::FileNotFound)
        return std::nullopt;
    throw Failed{info.error().failure()}; // names the file the links lead to, in the folder that is missing
}

std::optional<Fingerprint> fingerprintOf(FileSystem& files, const std::string& path, const fs::FileInfo& info,
                                         Counter& counter)
{
    // Anything but a regular file is never opened.
    if (!info.regular)
        return std::nullopt;
    ReadingFile file(files, path, &counter);
    file.readAll();
    file.close();
    return file.fingerprint();
}

Scratch::Scratch(FileSystem& files, const std::string& target)
    : m_files(files)
    , m_file(take(files.createScratch(target)))
    , m_path(m_file.path())
{
}

Scratch::~Scratch()
{
    m_file = fs::File(); // closed before it is removed
    if (!m_path.empty())
        remove(m_path);
}

Fingerprint Scratch::write(const FriendTable& table, const std::optional<fs::FileInfo>& like, Counter& counter)
{
    check(m_files.copyPermissions(m_file, like));
    Hash hash;
    Fingerprint written;
    std::uint64_t flushAt = flushEvery;
    const Scanned lookedThrough = [&counter](std::uint64_t looked) { counter.add(looked); };
    writeFriends(table, lookedThrough, [&](const char* bytes, std::size_t size) {
        // A long name is hashed and written a piece at a time, each piece told, so that the
        // windows keep painting within it.
        while (size > 0) {
            // Pieces are at most pieceSize: a 150 KiB name goes out as 64, 64 and 22 KiB.
            std::size_t left = std::min(size, pieceSize);
            hash.add(bytes, left);
            written.size += left;
            size -= left;
            while (left > 0) {
                fs::Result<std::size_t> wrote = m_files.write(m_file, bytes, left);
                if (!wrote && wrote.error().retry)
                    continue;
                const std::size_t n = take(std::move(wrote));
                // A write that moves no bytes is reported as an I/O failure rather than tried
                // again.
                if (n == 0)
                    throw Failed{{FailureKind::OtherFileFailure, m_path, std::strerror(EIO)}};
                bytes += n;
                left -= n;
                counter.add(n);
            }
            // Flushed as it goes: the flush at the end, which nothing can tell of, then has
            // no more than this much to write out.
            if (written.size >= flushAt) {
                check(m_files.sync(m_file));
                // Each sync moves the next mark one flushEvery past what is written: at 17 MiB
                // written, the next sync comes at 33 MiB.
                flushAt = written.size + flushEvery;
            }
        }
        return true;
    });
    written.hash = hash.value();
    // Synced before closing, so the bytes are on disk before the caller renames the file.
    check(m_files.sync(m_file));
    check(m_file.close());
    return written;
}

void Scratch::removeNow()
{
    // The path is cleared first, so the destructor never tries the removal a second time, even
    // when this one fails.
    const std::string path = std::exchange(m_path, std::string());
    if (!remove(path))
        throw Failed{};
}

bool Scratch::remove(const std::string& path) noexcept
{
    try {
        if (m_files.remove(path))
            return true;
    } catch (...) {
    }
    (void)m_files.release(path); // let go of all the same: a later save's clean-up may take it
    return false;
}

} // namespace palkeep::store
