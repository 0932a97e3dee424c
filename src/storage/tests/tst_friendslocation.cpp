// Which friends file palkeep uses: the places looked at, what is at each, and the lists passed by.
#include <doctest/doctest.h>

#include "storage/FriendsLocation.h"
#include "storage/FriendsPlaces.h"
#include "storage/FriendsStore.h"
#include "storage/Host.h"
#include "storage/WinePrefix.h"

#include <string>

using namespace palkeep;

#ifdef _WIN32

#include "TempFolder.h"
#include "WineUnix.h"

#include <utility>
#include <vector>

#include <windows.h>

namespace {

// What the system says a folder is, through its environment rather than the known-folder
// calls palkeep uses, in UTF-8.
std::string fromEnvironment(const wchar_t* name)
{
    wchar_t value[MAX_PATH];
    // GetEnvironmentVariableW returns 0 when the variable is unset, and the size it would need
    // when the buffer is too small, so the two checks below stop the test unless the whole value
    // fit.
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    REQUIRE(length > 0);
    REQUIRE(length < MAX_PATH);
    // Passing the value through a path gives it as UTF-8, the same encoding the search reports, so
    // a folder with non-ASCII letters still compares equal.
    return stdfs::path(value).u8string();
}

// Appended straight after a Program Files folder, so it starts with a separator, because the
// environment's value has no trailing one.
const std::string inProgramFiles = "\\Microsoft Internet Gaming Zone\\common\\Friends.txt";

// Makes the parent folders before writing, since a stream cannot create them. It writes in binary
// mode so that "\r\n" reaches the file as those two bytes.
void writeList(const std::string& path, const std::string& bytes)
{
    stdfs::create_directories(stdfs::u8path(path).parent_path());
    std::ofstream(stdfs::u8path(path), std::ios::binary) << bytes;
}

// Reads the whole file in binary mode, so line ends come back unchanged. A missing file gives a
// failed stream and so an empty string.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(stdfs::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system the search takes itself to run on, for one test.
struct PretendHost {
    // Sets the pretended host for the life of this object, and the destructor sets it back to
    // none. Copies are deleted so that the reset runs only once.
    explicit PretendHost(Host host) { pretendHost(host); }
    ~PretendHost() { pretendHost(std::nullopt); }
    PretendHost(const PretendHost&) = delete;
    PretendHost& operator=(const PretendHost&) = delete;
};

} // namespace

TEST_CASE("on Windows what is at a place is told in any spelling of its path")
{
    using Found = LookedAt::Found;
    // Each place below is made under a fresh folder: a list, a list under a folder whose name has
    // non-ASCII UTF-8 bytes, a folder named Friends.txt, and an empty folder.
    TempFolder folder;
    const std::string base = folder.path().u8string();
    writeList(base + "\\list\\Friends.txt", "Ann\r\n");
    writeList(base + "\\Zo\xc3\xab\\Friends.txt", "Ann\r\n");
    stdfs::create_directories(stdfs::u8path(base + "\\folder\\Friends.txt"));
    stdfs::create_directories(stdfs::u8path(base + "\\empty"));
    struct Case {
        std::string path;
        Found found;
    };
    // Some paths mix '/' with '\\' to show that either separator reaches the same place.
    const Case cases[] = {
        {base + "\\list\\Friends.txt", Found::File},
        {base + "/list/Friends.txt", Found::File},
        {base + "\\Zo\xc3\xab\\Friends.txt", Found::File}, // not ASCII: UTF-8 to the system and back
        {base + "\\folder\\Friends.txt", Found::NotAFile},
        {base + "\\empty\\Friends.txt", Found::Folder},
        {base + "\\empty/Friends.txt", Found::Folder},
        {base + "\\missing\\Friends.txt", Found::Nothing},
        {base + "\\list\\Friends.txt\\Friends.txt", Found::Nothing}, // its "folder" is a file
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        const LookedAt place = lookAt(c.path);
        // The path comes back as it was given, not rewritten to another spelling.
        CHECK(place.path == c.path);
        CHECK(place.found == c.found);
        // Thing only names what stands at the place when the place is not a file; in every other
        // case it is None.
        CHECK(place.thing == (c.found == Found::NotAFile ? LookedAt::Thing::Folder : LookedAt::Thing::None));
        // Every folder here can be entered, so none is reported as shut.
        CHECK(place.shutFolder.empty());
        // Its "folder" is a file, which stands in the way of any folder made there.
        CHECK(place.deadEnd.path
              == (c.path == base + "\\list\\Friends.txt\\Friends.txt" ? base + "\\list\\Friends.txt" : ""));
    }
    // The first file standing in the way is named even when the path goes deeper beyond it.
    CHECK(lookAt(base + "\\list\\Friends.txt\\more\\Friends.txt").deadEnd.path == base + "\\list\\Friends.txt");
    // An empty path finds nothing rather than failing.
    CHECK(lookAt("").found == Found::Nothing);
    CHECK(givenFriendsFile(base + "\\Zo\xc3\xab\\Friends.txt").exists());
    // Not UTF-8: no guess at another file, whose name a lenient converter would make of it.
    writeList(base + "\\Zo\xef\xbf\xbd\\Friends.txt", "Ann\r\n");
    // A lone high byte is not valid UTF-8. The file written just above, under a different byte
    // spelling, must not be found in its place.
    const FriendsLocation notUtf8 = givenFriendsFile(base + "\\Zo\xeb\\Friends.txt");
    CHECK(notUtf8.path == base + "\\Zo\xeb\\Friends.txt");
    CHECK_FALSE(notUtf8.exists());
    // The first place looked at reports Nothing, so the invalid name reached no file at all.
    CHECK(notUtf8.lookedAt.at(0).found == Found::Nothing);
}

