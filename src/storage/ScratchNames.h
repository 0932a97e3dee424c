#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace palkeep::fs {

// A save's scratch file is named this stem and then `randomLength` letters and digits, in
// the friends file's folder; only such names are ever cleaned up.
inline const std::string scratchStem = ".Friends.txt.palkeep-";

template <typename Char>
bool isScratchName(std::basic_string_view<Char> name, std::size_t randomLength)
{
    if (name.size() != scratchStem.size() + randomLength)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const Char c = name[i];
        const bool fits = i < scratchStem.size()
            ? c == static_cast<Char>(scratchStem[i])
            : (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!fits)
            return false;
    }
    return true;
}

} // namespace palkeep::fs
