/*
 * Escapes control characters in paths and texts before they reach a console or a box. escaped
 * handles both uses: shownPath escapes every control character, while shownBoxText keeps '\r',
 * which breaks a box's lines. shownPaths, shownFailure, shownLoad and shownSave apply shownPath to
 * each path inside a search result, failure or load or save result, and return the escaped copy.
 */
#include "controller/ShownPath.h"

namespace palkeep {

namespace {

// Works byte by byte on UTF-8. Any byte or sequence that is not a control is copied unchanged, so
// the text stays valid UTF-8.
std::string escaped(const std::string& path, bool keepLineBreaks)
{
    // Uppercase digits, so ESC (0x1B) becomes "\x1B".
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(path.size());
    for (std::string::size_type i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        // C0 controls and DEL become "\xHH". A '\r' is kept only when keepLineBreaks is set; '\n'
        // and tab are always escaped. For example, "a\nb" becomes "a\x0Ab".
        if ((byte < 0x20 && !(keepLineBreaks && path[i] == '\r')) || byte == 0x7F) {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 0xF];
        } else if (byte == 0xC2 && i + 1 < path.size() && static_cast<unsigned char>(path[i + 1]) >= 0x80
                   && static_cast<unsigned char>(path[i + 1]) <= 0x9F) {
            const auto control = static_cast<unsigned char>(path[++i]);
            shown += "\\u00";
            shown += hex[control >> 4];
            shown += hex[control & 0xF];
        } else {
            // Everything else is copied as it is, including multibyte UTF-8 characters and a C2
            // that is followed by anything other than 80–9F.
            shown += path[i];
        }
    }
    return shown;
}

} // namespace

// Used for every path or system name that a text shows; the tooltip and the question texts depend
// on it.
std::string shownPath(const std::string& path)
{
    return escaped(path, false);
}

// Applied to a whole box's text after it is laid out, so '\r' line breaks stay while other
// controls are escaped.
std::string shownBoxText(const std::string& text)
{
    return escaped(text, true);
}

// Takes the location by value and returns the escaped copy; the search's own result keeps the raw
// paths that file calls need.
FriendsLocation shownPaths(FriendsLocation location)
{
    for (std::string* path :
         {&location.path, &location.serviceFolder, &location.perUserCopy, &location.relativeLocalAppData,
          &location.drive.prefix, &location.drive.winePrefix, &location.drive.usualPrefix})
        *path = shownPath(*path);
    // A dead end has three paths, the link, its target and the mount point, and each is escaped.
    const auto showDeadEnd = [](DeadEnd& deadEnd) {
        for (std::string* path : {&deadEnd.path, &deadEnd.target, &deadEnd.mountPoint})
            *path = shownPath(*path);
    };
    // Each place searched has its path, the shut folder, the failure and the dead end escaped.
    for (LookedAt& place : location.lookedAt) {
        place.path = shownPath(place.path);
        place.shutFolder = shownPath(place.shutFolder);
        place.unseen = shownFailure(place.unseen);
        showDeadEnd(place.deadEnd);
    }
    for (DeadEnd& deadEnd : location.drive.deadEnds)
        showDeadEnd(deadEnd);
    for (OtherList& other : location.otherLists)
        other.path = shownPath(other.path);
    return location;
}

// Only the failure's path is escaped; its reason passes through unchanged.
Failure shownFailure(Failure failure)
{
    failure.path = shownPath(failure.path);
    return failure;
}

// A load with no failure is returned unchanged.
LoadResult shownLoad(LoadResult loaded)
{
    if (loaded.failure)
        loaded.failure = shownFailure(*loaded.failure);
    return loaded;
}

// Same as shownLoad: only a failure's path is escaped.
SaveResult shownSave(SaveResult saved)
{
    if (saved.failure)
        saved.failure = shownFailure(*saved.failure);
    return saved;
}

} // namespace palkeep
