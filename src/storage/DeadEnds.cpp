// Where a way to a place stops short where drive C is a Wine prefix: the first link on it
// that leads nowhere, with the mount point its target waits for, or a file in a folder's place.
#include "storage/DeadEnds.h"
#include "storage/FileSystem.h"
#include "storage/UnixPaths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>
#include <vector>

namespace palkeep {

namespace {

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        if (c == ' ' || c == '\t') {
            if (!field.empty())
                fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\\' && i + 3 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
            // The tables write a space in a mount point as \040.
            field += static_cast<char>(std::stoi(line.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            field += c;
        }
    }
    return fields;
}

// The mount points a table names (the second field of each line), with the type of each; none
// where the table cannot be read.
std::vector<std::pair<std::string, std::string>> mountPointsIn(FileSystem& files, const std::string& table)
{
    std::vector<std::pair<std::string, std::string>> points;
    const fs::Result<std::string> text = files.systemText(table);
    if (!text)
        return points;
    for (std::size_t start = 0; start < text->size();) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        const std::vector<std::string> fields = splitFields(text->substr(start, end - start));
        if (fields.size() >= 3 && fields[0][0] != '#' && fields[1][0] == '/')
            points.emplace_back(unixpath::lexicallyNormal(fields[1]), fields[2]);
        start = end + 1;
    }
    return points;
}

bool isUnder(const std::string& path, const std::string& folder)
{
    if (folder == "/" || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/';
}

} // namespace

std::string unmountedDriveFor(const std::string& target, const std::string& mountTable, const std::string& fstab,
                              FileSystem& files)
{
    const std::string path = unixpath::lexicallyNormal(target);
    std::vector<std::string> mounted;
    std::vector<std::string> known = {"/media", "/run/media", "/mnt"};
    for (const auto& [point, type] : mountPointsIn(files, mountTable)) {
        // An automount point is listed before its drive is mounted there.
        if (type != "autofs")
            mounted.push_back(point);
        known.push_back(point);
    }
    for (const auto& [point, type] : mountPointsIn(files, fstab))
        known.push_back(point);
    std::string deepest;
    for (const std::string& point : known)
        if (isUnder(path, point) && point.size() > deepest.size())
            deepest = point;
    if (deepest.empty() || std::find(mounted.begin(), mounted.end(), deepest) != mounted.end())
        return {};
    return deepest;
}

DeadEnd deadEndOn(const std::string& path, FileSystem& files)
{
    std::vector<std::string> ways; // the root, then each folder on the way, and path
    if (!path.empty() && path.front() == '/')
        ways.push_back("/");
    for (const std::string& part : unixpath::partsOf(path))
        ways.push_back(unixpath::joined(ways.empty() ? std::string() : ways.back(), part));
    if (path.size() > 1 && path.back() == '/' && !ways.empty())
        ways.push_back(ways.back() + '/'); // the folder itself, once more, as a folder
    for (const std::string& way : ways) {
        const fs::Result<fs::Look> link = files.look(way, fs::Links::Stop);
        if (!link || link->kind == fs::Kind::Nothing)
            return {}; // missing, or not to be looked into: the way does not stop short
        fs::Kind kind = link->kind;
        if (kind == fs::Kind::Link) {
            const fs::Result<fs::Look> target = files.look(way, fs::Links::Follow);
            if ((target && target->kind == fs::Kind::Nothing) || (!target && target.error().code == ELOOP)) {
                DeadEnd deadEnd;
                deadEnd.kind = DeadEnd::Kind::BrokenLink;
                deadEnd.path = way;
                const fs::Result<std::string> leadsTo = files.linkTarget(way);
                deadEnd.target = leadsTo ? *leadsTo : std::string();
                deadEnd.mountPoint = unmountedDriveFor(
                    unixpath::lexicallyNormal(unixpath::joined(unixpath::parentOf(way), deadEnd.target)),
                    "/proc/self/mounts", "/etc/fstab", files);
                return deadEnd;
            }
            if (!target)
                return {};
            kind = target->kind;
        }
        if (kind != fs::Kind::Folder) {
            DeadEnd deadEnd;
            deadEnd.kind = DeadEnd::Kind::File;
            deadEnd.path = way;
            return deadEnd;
        }
    }
    return {};
}

} // namespace palkeep
