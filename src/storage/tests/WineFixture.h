#pragma once

// Wine prefixes made for a test: a home of its own, WINEPREFIX set or cleared for a scope,
// and friends files in place.
#include "storage/WinePrefix.h"

#include "EnvVar.h"
#include "TempFolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <doctest/doctest.h>

namespace fs = std::filesystem;

inline const std::string friendsInDriveC = "program files/microsoft internet gaming zone/common/Friends.txt";

// Where a Windows path lands in the drive C the search finds now.
inline std::string nativePath(std::string_view windowsPath)
{
    return palkeep::nativePath(windowsPath, palkeep::locateDriveC());
}

inline void writeFile(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "Ann\r\n";
    REQUIRE(fs::is_regular_file(path));
}

// A home folder of its own without WINEPREFIX, so that nothing reaches the real one.
class FakeHome {
public:
    const fs::path& path() const { return m_folder.path(); }

    // A Wine prefix at `prefix` under this home whose friends file (at `spelling` inside
    // drive C) last changed `changed` seconds after a fixed moment.
    fs::path addPrefix(const std::string& prefix, int changed = 0, const std::string& spelling = friendsInDriveC)
    {
        const fs::path file = path() / prefix / "drive_c" / spelling;
        writeFile(file);
        fs::last_write_time(file, m_moment + std::chrono::seconds(changed));
        return path() / prefix;
    }

private:
    TempFolder m_folder;
    EnvVar m_home{"HOME", m_folder.path().c_str()};
    EnvVar m_prefix{"WINEPREFIX", nullptr};
    fs::file_time_type m_moment = fs::file_time_type::clock::now() - std::chrono::hours(24);
};

inline std::string friendsFileOf(const fs::path& prefix)
{
    return (prefix / "drive_c" / friendsInDriveC).string();
}

inline std::string rootFileOf(const fs::path& prefix)
{
    return (prefix / "drive_c/notes.txt").string();
}
