#pragma once

#include "storage/FileSystem.h"

#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace palkeep::fs {

// The file system of Windows (and of Wine), on the Win32 calls. systemFileSystem() is one.
class WindowsFileSystem final : public FileSystem {
public:
    // For tests: `beforeScratchLock` runs between making a scratch file and locking it, to hold
    // a save there; the first scratch names end in `scratchSuffixes`, in order, before random
    // ones are drawn, to make a name clash with a file that is already there.
    explicit WindowsFileSystem(std::function<void()> beforeScratchLock = {},
                               std::vector<std::string> scratchSuffixes = {});
    ~WindowsFileSystem() override;

    Result<bool> createIfMissing(const std::string& path) override;
    Status createFolders(const std::string& folder) override;
    Result<OpenedFile> openForReading(const std::string& path) override;
    Result<FileInfo> infoOf(const std::string& path) override;
    Result<std::string> resolveLinks(const std::string& path) override;
    Result<File> lockList(const std::string& target) override;
    Result<std::optional<Owner>> ownerLostBySave(const FileInfo& info) override;
    Status checkWritable(const std::string& path) override;
    Result<File> createScratch(const std::string& target) override;
    Status copyPermissions(const File& file, const std::optional<FileInfo>& like) override;
    Result<std::size_t> read(const File& file, char* buffer, std::size_t size) override;
    Result<std::size_t> write(const File& file, const char* data, std::size_t size) override;
    Status sync(const File& file) override;
    Status closeHandle(Handle handle, const std::string& path) override;
    Status replace(const std::string& from, const std::string& to) override;
    Result<bool> exchange(const std::string& from, const std::string& to) override;
    Status remove(const std::string& path) override;
    Status release(const std::string& scratchPath) override;
    Status syncFolder(const std::string& folder) override;
    Status shrink(const std::string& path, std::uint64_t size) override;
    // The search's looks, in LooksWindows.cpp.
    Result<Look> look(const std::string& path, Links links) override;
    Result<std::vector<Listed>> list(const std::string& folder) override;
    Result<std::string> linkTarget(const std::string& path) override;
    Result<std::string> canonicalPath(const std::string& path) override;
    Result<std::string> absolutePath(const std::string& path) override;
    Result<std::string> systemText(const std::string& path) override;

private:
    class Locks;
    std::string scratchName(const std::string& target);
    void removeStaleScratch(const std::string& target);

    std::unique_ptr<Locks> m_locks; // scratch file -> the handle that keeps it from other saves' clean-up
    std::deque<std::string> m_suffixes;
    std::mt19937_64 m_random{std::random_device{}()};
    std::function<void()> m_beforeLock;
};

// A file system of the Win32 calls like systemFileSystem(), for tests, as WindowsFileSystem's
// constructor takes the hooks.
std::unique_ptr<FileSystem> windowsFileSystem(std::function<void()> beforeScratchLock,
                                              std::vector<std::string> scratchSuffixes);

} // namespace palkeep::fs
