// The Windows file layer on real files in drive C, under Windows or Wine.
#include "storage/FileSystemWindows.h"
#include "storage/FriendsStore.h"

#include "SaveAnswering.h"
#include "TempFolder.h"
#include "WineUnix.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace palkeep;

namespace {

const std::string Folder = "C:/palkeep-test/common";

FileSystem& files = systemFileSystem();
const std::string FriendsFile = Folder + "/Friends.txt";

std::wstring wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// A fresh, empty folder for one test case, removed again at its end.
struct TestFolder {
    TestFolder()
    {
        clear();
        ::CreateDirectoryW(L"C:/palkeep-test", nullptr);
        REQUIRE(::CreateDirectoryW(wide(Folder).c_str(), nullptr));
    }
    ~TestFolder() { clear(); }
    static void clear()
    {
        removeTree(wide(Folder));
        ::RemoveDirectoryW(L"C:/palkeep-test");
    }
    // A folder and all it holds: a save leaves its lock beside the file a link led it to.
    static void removeTree(const std::wstring& folder)
    {
        WIN32_FIND_DATAW entry;
        const HANDLE search = ::FindFirstFileW((folder + L"/*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(folder + L"/" + name);
                else
                    ::DeleteFileW((folder + L"/" + name).c_str());
            } while (::FindNextFileW(search, &entry));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(folder.c_str());
    }
};

// The names in the folder, the friends file's included; not the lock saves take turns by, as
// long as it is the empty file it should be.
int entriesIn(const std::string& folder)
{
    int n = 0;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW(wide(folder + "/*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    const std::wstring lock = L".palkeep-lock";
    do {
        const std::wstring name = entry.cFileName;
        const bool emptyLock = name.size() > lock.size()
            && name.compare(name.size() - lock.size(), lock.size(), lock) == 0 && entry.nFileSizeHigh == 0
            && entry.nFileSizeLow == 0;
        if (name != L"." && name != L".." && !emptyLock)
            ++n;
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return n;
}

// Holds the friends file open the way another program might: reading, without letting it be
// deleted or renamed over.
struct OtherProgram {
    HANDLE file;
    explicit OtherProgram(const std::string& path)
        : file(::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr))
    {
        REQUIRE(file != INVALID_HANDLE_VALUE);
    }
    ~OtherProgram() { close(); }
    void close()
    {
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
};

constexpr const wchar_t* heldEvent = L"palkeep-test-file-held";
constexpr const wchar_t* letGoEvent = L"palkeep-test-file-let-go";

// Another program holding the friends file in a process of its own: this test program run
// again on the case below, which holds the file as PALKEEP_HOLD says until it is told to let go.
class HoldingProcess {
public:
    explicit HoldingProcess(const char* how)
        : m_held(::CreateEventW(nullptr, TRUE, FALSE, heldEvent))
        , m_letGo(::CreateEventW(nullptr, TRUE, FALSE, letGoEvent))
    {
        REQUIRE(m_held);
        REQUIRE(m_letGo);
        wchar_t exe[MAX_PATH];
        REQUIRE(::GetModuleFileNameW(nullptr, exe, MAX_PATH) > 0);
        std::wstring command = L"\"" + std::wstring(exe) + L"\" \"-tc=*holds the friends file*\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ::SetEnvironmentVariableW(L"PALKEEP_HOLD", wide(how).c_str());
        const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                              &startup, &m_process);
        ::SetEnvironmentVariableW(L"PALKEEP_HOLD", nullptr);
        REQUIRE(started);
        const HANDLE waits[] = {m_held, m_process.hProcess};
        REQUIRE(::WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0);
    }
    ~HoldingProcess()
    {
        ::SetEvent(m_letGo);
        if (m_process.hProcess) {
            CHECK(::WaitForSingleObject(m_process.hProcess, 60000) == WAIT_OBJECT_0);
            DWORD status = 1;
            ::GetExitCodeProcess(m_process.hProcess, &status);
            CHECK(status == 0);
            ::CloseHandle(m_process.hThread);
            ::CloseHandle(m_process.hProcess);
        }
        ::CloseHandle(m_letGo);
        ::CloseHandle(m_held);
    }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

private:
    HANDLE m_held;
    HANDLE m_letGo;
    PROCESS_INFORMATION m_process{};
};

// Who owns another Unix user's file under Wine, as the file system tells it.
Owner anotherUnixUser()
{
    Owner owner;
    owner.anotherUnixUser = true;
    return owner;
}

} // namespace

TEST_CASE("(run by HoldingProcess) another program holds the friends file"
          * doctest::skip(std::getenv("PALKEEP_HOLD") == nullptr))
{
    const std::string how = std::getenv("PALKEEP_HOLD");
    const DWORD share = how == "sharing all" || how == "locked" ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                                                : FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE file = ::CreateFileW(wide(FriendsFile).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    OVERLAPPED at{};
    if (how == "locked")
        REQUIRE(::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
    const HANDLE held = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, heldEvent);
    const HANDLE letGo = ::OpenEventW(SYNCHRONIZE, FALSE, letGoEvent);
    REQUIRE(held);
    REQUIRE(letGo);
    ::SetEvent(held);
    CHECK(::WaitForSingleObject(letGo, 120000) == WAIT_OBJECT_0);
    ::CloseHandle(file);
    ::CloseHandle(held);
    ::CloseHandle(letGo);
}

TEST_CASE("a file another program holds open or locked is busy, not a matter of rights, and keeps its bytes")
{
    for (const std::string how : {"sharing no deletion", "sharing all", "locked"}) {
        CAPTURE(how);
        TestFolder folder;
        writeBytes(FriendsFile, "Old\r\n");
        FriendTable table;
        LoadResult loaded = LoadFriends(table, FriendsFile, {});
        REQUIRE(loaded.complete());
        std::optional<Failure> plain, checked;
        {
            HoldingProcess other(how.c_str());
            plain = saveOver(tableOf({"New"}), FriendsFile).failure;
            checked = SaveFriends(tableOf({"New"}), FriendsFile, loaded, SaveAsking{}).failure;
        }
        for (const auto& failure : {plain, checked}) {
            REQUIRE(failure);
            CHECK(failure->kind == FailureKind::AccessRefused);
            CHECK(failure->refusal == Refusal::InUse);
            CHECK(failure->path == FriendsFile);
        }
        CHECK(readBytes(FriendsFile) == "Old\r\n");
        CHECK(entriesIn(Folder) == 1);
    }
}

TEST_CASE("each system error code is reported as its failure, with the system's words")
{
    const struct {
        DWORD code;
        FailureKind kind;
    } table[] = {
        {ERROR_FILE_NOT_FOUND, FailureKind::FileNotFound},
        {ERROR_PATH_NOT_FOUND, FailureKind::FolderNotFound},
        {ERROR_BAD_PATHNAME, FailureKind::FolderNotFound},
        {ERROR_DIRECTORY, FailureKind::FolderNotFound},
        {ERROR_INVALID_DRIVE, FailureKind::FolderNotFound},
        {ERROR_ACCESS_DENIED, FailureKind::AccessRefused},
        {ERROR_SHARING_VIOLATION, FailureKind::AccessRefused},
        {ERROR_LOCK_VIOLATION, FailureKind::AccessRefused},
        {ERROR_WRITE_PROTECT, FailureKind::AccessRefused},
        {ERROR_DISK_FULL, FailureKind::OtherFileFailure},
        {ERROR_HANDLE_DISK_FULL, FailureKind::OtherFileFailure},
        {ERROR_INVALID_PARAMETER, FailureKind::OtherFileFailure},
    };
    for (const auto& row : table) {
        CAPTURE(row.code);
        const fs::Error error = fs::systemError(static_cast<int>(row.code), FriendsFile);
        CHECK(error.kind == row.kind);
        CHECK(error.code == static_cast<int>(row.code));
        CHECK(error.path == FriendsFile);
        REQUIRE_FALSE(error.reason.empty());
        CHECK(error.reason.find_first_of("\r\n") == std::string::npos);
        CHECK(error.reason.back() != ' ');
    }
}

TEST_CASE("real failures: missing file, missing folder, a folder or a device where the file should be")
{
    TestFolder folder;

    const fs::Result<fs::OpenedFile> missing = files.openForReading(Folder + "/Missing.txt");
    REQUIRE_FALSE(missing);
    CHECK(missing.error().kind == FailureKind::FileNotFound);
    CHECK(missing.error().path == Folder + "/Missing.txt");

    fs::Result<bool> created = files.createIfMissing(Folder + "/missing/Friends.txt");
    REQUIRE_FALSE(created);
    CHECK(created.error().kind == FailureKind::FolderNotFound);

    created = files.createIfMissing("C:/palkeep-\xff/Friends.txt"); // not UTF-8
    REQUIRE_FALSE(created);
    CHECK(created.error().kind == FailureKind::OtherFileFailure);

    // A folder is left alone by the create and refused by the open.
    REQUIRE(::CreateDirectoryW(wide(FriendsFile).c_str(), nullptr));
    created = files.createIfMissing(FriendsFile);
    REQUIRE(created.ok());
    CHECK_FALSE(*created); // made nothing
    const fs::Result<fs::OpenedFile> folderOpened = files.openForReading(FriendsFile);
    REQUIRE_FALSE(folderOpened);
    CHECK(folderOpened.error().kind == FailureKind::OtherFileFailure);
    FriendTable table;
    CHECK(LoadFriends(table, FriendsFile, {}).failure->kind == FailureKind::OtherFileFailure);
    const fs::Result<fs::FileInfo> info = files.infoOf(FriendsFile);
    REQUIRE(info.ok());
    CHECK_FALSE(info->regular);
    // Nor is it replaced: a folder is no question of rights, and is said at once.
    writeBytes(Folder + "/new.txt", "Zed\r\n");
    const fs::Status status = files.replace(Folder + "/new.txt", FriendsFile);
    REQUIRE_FALSE(status);
    CHECK(status.error().found == Found::Folder); // told as what it is, not as a refusal
    CHECK(status.error().refusal == Refusal::None);
    ::RemoveDirectoryW(wide(FriendsFile).c_str());

    // A pipe with no one writing to it is refused at once rather than waited on.
    const HANDLE pipe = ::CreateNamedPipeW(L"\\\\.\\pipe\\palkeep-test", PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0,
                                           0, nullptr);
    REQUIRE(pipe != INVALID_HANDLE_VALUE);
    const fs::Result<fs::OpenedFile> pipeOpened = files.openForReading("//./pipe/palkeep-test");
    REQUIRE_FALSE(pipeOpened);
    CHECK(pipeOpened.error().kind == FailureKind::OtherFileFailure);
    CHECK(pipeOpened.error().found == Found::NotRegular);
    ::CloseHandle(pipe);

    const fs::Result<fs::OpenedFile> device = files.openForReading("NUL");
    REQUIRE_FALSE(device);
    CHECK(device.error().found == Found::NotRegular);
}

TEST_CASE("a save and a load round trip with forward-slash paths")
{
    TestFolder folder;
    const FriendTable table = tableOf({"Ann", "Smith, John", "Zo\xeb"});

    REQUIRE_FALSE(saveOver(table, FriendsFile).failure);
    CHECK(readBytes(FriendsFile) == "Ann\r\n\"Smith, John\"\r\nZo\xeb\r\n");
    CHECK(entriesIn(Folder) == 1); // no scratch file left behind

    FriendTable loaded;
    REQUIRE(LoadFriends(loaded, FriendsFile, {}).complete());
    REQUIRE(loaded.FriendCount == 3);
    CHECK(*loaded.slot(2) == "Smith, John");
    CHECK(*loaded.slot(3) == "Zo\xeb");

    const fs::Result<fs::FileInfo> info = files.infoOf(FriendsFile);
    REQUIRE(info.ok());
    CHECK(info->regular);
    CHECK(info->size == readBytes(FriendsFile).size());
}

TEST_CASE("a load reads the file while another program has it open for writing")
{
    TestFolder folder;
    writeBytes(FriendsFile, "Ann\r\nBob");
    const HANDLE writer = ::CreateFileW(wide(FriendsFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(writer != INVALID_HANDLE_VALUE);
    FriendTable table;
    CHECK(LoadFriends(table, FriendsFile, {}).complete());
    CHECK(table.FriendCount == 2);
    ::CloseHandle(writer);
}

TEST_CASE("a save waits briefly for another program to let go of the file, then reports it")
{
    TestFolder folder;
    writeBytes(FriendsFile, "Old");

    SUBCASE("let go within the wait: the save goes through")
    {
        OtherProgram other(FriendsFile);
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.close();
        });
        const auto failure = saveOver(tableOf({"New"}), FriendsFile).failure;
        letGo.join();
        CHECK_FALSE(failure);
        CHECK(readBytes(FriendsFile) == "New\r\n");
    }
    SUBCASE("held on to: access refused, the file unchanged, no scratch file left")
    {
        OtherProgram other(FriendsFile);
        const auto started = std::chrono::steady_clock::now();
        const auto failure = saveOver(tableOf({"New"}), FriendsFile).failure;
        const auto waited = std::chrono::steady_clock::now() - started;
        REQUIRE(failure);
        CHECK(failure->kind == FailureKind::AccessRefused);
        CHECK(failure->refusal == Refusal::InUse);
        CHECK(failure->path == FriendsFile);
        CHECK(waited >= std::chrono::milliseconds(500));
        other.close();
        CHECK(readBytes(FriendsFile) == "Old");
        CHECK(entriesIn(Folder) == 1);
    }
}

TEST_CASE("a scratch name already taken is never opened: another name is drawn")
{
    TestFolder folder;
    const std::string taken = Folder + "/.Friends.txt.palkeep-taken";
    writeBytes(taken, "someone else's");
    const std::unique_ptr<FileSystem> made = fs::windowsFileSystem({}, {"taken", "free"});
    FileSystem& windows = *made;

    // Named with backslashes only, as a message may show it, whichever slashes the list's path has.
    const std::string free = "C:\\palkeep-test\\common\\.Friends.txt.palkeep-free";
    fs::Result<fs::File> file = windows.createScratch(FriendsFile);
    REQUIRE(file.ok());
    CHECK(file->path() == free);
    const fs::Result<std::size_t> moved = windows.write(*file, "x", 1);
    REQUIRE(moved.ok());
    CHECK(*moved == 1);
    CHECK(file->close().ok());
    CHECK(readBytes(taken) == "someone else's");
    CHECK(readBytes(free) == "x");
    CHECK(windows.remove(free).ok());

    for (const std::string target : {"C:\\palkeep-test\\common\\Friends.txt", "C:/palkeep-test\\common/Friends.txt"}) {
        CAPTURE(target);
        fs::Result<fs::File> other = windows.createScratch(target);
        REQUIRE(other.ok());
        CHECK(other->path().rfind("C:\\palkeep-test\\common\\.Friends.txt.palkeep-", 0) == 0);
        CHECK(other->path().find('/') == std::string::npos);
        CHECK(other->close().ok());
        CHECK(windows.remove(other->path()).ok());
    }
}

// Wine does not enforce the attribute, and Windows lets a rename replace such a file: only
// palkeep's own check stands between SAVE and a file the user marked read-only.
TEST_CASE("a friends file with the read-only attribute refuses SAVE and keeps its bytes")
{
    TestFolder folder;
    writeBytes(FriendsFile, "Ann\r\n");
    FriendTable table;
    LoadResult loaded = LoadFriends(table, FriendsFile, {});
    REQUIRE(loaded.complete());
    REQUIRE(::SetFileAttributesW(wide(FriendsFile).c_str(), FILE_ATTRIBUTE_READONLY));
    table.setSlot(++table.FriendCount, std::string("Bob"));
    const SaveResult result = SaveFriends(table, FriendsFile, loaded, SaveAsking{});
    ::SetFileAttributesW(wide(FriendsFile).c_str(), FILE_ATTRIBUTE_NORMAL);
    CHECK(result.outcome == SaveOutcome::Failed);
    REQUIRE(result.failure);
    CHECK(result.failure->kind == FailureKind::AccessRefused);
    CHECK(result.failure->path == FriendsFile);
    CHECK(readBytes(FriendsFile) == "Ann\r\n");
    CHECK(entriesIn(Folder) == 1);
}

// A scratch file left by a save killed outright goes at the next save; one that a save holds
// open does not.
TEST_CASE("a save removes stale scratch files, but not one a running save holds")
{
    TestFolder folder;
    writeBytes(FriendsFile, "Old");
    const std::string stale = Folder + "/.Friends.txt.palkeep-AbCd1234";
    writeBytes(stale, "stale");
    fs::WindowsFileSystem other;
    fs::Result<fs::File> held = other.createScratch(FriendsFile); // removes the stale one, then holds its own
    REQUIRE(held.ok());
    CHECK(readBytes(stale) == "<unreadable>");
    CHECK(entriesIn(Folder) == 2);

    REQUIRE(saveOver(tableOf({"New"}), FriendsFile).outcome == SaveOutcome::Saved);
    CHECK(readBytes(FriendsFile) == "New\r\n");
    CHECK(entriesIn(Folder) == 2); // the held one is still there
    CHECK(held->close().ok());
    CHECK(other.remove(held->path()).ok());
    CHECK(entriesIn(Folder) == 1);
}

// A save held up between creating its scratch file and locking it: the handle that created it
// shares no deletion, so the clean-up of a save of another file in the folder cannot take it,
// and a save of this file waits for the held one's turn and gives up. The held save completes.
// Each cleans up only its own file's leftovers.
TEST_CASE("a save held between creating and locking its scratch file keeps it from another save's clean-up")
{
    TestFolder folder;
    writeBytes(FriendsFile, "Old");
    const std::string other = Folder + "/Other.txt";
    const std::string staleOwn = Folder + "/.Friends.txt.palkeep-AbCd1234";
    const std::string staleOther = Folder + "/.Other.txt.palkeep-AbCd1234";
    int paused = 0;
    const std::unique_ptr<FileSystem> held = fs::windowsFileSystem(
        [&] {
            ++paused;
            writeBytes(staleOwn, "stale");
            writeBytes(staleOther, "stale");
            CHECK(saveOver(tableOf({"Other"}), other).outcome == SaveOutcome::Saved);
            CHECK(readBytes(staleOwn) == "stale"); // not Other.txt's to clean up
            CHECK(readBytes(staleOther) == "<unreadable>");
            CHECK(saveOver(tableOf({"Meanwhile"}), FriendsFile).step == SaveStep::OtherSaving);
            CHECK(readBytes(staleOwn) == "stale"); // not the waiting save's turn to clean up
        },
        {});
    CHECK(saveOver(tableOf({"Held"}), FriendsFile, *held).outcome == SaveOutcome::Saved);
    CHECK(paused == 1);
    CHECK(readBytes(FriendsFile) == "Held\r\n");
    CHECK(readBytes(other) == "Other\r\n");
    // The leftover made during the held save goes with the next save's clean-up.
    CHECK(saveOver(tableOf({"Next"}), FriendsFile).outcome == SaveOutcome::Saved);
    CHECK(entriesIn(Folder) == 2);
    ::DeleteFileW(wide(other).c_str());
}

// Wine shows a Unix symbolic link as the file it leads to, with no reparse point; the save
// still writes that file and leaves the link, as the Linux program does. The link is made by
// the Unix ln, which Wine starts like any program.
TEST_CASE("under Wine a Unix link in the friends file's place is kept, and the file it leads to written")
{
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) {
        MESSAGE("skipped: not under Wine");
        return;
    }
    TestFolder folder;
    const std::string elsewhere = Folder + "/elsewhere";
    REQUIRE(::CreateDirectoryW(wide(elsewhere).c_str(), nullptr));
    writeBytes(elsewhere + "/list", "Old\r\n");
    char* unixFolder = unixName(wide(Folder).c_str());
    REQUIRE(unixFolder);
    std::wstring command = L"ln -s elsewhere/list " + wide(std::string(unixFolder) + "/Friends.txt");
    ::HeapFree(::GetProcessHeap(), 0, unixFolder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION ln{};
    REQUIRE(
        ::CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &ln));
    ::WaitForSingleObject(ln.hProcess, INFINITE);
    ::CloseHandle(ln.hThread);
    ::CloseHandle(ln.hProcess);
    // Wine may report the Unix program ended before it has: wait for the link itself.
    for (int tries = 0; readBytes(FriendsFile) != "Old\r\n" && tries < 1000; ++tries)
        ::Sleep(10);
    REQUIRE(readBytes(FriendsFile) == "Old\r\n");

    FriendTable table;
    LoadResult loaded = LoadFriends(table, FriendsFile, {});
    REQUIRE(loaded.complete());
    table.setSlot(++table.FriendCount, std::string("New"));
    CHECK(SaveFriends(table, FriendsFile, loaded, SaveAsking{}).outcome == SaveOutcome::Saved);
    CHECK(readBytes(elsewhere + "/list") == "Old\r\nNew\r\n");
    CHECK(entriesIn(elsewhere) == 1);
    // Still a link: what the file it leads to holds shows through it.
    writeBytes(elsewhere + "/list", "Other\r\n");
    CHECK(readBytes(FriendsFile) == "Other\r\n");
    // Wine's DeleteFile through a Unix link removes the file it leads to: the link goes by rm.
    CHECK(wineunix::shell("rm '" + wineunix::unixPath(wide(FriendsFile)) + "'") == 0);
    ::DeleteFileW(wide(elsewhere + "/list").c_str());
    ::DeleteFileW(wide(elsewhere + "/.list.palkeep-lock").c_str()); // the lock sits beside the file written
    ::RemoveDirectoryW(wide(elsewhere).c_str());
}

namespace {

// Wine's own final name for what `path` leads to.
std::wstring finalPath(const std::string& path)
{
    const HANDLE file = ::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    wchar_t name[MAX_PATH] = {};
    const DWORD n = ::GetFinalPathNameByHandleW(file, name, MAX_PATH, FILE_NAME_NORMALIZED);
    ::CloseHandle(file);
    return std::wstring(name, n < MAX_PATH ? n : 0);
}

// The prefix without its drive Z:, as a prefix made without one is: a file outside drive C
// then has no drive letter, only Wine's \\?\unix\ name. Z: is put back at the end.
class NoDriveZ {
public:
    explicit NoDriveZ(const std::string& devices)
        : m_devices(devices)
    {
        REQUIRE(wineunix::shell("mv '" + m_devices + "/z:' '" + m_devices + "/palkeep-z-away'") == 0);
    }
    ~NoDriveZ() { CHECK(wineunix::shell("mv '" + m_devices + "/palkeep-z-away' '" + m_devices + "/z:'") == 0); }
    NoDriveZ(const NoDriveZ&) = delete;
    NoDriveZ& operator=(const NoDriveZ&) = delete;

private:
    std::string m_devices;
};

} // namespace

// A list outside every drive, through a Unix link at the friends file or a share Wine serves
// from dosdevices\unc: Wine names it \\?\unix\..., which the save writes, keeping the link.
TEST_CASE("under Wine a list outside the drives, through a link or a share, is saved and the link kept")
{
    if (!wineunix::underWine()) {
        MESSAGE("skipped: not under Wine");
        return;
    }
    TestFolder folder;
    const std::string driveC = wineunix::unixPath(L"C:\\");
    const std::string devices = driveC.substr(0, driveC.find("/c:"));
    const std::string outside = "/tmp/palkeep-outside-" + std::to_string(::GetCurrentProcessId());
    const std::string share = "\\\\palkeep-server\\games\\Friends.txt";
    REQUIRE(wineunix::shell("rm -rf '" + outside + "' && mkdir -p '" + outside + "/games' && printf 'Ann\\r\\n' >'"
                            + outside + "/list' && printf 'Bob\\r\\n' >'" + outside + "/games/Friends.txt' && ln -s '"
                            + outside + "/list' '" + wineunix::unixPath(wide(FriendsFile)) + "' && mkdir -p '" + devices
                            + "/unc/palkeep-server' && ln -sfn '" + outside + "/games' '" + devices
                            + "/unc/palkeep-server/games'")
            == 0);
    {
        const NoDriveZ noZ(devices);
        // Wine looks at its drives again after a moment.
        while (finalPath(FriendsFile).rfind(L"\\\\?\\unix\\", 0) != 0)
            ::Sleep(10);
        for (const std::string& path : {FriendsFile, share}) {
            CAPTURE(path);
            FriendTable table;
            LoadResult loaded = LoadFriends(table, path, {});
            REQUIRE(loaded.complete());
            REQUIRE(table.FriendCount == 1);
            table.setSlot(++table.FriendCount, std::string("New"));
            const SaveResult saved = SaveFriends(table, path, loaded, SaveAsking{});
            CHECK(saved.outcome == SaveOutcome::Saved);
            CHECK_FALSE(saved.failure);
            CHECK(readBytes(path) == *table.slot(1) + "\r\nNew\r\n");
        }
        const fs::Result<std::string> shared = files.resolveLinks(share);
        REQUIRE(shared);
        CHECK(*shared == share); // no link: the path the user gave
        const fs::Result<std::string> resolved = files.resolveLinks(FriendsFile);
        REQUIRE(resolved);
        const std::string target = *resolved;
        CHECK(target == "\\\\?\\unix" + [&] {
            std::string name = outside + "/list";
            std::replace(name.begin(), name.end(), '/', '\\');
            return name;
        }());
    }
    // Still a link, and no scratch file left beside either list: only the lock saves take turns by.
    CHECK(wineunix::shell("test -L '" + wineunix::unixPath(wide(FriendsFile)) + "' && test $(ls -A '" + outside
                          + "' | grep -vc '[.]palkeep-lock$') = 2 && test $(ls -A '" + outside
                          + "/games' | grep -vc '[.]palkeep-lock$') = 1")
          == 0);
    CHECK(wineunix::shell("rm -rf '" + outside + "' '" + devices + "/unc/palkeep-server' '"
                          + wineunix::unixPath(wide(FriendsFile)) + "'")
          == 0);
}

// Wine shows a file another Unix user owns with an owner SID other than this user's, and a
// new file in its place would be the saver's, which no Windows call gives back: asked first,
// as the Linux program does.
TEST_CASE("under Wine a list another Unix user owns is asked for before it is taken, and kept theirs on No")
{
    if (!wineunix::underWine()) {
        MESSAGE("skipped: not under Wine");
        return;
    }
    TestFolder folder;
    writeBytes(FriendsFile, "Ann\r\n");
    const std::string unixFile = wineunix::unixPath(wide(FriendsFile));
    const std::string unixFolder = wineunix::unixPath(wide(Folder));
    REQUIRE(wineunix::shell("chown 4321 '" + unixFile + "' && chmod 666 '" + unixFile + "' && chmod 777 '" + unixFolder
                            + "'")
            == 0);
    const auto ownedBy4321 = [&] { return wineunix::shell("test \"$(stat -c %u '" + unixFile + "')\" = 4321") == 0; };
    REQUIRE(ownedBy4321());

    FriendTable table;
    LoadResult loaded = LoadFriends(table, FriendsFile, {});
    REQUIRE(loaded.complete());
    table.setSlot(++table.FriendCount, std::string("Bob"));
    std::vector<Owner> asked;
    bool answer = false;
    SaveAsking questions;
    questions.ask = [&](const SaveQuestion& question) {
        REQUIRE(question.kind == SaveQuestion::Kind::TakeFromOwner);
        asked.push_back(question.owner);
        return answer;
    };
    CHECK(SaveFriends(table, FriendsFile, loaded, questions).outcome == SaveOutcome::KeptOwned);
    CHECK(asked == std::vector<Owner>{anotherUnixUser()});
    CHECK(readBytes(FriendsFile) == "Ann\r\n");
    CHECK(ownedBy4321());

    // With no one to ask, the answer is No: the file stays theirs.
    CHECK(SaveFriends(table, FriendsFile, loaded, SaveAsking{}).outcome == SaveOutcome::KeptOwned);
    CHECK(ownedBy4321());

    answer = true;
    CHECK(SaveFriends(table, FriendsFile, loaded, questions).outcome == SaveOutcome::Saved);
    CHECK(asked.size() == 2);
    CHECK(readBytes(FriendsFile) == "Ann\r\nBob\r\n");
    CHECK_FALSE(ownedBy4321());

    // The saver's own list is saved without a question.
    table.setSlot(++table.FriendCount, std::string("Cy"));
    CHECK(SaveFriends(table, FriendsFile, loaded, questions).outcome == SaveOutcome::Saved);
    CHECK(asked.size() == 2);
}

// Run as a standard user by tst_filesystem_windows_standard_user (scripts/wine.sh sets up that
// user's drive C); skipped elsewhere, since Wine run as root may write anywhere.
TEST_CASE("a standard user may load the friends file under Program Files but not save it"
          * doctest::skip(std::getenv("PALKEEP_STANDARD_USER") == nullptr))
{
    const std::string common = "C:/program files/microsoft internet gaming zone/common";
    const std::string friendsFile = common + "/Friends.txt";
    FriendTable table;
    LoadResult loaded = LoadFriends(table, friendsFile, {});
    REQUIRE(loaded.complete());
    CHECK(table.FriendCount == 2);

    // Root's list, of mode 0644: the user may not write it, so it is refused as another's,
    // naming the owner, and the question of taking it is not asked, since no save could.
    std::vector<Owner> asked;
    SaveAsking questions;
    questions.ask = [&](const SaveQuestion& question) {
        asked.push_back(question.owner);
        return true;
    };
    const SaveResult saved = SaveFriends(tableOf({"New"}), friendsFile, loaded, questions);
    const auto& failure = saved.failure;
    CHECK(asked.empty());
    REQUIRE(failure);
    CHECK(saved.step == SaveStep::Changing);
    CHECK(failure->kind == FailureKind::AccessRefused);
    CHECK(failure->refusal == Refusal::NotYours);
    CHECK(failure->owner == anotherUnixUser());
    CHECK(failure->path == friendsFile);
    CHECK(readBytes(friendsFile) == "Ann\r\nBob\r\n");
    CHECK(entriesIn(common) == 1);

    // Nothing there, and root's folder takes no new file: missing, with the folder's owner.
    const fs::Result<bool> created = files.createIfMissing(common + "/Other.txt");
    REQUIRE_FALSE(created);
    CHECK(created.error().kind == FailureKind::AccessRefused);
    CHECK(created.error().refusal == Refusal::NoCreate);
    CHECK(created.error().owner == anotherUnixUser());
}

// scripts/wine.sh makes this folder under Program Files for the standard user: anyone may add
// files, sticky as /tmp is, with root's list in it (mode 666). The user may write the list but
// not rename over it, and no program holds it: the folder refuses the replace, never a busy file.
TEST_CASE("a standard user's rename refused over root's list in a sticky folder is a matter of rights"
          * doctest::skip(std::getenv("PALKEEP_STANDARD_USER") == nullptr))
{
    const std::string shared = "C:\\Program Files\\palkeep-shared";
    const std::string friendsFile = shared + "\\Friends.txt";
    FriendTable table;
    LoadResult loaded = LoadFriends(table, friendsFile, {});
    REQUIRE(loaded.complete());
    REQUIRE(table.FriendCount == 2);
    table.setSlot(++table.FriendCount, std::string("Cy"));
    SaveAsking questions;
    questions.ask = answering(true);
    const SaveResult result = SaveFriends(table, friendsFile, loaded, questions);
    CHECK(result.outcome == SaveOutcome::Failed);
    REQUIRE(result.failure);
    CHECK(result.failure->kind == FailureKind::AccessRefused);
    CHECK(result.failure->refusal == Refusal::NoReplace);
    CHECK(result.failure->owner == anotherUnixUser());
    CHECK(result.failure->path == friendsFile);
    CHECK(readBytes(friendsFile) == "Ann\r\nBob\r\n");
    CHECK(entriesIn(shared) == 1);
}
