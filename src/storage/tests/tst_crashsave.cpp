// Saves killed at any instant: the friends file is always one whole list.
#include "SaveAnswering.h"
#include "TempFolder.h"

#include "storage/FriendsStore.h"

#include <doctest/doctest.h>

#ifndef _WIN32

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace palkeep;

namespace {

FriendTable listOf(int count, const std::string& stem)
{
    FriendTable table;
    for (int i = 1; i <= count; ++i)
        table.setSlot(++table.FriendCount, stem + std::to_string(i) + std::string(150, 'x'));
    return table;
}

} // namespace

TEST_CASE("saves killed at any moment leave one whole list")
{
    TempFolder dir;
    const std::string friendsPath = dir / "Friends.txt";
    const FriendTable a = listOf(100, "Alpha");
    const FriendTable b = listOf(60, "Beta");
    REQUIRE(saveOver(a, friendsPath).outcome == SaveOutcome::Saved);
    const std::string aBytes = readBytes(friendsPath);
    REQUIRE(saveOver(b, friendsPath).outcome == SaveOutcome::Saved);
    const std::string bBytes = readBytes(friendsPath);

    // Kill moments follow this machine's own save time, so a slow disk or a busy CI
    // runner still sees kills early, midway and late in a save.
    std::vector<long> took;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        saveOver(i % 2 ? a : b, friendsPath);
        took.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count()));
    }
    std::sort(took.begin(), took.end());
    const long saveMicros = std::max(took[2], 50L);

    std::mt19937 random(std::random_device{}());
    int sawA = 0;
    int sawB = 0;
    for (int kill = 0; kill < 300; ++kill) {
        CAPTURE(kill);
        int done[2];
        REQUIRE(pipe(done) == 0);
        const pid_t child = fork();
        REQUIRE(child >= 0);
        if (child == 0) {
            ::close(done[0]);
            for (unsigned n = 0;; ++n) {
                saveOver(n % 2 ? a : b, friendsPath);
                (void)!::write(done[1], "s", 1);
            }
        }
        ::close(done[1]);
        // One or two whole saves first, so either list may be the one being replaced.
        char tick;
        for (int saves = std::uniform_int_distribution<int>(1, 2)(random); saves > 0; --saves)
            REQUIRE(::read(done[0], &tick, 1) == 1);
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, saveMicros * 3 / 2)(random)));
        ::kill(child, SIGKILL);
        ::close(done[0]);
        int status = 0;
        REQUIRE(waitpid(child, &status, 0) == child);
        REQUIRE(WIFSIGNALED(status));

        const std::string now = readBytes(friendsPath);
        REQUIRE(((now == aBytes) || (now == bBytes)));
        (now == aBytes ? sawA : sawB)++;
    }
    MESSAGE("300 kills survived (a save takes about " << saveMicros << " us here): " << sawA << " left list A, " << sawB
                                                       << " list B");
    CHECK(sawA > 0);
    CHECK(sawB > 0);
    // Each save removes the scratch files that killed saves left: at most the last one's stays.
    int scratch = 0;
    for (const auto& entry : stdfs::directory_iterator(dir.path()))
        scratch += entry.path().filename() != "Friends.txt" && entry.path().filename() != ".Friends.txt.palkeep-lock";
    CHECK(scratch <= 1);
}

#endif
