#pragma once

// A file system for tests: it hands every call on to another (the system's), and records each
// with its target, can run a hook before it (to pause a save, or change a file under it), and
// can make one call, or every call from one on, fail, move half its bytes, be interrupted, or
// run out of memory, counting the faults fired. It also sees each file opened and closed, so a
// file closed twice or left open shows.
#include "ProxyFileSystem.h"

#include "storage/ScratchNames.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace palkeep::fs::testing {

// Every call of the file system: those a load and a save make, then the looks after the search.
enum class Op {
    Create, CreateFolders, Open, Stat, CheckWritable, CreateScratch, CopyPermissions,
    Read, Write, Sync, Close, Replace, Exchange, Remove, SyncFolder, Lock,
    EntryAt, FilesIn, ResolveLinks, SpelledAsFound, OwnerLostBySave, Release, Shrink,
    Look, LookAtLink, List, LinkTarget, CanonicalPath, AbsolutePath, SystemText,
};

// One call as made: what it was, and its target: the path, or for an open file the path it
// was opened by (for ownerLostBySave, which is given no path, empty).
struct Call {
    Op op;
    std::string target;
    bool operator==(const Call& other) const { return op == other.op && target == other.target; }

    // The call's name in words, for listings.
    static const char* nameOf(Op op)
    {
        static const char* const names[] = {"create", "createFolders", "open", "stat", "checkWritable",
                                            "createScratch", "copyPermissions", "read", "write", "sync",
                                            "close", "replace", "exchange", "remove", "syncFolder", "lock",
                                            "entryAt", "filesIn", "resolveLinks", "spelledAsFound",
                                            "ownerLostBySave", "release", "shrink",
                                            "look", "lookAtLink", "list", "linkTarget", "canonicalPath",
                                            "absolutePath", "systemText"};
        static_assert(sizeof names / sizeof *names == static_cast<int>(Op::SystemText) + 1, "a name for every call");
        return names[static_cast<int>(op)];
    }
};

enum class Fault {
    Fail,        // the call fails with `code` (errno or GetLastError) and does nothing
    Short,       // a read or write moves only half of what was asked (at least one byte)
    Interrupted, // a read or write is interrupted before it moves a byte (POSIX: EINTR)
    OutOfMemory, // the call throws std::bad_alloc before it does anything
};

// Whether a fault meets only the call numbered `at`, or that call and every one after it.
enum class Faults { One, FromThenOn };

class RecordingFileSystem : public ProxyFileSystem {
public:
    explicit RecordingFileSystem(FileSystem& system = systemFileSystem())
        : ProxyFileSystem(system)
    {
    }

    // Records every call from now on; the call numbered `at` (from 1), or with FromThenOn
    // every call from that one on, meets `fault`. `at` 0 records without faults.
    void start(int at = 0, Fault fault = Fault::Fail, int code = 0, Faults faults = Faults::One)
    {
        m_recording = true;
        m_at = at;
        m_fault = fault;
        m_code = code;
        m_faults = faults;
        m_fired = 0;
        m_calls.clear();
        m_open.clear();
        m_closed.clear();
        m_closedTwice = 0;
    }
    void stop() { m_recording = false; }
    const std::vector<Call>& calls() const { return m_calls; }
    // How many calls met the fault since start.
    int faultsFired() const { return m_fired; }
    // Files opened since start and not closed yet, and closes of a file already closed.
    int stillOpen() const { return static_cast<int>(m_open.size()); }
    int closedTwice() const { return m_closedTwice; }

    // While recording, runs before each call is made (after it is recorded). Empty: none.
    void setHook(std::function<void(const Call&)> hook) { m_hook = std::move(hook); }