TEST_CASE("on Windows both Program Files folders are looked in, this user's VirtualStore copy of each first")
{
    const PretendHost realWindows(Host::Windows);
    // The expected places come from the environment, while the search uses its own calls, so the
    // two ways of reaching the folders check each other.
    const std::string programFiles = fromEnvironment(L"ProgramFiles") + inProgramFiles;
    const std::string x86 = fromEnvironment(L"ProgramFiles(x86)") + inProgramFiles;
    const std::string store = fromEnvironment(L"LOCALAPPDATA") + "\\VirtualStore";
    // substr(2) drops the drive letter and colon, so "C:\\Program Files\\..." becomes "\\Program
    // Files\\...", which is appended to VirtualStore to give the per-user copy's path.
    const std::string programFilesCopy = store + programFiles.substr(2);
    const std::string x86Copy = store + x86.substr(2);

    // With no list anywhere, four places are looked at, each copy before its original. The path
    // falls back to the plain Program Files place, and there is no service folder yet.
    FriendsLocation location = locateFriendsFile();
    REQUIRE(location.lookedAt.size() == 4);
    CHECK(location.lookedAt[0].path == programFilesCopy);
    CHECK(location.lookedAt[0].perUserCopy);
    CHECK_FALSE(location.lookedAt[1].perUserCopy);
    CHECK(location.lookedAt[1].path == programFiles);
    CHECK(location.lookedAt[2].path == x86Copy);
    CHECK(location.lookedAt[3].path == x86);
    CHECK(location.path == programFiles);
    CHECK_FALSE(location.exists());
    CHECK(location.serviceFolder.empty());

    // The service, installed as a 32-bit program, with the list an administrator saved.
    writeList(x86, "Ann\r\n");
    // With only the x86 original present it is used. perUserCopy names the copy that would be read
    // in its place if it existed.
    location = locateFriendsFile();
    CHECK(location.path == x86);
    CHECK(location.perUserCopy == x86Copy);
    // Two parent_path calls strip Friends.txt and then common, which leaves the service's own
    // folder.
    CHECK(location.serviceFolder == stdfs::u8path(x86).parent_path().parent_path().u8string());

    // The list the service saved for a standard user is the one it shows that user.
    writeList(x86Copy, "Ann\r\nBob\r\n");
    // Now that the copy exists it is the path itself, so no separate copy is named.
    location = locateFriendsFile();
    CHECK(location.path == x86Copy);
    CHECK(location.perUserCopy.empty());

    // So palkeep loads and saves that copy, and leaves the one in Program Files alone.
    FriendTable table;
    // The load must be complete before the save is allowed. The callback does nothing, because
    // only the contents matter here.
    LoadResult loaded = LoadFriends(table, location.path, [] {});
    REQUIRE(loaded.complete());
    CHECK(table.FriendCount == 2);
    // Lowering FriendCount from 2 to 1 drops Bob. After the save the copy holds only Ann, and the
    // original keeps its own single line.
    table.FriendCount = 1;
    CHECK(SaveFriends(table, location.path, loaded, SaveAsking{}).outcome == SaveOutcome::Saved);
    CHECK(bytesOf(x86Copy) == "Ann\r\n");
    CHECK(bytesOf(x86) == "Ann\r\n");

    // A copy of the other place is not what the installed service reads.
    writeList(programFilesCopy, "Cy\r\n");
    location = locateFriendsFile();
    CHECK(location.path == x86Copy);
    // The other lists come in this order: the copy of the other Program Files, where no service is
    // installed, and then the original that the user's copy hides.
    REQUIRE(location.otherLists.size() == 2);
    CHECK(location.otherLists[0].path == programFilesCopy);
    CHECK(location.otherLists[0].why == OtherList::Why::ServiceElsewhere);
    CHECK(location.otherLists[1].path == x86);
    CHECK(location.otherLists[1].why == OtherList::Why::UserCopyFirst);
    // Removes the whole VirtualStore folder and the service's folder under Program Files (x86), so
    // that later tests start with no list in these places.
    stdfs::remove_all(stdfs::u8path(store));
    stdfs::remove_all(stdfs::u8path(x86).parent_path().parent_path());
}

