// Where the Windows paths land: the Wine prefix, the launchers' prefixes, letter case.
#include <doctest/doctest.h>

#include "storage/FriendsLocation.h"
#include "storage/FriendsPlaces.h"
#include "storage/FriendsStore.h"
#include "storage/UnixPaths.h"
#include "storage/WinePrefix.h"

#include "SaveAnswering.h"
#include "TempFolder.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

using namespace palkeep;

// A second path, in the root of drive C, where no folder has to match.
constexpr std::string_view RootFile = "C:/notes.txt";

// lastChanged is checked against time(nullptr), which is read after the write, so the file's time
// should be at or a little before it. A value in milliseconds would be about a thousand times now
// and would fail the upper bound by far.
TEST_CASE("when a file last changed is told in seconds since 1970, and nothing for what is not there")
{
    TempFolder folder;
    const std::string file = folder / "Friends.txt";
    writeBytes(file, "Ann\r\n");
    // The value is taken after the file is written, so the allowed window sits around this moment:
    // 60 seconds ahead for a file system clock that runs slightly fast, and ten minutes behind for
    // coarse timestamps or a slow run.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::optional<std::int64_t> changed = lastChanged(file);
    REQUIRE(changed.has_value());
    // Written a moment ago: the same moment, not one hours or years off (another epoch or unit).
    CHECK(*changed <= now + 60);
    CHECK(*changed >= now - 600);
    // A missing file and an empty path both give no value at all, not zero, so a caller can't
    // mistake them for the first second of 1970.
    CHECK_FALSE(lastChanged(folder / "missing.txt").has_value());
    CHECK_FALSE(lastChanged("").has_value());
}

#ifdef _WIN32

// On Windows, nativePath returns the Windows path unchanged whatever locateDriveC found. This
// holds both for a path under Program Files and for one in the drive's root.
TEST_CASE("on Windows the paths are used as written")
{
    CHECK(nativePath(FriendsPath, locateDriveC()) == std::string(FriendsPath));
    CHECK(nativePath(RootFile, locateDriveC()) == std::string(RootFile));
}

#else

#include <utility>
#include <vector>

#include "WineFixture.h"

// Of `names`, the one that `folder` lists first.
std::string firstListed(const fs::path& folder, const std::vector<std::string>& names)
{
    // directory_iterator yields entries in the file system's own listing order, which is not
    // sorted. The first entry that matches any of the names wins, so the tests read the answer
    // back from the disk instead of assuming an order.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        for (const std::string& name : names)
            if (entry.path().filename() == name)
                return name;
    // doctest's FAIL ends the test case, so this return is never reached and only satisfies the
    // compiler.
    FAIL("none of the names in " << folder);
    return {};
}

// Both ~/.wine and a launcher prefix with a newer change time exist. The chosen prefix is an empty
// folder with no drive_c and no friends file, and WINEPREFIX still decides.
TEST_CASE("WINEPREFIX holds drive C, whatever the launchers' prefixes hold")
{
    FakeHome home;
    home.addPrefix(".wine");
    home.addPrefix("Games/newer", 100);
    const fs::path prefix = home.path() / "chosen";
    fs::create_directories(prefix);
    // EnvVar puts WINEPREFIX back as it was when the test case ends.
    EnvVar winePrefix("WINEPREFIX", prefix.c_str());

    CHECK(nativePath(FriendsPath) == friendsFileOf(prefix));
    CHECK(nativePath(RootFile) == rootFileOf(prefix));
    const DriveC drive = locateDriveC();
    CHECK(drive.why == DriveC::Why::WinePrefix);
    CHECK(drive.winePrefix == prefix.string());
    CHECK(drive.driveFolder() == (prefix / "drive_c").string());
}

