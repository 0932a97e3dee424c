/*
 * Forwards every FileSystem call unchanged to an inner file system held by reference. A test
 * double derives from it and overrides only the calls it cares about. The three calls that return
 * an open file hand that file *this before returning it. Because *this is the most-derived double,
 * a later close can reach the double's own closeHandle.
 */
#pragma once

// A file system that hands every call on to another: a test double derives from it and
// changes only the calls it is about.
#include "storage/FileSystem.h"

namespace palkeep::fs::testing {

// Each override calls m_inner directly, so a derived double calls the base version to pass a call
// on.
class ProxyFileSystem : public FileSystem {
public:
    explicit ProxyFileSystem(FileSystem& inner)
        : m_inner(inner)
    {
    }

    Result<bool> createIfMissing(const std::string& path) override { return m_inner.createIfMissing(path); }
    Status createFolders(const std::string& folder) override { return m_inner.createFolders(folder); }
    // Only a successful open gets closeThrough. A failed result carries no file to rebind.
    Result<OpenedFile> openForReading(const std::string& path) override
    {
        Result<OpenedFile> opened = m_inner.openForReading(path);
        if (opened)
            opened->file.closeThrough(*this);
        return opened;
    }
    Result<FileInfo> infoOf(const std::string& path) override { return m_inner.infoOf(path); }
    Result<std::string> resolveLinks(const std::string& path) override { return m_inner.resolveLinks(path); }
    Result<std::string> spelledAsFound(const std::string& path) override { return m_inner.spelledAsFound(path); }
    // The same rebinding as in openForReading, applied to the lock's own file.
    Result<File> lockList(const std::string& target) override
    {
        Result<File> locked = m_inner.lockList(target);
        if (locked)
            locked->closeThrough(*this);
        return locked;
    }
    // This call gets a FileInfo rather than a path, so there is no target to pass on beyond the
    // info itself.
    Result<std::optional<Owner>> ownerLostBySave(const FileInfo& info) override
    {
        return m_inner.ownerLostBySave(info);
    }
    Status checkWritable(const std::string& path) override { return m_inner.checkWritable(path); }
    // The scratch file is rebound like an opened one, so its close can also reach a derived
    // double.
    Result<File> createScratch(const std::string& target) override
    {
        Result<File> created = m_inner.createScratch(target);
        if (created)
            created->closeThrough(*this);
        return created;
    }
    Status copyPermissions(const File& file, const std::optional<FileInfo>& like) override
    {
        return m_inner.copyPermissions(file, like);
    }
    Result<std::size_t> read(const File& file, char* buffer, std::size_t size) override
    {
        return m_inner.read(file, buffer, size);
    }
    Result<std::size_t> write(const File& file, const char* data, std::size_t size) override
    {
        return m_inner.write(file, data, size);
    }
    Status sync(const File& file) override { return m_inner.sync(file); }
    // The handle and the path it was opened by arrive together, so a double can tell which file a
    // close belongs to.
    Status closeHandle(Handle handle, const std::string& path) override { return m_inner.closeHandle(handle, path); }
    Status replace(const std::string& from, const std::string& to) override { return m_inner.replace(from, to); }
    Result<bool> exchange(const std::string& from, const std::string& to) override { return m_inner.exchange(from, to); }
    Status remove(const std::string& path) override { return m_inner.remove(path); }
    Status release(const std::string& scratchPath) override { return m_inner.release(scratchPath); }
    Status syncFolder(const std::string& folder) override { return m_inner.syncFolder(folder); }
    Status shrink(const std::string& path, std::uint64_t size) override { return m_inner.shrink(path, size); }
    Result<Entry> entryAt(const std::string& path) override { return m_inner.entryAt(path); }
    Result<std::vector<std::string>> filesIn(const std::string& folder) override { return m_inner.filesIn(folder); }
    Result<Look> look(const std::string& path, Links links) override { return m_inner.look(path, links); }
    Result<std::vector<Listed>> list(const std::string& folder) override { return m_inner.list(folder); }
    Result<std::string> linkTarget(const std::string& path) override { return m_inner.linkTarget(path); }
    Result<std::string> canonicalPath(const std::string& path) override { return m_inner.canonicalPath(path); }
    Result<std::string> absolutePath(const std::string& path) override { return m_inner.absolutePath(path); }
    Result<std::string> systemText(const std::string& path) override { return m_inner.systemText(path); }

private:
    // The proxy does not own the inner file system, which must outlive it. The reference member
    // also leaves the proxy without copy assignment.
    FileSystem& m_inner;
};

} // namespace palkeep::fs::testing
