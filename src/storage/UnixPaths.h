#pragma once

// Paths of a POSIX system as text, made without looking at the disk: two joined, the folder
// above one, and one without "." and "..".
#include <string>
#include <vector>

namespace palkeep::unixpath {

// `name` below `folder`: `name` itself where it is absolute or `folder` is empty; a name that
// is empty leaves a slash after the folder.
inline std::string joined(const std::string& folder, const std::string& name)
{
    if (folder.empty() || (!name.empty() && name.front() == '/'))
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The folder that holds path, as the standard library's parent_path() gives it: the root for
// a name at the root (and the root itself), empty for a bare name, and the path without its
// slash where one ends it.
inline std::string parentOf(const std::string& path)
{
    std::size_t end = path.size();
    if (end > 0 && path.back() != '/') {
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return {};
        end = slash + 1;
    }
    while (end > 0 && path[end - 1] == '/')
        --end;
    return end == 0 && !path.empty() && path.front() == '/' ? "/" : path.substr(0, end);
}

// The parts of a path between its slashes, empty ones left out.
inline std::vector<std::string> partsOf(const std::string& path)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < path.size();) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The path without "." and "..", as the standard library's lexically_normal() makes it: a
// ".." goes with the name before it, and at the root with nothing; a slash stays after the
// last name where one or a "." or ".." followed it.
inline std::string lexicallyNormal(const std::string& path)
{
    if (path.empty())
        return path;
    const bool rooted = path.front() == '/';
    std::vector<std::string> names;
    bool slashAfter = path.back() == '/';
    for (const std::string& part : partsOf(path)) {
        slashAfter = false;
        if (part == ".") {
            slashAfter = true;
        } else if (part == "..") {
            if (!names.empty() && names.back() != "..") {
                names.pop_back();
                slashAfter = true;
            } else if (!rooted) {
                names.push_back(part);
            }
        } else {
            names.push_back(part);
        }
    }
    if (path.back() == '/')
        slashAfter = true;
    std::string normal = rooted ? "/" : "";
    for (std::size_t i = 0; i < names.size(); ++i)
        normal += (i > 0 ? "/" : "") + names[i];
    if (slashAfter && !names.empty() && names.back() != "..")
        normal += '/';
    return normal.empty() ? "." : normal;
}

} // namespace palkeep::unixpath
