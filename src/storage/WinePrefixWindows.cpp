// Drive C on Windows: the system's own, with no Wine prefix around it, and every path used as
// written.
#include "storage/WinePrefix.h"

namespace palkeep {

DriveC locateDriveC(FileSystem&)
{
    return {};
}

std::string nativePath(std::string_view windowsPath, const DriveC&, FileSystem&)
{
    return std::string(windowsPath);
}

std::string spelledAsWineFinds(const std::string& path, FileSystem&)
{
    return path;
}

std::vector<std::string> everySpelling(std::string_view, const DriveC&, FileSystem&)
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

} // namespace palkeep
