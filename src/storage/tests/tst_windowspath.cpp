// Where the Windows paths land: the Wine prefix, the launchers' prefixes, letter case.
#include <doctest/doctest.h>

#include "storage/FriendsLocation.h"
#include "storage/FriendsStore.h"
#include "storage/Host.h"
#include "storage/WindowsPath.h"

#include <string>

using namespace palkeep;

// A second path, in the root of drive C, where no folder has to match.
constexpr std::string_view RootFile = "C:/notes.txt";

#ifdef _WIN32

// nativePath hands both paths back unchanged, so neither a drive-C folder nor a case search plays
// any part here.
TEST_CASE("on Windows the paths are used as written")
{
    CHECK(nativePath(FriendsPath) == std::string(FriendsPath));
    CHECK(nativePath(RootFile) == std::string(RootFile));
}

#include "TempFolder.h"

#include <windows.h>

namespace {

// What the system says a folder is, through its environment rather than the known-folder
// calls palkeep uses, in UTF-8.
std::string fromEnvironment(const wchar_t* name)
{
    // MAX_PATH wide characters take the whole value. GetEnvironmentVariableW returns 0 when the
    // variable is missing. When the buffer is too small it returns the size needed, which is at
    // least MAX_PATH, so the two REQUIREs only pass for a value that was read in full.
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    REQUIRE(length > 0);
    REQUIRE(length < MAX_PATH);
    // The wide value goes to UTF-8 so that it compares byte for byte with the paths
    // locateFriendsFile reports.
    return stdfs::path(value).u8string();
}

// It starts with a backslash, so it is joined straight onto a folder taken from the environment.
// It is spelt in lower case, as written beside the service.
const std::string inProgramFiles = "\\microsoft internet gaming zone\\common\\Friends.txt";

// Parent folders are made first. The stream is binary, so "\r\n" reaches the file as those two
// bytes.
void writeList(const std::string& path, const std::string& bytes)
{
    stdfs::create_directories(stdfs::u8path(path).parent_path());
    std::ofstream(stdfs::u8path(path), std::ios::binary) << bytes;
}

// Reads the whole file in binary; a file that cannot be opened gives an empty string.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(stdfs::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system the search takes itself to run on, for one test.
struct PretendHost {
    // The pretended host lasts for this object's scope, and the destructor's nullopt ends it.
    // Copying is deleted so that the end happens once.
    explicit PretendHost(Host host) { pretendHost(host); }
    ~PretendHost() { pretendHost(std::nullopt); }
    PretendHost(const PretendHost&) = delete;
    PretendHost& operator=(const PretendHost&) = delete;
};

} // namespace

// The test writes into the real Program Files and LOCALAPPDATA folders and removes what it made at
// its end.
TEST_CASE("on Windows both Program Files folders are looked in, this user's VirtualStore copy of each first")
{
    // Host::Windows makes the search behave as on real Windows, whichever system runs the test.
    const PretendHost realWindows(Host::Windows);
    const std::string programFiles = fromEnvironment(L"ProgramFiles") + inProgramFiles;
    const std::string x86 = fromEnvironment(L"ProgramFiles(x86)") + inProgramFiles;
    const std::string store = fromEnvironment(L"LOCALAPPDATA") + "\\VirtualStore";
    // substr(2) drops the drive letter and colon, as the VirtualStore mirror does. For example
    // "C:\Program Files\microsoft…" becomes "…\Local\VirtualStore\Program Files\microsoft…".
    const std::string programFilesCopy = store + programFiles.substr(2);
    const std::string x86Copy = store + x86.substr(2);

    FriendsLocation location = locateFriendsFile();
    // Four places, in order: each Program Files folder's per-user copy, then the folder itself.
    REQUIRE(location.lookedAt.size() == 4);
    CHECK(location.lookedAt[0].path == programFilesCopy);
    CHECK(location.lookedAt[0].perUserCopy);
    CHECK_FALSE(location.lookedAt[1].perUserCopy);
    CHECK(location.lookedAt[1].path == programFiles);
    CHECK(location.lookedAt[2].path == x86Copy);
    CHECK(location.lookedAt[3].path == x86);
    // With nothing found anywhere, the path chosen is the first place in Program Files itself, not
    // its copy.
    CHECK(location.path == programFiles);
    CHECK_FALSE(location.exists());
    // No service folder exists yet, so none is reported.
    CHECK(location.serviceFolder.empty());

    // The service, installed as a 32-bit program, with the list an administrator saved.
    writeList(x86, "Ann\r\n");
    // The x86 list now exists. perUserCopy names where this user's copy of it would be, and the
    // service folder is two levels above the file.
    location = locateFriendsFile();
    CHECK(location.path == x86);
    CHECK(location.perUserCopy == x86Copy);
    CHECK(location.serviceFolder == stdfs::u8path(x86).parent_path().parent_path().u8string());

    // The list the service saved for a standard user is the one it shows that user.
    writeList(x86Copy, "Ann\r\nBob\r\n");
    // Once the copy exists it is used, and perUserCopy is empty because the chosen path already is
    // the copy.
    location = locateFriendsFile();
    CHECK(location.path == x86Copy);
    CHECK(location.perUserCopy.empty());

    // So palkeep loads and saves that copy, and leaves the one in Program Files alone.
    FriendTable table;
    // The lambda passed does nothing.
    LoadResult loaded = LoadFriends(table, location.path, [] {});
    REQUIRE(loaded.complete());
    CHECK(table.FriendCount == 2);
    // Lowering FriendCount from 2 to 1 drops "Bob", so the save must write just "Ann\r\n".
    table.FriendCount = 1;
    CHECK(SaveFriends(table, location.path, loaded, SaveQuestions{}).outcome == SaveOutcome::Saved);
    // The copy lost "Bob" and the Program Files list is byte for byte what was written before: the
    // save went to the copy only.
    CHECK(bytesOf(x86Copy) == "Ann\r\n");
    CHECK(bytesOf(x86) == "Ann\r\n");

    // A copy of the other place is not what the installed service reads.
    writeList(programFilesCopy, "Cy\r\n");
    // Only the copy of the 64-bit folder is new. The service is installed below Program Files
    // (x86), so the x86 copy stays in use.
    location = locateFriendsFile();
    CHECK(location.path == x86Copy);
    REQUIRE(location.otherLists.size() == 2);
    // The list order follows lookedAt. The 64-bit copy is passed by because the service lives
    // elsewhere. The x86 original is passed by because this user's copy comes before it.
    CHECK(location.otherLists[0].path == programFilesCopy);
    CHECK(location.otherLists[0].why == OtherList::Why::ServiceElsewhere);
    CHECK(location.otherLists[1].path == x86);
    CHECK(location.otherLists[1].why == OtherList::Why::UserCopyFirst);
    // Removes what this test made in the real folders, so that later tests and runs start without
    // it.
    stdfs::remove_all(stdfs::u8path(store));
    stdfs::remove_all(stdfs::u8path(x86).parent_path().parent_path());
}

