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
    WindowsFileSystem();
    ~WindowsFileSystem() override;

    Status createIfMissing(const std::string& path) override;
    Status createFolders(const std::string& folder) override;
    Result<OpenedFile> openForReading(const std::string& path) override;
    Result<FileInfo> infoOf(const std::string& path) override;
    std::string resolveLinks(const std::string& path) override;
    Result<File> lockList(const std::string& target) override;
    std::optional<std::string> ownerLostBySave(const FileInfo& info) override;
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
    void release(const std::string& scratchPath) override;
    Status syncFolder(const std::string& folder) override;

    // The next scratch names end in these, in order, before random ones are drawn again: a
    // test can make a name clash with a file that is already there.
    void useScratchSuffixes(std::vector<std::string> suffixes);
    // Runs between creating a scratch file and taking its lock: a test holds a save there.
    void pauseBeforeScratchLock(std::function<void()> pause);

private:
    class Locks;
    std::string scratchName(const std::string& target);
    void removeStaleScratch(const std::string& target);

    std::unique_ptr<Locks> m_locks; // scratch file -> the handle that keeps it from other saves' clean-up
    std::deque<std::string> m_suffixes;
    std::mt19937_64 m_random {std::random_device {}()};
    std::function<void()> m_beforeLock;
};

} // namespace palkeep::fs
