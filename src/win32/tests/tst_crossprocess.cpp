// palkeep.exe as another program sees it, the way a user's tools (a screen reader, an
// automation script) do: find the message box by its title, read it, press OK, read the list.
#include "Program.h"
#include "BiggerText.h"
#include "WindowSearch.h"
#include "win32/HelpBox.h"
#include "layout/WindowTables.h"
#include "controller/EditMessages.h"

#include <cstdlib>
#include <cstring>

using namespace test;

namespace {

// A text of the window tables as a window shows it; the layout's tests check the texts.
std::wstring tableText(const char* text)
{
    return palkeep::win32::fromUtf8(text);
}

std::wstring palkeepExe()
{
    const char* exe = std::getenv("PALKEEP_EXE");
    REQUIRE(exe);
    return std::wstring(exe, exe + std::strlen(exe));
}

// palkeep.exe started afresh; ended by force should a test stop before the program does.
class Palkeep {
public:
    explicit Palkeep(const std::wstring& arguments = std::wstring())
    {
        std::wstring command = L"\"" + palkeepExe() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        REQUIRE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &m_process));
    }
    ~Palkeep()
    {
        if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_process.hProcess, 1);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    Palkeep(const Palkeep&) = delete;
    Palkeep& operator=(const Palkeep&) = delete;

    // Its visible top-level window of that class, waited for up to 20 seconds.
    HWND waitForWindow(const wchar_t* className) const
    {
        return test::waitForWindow(m_process.dwProcessId, className, 20);
    }

    // Closes the main window and checks that the program ends, and ends well.
    void close(HWND main)
    {
        PostMessageW(main, WM_CLOSE, 0, 0);
        CHECK(WaitForSingleObject(m_process.hProcess, 20000) == WAIT_OBJECT_0);
        DWORD exitCode = 1;
        GetExitCodeProcess(m_process.hProcess, &exitCode);
        CHECK(exitCode == 0);
    }

    bool running() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }

    // How the program ended, waited for up to 20 seconds; STILL_ACTIVE if it did not.
    DWORD exitStatus() const
    {
        WaitForSingleObject(m_process.hProcess, 20000);
        DWORD status = STILL_ACTIVE;
        GetExitCodeProcess(m_process.hProcess, &status);
        return status;
    }

private:
    PROCESS_INFORMATION m_process{};
};

// The window class of palkeep.exe's help box.
constexpr const wchar_t* helpBoxClass = L"PalkeepHelpBox";