// LOCALAPPDATA is changed for the whole process, so the old value is saved and put back.
TEST_CASE("a relative LOCALAPPDATA is refused: no copy is looked for under the current folder")
{
    const PretendHost realWindows(Host::Windows);
    // A MAX_PATH buffer; the two REQUIREs below ensure the saved value is complete before it is
    // overwritten.
    wchar_t saved[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
    REQUIRE(length > 0);
    REQUIRE(length < MAX_PATH);
    SetEnvironmentVariableW(L"LOCALAPPDATA", L"AppData\\Local");
    const FriendsLocation location = locateFriendsFile();
    // Put back right after the search and before any REQUIRE, so that a failing check cannot leave
    // the relative value set for later tests.
    SetEnvironmentVariableW(L"LOCALAPPDATA", saved);
    CHECK(location.relativeLocalAppData == "AppData\\Local");
    // Only the two Program Files folders themselves remain once no copy can be looked for.
    REQUIRE(location.lookedAt.size() == 2);
    for (const LookedAt& place : location.lookedAt)
        CHECK(place.path.find("VirtualStore") == std::string::npos);
    for (const LookedAt& place : location.lookedAt)
        CHECK_FALSE(place.perUserCopy);
    CHECK(location.perUserCopy.empty());
    // A fresh search after the restore must report no relative value, which shows the variable
    // really was set back.
    CHECK(locateFriendsFile().relativeLocalAppData.empty()); // set back as it was
}

// Host::Wine is pretended, yet the real environment folders are still used, so both lists are
// written and later removed here.
TEST_CASE("under Wine no VirtualStore copy is looked at, offered or used: the service there reads Program Files only")
{
    const PretendHost wine(Host::Wine);
    const std::string programFiles = fromEnvironment(L"ProgramFiles") + inProgramFiles;
    const std::string x86 = fromEnvironment(L"ProgramFiles(x86)") + inProgramFiles;
    // Built as in the Windows test, so the copy sits exactly where Windows would have mirrored the
    // x86 list.
    const std::string x86Copy = fromEnvironment(L"LOCALAPPDATA") + "\\VirtualStore" + x86.substr(2);
    writeList(x86, "Ann\r\n");
    writeList(x86Copy, "Ann\r\nBob\r\n"); // left by a Windows program that knew no better

    const FriendsLocation location = locateFriendsFile();
    // Two places only: the copy is neither looked at nor reported as another list.
    REQUIRE(location.lookedAt.size() == 2);
    CHECK(location.lookedAt[0].path == programFiles);
    CHECK(location.lookedAt[1].path == x86);
    // The Program Files (x86) list is used even though the copy beside it holds more names.
    CHECK(location.path == x86);
    CHECK(location.perUserCopy.empty());

    // Cleans up the VirtualStore and the service folder made in the real prefix.
    stdfs::remove_all(stdfs::u8path(fromEnvironment(L"LOCALAPPDATA") + "\\VirtualStore"));
    stdfs::remove_all(stdfs::u8path(x86).parent_path().parent_path());
}

#else

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Relative to drive_c and spelt in lower case, matching the look-alike spelling that the later
// tests set against Wine's own.
const std::string friendsInDriveC = "program files/microsoft internet gaming zone/common/Friends.txt";

// Sets or clears an environment variable until the end of the scope.
class EnvVar {
public:
    // The old value is copied into a string, because setenv may invalidate the pointer getenv
    // gave.
    EnvVar(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_saved = old;
        set(value);
    }
    // Restores the old value, or unsets the variable when none was set before.
    ~EnvVar()
    {
        set(m_saved ? m_saved->c_str() : nullptr);
    }
    // Copying is deleted so that only one object restores the variable.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

    // A null value unsets the variable. Any other value, even an empty one, is set and overwrites
    // the current value.
    void set(const char* value)
    {
        if (value)
            setenv(m_name, value, 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
    const char* m_name;
    std::optional<std::string> m_saved;
};

// Every file made this way holds the same "Ann\r\n". Only names and change times tell files apart.
void writeFile(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "Ann\r\n";
    REQUIRE(fs::is_regular_file(path));
}

// A home folder of its own without WINEPREFIX, so that nothing reaches the real one.
class FakeHome {
public:
    const fs::path& path() const { return m_folder.path(); }

    // A Wine prefix at `prefix` under this home whose friends file (at `spelling` inside
    // drive C) last changed `changed` seconds after a fixed moment.
    fs::path addPrefix(const std::string& prefix, int changed = 0, const std::string& spelling = friendsInDriveC)
    {
        // spelling is relative to drive_c, so a test can place the file under any casing or under
        // Program Files (x86).
        const fs::path file = path() / prefix / "drive_c" / spelling;
        writeFile(file);
        // The time is set rather than left as written, so the order between prefixes depends on
        // changed alone. With 0 and 100, the second file is 100 seconds newer, however fast they
        // were made.
        fs::last_write_time(file, m_moment + std::chrono::seconds(changed));
        // Returns the prefix folder, not the file, so that tests can build other paths inside it.
        return path() / prefix;
    }

private:
    // The declaration order matters. m_folder is built first, so m_home can use its path. Members
    // are destroyed in reverse, so HOME and WINEPREFIX are restored before the folder goes.
    TempFolder m_folder;
    EnvVar m_home{"HOME", m_folder.path().c_str()};
    // A null value unsets WINEPREFIX, so the search falls back to HOME and the launcher folders.
    EnvVar m_prefix{"WINEPREFIX", nullptr};
    // A day in the past, so that the change times given stay in the past, negative ones included.
    fs::file_time_type m_moment = fs::file_time_type::clock::now() - std::chrono::hours(24);
};

// The friends file's path in a prefix, in the lower-case spelling addPrefix uses by default.
std::string friendsFileOf(const fs::path& prefix)
{
    return (prefix / "drive_c" / friendsInDriveC).string();
}

// The expected mapping of "C:/notes.txt" inside the same prefix.
std::string rootFileOf(const fs::path& prefix)
{
    return (prefix / "drive_c/notes.txt").string();
}

} // namespace

// Both ~/.wine and a newer launcher prefix hold a friends file, yet the empty prefix named by
// WINEPREFIX is the one used.
TEST_CASE("WINEPREFIX holds drive C, whatever the launchers' prefixes hold")
{
    FakeHome home;
    home.addPrefix(".wine");
    home.addPrefix("Games/newer", 100);
    const fs::path prefix = home.path() / "chosen";
    fs::create_directories(prefix);
    // The chosen folder exists but holds no drive_c; WINEPREFIX is still taken as it stands.
    EnvVar winePrefix("WINEPREFIX", prefix.c_str());

    CHECK(nativePath(FriendsPath) == friendsFileOf(prefix));
    CHECK(nativePath(RootFile) == rootFileOf(prefix));
    const DriveC drive = locateDriveC();
    CHECK(drive.why == DriveC::Why::WinePrefix);
    CHECK(drive.winePrefix == prefix.string());
    CHECK(drive.driveFolder() == (prefix / "drive_c").string());
}

// Both values are tried: unset and the empty string.
TEST_CASE("without WINEPREFIX, or with an empty one, drive C is in HOME")
{
    // The cast gives the braced list one element type, const char*, which a bare nullptr beside ""
    // would not.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        CAPTURE(value ? "empty" : "unset");
        FakeHome home;
        EnvVar winePrefix("WINEPREFIX", value);
        // A launcher prefix whose Program Files folder holds no friends file does not draw the
        // search away from ~/.wine.
        fs::create_directories(home.path() / "Games/no-friends-file/drive_c/program files");

        CHECK(nativePath(FriendsPath) == friendsFileOf(home.path() / ".wine"));
        CHECK(nativePath(RootFile) == rootFileOf(home.path() / ".wine"));
        const DriveC drive = locateDriveC();
        CHECK(drive.prefix == (home.path() / ".wine").string());
        // winePrefixEmpty is true only for "", which tells an empty variable apart from an unset
        // one.
        CHECK(drive.winePrefixEmpty == (value != nullptr));
        CHECK(drive.why == DriveC::Why::Usual);
    }
}

// The current folder is moved into a temporary one, so that any write relative to it lands where
// the test can see it.
TEST_CASE("a relative WINEPREFIX is refused and nothing relative to the current folder is touched")
{
    TempFolder folder;
    const fs::path here = folder.path() / "here";
    fs::create_directories(here);
    const fs::path before = fs::current_path();
    fs::current_path(here);

    // "~/.wine" is relative too, since no tilde is expanded, and "wine/" differs from "wine" only
    // by its slash.
    for (const char* value : {"wine", "./wine", "../wine", "~/.wine", "wine/"}) {
        CAPTURE(value);
        // The folders a relative prefix would name exist, ready to be written into.
        const fs::path driveC = here / value / "drive_c";
        const fs::path common = driveC / "program files/microsoft internet gaming zone/common";
        fs::create_directories(common);
        EnvVar winePrefix("WINEPREFIX", value);

        const DriveC drive = locateDriveC();
        CHECK(drive.prefix.empty());
        CHECK(drive.why == DriveC::Why::RelativeWinePrefix);
        CHECK(drive.winePrefix == value);
        // Given a refused drive, nativePath yields empty paths, and the load and save below then
        // get an empty path.
        const std::string friendsFile = nativePath(FriendsPath, drive);
        const std::string rootFile = nativePath(RootFile, drive);
        CHECK(friendsFile.empty());
        CHECK(rootFile.empty());

        FriendTable table;
        CHECK(LoadFriends(table, friendsFile, [] {}).failure.has_value());
        table.setSlot(1, std::string("Ann"));
        table.FriendCount = 1;
        CHECK(SaveFriends(table, friendsFile).outcome == SaveOutcome::Failed);
        // Nothing was written into the folder a relative prefix would name.
        CHECK(fs::is_empty(common));
        // Not even a scratch file passes through the current folder.
        for (const auto& entry : fs::recursive_directory_iterator(here))
            CHECK_MESSAGE(entry.is_directory(), entry.path().string());
    }
    // "wine" is checked again after the loop, since later values such as "./wine" name the same
    // folder.
    CHECK(fs::is_empty(here / "wine/drive_c/program files/microsoft internet gaming zone/common"));
    // The old current folder is set back, for the tests that follow.
    fs::current_path(before);
}

// Each launcher's place is tried alone, each in a fresh home.
TEST_CASE("each launcher's prefix is found when ~/.wine holds no friends file")
{
    const char* prefixes[] = {
        "Games/zone",
        "Games/Heroic/Prefixes/zone",
        ".local/share/bottles/bottles/zone",
        ".var/app/com.usebottles.bottles/data/bottles/bottles/zone",
        ".PlayOnLinux/wineprefix/zone",
        ".steam/steam/steamapps/compatdata/4242/pfx",
        ".local/share/Steam/steamapps/compatdata/4242/pfx",
        ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/4242/pfx",
    };
    for (const char* relative : prefixes) {
        CAPTURE(relative);
        FakeHome home;
        // ~/.wine has the folder, but no file: it does not count.
        fs::create_directories(fs::path(friendsFileOf(home.path() / ".wine")).parent_path());
        // A newer prefix without the friends file does not count either.
        fs::create_directories(home.path() / "Games/aaa/drive_c/program files/microsoft internet gaming zone/common");
        const fs::path prefix = home.addPrefix(relative);

        CHECK(nativePath(FriendsPath) == friendsFileOf(prefix));
        CHECK(nativePath(RootFile) == rootFileOf(prefix));
        const DriveC drive = locateDriveC();
        CHECK(drive.why == DriveC::Why::LauncherHoldsList);
        // usualPrefix still names ~/.wine, so the report can say where the usual prefix was.
        CHECK(drive.usualPrefix == (home.path() / ".wine").string());
    }
}

// ~/.wine holds a friends file 100 seconds older than the launcher's, in another spelling, and
// still wins.
TEST_CASE("a friends file in ~/.wine wins over newer ones in launchers' prefixes")
{
    FakeHome home;
    // Mixed-case folders and a lower-case friends.txt: the case-blind match finds it.
    const fs::path usual = home.addPrefix(".wine", 0, "Program Files/Microsoft Internet Gaming Zone/Common/friends.txt");
    home.addPrefix("Games/zone", 100);
    CHECK(nativePath(FriendsPath) == (usual / "drive_c/Program Files/Microsoft Internet Gaming Zone/Common/friends.txt").string());
    CHECK(locateDriveC().why == DriveC::Why::UsualHoldsList);
}

// Every prefix gets a fresh home, and only the listed prefixes exist in it.
TEST_CASE("the friends file that changed last decides; ties go by launcher, then by name")
{
    // One row per ordering question: the prefixes in the order they are made, with their change
    // times, and the prefix expected to win.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> prefixes; // made in this order, with their change times
        const char* expected;
    };
    // From the ties: a Heroic prefix wins over Steam and both Bottles folders; Bottles wins over
    // its Flatpak; .steam/steam wins over .local/share/Steam, which wins over its Flatpak. Within
    // one launcher, byte order decides: "Games/B" wins over a, b and c, since 'B' (0x42) sorts
    // before lowercase letters.
    const Case cases[] = {
        {"a later launcher's newer file", {{"Games/a", 10}, {".PlayOnLinux/wineprefix/b", 20}}, ".PlayOnLinux/wineprefix/b"},
        {"an earlier launcher's newer file", {{"Games/a", 20}, {".PlayOnLinux/wineprefix/b", 10}}, "Games/a"},
        {"the newest of three launchers",
         {{"Games/Heroic/Prefixes/h", 20}, {".local/share/Steam/steamapps/compatdata/1/pfx", 30}, {"Games/a", 10}},
         ".local/share/Steam/steamapps/compatdata/1/pfx"},
        {"the newest within one launcher", {{"Games/b", 10}, {"Games/c", 30}, {"Games/a", 20}}, "Games/c"},
        {"a tie across launchers",
         {{".local/share/Steam/steamapps/compatdata/9/pfx", 5},
          {".local/share/bottles/bottles/b", 5},
          {"Games/Heroic/Prefixes/h", 5},
          {".var/app/com.usebottles.bottles/data/bottles/bottles/f", 5}},
         "Games/Heroic/Prefixes/h"},
        {"a tie between Bottles and its Flatpak",
         {{".var/app/com.usebottles.bottles/data/bottles/bottles/f", 5}, {".local/share/bottles/bottles/b", 5}},
         ".local/share/bottles/bottles/b"},
        {"a tie between the two Steam folders",
         {{".local/share/Steam/steamapps/compatdata/7/pfx", 5}, {".steam/steam/steamapps/compatdata/7/pfx", 5}},
         ".steam/steam/steamapps/compatdata/7/pfx"},
        {"a tie between Steam and its Flatpak",
         {{".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx", 5},
          {".local/share/Steam/steamapps/compatdata/7/pfx", 5}},
         ".local/share/Steam/steamapps/compatdata/7/pfx"},
        {"the Flatpak Steam's newer file",
         {{".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx", 9}, {"Games/a", 5}},
         ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx"},
        {"a tie within one launcher", {{"Games/b", 5}, {"Games/a", 5}, {"Games/c", 5}, {"Games/B", 5}}, "Games/B"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        FakeHome home;
        // Made in the listed order, which in several rows differs from the expected winner's
        // place, so the order of making cannot decide.
        for (const auto& [prefix, changed] : c.prefixes)
            home.addPrefix(prefix, changed);
        CHECK(nativePath(FriendsPath) == friendsFileOf(home.path() / c.expected));
        CHECK(nativePath(RootFile) == rootFileOf(home.path() / c.expected));
    }
}

// Each subcase runs on a fresh drive_c inside one WINEPREFIX folder.
TEST_CASE("each existing component matches whatever its case")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path driveC = prefix.path() / "drive_c";

    SUBCASE("one other spelling is used")
    {
        // Only COMMON exists in that spelling. The file is missing, so the file name keeps the
        // spelling asked for.
        const fs::path folder = driveC / "Program Files/Microsoft Internet Gaming Zone/COMMON";
        fs::create_directories(folder);
        CHECK(nativePath(FriendsPath) == (folder / "Friends.txt").string());
        writeFile(folder / "FRIENDS.TXT");
        // Once a file in another case exists, that spelling is reported instead.
        CHECK(nativePath(FriendsPath) == (folder / "FRIENDS.TXT").string());
    }
    // Byte order would pick "PROGRAM FILES", then "Program files", then the exact "program files",
    // since 'P' and 'R' sort before 'p' and 'r'. None leads to the file, so only the
    // exact-spelling rule can explain the result.
    SUBCASE("of two spellings that lead equally far, neither to the file, the exact one wins")
    {
        // Made in name order against the exact one, which sorts last.
        for (const char* spelling : {"PROGRAM FILES", "Program files", "program files"})
            fs::create_directories(driveC / spelling / "microsoft internet gaming zone");
        CHECK(nativePath(FriendsPath) == (driveC / friendsInDriveC).string());
    }
    SUBCASE("the exact spelling wins where it exists, as Wine reads it, even where another leads further")
    {
        // The exact folder exists but is empty, while the upper-case one holds the whole chain and
        // the file.
        fs::create_directories(driveC / "program files");
        writeFile(driveC / "PROGRAM FILES/microsoft internet gaming zone/common/Friends.txt");
        CHECK(nativePath(FriendsPath) == (driveC / friendsInDriveC).string());
    }
    SUBCASE("a link named Friends.txt whose target is gone is the file in its place")
    {
        const fs::path folder = driveC / "program files/microsoft internet gaming zone/common";
        writeFile(folder / "FRIENDS.TXT");
        // create_symlink takes the target first, then the link. The link points at a file that
        // does not exist.
        fs::create_symlink(folder / "gone.txt", folder / "Friends.txt");
        CHECK(nativePath(FriendsPath) == (folder / "Friends.txt").string());
        const FriendsLocation location = locateFriendsFile();
        CHECK(location.path == (folder / "Friends.txt").string());
        // The dangling link is reported as such and used, rather than the FRIENDS.TXT beside it.
        CHECK(location.lookedAt[0].found == LookedAt::Found::BrokenLink);
        CHECK_FALSE(location.exists());
    }
    SUBCASE("the exact spelling wins")
    {
        const fs::path folder = driveC / "program files/microsoft internet gaming zone/common";
        // An upper-case PROGRAM FILES chain also exists. The exact "common" folder holds both
        // spellings of the file, and the exact one is used.
        fs::create_directories(driveC / "PROGRAM FILES/microsoft internet gaming zone/common");
        writeFile(folder / "FRIENDS.TXT");
        writeFile(folder / "Friends.txt");
        CHECK(nativePath(FriendsPath) == (folder / "Friends.txt").string());
    }
    SUBCASE("without the exact spelling the first in name order wins")
    {
        // Made out of name order, so that neither the order of making nor the folder's
        // own order gives the answer by chance.
        const fs::path zone = driveC / "program files/microsoft internet gaming zone";
        // In byte order these sort "COMMON" < "CoMmOn" < "Common" < "cOMMON" < "coMMon", so COMMON
        // comes first although it is made third.
        for (const char* spelling : {"Common", "cOMMON", "COMMON", "coMMon", "CoMmOn"})
            fs::create_directories(zone / spelling);
        // In COMMON, "FRIENDS.TXT" sorts before "Friends.TXT", "fRIENDS.txt" and "friends.txt".
        // The exact "Friends.txt" is absent.
        for (const char* spelling : {"friends.txt", "FRIENDS.TXT", "Friends.TXT", "fRIENDS.txt"})
            writeFile(zone / "COMMON" / spelling);
        CHECK(nativePath(FriendsPath) == (zone / "COMMON/FRIENDS.TXT").string());
    }
}

namespace {

// Wine's spelling of Program Files (x86), followed by the lower-case folders below it.
const std::string x86InDriveC = "Program Files (x86)/microsoft internet gaming zone/common/Friends.txt";

// What a fresh prefix holds at each of the two places.
enum class Holds { Nothing, Folder, File };

// A folder-only place gets the folder chain without the file.
void make(const fs::path& driveC, const std::string& place, Holds holds)
{
    if (holds == Holds::File)
        writeFile(driveC / place);
    else if (holds == Holds::Folder)
        fs::create_directories((driveC / place).parent_path());
}

} // namespace

// One fresh prefix per row, with each of the two places holding nothing, the folder chain, or the
// file.
TEST_CASE("the place beside the installed service wins, else the first that holds a friends file")
{
    using Found = LookedAt::Found;
    // x86Used picks which of the two looked-at places is used. foundThere is what was found there,
    // and otherList tells whether the Program Files list is reported as passed by.
    struct Case {
        const char* name;
        Holds programFiles, x86;
        bool x86Used;
        Found foundThere;
        bool otherList; // the other place's list is found but not used
    };
    // Any of these makes the service's folder exist in its place; below Program Files (x86)
    // that is where the 32-bit service is installed.
    const Case cases[] = {
        {"Program Files only", Holds::File, Holds::Nothing, false, Found::File, false},
        {"Program Files (x86) only", Holds::Nothing, Holds::File, true, Found::File, false},
        {"both: the one beside the service", Holds::File, Holds::File, true, Found::File, true},
        {"an empty folder before a file", Holds::Folder, Holds::File, true, Found::File, false},
        {"a list, and the service without one", Holds::File, Holds::Folder, true, Found::Folder, true},
        {"two empty folders", Holds::Folder, Holds::Folder, true, Found::Folder, false},
        {"only the first folder", Holds::Folder, Holds::Nothing, false, Found::Folder, false},
        {"nothing", Holds::Nothing, Holds::Nothing, false, Found::Nothing, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        TempFolder prefix;
        EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
        const fs::path driveC = prefix.path() / "drive_c";
        make(driveC, friendsInDriveC, c.programFiles);
        make(driveC, x86InDriveC, c.x86);

        const FriendsLocation location = locateFriendsFile();
        // The two constants give Wine's spellings of the two places; nativePath maps them into the
        // same prefix.
        CHECK(location.path == nativePath(c.x86Used ? WineFriendsPathX86 : WineFriendsPath));
        REQUIRE(location.lookedAt.size() == 2);
        // The bool indexes lookedAt: false is the Program Files place at 0, true the x86 place at
        // 1. In "an empty folder before a file" that is 1, with no other list, since the empty
        // folder holds none.
        CHECK(location.used() == &location.lookedAt[c.x86Used]);
        CHECK(location.used()->found == c.foundThere);
        CHECK(location.exists() == (c.foundThere == Found::File));
        CHECK(location.drive.driveFolder() == driveC.string());
        REQUIRE(location.otherLists.size() == (c.otherList ? 1u : 0u));
        if (c.otherList) {
            CHECK(location.otherLists[0].path == (driveC / friendsInDriveC).string());
            CHECK(location.otherLists[0].why == OtherList::Why::ServiceElsewhere);
        }
    }
}

// Only the service folder exists in this launcher prefix. The bare Program Files (x86) folders in
// ~/.wine and "Games/other" do not count as an installed service.
TEST_CASE("a prefix where the service is installed counts, even before it has a list")
{
    FakeHome home;
    const fs::path lutris = home.path() / "Games/lutris-zone";
    const fs::path service = lutris / "drive_c/Program Files (x86)/Microsoft Internet Gaming Zone";
    fs::create_directories(service);
    fs::create_directories(home.path() / ".wine/drive_c/Program Files (x86)");
    fs::create_directories(home.path() / "Games/other/drive_c/Program Files (x86)");

    DriveC drive = locateDriveC();
    CHECK(drive.prefix == lutris.string());
    CHECK(drive.why == DriveC::Why::LauncherHasService);
    FriendsLocation location = locateFriendsFile();
    CHECK(location.serviceFolder == service.string());
    // The path is built inside the service folder found, with "common/Friends.txt" added, even
    // though none of it exists yet.
    CHECK(location.path == (service / "common/Friends.txt").string());
    CHECK(location.used()->found == LookedAt::Found::Nothing);

    // The service in ~/.wine comes first, as a list in ~/.wine would.
    fs::create_directories(home.path() / ".wine/drive_c/Program Files/Microsoft Internet Gaming Zone");
    // Once ~/.wine also has the service folder, it wins over the launcher's, as it would with
    // lists.
    CHECK(locateDriveC().why == DriveC::Why::UsualHasService);

    // A friends file anywhere counts before a service without one.
    const fs::path withList = home.addPrefix(".PlayOnLinux/wineprefix/old");
    drive = locateDriveC();
    CHECK(drive.prefix == withList.string());
    CHECK(drive.why == DriveC::Why::LauncherHoldsList);
}

// The hand-made lower-case chain exists but is empty, while Wine's own spelling holds the file.
TEST_CASE("Wine's own Program Files and the installed service's folder beat hand-made look-alikes")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path driveC = prefix.path() / "drive_c";
    // A folder made by hand beside Wine's own spelling, which holds the file.
    fs::create_directories(driveC / "program files/microsoft internet gaming zone/common");
    // Wine's spelling: capitalised Program Files and service folder, lower-case "common".
    const fs::path wines = driveC / "Program Files/Microsoft Internet Gaming Zone/common/Friends.txt";
    writeFile(wines);
    CHECK(nativePath(WineFriendsPath) == wines.string());
    CHECK(locateFriendsFile().path == wines.string());

    // With the file in both, Wine's spelling still wins: Wine reads through it first.
    const fs::path handMade = driveC / friendsInDriveC;
    // With a file under both spellings, Wine's is used and the hand-made one is reported as a
    // look-alike.
    writeFile(handMade);
    FriendsLocation location = locateFriendsFile();
    CHECK(location.path == wines.string());
    REQUIRE(location.otherLists.size() == 1);
    CHECK(location.otherLists[0].path == handMade.string());
    CHECK(location.otherLists[0].why == OtherList::Why::LookAlike);

    // With no service anywhere, the look-alike's list is used rather than passed by.
    fs::remove_all(driveC / "Program Files");
    fs::create_directories(driveC / "Program Files");
    location = locateFriendsFile();
    CHECK(location.path == handMade.string());
    CHECK(location.serviceFolder.empty());
}

// The list starts under the lower-case spelling with no Program Files folder at all, so it is
// used.
TEST_CASE("a list palkeep advised once does not shadow the one the service keeps after wineboot")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path driveC = prefix.path() / "drive_c";
    const fs::path advised = driveC / friendsInDriveC;
    writeFile(advised);
    CHECK(locateFriendsFile().path == advised.string());

    // wineboot makes a 64-bit prefix; the 32-bit service installs below Program Files (x86).
    fs::create_directories(driveC / "Program Files");
    const fs::path service = driveC / "Program Files (x86)/Microsoft Internet Gaming Zone";
    fs::create_directories(service);
    FriendsLocation location = locateFriendsFile();
    // The service's place wins although it holds no file yet, and the older list is reported as
    // passed by.
    CHECK(location.path == (service / "common/Friends.txt").string());
    REQUIRE(location.otherLists.size() == 1);
    CHECK(location.otherLists[0].path == advised.string());
    CHECK(location.otherLists[0].why == OtherList::Why::ServiceElsewhere);

    // And once the service has written its list, that is the one.
    writeFile(service / "common/Friends.txt");
    location = locateFriendsFile();
    CHECK(location.path == (service / "common/Friends.txt").string());
    CHECK(location.exists());
}

