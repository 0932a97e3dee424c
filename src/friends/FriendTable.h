#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace palkeep {

// A name as the friends file holds it: Windows-1252 bytes, or no value at all.
using EntryValue = std::optional<std::string>;

// The text shown and written for an entry: no value reads as the empty text.
std::string_view textForm(const EntryValue& entry);

// Exact, case-sensitive; no value equals only the empty text.
bool entryEquals(const EntryValue& entry, std::string_view text);

// Up to 100 friends in slots numbered 1 to 100; slots 1..FriendCount are in use.
class FriendTable {
public:
    static constexpr std::int16_t Capacity = 100;

    // Both throw FailureError(IndexOutOfRange) for k outside 1..100.
    const EntryValue& slot(int k) const;
    void setSlot(int k, EntryValue value);

    std::int16_t FriendCount = 0;

private:
    static std::size_t indexOf(int k);

    std::array<EntryValue, Capacity> Friends;
};

} // namespace palkeep
