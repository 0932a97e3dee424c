#pragma once

// Temporary folders and file bytes for the storage suites, with the standard library only,
// so the suites build for every system.
#include "friends/FriendTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace stdfs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with all it holds.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        for (;;) {
            m_path = stdfs::temp_directory_path() / ("palkeep-test-" + std::to_string(random()));
            if (stdfs::create_directory(m_path))
                break;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // A test may have taken rights away from a folder inside; give them back to remove it.
        for (auto it = stdfs::recursive_directory_iterator(m_path, ignored); it != stdfs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
        }
        stdfs::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const stdfs::path& path() const { return m_path; }
    // A path inside, with forward slashes as the program writes them.
    std::string operator/(const std::string& relative) const { return (m_path / relative).generic_string(); }

private:
    stdfs::path m_path;
};

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "<unreadable>";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// n lines "Friend1\r\n" ... "Friend<n>\r\n".
inline std::string numberedNames(int n)
{
    std::string bytes;
    for (int i = 1; i <= n; ++i)
        bytes += "Friend" + std::to_string(i) + "\r\n";
    return bytes;
}

inline palkeep::FriendTable tableOf(std::initializer_list<std::string> names)
{
    palkeep::FriendTable table;
    for (const std::string& name : names)
        table.setSlot(++table.FriendCount, name);
    return table;
}

// The names of everything in a folder, hidden ones too, in name order.
inline std::string namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& name : names)
        all += (all.empty() ? "" : " ") + name;
    return all;
}