// An edit control's text, which another process asks the control itself for.
std::wstring editText(HWND edit)
{
    std::wstring text(static_cast<std::size_t>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(SendMessageW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

void pressOk(HWND box)
{
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    for (int tries = 0; tries < 2000 && IsWindow(box); ++tries)
        Sleep(10);
}

// The desktop's scale as Windows keeps it for the user; programs started from now on see it.
class SystemScale {
public:
    explicit SystemScale(DWORD dpi) { set(dpi); }
    ~SystemScale() { set(96); }
    SystemScale(const SystemScale&) = delete;
    SystemScale& operator=(const SystemScale&) = delete;

private:
    static void set(DWORD dpi)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
    }
};

} // namespace

TEST_CASE("another program reads the count box, presses OK and reads the list")
{
    removeFriendsFolder();
    makeFriendsFolder();
    writeBytes(friendsFile, "Ann\r\nZo\xEB\r\n");
    Palkeep palkeep;

    const HWND box = palkeep.waitForWindow(L"#32770");
    REQUIRE(box);
    CHECK(textOf(box) == tableText(palkeep::layout::messageTitle));
    CHECK(textOf(GetDlgItem(box, 0xFFFF)) == palkeep::win32::fromUtf8(palkeep::countMessage(2)));
    pressOk(box);
    CHECK(!IsWindow(box));

    const HWND main = palkeep.waitForWindow(Form1::ClassName);
    REQUIRE(main);
    CHECK(textOf(main) == tableText(palkeep::layout::mainWindow.caption));
    CHECK(rowsOf(GetDlgItem(main, Form1::lstFriend)) == std::vector<std::wstring>{L"Ann", L"Zo\u00EB"});

    // Closing the window ends the program, and leaves the file as it was.
    palkeep.close(main);
    CHECK(readBytes(friendsFile) == "Ann\r\nZo\xEB\r\n");
    removeFriendsFolder();
}

TEST_CASE("palkeep.exe answers its command line in its box, and ends with the status it gives")
{
    removeFriendsFolder();
    struct Case {
        const wchar_t* arguments;
        const wchar_t* textStart;
        DWORD status;
    };
    const Case cases[] = {
        {L"--version", L"palkeep " PALKEEP_VERSION, 0},
        {L"/?", L"Usage: palkeep.exe [/code-page=N] [FILE]", 0},
        {L"--help", L"Usage: palkeep.exe [/code-page=N] [FILE]", 0},
        {L"--where", L"No friends file found.", 1},
        {L"--bogus", L"palkeep.exe: unrecognized option '--bogus'", 2},
        // Windows options in any letter case.
        {L"/WHERE", L"No friends file found.", 1},
        {L"/Help", L"Usage: palkeep.exe [/code-page=N] [FILE]", 0},
        {L"/Code-Page=437", L"palkeep.exe: unknown code page '437'", 2},
    };
    for (const Case& c : cases) {
        const std::wstring arguments = c.arguments;
        CAPTURE(arguments);
        Palkeep palkeep(c.arguments);
        // The help in its own box, which scrolls on a small screen; the rest in a message box.
        const bool help = arguments == L"/?" || arguments == L"--help" || arguments == L"/Help";
        const HWND box = palkeep.waitForWindow(help ? helpBoxClass : L"#32770");
        REQUIRE(box);
        CHECK(textOf(box) == tableText(palkeep::layout::messageTitle));
        const std::wstring text = help ? editText(GetDlgItem(box, palkeep::win32::HelpBox::textId))
                                       : textOf(GetDlgItem(box, 0xFFFF));
        CHECK(text.rfind(c.textStart, 0) == 0);
        if (help) {
            // Laid out for the box: one option a line, no console columns.
            CHECK(text.find(L"  ") == std::wstring::npos);
            CHECK(text.find(L"\n/version \u2013 show the version") != std::wstring::npos);
        }
        if (c.status == 1) // --where names the system's code page
            CHECK(text.find(L"\nCode page: Windows-" + std::to_wstring(GetACP())) != std::wstring::npos);
        pressOk(box);
        CHECK(palkeep.exitStatus() == c.status);
    }
}

TEST_CASE("palkeep.exe FILE loads and saves that file")
{
    wchar_t temp[MAX_PATH];
    REQUIRE(GetTempPathW(MAX_PATH, temp) > 0);
    const std::wstring folder = std::wstring(temp) + L"palkeep \u00E9 list";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"\\mine.txt";
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    REQUIRE(handle != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, "Ann\r\n", 5, &written, nullptr);
    CloseHandle(handle);

    Palkeep palkeep(L"\"" + file + L"\"");
    const HWND box = palkeep.waitForWindow(L"#32770");
    REQUIRE(box);
    CHECK(textOf(GetDlgItem(box, 0xFFFF)) == palkeep::win32::fromUtf8(palkeep::countMessage(1)));
    pressOk(box);
    const HWND main = palkeep.waitForWindow(Form1::ClassName);
    REQUIRE(main);
    CHECK(rowsOf(GetDlgItem(main, Form1::lstFriend)) == std::vector<std::wstring>{L"Ann"});
    palkeep.close(main);
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

// Ends the session as Wine does (wineboot --end-session): every program is asked, and the
// session ends only if all agree. Returns wineboot's exit status.
DWORD endSession()
{
    std::wstring command = L"wineboot.exe --end-session";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION wineboot{};
    REQUIRE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &wineboot));
    WaitForSingleObject(wineboot.hProcess, 60000);
    DWORD status = STILL_ACTIVE;
    GetExitCodeProcess(wineboot.hProcess, &status);
    CloseHandle(wineboot.hThread);
    CloseHandle(wineboot.hProcess);
    return status;
}

TEST_CASE("the session does not end while SAVE's question is up: the save lands once answered")
{
    removeFriendsFolder();
    makeFriendsFolder();
    writeBytes(friendsFile, "Ann\r\n");
    Palkeep palkeep;
    pressOk(palkeep.waitForWindow(L"#32770"));
    const HWND main = palkeep.waitForWindow(Form1::ClassName);
    REQUIRE(main);
    const HWND name = GetDlgItem(main, Form1::txtFriend);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Bob"));
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(Form1::cmdAddFriend, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, Form1::cmdAddFriend)));
    writeBytes(friendsFile, "Cy\r\n"); // changed since the load: SAVE asks
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(Form1::cmdExit, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, Form1::cmdExit)));
    const HWND question = palkeep.waitForWindow(L"#32770");
    REQUIRE(question);

    CHECK(endSession() != 0); // refused
    REQUIRE(palkeep.running());
    REQUIRE(IsWindow(question));
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(question, IDYES)));
    for (int tries = 0; tries < 2000 && readBytes(friendsFile) != "Ann\r\nBob\r\n"; ++tries)
        Sleep(10);
    CHECK(readBytes(friendsFile) == "Ann\r\nBob\r\n");
    palkeep.close(main);
}

