// Load and save of a full 100-name friends file and of a 64 MiB one-line file, on real
// files in $BENCH_DIR (default /tmp). Saves flush to disk, so they measure the disk too.
#include "storage/FriendsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace palkeep;

namespace {

struct Files {
    std::filesystem::path folder;
    std::string friends;

    explicit Files(const std::string& name)
    {
        const char* base = std::getenv("BENCH_DIR");
        folder = std::filesystem::path(base ? base : "/tmp") / ("palkeep-bench-" + name);
        std::filesystem::create_directories(folder);
        friends = (folder / "Friends.txt").string();
    }
    ~Files() { std::filesystem::remove_all(folder); }

    void write(const std::string& bytes) const { std::ofstream(friends, std::ios::binary) << bytes; }
};

std::string fullList()
{
    std::string bytes;
    for (int i = 1; i <= 100; ++i)
        bytes += "Friend number " + std::to_string(i) + "\r\n";
    return bytes;
}

FriendTable loaded(const Files& files)
{
    FriendTable table;
    if (!LoadFriends(table, files.friends, {}).complete())
        std::abort();
    return table;
}

void loadBench(benchmark::State& state, const std::string& bytes)
{
    Files files("load");
    files.write(bytes);
    for (auto _ : state) {
        FriendTable table = loaded(files);
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The save SAVE makes: it first reads the file back to see that no one else changed it.
void saveBench(benchmark::State& state, const std::string& bytes)
{
    Files files("save");
    files.write(bytes);
    FriendTable table;
    LoadResult load = LoadFriends(table, files.friends, {});
    for (auto _ : state) {
        if (SaveFriends(table, files.friends, load, SaveAsking{}).outcome != SaveOutcome::Saved)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_LoadFull(benchmark::State& state) { loadBench(state, fullList()); }
void BM_SaveFull(benchmark::State& state) { saveBench(state, fullList()); }
void BM_LoadHugeLine(benchmark::State& state) { loadBench(state, std::string(64 << 20, 'a')); }
void BM_SaveHugeLine(benchmark::State& state) { saveBench(state, std::string(64 << 20, 'a')); }

} // namespace

BENCHMARK(BM_LoadFull);
BENCHMARK(BM_SaveFull);
BENCHMARK(BM_LoadHugeLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHugeLine)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