TEST_CASE("on Windows the shell names the same folders where their variables are missing")
{
    const PretendHost realWindows(Host::Windows);
    // Collects only the paths looked at, so the two runs can be compared whole.
    const auto placesNow = [] {
        std::vector<std::string> paths;
        for (const LookedAt& place : locateFriendsFile().lookedAt)
            paths.push_back(place.path);
        return paths;
    };
    const std::vector<std::string> fromVariables = placesNow();
    REQUIRE(fromVariables.size() == 4);
    std::vector<std::pair<const wchar_t*, std::wstring>> saved;
    // Clears each of the four variables that is set and fits, keeping its value so that it can be
    // put back.
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"LOCALAPPDATA"}) {
        wchar_t value[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            saved.emplace_back(name, value);
            SetEnvironmentVariableW(name, nullptr);
        }
    }
    const std::vector<std::string> fromShell = placesNow();
    // The values are restored before the CHECK, so a failing comparison still leaves the
    // environment as it was found.
    for (const auto& [name, value] : saved)
        SetEnvironmentVariableW(name, value.c_str());
    CHECK(fromShell == fromVariables);
}

TEST_CASE("a relative LOCALAPPDATA is refused: no copy is looked for under the current folder")
{
    const PretendHost realWindows(Host::Windows);
    wchar_t saved[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
    REQUIRE(length > 0);
    REQUIRE(length < MAX_PATH);
    // A value with no drive or root, which would otherwise be resolved against the current folder.
    SetEnvironmentVariableW(L"LOCALAPPDATA", L"AppData\\Local");
    const FriendsLocation location = locateFriendsFile();
    // Restored at once after the one search, before any check can stop the test.
    SetEnvironmentVariableW(L"LOCALAPPDATA", saved);
    // The refused value is reported as given, so the user can be told about it.
    CHECK(location.relativeLocalAppData == "AppData\\Local");
    // Only the two Program Files places remain, because a relative folder gives no copy to look
    // at.
    REQUIRE(location.lookedAt.size() == 2);
    for (const LookedAt& place : location.lookedAt)
        CHECK(place.path.find("VirtualStore") == std::string::npos);
    for (const LookedAt& place : location.lookedAt)
        CHECK_FALSE(place.perUserCopy);
    CHECK(location.perUserCopy.empty());
    // A second search after the restore reports no relative value.
    CHECK(locateFriendsFile().relativeLocalAppData.empty()); // set back as it was
}

TEST_CASE("under Wine no VirtualStore copy is offered or used, only named: the service there reads Program Files only")
{
    const PretendHost wine(Host::Wine);
    const std::string programFiles = fromEnvironment(L"ProgramFiles") + inProgramFiles;
    const std::string x86 = fromEnvironment(L"ProgramFiles(x86)") + inProgramFiles;
    // Built the same way as on Windows: VirtualStore plus the x86 path without its drive letter.
    const std::string x86Copy = fromEnvironment(L"LOCALAPPDATA") + "\\VirtualStore" + x86.substr(2);
    writeList(x86, "Ann\r\n");
    writeList(x86Copy, "Ann\r\nBob\r\n"); // left by a Windows program that knew no better

    // Under Wine only the two Program Files places are looked at, and the x86 original is used
    // even though the copy beside it holds more names.
    const FriendsLocation location = locateFriendsFile();
    REQUIRE(location.lookedAt.size() == 2);
    CHECK(location.lookedAt[0].path == programFiles);
    CHECK(location.lookedAt[1].path == x86);
    CHECK(location.path == x86);
    CHECK(location.perUserCopy.empty());
    // Named as a list nobody reads there, with no copy of the other place, which holds none.
    REQUIRE(location.otherLists.size() == 1);
    CHECK(location.otherLists[0].path == x86Copy);
    CHECK(location.otherLists[0].why == OtherList::Why::UnreadCopy);

    // Removes what this test made, so that later tests find neither list.
    stdfs::remove_all(stdfs::u8path(fromEnvironment(L"LOCALAPPDATA") + "\\VirtualStore"));
    stdfs::remove_all(stdfs::u8path(x86).parent_path().parent_path());
}

// Wine opens the exact spelling of a path first, so palkeep.exe asks for the spelling the
// service's installer made, which is the one the service reads.
TEST_CASE("under Wine the installer's spelling of the service's folder is used, not a hand-made copy beside it")
{
    // Outside Wine the case sensitivity being tested does not exist. The test reports the skip and
    // passes.
    if (!wineunix::underWine()) {
        MESSAGE("skipped: not under Wine");
        return;
    }
    const PretendHost wine(Host::Wine);
    const std::string programFiles = fromEnvironment(L"ProgramFiles");
    // The two trees that differ only in case are made through the Unix shell, because the Windows
    // calls under Wine would open one for the other.
    const std::string unixFolder = wineunix::unixPath(stdfs::u8path(programFiles).wstring());
    const std::string installed = programFiles + inProgramFiles;
    const std::string handMade = programFiles + "\\microsoft internet gaming zone\\common\\Friends.txt";
    // Removes both spellings. The CHECK asks the shell for a zero exit status.
    const auto clear = [&] {
        CHECK(wineunix::shell("rm -rf '" + unixFolder + "/Microsoft Internet Gaming Zone' '" + unixFolder
                              + "/microsoft internet gaming zone'")
              == 0);
    };
    clear();
    // Makes both trees with different contents, Ann under the installer's spelling and Hand under
    // the lowercase one. printf turns the escaped \r\n into a CR LF pair.
    REQUIRE(wineunix::shell("mkdir -p '" + unixFolder + "/Microsoft Internet Gaming Zone/common' '" + unixFolder
                            + "/microsoft internet gaming zone/common' && printf 'Ann\\r\\n' >'" + unixFolder
                            + "/Microsoft Internet Gaming Zone/common/Friends.txt' && printf 'Hand\\r\\n' >'"
                            + unixFolder + "/microsoft internet gaming zone/common/Friends.txt'")
            == 0);
    // Reading the lowercase spelling through Windows calls gives Hand, which proves each spelling
    // reaches its own file.
    REQUIRE(bytesOf(handMade) == "Hand\r\n"); // two trees: each spelling opens its own

    // The search returns the installer's spelling, and loading it gives the single name Ann.
    FriendsLocation location = locateFriendsFile();
    CHECK(location.path == installed);
    FriendTable table;
    REQUIRE(LoadFriends(table, location.path, [] {}).complete());
    CHECK(table.FriendCount == 1);
    CHECK(*table.slot(1) == "Ann");

    // With the hand-made tree alone, Wine takes it for any spelling, and so does the service.
    CHECK(wineunix::shell("rm -rf '" + unixFolder + "/Microsoft Internet Gaming Zone'") == 0);
    location = locateFriendsFile();
    CHECK(location.exists());
    CHECK(bytesOf(location.path) == "Hand\r\n");
    clear();
}

#else

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <utility>
#include <vector>

#include "WineFixture.h"

namespace {

// The lowercase spelling of the x86 list, relative to drive C, as make and the checks below use
// it.
const std::string x86InDriveC = "Program Files (x86)/microsoft internet gaming zone/common/Friends.txt";

// What a fresh prefix holds at each of the two places.
enum class Holds { Nothing, Folder, File };

// File writes the list at the place. Folder makes only the folder that would hold it, and Nothing
// leaves the place absent.
void make(const fs::path& driveC, const std::string& place, Holds holds)
{
    if (holds == Holds::File)
        writeFile(driveC / place);
    else if (holds == Holds::Folder)
        fs::create_directories((driveC / place).parent_path());
}

} // namespace

TEST_CASE("the place beside the installed service wins, else the first that holds a friends file")
{
    using Found = LookedAt::Found;
    // x86Used doubles as an index into lookedAt: false is 0 for Program Files, true is 1 for
    // Program Files (x86).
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
        // Each case gets a new prefix named through WINEPREFIX, so nothing is left over from the
        // case before.
        TempFolder prefix;
        EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
        const fs::path driveC = prefix.path() / "drive_c";
        make(driveC, friendsInDriveC, c.programFiles);
        make(driveC, x86InDriveC, c.x86);

        const FriendsLocation location = locateFriendsFile();
        CHECK(location.path == nativePath(c.x86Used ? WineFriendsPathX86 : WineFriendsPath));
        REQUIRE(location.lookedAt.size() == 2);
        // used() points into lookedAt itself, at the place that was chosen.
        CHECK(location.used() == &location.lookedAt[c.x86Used]);
        CHECK(location.used()->found == c.foundThere);
        // exists() is true only when a file was found at the place used.
        CHECK(location.exists() == (c.foundThere == Found::File));
        CHECK(location.drive.driveFolder() == driveC.string());
        // Only the Program Files list can be the one passed by here, and only when it holds a file
        // that was not used.
        REQUIRE(location.otherLists.size() == (c.otherList ? 1u : 0u));
        if (c.otherList) {
            CHECK(location.otherLists[0].path == (driveC / friendsInDriveC).string());
            CHECK(location.otherLists[0].why == OtherList::Why::ServiceElsewhere);
        }
    }
}

