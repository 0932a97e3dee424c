#pragma once

// A file system for tests: it hands every call to the real one, and records each with its
// target, can run a hook before it (to pause a save, or change a file under it), and can make
// any one call fail, move half its bytes, be interrupted, or run out of memory.
#include "storage/FileSystem.h"

#include <cerrno>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace palkeep::fs::testing {

// One call as made: its name ("create", "open", "stat", "read", "write", "sync", "close",
// "checkWritable", "createScratch", "copyPermissions", "replace", "exchange", "remove",
// "syncFolder") and its target: the path, or for an open file the path it was opened by.
struct Call {
    std::string name;
    std::string target;
    bool operator==(const Call& other) const { return name == other.name && target == other.target; }
};

enum class Fault {
    Fail,        // the call fails with `code` (errno or GetLastError) and does nothing
    Short,       // a read or write moves only half of what was asked (at least one byte)
    Interrupted, // a read or write is interrupted before it moves a byte (POSIX: EINTR)
    OutOfMemory, // the call throws std::bad_alloc before it does anything
};

class RecordingFileSystem : public FileSystem {
public:
    explicit RecordingFileSystem(FileSystem& system = systemFileSystem())
        : m_system(system)
    {
    }

    // Records every call from now on; the call numbered `at` (from 1) meets `fault`.
    // `at` 0 records without faults.
    void start(int at = 0, Fault fault = Fault::Fail, int code = 0)
    {
        m_recording = true;
        m_at = at;
        m_fault = fault;
        m_code = code;
        m_calls.clear();
    }
    void stop() { m_recording = false; }
    const std::vector<Call>& calls() const { return m_calls; }

    // While recording, runs before each call is made (after it is recorded). Empty: none.
    void setHook(std::function<void(const Call&)> hook) { m_hook = std::move(hook); }

    Status createIfMissing(const std::string& path) override
    {
        return call("create", path, [&] { return m_system.createIfMissing(path); });
    }
    Status createFolders(const std::string& folder) override
    {
        return call("createFolders", folder, [&] { return m_system.createFolders(folder); });
    }
    Status openForReading(const std::string& path, File& file, FileInfo& info) override
    {
        return call("open", path, [&] { return m_system.openForReading(path, file, info); });
    }
    Status infoOf(const std::string& path, FileInfo& info) override
    {
        return call("stat", path, [&] { return m_system.infoOf(path, info); });
    }
    std::string resolveLinks(const std::string& path) override { return m_system.resolveLinks(path); }
    std::string ownerLostBySave(const FileInfo& info) override { return m_system.ownerLostBySave(info); }
    Status checkWritable(const std::string& path) override
    {
        return call("checkWritable", path, [&] { return m_system.checkWritable(path); });
    }
    Status createScratch(const std::string& folder, File& file) override
    {
        return call("createScratch", folder + "/.Friends.txt.palkeep-XXXXXX", [&] { return m_system.createScratch(folder, file); },
                    folder);
    }
    Status copyPermissions(const File& file, const std::optional<FileInfo>& like) override
    {
        return call("copyPermissions", file.path, [&] { return m_system.copyPermissions(file, like); });
    }
    Status read(const File& file, char* buffer, std::size_t size, std::size_t& moved) override
    {
        return move("read", file, size, moved, [&](std::size_t n) { return m_system.read(file, buffer, n, moved); });
    }
    Status write(const File& file, const char* data, std::size_t size, std::size_t& moved) override
    {
        return move("write", file, size, moved, [&](std::size_t n) { return m_system.write(file, data, n, moved); });
    }
    Status sync(const File& file) override
    {
        return call("sync", file.path, [&] { return m_system.sync(file); });
    }
    Status close(File& file) override
    {
        // Closed for real even when the call is made to fail: a test must not leak the file.
        const std::string path = file.path;
        const std::optional<Fault> fault = enter("close", path);
        Status closed = m_system.close(file);
        if (fault == Fault::Fail)
            return m_system.errorOf(m_code, path);
        if (fault == Fault::OutOfMemory)
            throw std::bad_alloc();
        return closed;
    }
    Status replace(const std::string& from, const std::string& to) override
    {
        return call("replace", to, [&] { return m_system.replace(from, to); });
    }
    Status exchange(const std::string& from, const std::string& to, bool& swapped) override
    {
        swapped = false;
        return call("exchange", to, [&] { return m_system.exchange(from, to, swapped); });
    }
    Status remove(const std::string& path) override
    {
        return call("remove", path, [&] { return m_system.remove(path); });
    }
    void release(const std::string& scratchPath) override { m_system.release(scratchPath); }
    Status syncFolder(const std::string& folder) override
    {
        return call("syncFolder", folder, [&] { return m_system.syncFolder(folder); }, folder);
    }
    Error errorOf(int code, const std::string& path, About about) const override
    {
        return m_system.errorOf(code, path, about);
    }

private:
    std::optional<Fault> enter(const char* name, const std::string& target)
    {
        if (!m_recording)
            return std::nullopt;
        m_calls.push_back({name, target});
        const bool faulty = static_cast<int>(m_calls.size()) == m_at;
        if (m_hook) {
            const Call made = m_calls.back(); // the hook may make calls of its own
            m_hook(made);
        }
        return faulty ? std::optional(m_fault) : std::nullopt;
    }

    // `folder`: the call is about that folder, and a failure names it.
    template <typename Make>
    Status call(const char* name, const std::string& target, Make make, const std::string& folder = {})
    {
        const std::optional<Fault> fault = enter(name, target);
        if (fault == Fault::Fail)
            return folder.empty() ? m_system.errorOf(m_code, target) : m_system.errorOf(m_code, folder, About::Folder);
        if (fault == Fault::OutOfMemory)
            throw std::bad_alloc();
        return make();
    }

    template <typename Make>
    Status move(const char* name, const File& file, std::size_t size, std::size_t& moved, Make make)
    {
        const std::optional<Fault> fault = enter(name, file.path);
        moved = 0;
        if (fault == Fault::Fail)
            return m_system.errorOf(m_code, file.path);
        if (fault == Fault::OutOfMemory)
            throw std::bad_alloc();
        if (fault == Fault::Short && size > 1)
            size /= 2;
#ifndef _WIN32
        // Windows calls are not cut short by signals: there the call is simply made.
        if (fault == Fault::Interrupted)
            return m_system.errorOf(EINTR, file.path);
#endif
        return make(size);
    }

    FileSystem& m_system;
    bool m_recording = false;
    int m_at = 0;
    Fault m_fault = Fault::Fail;
    int m_code = 0;
    std::vector<Call> m_calls;
    std::function<void(const Call&)> m_hook;
};

// The one a suite shares, and the calls the suites have always used on it.
inline RecordingFileSystem& recorder()
{
    static RecordingFileSystem instance;
    return instance;
}
inline void startRecording(int at = 0, Fault fault = Fault::Fail, int code = 0) { recorder().start(at, fault, code); }
inline void stopRecording() { recorder().stop(); }
inline const std::vector<Call>& calls() { return recorder().calls(); }
inline void setCallHook(std::function<void(const Call&)> hook) { recorder().setHook(std::move(hook)); }

} // namespace palkeep::fs::testing