TEST_CASE("without WINEPREFIX, or with an empty one, drive C is in HOME")
{
    // A null value makes EnvVar unset the variable, and "" sets it empty. Both must behave alike
    // apart from the winePrefixEmpty flag.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        CAPTURE(std::string(value ? "empty" : "unset"));
        FakeHome home;
        EnvVar winePrefix("WINEPREFIX", value);
        // This launcher prefix has the folder layout but no friends file, so it must not draw the
        // search away from ~/.wine.
        fs::create_directories(home.path() / "Games/no-friends-file/drive_c/program files");

        CHECK(nativePath(FriendsPath) == friendsFileOf(home.path() / ".wine"));
        CHECK(nativePath(RootFile) == rootFileOf(home.path() / ".wine"));
        const DriveC drive = locateDriveC();
        CHECK(drive.prefix == (home.path() / ".wine").string());
        // winePrefixEmpty is true only when the variable was set to "". It still leads to the
        // usual ~/.wine, with why reported as Usual.
        CHECK(drive.winePrefixEmpty == (value != nullptr));
        CHECK(drive.why == DriveC::Why::Usual);
    }
}

TEST_CASE("a relative WINEPREFIX is refused and nothing relative to the current folder is touched")
{
    TempFolder folder;
    const fs::path here = folder.path() / "here";
    fs::create_directories(here);
    // The current folder is moved into a temporary one, so any file made relative to it would land
    // under `here` and show up in the checks below. It is restored at the end.
    const fs::path before = fs::current_path();
    fs::current_path(here);

    // "~/.wine" counts as relative here: no tilde is expanded, so it names a folder called "~" in
    // the current folder, as the folders made below show.
    for (const char* value : {"wine", "./wine", "../wine", "~/.wine", "wine/"}) {
        CAPTURE(std::string(value));
        // The folders a relative prefix would name exist, ready to be written into.
        const fs::path driveC = here / value / "drive_c";
        const fs::path common = driveC / "program files/microsoft internet gaming zone/common";
        fs::create_directories(common);
        EnvVar winePrefix("WINEPREFIX", value);

        const DriveC drive = locateDriveC();
        // Refused means no prefix at all. There is no fallback to ~/.wine, and nativePath gives an
        // empty string for both paths.
        CHECK(drive.prefix.empty());
        CHECK(drive.why == DriveC::Why::RelativeWinePrefix);
        CHECK(drive.winePrefix == value);
        const std::string friendsFile = nativePath(FriendsPath, drive);
        const std::string rootFile = nativePath(RootFile, drive);
        CHECK(friendsFile.empty());
        CHECK(rootFile.empty());

        FriendTable table;
        // Loading from the empty path must report a failure. The lambda is an empty callback.
        CHECK(LoadFriends(table, friendsFile, [] {}).failure.has_value());
        table.setSlot(1, std::string("Ann"));
        table.FriendCount = 1;
        // A table with one friend is saved to the empty path, and the save must report Failed
        // rather than write anywhere.
        CHECK(saveOver(table, friendsFile).outcome == SaveOutcome::Failed);
        CHECK(fs::is_empty(common));
        // Not even a scratch file passes through the current folder.
        for (const auto& entry : fs::recursive_directory_iterator(here))
            CHECK_MESSAGE(entry.is_directory(), entry.path().string());
    }
    // "wine", "./wine" and "wine/" all name here/wine, so this common folder was made ready three
    // times. It is checked once more after every value has had its turn.
    CHECK(fs::is_empty(here / "wine/drive_c/program files/microsoft internet gaming zone/common"));
    fs::current_path(before);
}