TEST_CASE("a prefix where the service is installed counts, even before it has a list")
{
    // A prefix named lutris holds the service folder but no list. ~/.wine and another prefix have
    // only an empty Program Files (x86).
    FakeHome home;
    const fs::path lutris = home.path() / "Games/lutris-zone";
    const fs::path service = lutris / "drive_c/Program Files (x86)/Microsoft Internet Gaming Zone";
    fs::create_directories(service);
    fs::create_directories(home.path() / ".wine/drive_c/Program Files (x86)");
    fs::create_directories(home.path() / "Games/other/drive_c/Program Files (x86)");

    // The prefix with the installed service is picked even though no friends file exists there.
    DriveC drive = locateDriveC();
    CHECK(drive.prefix == lutris.string());
    CHECK(drive.why == DriveC::Why::LauncherHasService);
    FriendsLocation location = locateFriendsFile();
    CHECK(location.serviceFolder == service.string());
    // The path is where the service would keep its list. Nothing is there yet, so found is
    // Nothing.
    CHECK(location.path == (service / "common/Friends.txt").string());
    CHECK(location.used()->found == LookedAt::Found::Nothing);

    // The service in ~/.wine comes first, as a list in ~/.wine would.
    fs::create_directories(home.path() / ".wine/drive_c/Program Files/Microsoft Internet Gaming Zone");
    CHECK(locateDriveC().why == DriveC::Why::UsualHasService);

    // A friends file anywhere counts before a service without one.
    const fs::path withList = home.addPrefix(".PlayOnLinux/wineprefix/old");
    drive = locateDriveC();
    CHECK(drive.prefix == withList.string());
    CHECK(drive.why == DriveC::Why::LauncherHoldsList);
}