TEST_CASE("palkeep.exe carries its icon at four sizes, its version and its manifest")
{
    const HMODULE exe = LoadLibraryExW(palkeepExe().c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    REQUIRE(exe);

    // The icon group lists each picture's size: a byte each for width and height, then more.
    const HRSRC group = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    REQUIRE(group);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(exe, group)));
    const int count = directory[4] | directory[5] << 8;
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i)
        sizes.push_back(directory[6 + 14 * i]);
    CHECK(sizes == std::vector<int>{16, 24, 32, 48});

    const HRSRC manifest = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    REQUIRE(manifest);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(exe, manifest))),
                           SizeofResource(exe, manifest));
    CHECK(text.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"") != std::string::npos);
    CHECK(text.find("PerMonitorV2") != std::string::npos);
    CHECK(text.find("asInvoker") != std::string::npos);
    FreeLibrary(exe);

    DWORD unused = 0;
    std::vector<char> version(GetFileVersionInfoSizeW(palkeepExe().c_str(), &unused));
    REQUIRE(!version.empty());
    REQUIRE(GetFileVersionInfoW(palkeepExe().c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
    auto value = [&version](const wchar_t* name) {
        wchar_t* found = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        return VerQueryValueW(version.data(), path.c_str(), reinterpret_cast<void**>(&found), &length) && found
            ? std::wstring(found)
            : std::wstring();
    };
    CHECK(value(L"ProductName") == L"Palkeep");
    CHECK(value(L"OriginalFilename") == L"palkeep.exe");
    CHECK(value(L"FileVersion") == L"" PALKEEP_VERSION);
    CHECK(value(L"LegalCopyright") == L"Copyright \u00A9 2026 Palkeep developers");
}

TEST_CASE("palkeep.exe started on a desktop at 150 percent lays itself out at 150 percent")
{
    removeFriendsFolder();
    makeFriendsFolder();
    SystemScale scale(144);
    Palkeep palkeep;
    pressOk(palkeep.waitForWindow(L"#32770"));
    const HWND main = palkeep.waitForWindow(Form1::ClassName);
    REQUIRE(main);

    RECT client{};
    GetClientRect(main, &client);
    CHECK(client.right == 386); // 3864 by 2352 twips at 144 DPI
    CHECK(client.bottom == 235);
    RECT button{};
    GetWindowRect(GetDlgItem(main, Form1::cmdAddFriend), &button);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&button), 2);
    CHECK(button.left == 228);
    CHECK(button.top == 108);
    CHECK(button.right - button.left == 145);
    CHECK(button.bottom - button.top == 49);
    palkeep.close(main);
    removeFriendsFolder();
}

// A message box grows with its text past the bottom of a small screen, OK out of reach: the
// help box lies whole on the screen's free area, its text scrolling where it must.
TEST_CASE("palkeep.exe /? fits the screen's free area at any DPI and text size, OK within reach")
{
    removeFriendsFolder();
    struct Case {
        DWORD dpi;
        double text;
    };
    const Case cases[] = {{96, 1.0}, {144, 1.5}, {192, 1.0}, {192, 2.0}};
    for (const Case& c : cases) {
        CAPTURE(c.dpi);
        CAPTURE(c.text);
        SystemScale scale(c.dpi);
        BiggerText bigger(c.text, SPIF_UPDATEINIFILE); // seen by palkeep.exe, started meanwhile
        Palkeep palkeep(L"/?");
        const HWND box = palkeep.waitForWindow(helpBoxClass);
        REQUIRE(box);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        REQUIRE(GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor));
        const RECT& area = monitor.rcWork;
        RECT outer{};
        GetWindowRect(box, &outer);
        CHECK(outer.left >= area.left);
        CHECK(outer.top >= area.top);
        CHECK(outer.right <= area.right);
        CHECK(outer.bottom <= area.bottom);
        RECT ok{};
        GetWindowRect(GetDlgItem(box, IDOK), &ok);
        CHECK(ok.bottom <= outer.bottom);
        CHECK(ok.right <= outer.right);
        CHECK(IsWindowVisible(GetDlgItem(box, IDOK)));
        // The text is all there, to be scrolled to where it does not show at once.
        const HWND text = GetDlgItem(box, palkeep::win32::HelpBox::textId);
        CHECK(editText(text).rfind(L"Usage: palkeep.exe [/code-page=N] [FILE]", 0) == 0);
        pressOk(box);
        CHECK(palkeep.exitStatus() == 0);
    }
}