    Result<bool> createIfMissing(const std::string& path) override
    {
        return call(Op::Create, path, [&] { return ProxyFileSystem::createIfMissing(path); });
    }
    Status createFolders(const std::string& folder) override
    {
        return call(Op::CreateFolders, folder, [&] { return ProxyFileSystem::createFolders(folder); });
    }
    Result<OpenedFile> openForReading(const std::string& path) override
    {
        Result<OpenedFile> result = call(Op::Open, path, [&] { return ProxyFileSystem::openForReading(path); });
        if (result)
            opened(result->file);
        return result;
    }
    Result<FileInfo> infoOf(const std::string& path) override
    {
        return call(Op::Stat, path, [&] { return ProxyFileSystem::infoOf(path); });
    }
    // Recorded by the file the lock is for; the lock's own file is closed by its name.
    Result<File> lockList(const std::string& target) override
    {
        Result<File> result = call(Op::Lock, target, [&] { return ProxyFileSystem::lockList(target); });
        if (result)
            opened(*result);
        return result;
    }
    Status checkWritable(const std::string& path) override
    {
        return call(Op::CheckWritable, path, [&] { return ProxyFileSystem::checkWritable(path); });
    }
    Result<std::string> resolveLinks(const std::string& path) override
    {
        return call(Op::ResolveLinks, path, [&] { return ProxyFileSystem::resolveLinks(path); });
    }
    Result<std::string> spelledAsFound(const std::string& path) override
    {
        return call(Op::SpelledAsFound, path, [&] { return ProxyFileSystem::spelledAsFound(path); });
    }
    Result<std::optional<Owner>> ownerLostBySave(const FileInfo& info) override
    {
        return call(Op::OwnerLostBySave, {}, [&] { return ProxyFileSystem::ownerLostBySave(info); });
    }
    // Let go of for real even when the call is made to fail, as the system's call does.
    Status release(const std::string& scratchPath) override
    {
        const std::optional<Fault> fault = enter(Op::Release, scratchPath);
        Status released = ProxyFileSystem::release(scratchPath);
        if (fault == Fault::Fail)
            return systemError(m_code, scratchPath);
        if (fault == Fault::OutOfMemory)
            throw std::bad_alloc();
        return released;
    }
    // Recorded by the scratch name with its random part as "XXXXXX".
    Result<File> createScratch(const std::string& target) override
    {
        const std::string folder = folderOf(target);
        const std::string name = scratchStem(std::string_view(fs::nameOf(target))) + "XXXXXX";
        Result<File> result = call(Op::CreateScratch, folder + "/" + name,
                                   [&] { return ProxyFileSystem::createScratch(target); }, folder);
        if (result)
            opened(*result);
        return result;
    }
    Status copyPermissions(const File& file, const std::optional<FileInfo>& like) override
    {
        return call(Op::CopyPermissions, file.path(), [&] { return ProxyFileSystem::copyPermissions(file, like); });
    }
    Result<std::size_t> read(const File& file, char* buffer, std::size_t size) override
    {
        return move(Op::Read, file, size, [&](std::size_t n) { return ProxyFileSystem::read(file, buffer, n); });
    }
    Result<std::size_t> write(const File& file, const char* data, std::size_t size) override
    {
        return move(Op::Write, file, size, [&](std::size_t n) { return ProxyFileSystem::write(file, data, n); });
    }
    Status sync(const File& file) override
    {
        return call(Op::Sync, file.path(), [&] { return ProxyFileSystem::sync(file); });
    }
    Status closeHandle(Handle handle, const std::string& path) override
    {
        // Closed for real even when the call is made to fail: a test must not leak the file.
        const std::optional<Fault> fault = enter(Op::Close, path);
        if (m_recording) {
            if (m_open.erase(handle) == 0 && m_closed.count(handle) > 0)
                ++m_closedTwice;
            m_closed.insert(handle);
        }
        Status closed = ProxyFileSystem::closeHandle(handle, path);
        if (fault == Fault::Fail)
            return systemError(m_code, path);
        if (fault == Fault::OutOfMemory)
            throw std::bad_alloc();
        return closed;
    }
    Status replace(const std::string& from, const std::string& to) override
    {
        return call(Op::Replace, to, [&] { return ProxyFileSystem::replace(from, to); });
    }
    Result<bool> exchange(const std::string& from, const std::string& to) override
    {
        return call(Op::Exchange, to, [&] { return ProxyFileSystem::exchange(from, to); });
    }
    Status remove(const std::string& path) override
    {
        return call(Op::Remove, path, [&] { return ProxyFileSystem::remove(path); });
    }
    Status syncFolder(const std::string& folder) override
    {
        return call(Op::SyncFolder, folder, [&] { return ProxyFileSystem::syncFolder(folder); }, folder);
    }
    Status shrink(const std::string& path, std::uint64_t size) override
    {
        return call(Op::Shrink, path, [&] { return ProxyFileSystem::shrink(path, size); });
    }
    Result<Entry> entryAt(const std::string& path) override
    {
        return call(Op::EntryAt, path, [&] { return ProxyFileSystem::entryAt(path); });
    }
    Result<std::vector<std::string>> filesIn(const std::string& folder) override
    {
        return call(Op::FilesIn, folder, [&] { return ProxyFileSystem::filesIn(folder); }, folder);
    }
    // A look following links is a Look, one at the link itself a LookAtLink.
    Result<Look> look(const std::string& path, Links links) override
    {
        return call(links == Links::Follow ? Op::Look : Op::LookAtLink, path,
                    [&] { return ProxyFileSystem::look(path, links); });
    }
    Result<std::vector<Listed>> list(const std::string& folder) override
    {
        return call(Op::List, folder, [&] { return ProxyFileSystem::list(folder); }, folder);
    }
    Result<std::string> linkTarget(const std::string& path) override
    {
        return call(Op::LinkTarget, path, [&] { return ProxyFileSystem::linkTarget(path); });
    }
    Result<std::string> canonicalPath(const std::string& path) override
    {
        return call(Op::CanonicalPath, path, [&] { return ProxyFileSystem::canonicalPath(path); });
    }
    Result<std::string> absolutePath(const std::string& path) override
    {
        return call(Op::AbsolutePath, path, [&] { return ProxyFileSystem::absolutePath(path); });
    }
    Result<std::string> systemText(const std::string& path) override
    {
        return call(Op::SystemText, path, [&] { return ProxyFileSystem::systemText(path); });
    }

private:
    std::optional<Fault> enter(Op op, const std::string& target)
    {
        if (!m_recording)
            return std::nullopt;
        m_calls.push_back({op, target});
        const int made = static_cast<int>(m_calls.size());
        const bool faulty = m_at > 0 && (made == m_at || (m_faults == Faults::FromThenOn && made > m_at));
        if (faulty)
            ++m_fired;
        if (m_hook) {
            const Call made = m_calls.back(); // the hook may make calls of its own
            m_hook(made);
        }
        return faulty ? std::optional(m_fault) : std::nullopt;
    }