TEST_CASE("Wine's own Program Files and the installed service's folder beat hand-made look-alikes")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path driveC = prefix.path() / "drive_c";
    // A folder made by hand beside Wine's own spelling, which holds the file.
    fs::create_directories(driveC / "program files/microsoft internet gaming zone/common");
    const fs::path wines = driveC / "Program Files/Microsoft Internet Gaming Zone/common/Friends.txt";
    writeFile(wines);
    // nativePath maps the Windows form of the path to Wine's own spelling inside this prefix.
    CHECK(nativePath(WineFriendsPath) == wines.string());
    CHECK(locateFriendsFile().path == wines.string());

    // With the file in both, Wine's spelling still wins: Wine reads through it first.
    const fs::path handMade = driveC / friendsInDriveC;
    writeFile(handMade);
    // With a file in both trees, Wine's spelling is used, and the hand-made one is passed by as
    // LookAlike.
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

TEST_CASE("a list palkeep advised once does not shadow the one the service keeps after wineboot")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path driveC = prefix.path() / "drive_c";
    const fs::path advised = driveC / friendsInDriveC;
    // A list written with nothing else in drive C is used as it is.
    writeFile(advised);
    CHECK(locateFriendsFile().path == advised.string());

    // wineboot makes a 64-bit prefix; the 32-bit service installs below Program Files (x86).
    fs::create_directories(driveC / "Program Files");
    const fs::path service = driveC / "Program Files (x86)/Microsoft Internet Gaming Zone";
    fs::create_directories(service);
    FriendsLocation location = locateFriendsFile();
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

TEST_CASE("what is named Friends.txt but is no friends file is said, and a list elsewhere wins over it")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path driveC = prefix.path() / "drive_c";
    // A folder stands where the file should be. It is still the place used, since nothing better
    // exists, but it is reported as NotAFile.
    fs::create_directories(driveC / friendsInDriveC);
    FriendsLocation location = locateFriendsFile();
    CHECK(location.path == (driveC / friendsInDriveC).string());
    CHECK(location.used()->found == LookedAt::Found::NotAFile);
    CHECK(location.used()->thing == LookedAt::Thing::Folder);
    CHECK_FALSE(location.exists());

    // A real file at the x86 place then wins over the folder.
    writeFile(driveC / x86InDriveC);
    location = locateFriendsFile();
    CHECK(location.path == (driveC / x86InDriveC).string());
    CHECK(location.exists());
}