// create_directories makes "Friends.txt" itself a folder, so the name exists but is no file.
TEST_CASE("what is named Friends.txt but is no friends file is said, and a list elsewhere wins over it")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path driveC = prefix.path() / "drive_c";
    fs::create_directories(driveC / friendsInDriveC);
    FriendsLocation location = locateFriendsFile();
    CHECK(location.path == (driveC / friendsInDriveC).string());
    CHECK(location.used()->found == LookedAt::Found::NotAFile);
    CHECK(location.used()->thing == LookedAt::Thing::Folder);
    CHECK_FALSE(location.exists());

    // A real file under Program Files (x86) is then chosen over the folder named Friends.txt.
    writeFile(driveC / x86InDriveC);
    location = locateFriendsFile();
    CHECK(location.path == (driveC / x86InDriveC).string());
    CHECK(location.exists());
}

// Folder rights are changed, so this only shows when run as root: the child must change user, and
// root could enter every folder.
TEST_CASE("a folder palkeep may not enter is said to be shut, not missing")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path service = prefix.path() / "drive_c/Program Files (x86)/Microsoft Internet Gaming Zone";
    writeFile(service / "common/Friends.txt");
    // Every folder from the service up to the prefix itself gets owner rights, and others may pass
    // through it.
    for (fs::path folder = service; folder != prefix.path().parent_path(); folder = folder.parent_path())
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // The service folder is owner-only, so another user cannot enter it.
    fs::permissions(service, fs::perms::owner_all); // another user's, as far as nobody is concerned

    // As a user without rights: root enters every folder.
    int pipeEnds[2];
    // The child sends its findings through the pipe, since a CHECK failing in a forked child would
    // not reach the parent's report.
    REQUIRE(pipe(pipeEnds) == 0);
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string told = "could not become nobody";
        // The group is changed before the user: once root gives up its user id, it can no longer
        // change its group. If either call fails, the message stays and the final CHECK fails.
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            const FriendsLocation location = locateFriendsFile();
            const LookedAt* used = location.used();
            // The message joins the path used, whether it was found shut, and the folder that shut
            // it, with "|" between them.
            told = location.path + "|" + (used && used->found == LookedAt::Found::Shut ? "shut" : "not shut") + "|"
                + (used ? used->shutFolder : std::string());
        }
        (void)!::write(pipeEnds[1], told.data(), told.size());
        // _exit ends the child without unwinding, so the child does not run the test framework's
        // exit handlers or go on with the test run.
        _exit(0);
    }
    ::close(pipeEnds[1]);
    std::string told;
    char buffer[512];
    // Reads until end of file. That comes when the child's write end closes, which needs the
    // parent's copy closed first, as done just above.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    // The file's path is still used; the service folder is where entry was refused.
    CHECK(told == (service / "common/Friends.txt").string() + "|shut|" + service.string());
}