    // `folder`: the call is about that folder, and a failure names it.
    template <typename Make>
    auto call(Op op, const std::string& target, Make make, const std::string& folder = {}) -> decltype(make())
    {
        const std::optional<Fault> fault = enter(op, target);
        if (fault == Fault::Fail)
            return folder.empty() ? systemError(m_code, target) : systemError(m_code, folder, About::Folder);
        if (fault == Fault::OutOfMemory)
            throw std::bad_alloc();
        return make();
    }

    template <typename Make>
    Result<std::size_t> move(Op op, const File& file, std::size_t size, Make make)
    {
        const std::optional<Fault> fault = enter(op, file.path());
        if (fault == Fault::Fail)
            return systemError(m_code, file.path());
        if (fault == Fault::OutOfMemory)
            throw std::bad_alloc();
        if (fault == Fault::Short && size > 1)
            size /= 2;
#ifndef _WIN32
        // Windows calls are not cut short by signals: there the call is simply made.
        if (fault == Fault::Interrupted)
            return systemError(EINTR, file.path());
#endif
        return make(size);
    }

    // A file opened while recording is watched until it is closed.
    void opened(const File& file)
    {
        if (m_recording && file.isOpen()) {
            m_open.insert(file.handle());
            m_closed.erase(file.handle());
        }
    }

    bool m_recording = false;
    Faults m_faults = Faults::One;
    int m_fired = 0;
    std::set<Handle> m_open;
    std::set<Handle> m_closed;
    int m_closedTwice = 0;
    int m_at = 0;
    Fault m_fault = Fault::Fail;
    int m_code = 0;
    std::vector<Call> m_calls;
    std::function<void(const Call&)> m_hook;
};

// The one a suite shares, and the calls the suites have always used on it.
namespace suite {

inline RecordingFileSystem& recorder()
{
    static RecordingFileSystem instance;
    return instance;
}
inline void startRecording(int at = 0, Fault fault = Fault::Fail, int code = 0, Faults faults = Faults::One)
{
    recorder().start(at, fault, code, faults);
}
inline void stopRecording() { recorder().stop(); }
inline const std::vector<Call>& calls() { return recorder().calls(); }
inline void setCallHook(std::function<void(const Call&)> hook) { recorder().setHook(std::move(hook)); }

} // namespace suite

} // namespace palkeep::fs::testing