TEST_CASE("a folder palkeep may not enter is said to be shut, not missing")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path service = prefix.path() / "drive_c/Program Files (x86)/Microsoft Internet Gaming Zone";
    writeFile(service / "common/Friends.txt");
    // Every folder from the service up to the prefix gets full rights for its owner and
    // traverse-only rights for everyone else, so another user can pass through but not list.
    for (fs::path folder = service; folder != prefix.path().parent_path(); folder = folder.parent_path())
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // The service folder itself is closed to everyone but its owner, so another user cannot enter
    // it.
    fs::permissions(service, fs::perms::owner_all); // another user's, as far as nobody is concerned

    // As a user without rights: root enters every folder.
    int pipeEnds[2];
    REQUIRE(pipe(pipeEnds) == 0);
    // The search runs in a child process that changes its user; the result comes back through the
    // pipe.
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string told = "could not become nobody";
        // setgid must come before setuid, because once the user is no longer root the group can no
        // longer be changed. If either call fails, the message below is sent and the check fails.
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            const FriendsLocation location = locateFriendsFile();
            const LookedAt* used = location.used();
            // Packs the path, whether the place used was shut, and the shut folder into one
            // '|'-separated line for the parent to compare.
            told = location.path + "|" + (used && used->found == LookedAt::Found::Shut ? "shut" : "not shut") + "|"
                + (used ? used->shutFolder : std::string());
        }
        (void)!::write(pipeEnds[1], told.data(), told.size());
        // _exit leaves the child without running exit handlers or static destructors that belong
        // to the parent's test run.
        _exit(0);
    }
    ::close(pipeEnds[1]);
    std::string told;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    // Reaps the child so that no zombie process is left behind.
    waitpid(child, nullptr, 0);
    // The list's path is still given, and the service folder is named as the one that could not be
    // entered.
    CHECK(told == (service / "common/Friends.txt").string() + "|shut|" + service.string());
}

TEST_CASE("a prefix that holds the friends file only under Program Files (x86) counts")
{
    FakeHome home;
    fs::create_directories(home.path() / ".wine/drive_c/Program Files (x86)");
    // The second argument shifts when the list last changed, and the third places the list under
    // Program Files (x86) rather than the default place.
    const fs::path prefix = home.addPrefix("Games/zone", 0, "Program Files (x86)/Microsoft Internet Gaming Zone/common/Friends.txt");
    home.addPrefix(".PlayOnLinux/wineprefix/older", -100);

    // ~/.wine has only an empty Program Files (x86) folder, so the launcher prefix whose list sits
    // there is used.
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
    struct Case {
        const char* name;
        std::vector<const char*> folders; // made in drive C
        std::string used;                 // the place used
        std::string service;              // the service's folder found
    };
    // An empty drive C and a prefix with two empty Program Files both fall back to Program Files.
    // A service folder spelled in lowercase, even without its common folder, sets both the path
    // and the service folder.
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
        // Drive C is emptied before each case, so only that case's folders exist.
        fs::remove_all(driveC);
        fs::create_directories(driveC);
        for (const char* folder : c.folders)
            fs::create_directories(driveC / folder);
        const FriendsLocation location = locateFriendsFile();
        CHECK(location.path == (driveC / c.used).string());
        CHECK(location.serviceFolder == (c.service.empty() ? std::string() : (driveC / c.service).string()));
        // In every case no list exists yet at the place used.
        CHECK(location.used()->found == LookedAt::Found::Nothing);
    }
}

