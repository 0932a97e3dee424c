// palkeep.exe under Wine and a Linux program take turns on one list: the lock palkeep.exe takes
// with LockFileEx is the record lock on the same byte that the Linux program takes with
// fcntl(F_OFD_SETLK). The Linux side is a small Python program, started through Wine as the
// suites start other Unix programs, taking that lock exactly as the Linux palkeep does.
#include "storage/FileSystem.h"
#include "storage/FriendsStore.h"

#include "TempFolder.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <string>

using namespace palkeep;

namespace {

const std::string Folder = "C:/palkeep-lock-test";
const std::string FriendsFile = Folder + "/Friends.txt";
const std::string LockFile = Folder + "/.Friends.txt.palkeep-lock";

std::wstring wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Takes the lock as the Linux palkeep does. "hold": reports "held" or "busy" in FLAG.held, then
// keeps the lock until FLAG.go appears; "probe": reports "free" or "busy" in FLAG and lets go.
const char* const lockScript = R"(import fcntl, os, struct, sys, time
lock, mode, flag = sys.argv[1], sys.argv[2], sys.argv[3]
def report(path, text):
    with open(path + '.part', 'w') as f:
        f.write(text)
    os.rename(path + '.part', path)
fd = os.open(lock, os.O_RDWR | os.O_CREAT, 0o666)
try:
    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack('hhqqi4x', fcntl.F_WRLCK, os.SEEK_SET, 0, 1, 0))
    got = True
except OSError:
    got = False
if mode == 'hold':
    report(flag + '.held', 'held' if got else 'busy')
    # Until told to let go, or until the test's folder is gone with it.
    while not os.path.exists(flag + '.go') and os.path.exists(flag + '.held'):
        time.sleep(0.01)
else:
    report(flag, 'free' if got else 'busy')
)";

using UnixName = char*(CDECL*)(const wchar_t*);

UnixName unixNameCall()
{
    return reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

std::string unixPath(const std::string& path)
{
    char* name = unixNameCall()(wide(path).c_str());
    REQUIRE(name);
    std::string unix = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return unix;
}

bool exists(const std::string& path)
{
    return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits for a file the Unix program makes; gives up after a minute rather than hang. (Wine may
// report a Unix program ended before it has, so its end tells nothing.)
bool waitFor(const std::string& path)
{
    for (int polls = 0; !exists(path); ++polls) {
        if (polls == 6000)
            return false;
        ::Sleep(10);
    }
    return true;
}

class LinuxLocker {
public:
    LinuxLocker(const char* mode, const std::string& flag)
    {
        std::wstring command = L"python3 " + wide(unixPath(Folder + "/lock.py")) + L" " + wide(unixPath(LockFile))
            + L" " + wide(mode) + L" " + wide(unixPath(flag));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        REQUIRE(::CreateProcessW(L"Z:\\usr\\bin\\python3", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &m_process));
    }
    ~LinuxLocker()
    {
        ::WaitForSingleObject(m_process.hProcess, INFINITE);
        ::CloseHandle(m_process.hThread);
        ::CloseHandle(m_process.hProcess);
    }
    LinuxLocker(const LinuxLocker&) = delete;
    LinuxLocker& operator=(const LinuxLocker&) = delete;

private:
    PROCESS_INFORMATION m_process{};
};

struct LockFolder {
    LockFolder()
    {
        clear();
        REQUIRE(::CreateDirectoryW(wide(Folder).c_str(), nullptr));
        writeBytes(Folder + "/lock.py", lockScript);
        writeBytes(FriendsFile, "Ann\r\n");
    }
    ~LockFolder() { clear(); }
    static void clear()
    {
        WIN32_FIND_DATAW entry;
        const HANDLE search = ::FindFirstFileW(wide(Folder + "/*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                ::DeleteFileW((wide(Folder) + L"/" + entry.cFileName).c_str());
            } while (::FindNextFileW(search, &entry));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(wide(Folder).c_str());
    }
};

} // namespace

TEST_CASE("under Wine, palkeep.exe waits while a Linux palkeep holds the list's lock, and the other way round")
{
    if (!unixNameCall() || !exists("Z:/usr/bin/python3")) {
        MESSAGE("skipped: not under Wine, or no python3 to take the Linux program's lock");
        return;
    }
    LockFolder folder;
    FriendTable table;
    LoadResult loaded = LoadFriends(table, FriendsFile, {});
    REQUIRE(loaded.complete());
    table.setSlot(++table.FriendCount, std::string("Bob"));

    // The Linux program holds the lock: the save waits, telling its progress, until it lets go.
    const std::string flag = Folder + "/flag";
    {
        LinuxLocker holder("hold", flag);
        REQUIRE(waitFor(flag + ".held"));
        REQUIRE(readBytes(flag + ".held") == "held");
        bool waited = false;
        SaveAsking questions;
        questions.progress = [&](std::uint64_t done, std::uint64_t) {
            if (done == 0 && !waited) { // before the save reads a byte: it waits for its turn
                waited = true;
                writeBytes(flag + ".go", "go");
            }
        };
        const SaveResult result = SaveFriends(table, FriendsFile, loaded, questions);
        writeBytes(flag + ".go", "go"); // in any case, so that the holder ends
        CHECK(waited);
        CHECK(result.outcome == SaveOutcome::Saved);
        CHECK(readBytes(FriendsFile) == "Ann\r\nBob\r\n");
    }

    // palkeep.exe holds it: the Linux program finds it taken, and free once let go of.
    {
        fs::Result<fs::File> held = systemFileSystem().lockList(FriendsFile);
        REQUIRE(held.ok());
        REQUIRE(held->isOpen());
        {
            LinuxLocker probe("probe", flag + ".whileHeld");
            REQUIRE(waitFor(flag + ".whileHeld"));
        }
        CHECK(readBytes(flag + ".whileHeld") == "busy");
        CHECK(held->close().ok());
        {
            LinuxLocker probe("probe", flag + ".afterwards");
            REQUIRE(waitFor(flag + ".afterwards"));
        }
        CHECK(readBytes(flag + ".afterwards") == "free");
    }
}
