// Feeds arbitrary bytes to the friends file reader as the start-up load does, and checks
// that it keeps to 100 entries and that whatever it read survives a save and a reload.
#include "friends/Failure.h"
#include "storage/FriendsFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace palkeep;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_reader: %s\n", what);
        std::abort();
    }
}

// True when the input held more than 100 fields.
bool load(std::string_view bytes, FriendTable& table)
{
    FieldReader reader(readFromMemory(bytes));
    try {
        readFriends(reader, table, {});
    } catch (const FailureError& failure) {
        check(failure.kind() == FailureKind::IndexOutOfRange, "a failure other than a full table");
        return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FriendTable table;
    const bool overflowed = load(std::string_view(reinterpret_cast<const char*>(data), size), table);
    check(table.FriendCount >= 0 && table.FriendCount <= FriendTable::Capacity, "count outside 0..100");
    check(!overflowed || table.FriendCount == FriendTable::Capacity, "stopped before 100 entries");

    const std::string saved = writeFriends(table);
    FriendTable reloaded;
    check(!load(saved, reloaded), "a saved list overflowed on reload");
    check(reloaded.FriendCount == table.FriendCount, "a saved list reloaded with another count");
    for (int k = 1; k <= table.FriendCount; ++k)
        check(textForm(reloaded.slot(k)) == textForm(table.slot(k)), "a saved name reloaded changed");
    return 0;
}