TEST_CASE("the lists in other Wine prefixes are noted, those newer than the list used first, each with when it changed")
{
    FakeHome home;
    // The second argument is how far each list's change time lies from that of ~/.wine.
    const fs::path usual = home.addPrefix(".wine", 0);
    const fs::path older = home.addPrefix(".local/share/wineprefixes/older", -10);
    const fs::path lutris = home.addPrefix("Games/zone", 100);
    const fs::path bottle = home.addPrefix(".cxoffice/bottle", 50);

    // ~/.wine's list is used first, however old. The other three are listed, the two newer ones
    // (100 and 50) ahead of the older one (-10).
    FriendsLocation location = locateFriendsFile();
    CHECK(location.path == friendsFileOf(usual));
    CHECK(location.drive.why == DriveC::Why::UsualHoldsList);
    // The three prefixes besides ~/.wine each count once here.
    CHECK(location.drive.servicesElsewhere == 3);
    REQUIRE(location.otherLists.size() == 3);
    const std::string expected[] = {friendsFileOf(lutris), friendsFileOf(bottle), friendsFileOf(older)};
    for (std::size_t i = 0; i < 3; ++i) {
        CAPTURE(i);
        CHECK(location.otherLists[i].path == expected[i]);
        CHECK(location.otherLists[i].why == OtherList::Why::OtherPrefix);
        CHECK(location.otherLists[i].changed == lastChanged(expected[i]));
    }
    // The newest other list, at offset 100, changed 100 later than the one used, at 0.
    CHECK(*location.otherLists[0].changed - *lastChanged(location.path) == 100);

    // Without ~/.wine's list the newest is used, and none is newer: the rest in search order.
    fs::remove_all(usual);
    // Without ~/.wine, the list at offset 100 is used. The rest follow in search order, bottle and
    // then older.
    location = locateFriendsFile();
    CHECK(location.path == friendsFileOf(lutris));
    CHECK(location.drive.servicesElsewhere == 2);
    REQUIRE(location.otherLists.size() == 2);
    CHECK(location.otherLists[0].path == friendsFileOf(bottle));
    CHECK(location.otherLists[1].path == friendsFileOf(older));

    // WINEPREFIX names the prefix: the others are not searched, and the service there is the one.
    EnvVar winePrefix("WINEPREFIX", older.c_str());
    location = locateFriendsFile();
    CHECK(location.path == friendsFileOf(older));
    CHECK(location.otherLists.empty());
    CHECK(location.drive.servicesElsewhere == 0);
}

TEST_CASE("a list in the same prefix that changed after the one used is said first")
{
    TempFolder prefix;
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path driveC = prefix.path() / "drive_c";
    const fs::path used = driveC / "Program Files (x86)/Microsoft Internet Gaming Zone/common/Friends.txt";
    const fs::path handMade = driveC / "Program Files (x86)/microsoft internet gaming zone/common/Friends.txt";
    const fs::path other = driveC / friendsInDriveC;
    // An hour in the past, so that the times set below are earlier than now.
    const auto moment = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Change times at 10, 5 and 20 seconds after that moment.
    for (const auto& [file, changed] : {std::pair{used, 10}, std::pair{handMade, 5}, std::pair{other, 20}}) {
        writeFile(file);
        fs::last_write_time(file, moment + std::chrono::seconds(changed));
    }
    const FriendsLocation location = locateFriendsFile();
    // The service's own list is used although another changed later. That list, at 20, comes
    // first; the hand-made one, at 5, comes after it.
    CHECK(location.path == used.string());
    REQUIRE(location.otherLists.size() == 2);
    CHECK(location.otherLists[0].path == other.string());
    CHECK(location.otherLists[0].why == OtherList::Why::ServiceElsewhere);
    CHECK(location.otherLists[1].path == handMade.string());
}

TEST_CASE("a mount is advised only below a mount point the system knows where no drive is mounted")
{
    TempFolder folder;
    const std::string table = (folder.path() / "mounts").string();
    const std::string fstab = (folder.path() / "fstab").string();
    struct Case {
        const char* target;
        const char* mounts;
        const char* fstab;
        const char* mountPoint;
    };
    // In mount-table format "\\040" stands for a space, so the entry mounts "/media/u/DATA 2" and
    // nothing is advised for it. An autofs entry does not count as mounted, and "/mnt2" is not
    // below "/mnt".
    const Case cases[] = {
        {"/mnt/data/wine", "/dev/sda1 / ext4 rw 0 0\n", "", "/mnt"},
        {"/mnt/data/wine", "/dev/sda1 / ext4 rw 0 0\n", "# a comment\nUUID=1 /mnt/data ext4 defaults 0 2\n",
         "/mnt/data"},
        {"/mnt/data/wine", "/dev/sdb1 /mnt/data ext4 rw 0 0\n", "UUID=1 /mnt/data ext4 defaults 0 2\n", ""},
        {"/mnt/data/wine", "systemd-1 /mnt/data autofs rw 0 0\n", "", "/mnt/data"},
        {"/media/u/DATA 2/wine", "/dev/sdb1 /media/u/DATA\\0402 ext4 rw 0 0\n", "", ""},
        {"/media/u/DATA 2/wine", "/dev/sda1 / ext4 rw 0 0\n", "", "/media"},
        {"/run/media/u/USB/wine", "", "", "/run/media"},
        {"/srv/games/wine", "/dev/sda1 / ext4 rw 0 0\n", "", ""},
        {"/srv/games/wine", "", "/dev/sdc1 /srv/games ext4 noauto 0 0\n", "/srv/games"},
        {"/mnt2/wine", "", "", ""},
        {"/home/u/../../mnt/x/wine", "", "", "/mnt"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.target);
        CAPTURE(c.mounts);
        CAPTURE(c.fstab);
        // Both files are rewritten for each case, and opening them truncates what the case before
        // left.
        std::ofstream(table) << c.mounts;
        std::ofstream(fstab) << c.fstab;
        CHECK(unmountedDriveFor(c.target, table, fstab) == c.mountPoint);
    }
}