// Each case gets a fresh home in which ~/.wine and Games/aaa exist without the file, and only the
// listed prefix holds it.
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
        // Heroic's Wine prefix, its Proton prefix, and a game added by hand with each.
        "Games/Heroic/Prefixes/zone/pfx",
        "Games/Heroic/Prefixes/default/Zone Game",
        "Games/Heroic/Prefixes/default/Zone Game/pfx",
        "snap/steam/common/.local/share/Steam/steamapps/compatdata/4242/pfx",
        ".cxoffice/Zone",
        ".local/share/wineprefixes/zone",
    };
    for (const char* relative : prefixes) {
        CAPTURE(std::string(relative));
        FakeHome home;
        // ~/.wine has the folder, but no file: it does not count.
        fs::create_directories(fs::path(friendsFileOf(home.path() / ".wine")).parent_path());
        // A newer prefix without the friends file does not count either.
        fs::create_directories(home.path() / "Games/aaa/drive_c/program files/microsoft internet gaming zone/common");
        // addPrefix returns the prefix it made. The search must settle on exactly that folder,
        // whatever its depth or the launcher's layout.
        const fs::path prefix = home.addPrefix(relative);

        CHECK(nativePath(FriendsPath) == friendsFileOf(prefix));
        CHECK(nativePath(RootFile) == rootFileOf(prefix));
        const DriveC drive = locateDriveC();
        // LauncherHoldsList reports that a launcher's prefix was picked, and usualPrefix still
        // records the ~/.wine that was passed over.
        CHECK(drive.why == DriveC::Why::LauncherHoldsList);
        CHECK(drive.usualPrefix == (home.path() / ".wine").string());
    }
}

TEST_CASE("a prefix reached through a link is one prefix, met first where the search first reaches it")
{
    FakeHome home;
    home.addPrefix(".local/share/Steam/steamapps/compatdata/7/pfx");
    fs::create_directories(home.path() / ".steam");
    // After the link, .steam/steam/steamapps/compatdata/7/pfx and
    // .local/share/Steam/steamapps/compatdata/7/pfx are the same folder on disk.
    fs::create_directory_symlink(home.path() / ".local/share/Steam", home.path() / ".steam/steam");
    const DriveC drive = locateDriveC();
    // The path is reported as reached through .steam/steam, so that route is searched before
    // .local/share/Steam, and the link is kept rather than resolved.
    CHECK(drive.prefix == (home.path() / ".steam/steam/steamapps/compatdata/7/pfx").string());
    // Not a second list: the same file, reached again.
    CHECK(drive.listsElsewhere.empty());
    CHECK(drive.servicesElsewhere == 0);
}

TEST_CASE("a friends file in ~/.wine wins over newer ones in launchers' prefixes")
{
    FakeHome home;
    // The file in ~/.wine has change time 0, older than Games/zone at 100, and is spelled in other
    // letter case. It still wins, and the returned path keeps the spelling found on disk.
    const fs::path usual = home.addPrefix(".wine", 0, "Program Files/Microsoft Internet Gaming Zone/Common/friends.txt");
    home.addPrefix("Games/zone", 100);
    CHECK(nativePath(FriendsPath) == (usual / "drive_c/Program Files/Microsoft Internet Gaming Zone/Common/friends.txt").string());
    CHECK(locateDriveC().why == DriveC::Why::UsualHoldsList);
}

TEST_CASE("the friends file that changed last decides; ties go by launcher, then by name")
{
    // One scenario: the prefixes to make with the friends file, each with its change time, and the
    // prefix whose file must be chosen.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> prefixes; // made in this order, with their change times
        const char* expected;
    };
    // For example, in "a tie within one launcher" all four files are at 5, and "Games/B" wins
    // because names compare by byte: 'B' (0x42) sorts before 'a' (0x61). In "a tie across
    // launchers", Heroic beats Steam and both Bottles folders.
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
        {"a tie between Heroic's prefixes and a game added by hand",
         {{"Games/Heroic/Prefixes/default/Zone/pfx", 5}, {"Games/Heroic/Prefixes/zone/pfx", 5}},
         "Games/Heroic/Prefixes/zone/pfx"},
        {"a tie between Steam's Flatpak and its snap",
         {{"snap/steam/common/.local/share/Steam/steamapps/compatdata/7/pfx", 5},
          {".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx", 5}},
         ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx"},
        {"the last three, newest last",
         {{"snap/steam/common/.local/share/Steam/steamapps/compatdata/7/pfx", 5},
          {".cxoffice/b", 6},
          {".local/share/wineprefixes/w", 7}},
         ".local/share/wineprefixes/w"},
        {"a tie between CrossOver and winetricks",
         {{".local/share/wineprefixes/w", 5}, {".cxoffice/b", 5}},
         ".cxoffice/b"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        FakeHome home;
        // Prefixes are made in the listed order, which differs from the expected winner's position
        // in several cases. So the order of making cannot be what decides.
        for (const auto& [prefix, changed] : c.prefixes)
            home.addPrefix(prefix, changed);
        // The root file must land in the same prefix as the friends file, so both come from one
        // choice of drive C.
        CHECK(nativePath(FriendsPath) == friendsFileOf(home.path() / c.expected));
        CHECK(nativePath(RootFile) == rootFileOf(home.path() / c.expected));
    }
}

