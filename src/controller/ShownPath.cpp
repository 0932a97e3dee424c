#include "controller/ShownPath.h"

namespace palkeep {

std::string shownPath(const std::string& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(path.size());
    for (std::string::size_type i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte < 0x20 || byte == 0x7F) {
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
            shown += path[i];
        }
    }
    return shown;
}

} // namespace palkeep
