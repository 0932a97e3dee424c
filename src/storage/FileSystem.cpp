// What every file system makes of its looks: the looks again after the search.
#include "storage/FileSystem.h"

namespace palkeep {

fs::Result<fs::Entry> FileSystem::entryAt(const std::string& path)
{
    // Links are followed, so a link that leads nowhere comes back as Nothing; fifos, devices,
    // sockets and any other kind all become Other.
    const fs::Result<fs::Look> there = look(path, fs::Links::Follow);
    if (!there)
        return there.error();
    switch (there->kind) {
    case fs::Kind::Nothing:
        return fs::Entry::Nothing;
    case fs::Kind::File:
        return fs::Entry::File;
    case fs::Kind::Folder:
        return fs::Entry::Folder;
    default:
        return fs::Entry::Other;
    }
}

fs::Result<std::vector<std::string>> FileSystem::filesIn(const std::string& folder)
{
    const fs::Result<std::vector<fs::Listed>> entries = list(folder);
    if (!entries)
        return entries.error();
    std::vector<std::string> names;
    // Listed kinds do not follow links, so a link to a folder keeps its name here and only real
    // folders are left out.
    for (const fs::Listed& entry : *entries)
        if (entry.kind != fs::Kind::Folder)
            names.push_back(entry.name);
    return names;
}

} // namespace palkeep