TEST_CASE("each existing component matches whatever its case")
{
    TempFolder prefix;
    // WINEPREFIX points at an empty temporary folder. doctest reruns the test case from the top
    // for each SUBCASE, so each one starts with a fresh, empty prefix.
    EnvVar winePrefix("WINEPREFIX", prefix.path().c_str());
    const fs::path driveC = prefix.path() / "drive_c";

    SUBCASE("one other spelling is used")
    {
        const fs::path folder = driveC / "Program Files/Microsoft Internet Gaming Zone/COMMON";
        fs::create_directories(folder);
        // Until a file exists, the last component keeps the exact spelling. The folders before it
        // take the spelling found on disk.
        CHECK(nativePath(FriendsPath) == (folder / "Friends.txt").string());
        writeFile(folder / "FRIENDS.TXT");
        CHECK(nativePath(FriendsPath) == (folder / "FRIENDS.TXT").string());
    }
    // All three spellings lead as far as the zone folder and stop before common. The tie goes to
    // the exact spelling, not to the first made or the first sorted.
    SUBCASE("of two spellings that lead equally far, neither to the file, the exact one wins")
    {
        // Made in name order against the exact one, which sorts last.
        for (const char* spelling : {"PROGRAM FILES", "Program files", "program files"})
            fs::create_directories(driveC / spelling / "microsoft internet gaming zone");
        CHECK(nativePath(FriendsPath) == (driveC / friendsInDriveC).string());
    }
    // "program files" exists but is empty, while "PROGRAM FILES" holds the file. The exact folder
    // is still used, so the chosen path names a file that does not exist.
    SUBCASE("the exact spelling wins where it exists, as Wine reads it, even where another leads further")
    {
        fs::create_directories(driveC / "program files");
        writeFile(driveC / "PROGRAM FILES/microsoft internet gaming zone/common/Friends.txt");
        CHECK(nativePath(FriendsPath) == (driveC / friendsInDriveC).string());
    }
    SUBCASE("a link named Friends.txt whose target is gone is a spelling in the folder's order")
    {
        // Wine finds no file by the exact name, so it takes the first spelling listed, the
        // link or the other.
        const fs::path folder = driveC / "program files/microsoft internet gaming zone/common";
        writeFile(folder / "FRIENDS.TXT");
        fs::create_symlink(folder / "gone.txt", folder / "Friends.txt");
        // Which of the two comes first depends on the file system's listing, so the expected
        // answer is read back rather than fixed.
        const std::string first = firstListed(folder, {"Friends.txt", "FRIENDS.TXT"});
        CHECK(nativePath(FriendsPath) == (folder / first).string());
        const FriendsLocation location = locateFriendsFile();
        CHECK(location.path == (folder / first).string());
        if (first == "Friends.txt") {
            // When the dangling link is chosen, the first look records it as a BrokenLink, and
            // exists() is false even though a name is there.
            CHECK(location.lookedAt[0].found == LookedAt::Found::BrokenLink);
            CHECK_FALSE(location.exists());
        } else {
            CHECK(location.exists());
        }
    }
    SUBCASE("a link named Friends.txt whose target is gone, alone, is the file in its place")
    {
        const fs::path folder = driveC / "program files/microsoft internet gaming zone/common";
        fs::create_directories(folder);
        fs::create_symlink(folder / "gone.txt", folder / "Friends.txt");
        CHECK(nativePath(FriendsPath) == (folder / "Friends.txt").string());
        const FriendsLocation location = locateFriendsFile();
        CHECK(location.path == (folder / "Friends.txt").string());
        // The dangling link itself is the chosen path; its missing target is not followed or
        // replaced.
        CHECK(location.lookedAt[0].found == LookedAt::Found::BrokenLink);
        CHECK_FALSE(location.exists());
    }
    SUBCASE("the exact spelling wins")
    {
        const fs::path folder = driveC / "program files/microsoft internet gaming zone/common";
        fs::create_directories(driveC / "PROGRAM FILES/microsoft internet gaming zone/common");
        writeFile(folder / "FRIENDS.TXT");
        writeFile(folder / "Friends.txt");
        // Both folder spellings exist and both file spellings exist in one of them. The exact
        // spelling is taken at each level.
        CHECK(nativePath(FriendsPath) == (folder / "Friends.txt").string());
    }
    SUBCASE("without the exact spelling the first the folder lists wins, though a later one holds the file")
    {
        // Made out of name order; Wine goes by the order the folder lists them in, read back
        // here (wine_case_check compares with Wine itself).
        const fs::path zone = driveC / "program files/microsoft internet gaming zone";
        const std::vector<std::string> spellings = {"Common", "cOMMON", "COMMON", "coMMon", "CoMmOn"};
        for (const std::string& spelling : spellings)
            fs::create_directories(zone / spelling);
        const std::string first = firstListed(zone, spellings);
        // The holder is never the first listed. If "Common" is listed first, the holder is
        // "cOMMON"; otherwise it is "Common".
        const std::string holder = spellings[spellings.front() == first ? 1 : 0]; // not listed first
        for (const char* spelling : {"friends.txt", "FRIENDS.TXT", "Friends.TXT", "fRIENDS.txt"})
            writeFile(zone / holder / spelling);
        // The first-listed spelling of common lacks the file, yet it is chosen, with the file name
        // kept exact.
        CHECK(nativePath(FriendsPath) == (zone / first / "Friends.txt").string());
        // Alone, the folder holding them is used, and of them too the first listed.
        for (const std::string& spelling : spellings)
            if (spelling != holder)
                fs::remove(zone / spelling);
        const std::string file = firstListed(zone / holder,
                                             {"friends.txt", "FRIENDS.TXT", "Friends.TXT", "fRIENDS.txt"});
        // With the holder the only spelling left, its four file names hold no exact one, so the
        // first the folder lists is taken.
        CHECK(nativePath(FriendsPath) == (zone / holder / file).string());
    }
}

