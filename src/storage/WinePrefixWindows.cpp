// Drive C on Windows: the system's own, with no Wine prefix around it, and every path used as
// written.
#include "storage/WinePrefix.h"

#include "friends/Utf.h"

#include <windows.h>

namespace palkeep {

DriveC locateDriveC()
{
    return {};
}

std::string nativePath(std::string_view windowsPath, const DriveC&)
{
    return std::string(windowsPath);
}

std::string spelledAsWineFinds(const std::string& path)
{
    return path;
}

std::vector<std::string> everySpelling(std::string_view, const DriveC&)
{
    return {};
}

std::string DriveC::driveFolder() const
{
    if (prefix.empty())
        return {};
    const char last = prefix.back();
    return prefix + (last == '\\' || last == '/' ? "" : "\\") + "drive_c";
}

std::optional<std::int64_t> lastChanged(const std::string& path)
{
    const std::optional<std::u16string> wide = utf::toUtf16Strict(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !wide
        || !::GetFileAttributesExW(reinterpret_cast<const wchar_t*>(wide->c_str()), GetFileExInfoStandard, &data))
        return std::nullopt;
    // 100-nanosecond steps since 1601.
    const std::int64_t steps = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32)
        | data.ftLastWriteTime.dwLowDateTime;
    return steps / 10000000 - 11644473600LL;
}

} // namespace palkeep
