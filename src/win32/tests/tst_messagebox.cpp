// The message box as the user sees it: a real MessageBoxW, found by its title from another
// thread, read and answered there.
#include "Program.h"

#include <thread>

using namespace test;

namespace {

struct SeenBox {
    bool found = false;
    std::wstring text;
    std::vector<int> buttons; // ids of the visible buttons
    bool showsIcon = false;
    bool ownerEnabled = true;
    HWND owner = nullptr;
    int defaultButton = 0;
};

BOOL CALLBACK collectChild(HWND child, LPARAM seenBox)
{
    auto& seen = *reinterpret_cast<SeenBox*>(seenBox);
    if (!IsWindowVisible(child))
        return TRUE;
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (lstrcmpiW(name, L"Button") == 0) {
        seen.buttons.push_back(GetDlgCtrlID(child));
        if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            seen.defaultButton = GetDlgCtrlID(child);
    }
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (lstrcmpiW(name, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON && SendMessageW(child, STM_GETICON, 0, 0))
        seen.showsIcon = true;
    return TRUE;
}

// The box with the messages' title once it shows (waited for up to ten seconds), with what it shows
// noted in `seen`; null when none showed.
HWND seeBox(SeenBox& seen, HWND owner)
{
    HWND box = nullptr;
    for (int tries = 0; tries < 1000 && !box; ++tries) {
        box = FindWindowW(L"#32770", palkeep::win32::MessageTitle);
        if (!box)
            Sleep(10);
    }
    if (!box)
        return nullptr;
    seen.found = true;
    seen.text = textOf(GetDlgItem(box, 0xFFFF));
    EnumChildWindows(box, collectChild, reinterpret_cast<LPARAM>(&seen));
    seen.ownerEnabled = owner && IsWindowEnabled(owner);
    seen.owner = GetWindow(box, GW_OWNER);
    return box;
}

// Waits for the box, notes what it shows and presses `answer`.
std::thread answerBox(SeenBox& seen, HWND owner, int answer)
{
    return std::thread([&seen, owner, answer] {
        if (const HWND box = seeBox(seen, owner))
            PostMessageW(
                box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
    });
}

// Waits for the box, notes what it shows and presses `key` on the button that has the focus,
// as the keyboard would.
std::thread pressOnBox(SeenBox& seen, WPARAM key)
{
    return std::thread([&seen, key] {
        const HWND box = seeBox(seen, nullptr);
        if (!box)
            return;
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        const DWORD thread = GetWindowThreadProcessId(box, nullptr);
        const HWND focus = GetGUIThreadInfo(thread, &gui) && gui.hwndFocus ? gui.hwndFocus : box;
        PostMessageW(focus, WM_KEYDOWN, key, 1);
        PostMessageW(focus, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
    });
}

} // namespace

TEST_CASE("a message shows in a modal box with one OK button and no icon, and returns on OK")
{
    for (const bool windowShown : {true, false}) {
        CAPTURE(windowShown);
        Program program;
        palkeep::win32::setMessageObserver(nullptr);
        program.form = std::make_unique<Form1>(palkeep::locateFriendsFile());
        const HWND window = program.form->hwnd();
        if (windowShown)
            ShowWindow(window, SW_SHOW);

        SeenBox seen;
        std::thread user = answerBox(seen, window, IDOK);
        palkeep::win32::showMessage(window, L"Action failed due to error no: 4\rFolder not found");
        user.join();

        REQUIRE(seen.found);
        CHECK(seen.text == L"Action failed due to error no: 4\rFolder not found");
        CHECK(seen.buttons == std::vector<int>{IDOK});
        CHECK(!seen.showsIcon);
        // Modal to the main window when it shows; before that, a box of its own on the taskbar.
        CHECK(seen.owner == (windowShown ? window : nullptr));
        CHECK(seen.ownerEnabled == !windowShown);
        CHECK(IsWindowEnabled(window));
        CHECK(FindWindowW(L"#32770", palkeep::win32::MessageTitle) == nullptr);
    }
}

TEST_CASE("a question has Yes and No and returns the answer; No is the default, and Escape and Enter answer No")
{
    palkeep::win32::setMessageObserver(nullptr);
    // Each answer as the user gives it: a button pressed, or a key on the box as it opens.
    const struct {
        const char* name;
        int button; // 0 for a key
        WPARAM key;
        bool yes;
    } cases[] = {
        {"Yes", IDYES, 0, true},
        {"No", IDNO, 0, false},
        {"Escape", 0, VK_ESCAPE, false},
        {"Enter", 0, VK_RETURN, false},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        SeenBox seen;
        std::thread user = c.button ? answerBox(seen, nullptr, c.button) : pressOnBox(seen, c.key);
        const bool yes = palkeep::win32::askQuestion(nullptr, L"Replace it?");
        user.join();
        REQUIRE(seen.found);
        CHECK(seen.text == L"Replace it?");
        CHECK(seen.buttons == std::vector<int>{IDYES, IDNO});
        CHECK(seen.defaultButton == IDNO);
        CHECK(!seen.showsIcon);
        CHECK(yes == c.yes);
    }
}

TEST_CASE("while observed, messages and questions reach the observer and no box shows")
{
    std::vector<std::pair<std::wstring, palkeep::win32::MessageKind>> heard;
    palkeep::win32::setMessageObserver([&heard](const std::wstring& text, palkeep::win32::MessageKind kind) {
        heard.emplace_back(text, kind);
        return false;
    });
    palkeep::win32::showMessage(nullptr, L"one");
    CHECK(!palkeep::win32::askQuestion(nullptr, L"two?"));
    palkeep::win32::setMessageObserver(nullptr);
    REQUIRE(heard.size() == 2);
    CHECK(heard[0] == std::pair{std::wstring(L"one"), palkeep::win32::MessageKind::Message});
    CHECK(heard[1] == std::pair{std::wstring(L"two?"), palkeep::win32::MessageKind::Question});
}