// Each unixpath function must give the same text as std::filesystem for every path below,
// including empty, dot, dot-dot and trailing-slash forms.
TEST_CASE("the search's paths are made as the standard library makes them, without a look at the disk")
{
    // The search joins, parts and normalises paths as text; the library is the reference.
    const char* const paths[] = {"/",        "/a",        "/a/b",     "/a/b/",   "a",      "a/b",   "a/b/",
                                 "//a//b",   "/a/./b",    "/a/../b",  "/a/b/..", "/a/b/.", "/..",   "/../a",
                                 "a/..",     "../a",      "../../a/", "./",      ".",      "a/./",  "/mnt/usb disk/",
                                 "/a/b/../../..", "a/b/../../..", "/a//"};
    for (const char* path : paths) {
        CAPTURE(std::string(path));
        // For example, "/a/../b" normalises to "/b", and parentOf("/a/b/") is "/a/b", because the
        // last element of a path with a trailing slash is empty.
        CHECK(unixpath::lexicallyNormal(path) == stdfs::path(path).lexically_normal().string());
        CHECK(unixpath::parentOf(path) == stdfs::path(path).parent_path().string());
        // Joining "" adds a trailing separator ("/a" gives "/a/"), and joining an absolute "/y"
        // replaces the base, giving "/y".
        for (const char* name : {"x", "", "/y"})
            CHECK(unixpath::joined(path, name) == (stdfs::path(path) / name).string());
    }
    // An empty base joined with "x" gives "x", with no leading slash.
    CHECK(unixpath::joined("", "x") == (stdfs::path() / "x").string());
}
#endif