TEST_CASE("a prefix that leads nowhere is named with where it leads, and a file where a folder should be as a file")
{
    FakeHome home;
    TempFolder elsewhere;
    const fs::path gone = elsewhere.path() / "gone/wine";
    const fs::path usual = home.path() / ".wine";
    // ~/.wine is a link to a folder that does not exist; Games/zone links to a path below an
    // unmounted folder.
    fs::create_symlink(gone, usual);
    fs::create_directories(home.path() / "Games");
    fs::create_symlink("/mnt/palkeep-not-mounted/zone", home.path() / "Games/zone");

    FriendsLocation location = locateFriendsFile();
    // ~/.wine is still the prefix chosen, and its broken link is what stands in the way.
    CHECK(location.drive.why == DriveC::Why::Usual);
    REQUIRE(location.used());
    CHECK(location.used()->found == LookedAt::Found::Nothing);
    // The dead end gives the link, its target as stored, and the mount point that
    // unmountedDriveFor finds for that target.
    const DeadEnd& onTheWay = location.used()->deadEnd;
    CHECK(onTheWay.kind == DeadEnd::Kind::BrokenLink);
    CHECK(onTheWay.path == usual.string());
    CHECK(onTheWay.target == gone.string());
    CHECK(onTheWay.mountPoint == unmountedDriveFor(gone.string()));
    // Both broken prefixes are listed, in search order: ~/.wine and then Games/zone.
    REQUIRE(location.drive.deadEnds.size() == 2);
    CHECK(location.drive.deadEnds[0].path == usual.string());
    CHECK(location.drive.deadEnds[1].path == (home.path() / "Games/zone").string());
    CHECK(location.drive.deadEnds[1].target == "/mnt/palkeep-not-mounted/zone");

    // A relative link is followed from its folder; one that leads to itself leads nowhere too.
    fs::remove(usual);
    fs::create_symlink("elsewhere/wine", usual);
    // A relative target is reported as written, not resolved.
    CHECK(locateFriendsFile().used()->deadEnd.target == "elsewhere/wine");
    fs::remove(usual);
    // A link that points to itself never reaches a folder, so it is reported as broken too.
    fs::create_symlink(".wine", usual);
    CHECK(locateFriendsFile().used()->deadEnd.kind == DeadEnd::Kind::BrokenLink);

    // ~/.wine a file, then the service's common folder a file.
    fs::remove(usual);
    // An empty file named .wine is reported as a file in the way.
    std::ofstream(usual.string()) << "";
    location = locateFriendsFile();
    CHECK(location.used()->deadEnd.kind == DeadEnd::Kind::File);
    CHECK(location.used()->deadEnd.path == usual.string());
    fs::remove(usual);
    const fs::path service = usual / "drive_c/Program Files (x86)/Microsoft Internet Gaming Zone";
    fs::create_directories(service);
    // A file named common under the installed service is reported as a file in the way, while the
    // service folder is still found.
    std::ofstream((service / "common").string()) << "";
    location = locateFriendsFile();
    CHECK(location.serviceFolder == service.string());
    CHECK(location.used()->found == LookedAt::Found::Nothing);
    CHECK(location.used()->deadEnd.kind == DeadEnd::Kind::File);
    CHECK(location.used()->deadEnd.path == (service / "common").string());

    // A missing folder is only missing.
    fs::remove(service / "common");
    // A dead end converts to false when nothing stands in the way, because the folder is simply
    // missing.
    CHECK_FALSE(locateFriendsFile().used()->deadEnd);
}

TEST_CASE("a relative WINEPREFIX leaves nothing to look at")
{
    // A WINEPREFIX with no root gives no path, no places looked at, and its own reason.
    EnvVar winePrefix("WINEPREFIX", "wine");
    const FriendsLocation location = locateFriendsFile();
    CHECK(location.path.empty());
    CHECK(location.lookedAt.empty());
    CHECK(location.drive.why == DriveC::Why::RelativeWinePrefix);
}

#endif
