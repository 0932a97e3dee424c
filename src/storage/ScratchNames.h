#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace palkeep::fs {

// A save's scratch file sits beside the file it replaces and is named after it: "." then that
// file's name, ".palkeep-", and `randomLength` letters and digits (".Friends.txt.palkeep-x1Y2z3").
// A save cleans up only the names drawn for its own file, so a save of Other.txt never touches
// Friends.txt's scratch files. A very long name is cut, so that the scratch name still fits the
// 255 units a name may have; a few long names then share a stem, which only widens the clean-up
// to their scratch files.
template <typename Char>
std::basic_string<Char> scratchStem(std::basic_string_view<Char> fileName)
{
    static constexpr std::string_view dot = ".", tail = ".palkeep-";
    constexpr std::size_t longest = 255 - 16 - dot.size() - tail.size();
    std::basic_string<Char> stem(dot.begin(), dot.end());
    stem.append(fileName.substr(0, longest));
    stem.append(tail.begin(), tail.end());
    return stem;
}

// Saves of one file take turns through a lock on a hidden file beside it, named after it the
// same way: "." then that file's name, then ".palkeep-lock" (".Friends.txt.palkeep-lock"). It
// stays there between saves, empty; it is never a scratch name, so no clean-up takes it.
template <typename Char> std::basic_string<Char> lockName(std::basic_string_view<Char> fileName)
{
    static constexpr std::string_view dot = ".", tail = ".palkeep-lock";
    constexpr std::size_t longest = 255 - dot.size() - tail.size();
    std::basic_string<Char> name(dot.begin(), dot.end());
    name.append(fileName.substr(0, longest));
    name.append(tail.begin(), tail.end());
    return name;
}

template <typename Char>
bool isScratchName(std::basic_string_view<Char> name, std::basic_string_view<Char> stem, std::size_t randomLength)
{
    if (name.size() != stem.size() + randomLength || name.substr(0, stem.size()) != stem)
        return false;
    for (const Char c : name.substr(stem.size())) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace palkeep::fs
