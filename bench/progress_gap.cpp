// The longest time the windows would go unpainted during a load or a save of one long name:
// they are kept painting from the progress calls, so that is the longest gap between two of
// them (or before the first, or after the last). Prints one line per step, in milliseconds.
// usage: progress_gap [MIB] (default 500), in $BENCH_DIR (default /tmp)
#include "storage/FriendsStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace palkeep;
using Clock = std::chrono::steady_clock;

namespace {

// The gaps of one step, from its start to its end.
class Gaps {
public:
    Progress progress()
    {
        return [this](std::uint64_t done, std::uint64_t total) {
            tick();
            if (m_last - m_previous == m_longest) {
                m_where = done;
                m_total = total;
            }
        };
    }
    void start() { m_previous = m_last = m_start = Clock::now(); }
    void tick()
    {
        const Clock::time_point now = Clock::now();
        m_previous = m_last;
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        if (m_last - m_previous == m_longest)
            m_where = ~std::uint64_t(0);
        ++m_calls;
    }
    void report(const char* step)
    {
        tick();
        const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        std::printf("%-32s longest gap %7.1f ms   whole %8.1f ms   %7ld progress calls", step, ms(m_longest),
                    ms(m_last - m_start), m_calls - 1);
        if (m_where == ~std::uint64_t(0))
            std::printf("   (the longest one ends the step)\n");
        else
            std::printf("   (the longest one ends at %.1f%%)\n",
                        m_total ? 100.0 * double(m_where) / double(m_total) : 0.0);
        m_longest = {};
        m_calls = 0;
    }

private:
    Clock::time_point m_start;
    Clock::time_point m_last;
    Clock::time_point m_previous;
    std::uint64_t m_where = 0; // done, where the longest gap ended
    std::uint64_t m_total = 0;
    Clock::duration m_longest{};
    long m_calls = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 500;
    const char* base = std::getenv("BENCH_DIR");
    const std::filesystem::path folder = std::filesystem::path(base ? base : "/tmp")
        / ("palkeep-progress-gap-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string friends = (folder / "Friends.txt").string();

    // A comma at its very end: the whole name is looked through before its first byte goes out.
    FriendTable table;
    table.setSlot(1, "Ann");
    table.setSlot(2, std::string(mib << 20, 'n') + ",");
    table.setSlot(3, "Bob");
    table.FriendCount = 3;

    Gaps gaps;
    SaveAsking questions;
    questions.progress = gaps.progress();
    LoadResult nothingThere; // the file is new: nothing to ask
    gaps.start();
    const bool created = SaveFriends(table, friends, nothingThere, questions).outcome == SaveOutcome::Saved;
    gaps.report("save, a new file");

    FriendTable loaded;
    gaps.start();
    LoadResult read = LoadFriends(loaded, friends, {}, systemFileSystem(), gaps.progress());
    gaps.report("load");

    gaps.start();
    const bool replaced = SaveFriends(loaded, friends, read, questions).outcome == SaveOutcome::Saved;
    gaps.report("save over the file read");

    std::filesystem::remove_all(folder);
    if (!created || !read.complete() || !replaced) {
        std::fputs("progress_gap: a step failed\n", stderr);
        return 1;
    }
    return 0;
}