// ~/.wine has an empty Program Files (x86). The launcher's list exists only under Program Files
// (x86), and is newer than the PlayOnLinux one at -100.
TEST_CASE("a prefix that holds the friends file only under Program Files (x86) counts")
{
    FakeHome home;
    fs::create_directories(home.path() / ".wine/drive_c/Program Files (x86)");
    const fs::path prefix = home.addPrefix("Games/zone", 0, "Program Files (x86)/Microsoft Internet Gaming Zone/common/Friends.txt");
    home.addPrefix(".PlayOnLinux/wineprefix/older", -100);

    const FriendsLocation location = locateFriendsFile();
    CHECK(location.path == (prefix / "drive_c/Program Files (x86)/Microsoft Internet Gaming Zone/common/Friends.txt").string());
    CHECK(location.drive.why == DriveC::Why::LauncherHoldsList);

    // In ~/.wine as well, where it wins over the launchers.
    const fs::path usual = home.addPrefix(".wine", -200, x86InDriveC);
    CHECK(locateFriendsFile().path == (usual / "drive_c" / x86InDriveC).string());
}

TEST_CASE("with no folder found, the search says where the service is installed, if anywhere")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path driveC = prefix.path() / "drive_c";
    // folders lists what is made in drive C, used is the expected place, and service is the
    // expected service folder, or empty.
    struct Case {
        const char* name;
        std::vector<const char*> folders; // made in drive C
        std::string used;                 // the place used
        std::string service;              // the service's folder found
    };
    // Even with both Program Files folders made, no service folder is found and Wine's spelling
    // under Program Files is used. A lower-case service folder without "common" is both used and
    // reported.
    const Case cases[] = {
        {"an empty drive C", {}, "Program Files/Microsoft Internet Gaming Zone/common/Friends.txt", ""},
        {"a 64-bit prefix", {"Program Files", "Program Files (x86)"},
         "Program Files/Microsoft Internet Gaming Zone/common/Friends.txt", ""},
        {"the service installed without its common folder",
         {"Program Files (x86)", "Program Files/microsoft internet gaming zone"},
         "Program Files/microsoft internet gaming zone/common/Friends.txt", "Program Files/microsoft internet gaming zone"},
    };
    for (const Case& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        // All cases share one prefix, so drive C is emptied and remade before each.
        fs::remove_all(driveC);
        fs::create_directories(driveC);
        for (const char* folder : c.folders)
            fs::create_directories(driveC / folder);
        const FriendsLocation location = locateFriendsFile();
        CHECK(location.path == (driveC / c.used).string());
        CHECK(location.serviceFolder == (c.service.empty() ? std::string() : (driveC / c.service).string()));
        CHECK(location.used()->found == LookedAt::Found::Nothing);
    }
}

// A relative WINEPREFIX leaves no drive, so the search reports no places at all and an empty path.
TEST_CASE("a relative WINEPREFIX leaves nothing to look at")
{
    EnvVar winePrefix("WINEPREFIX", "wine");
    const FriendsLocation location = locateFriendsFile();
    CHECK(location.path.empty());
    CHECK(location.lookedAt.empty());
    CHECK(location.drive.why == DriveC::Why::RelativeWinePrefix);
}

#endif
