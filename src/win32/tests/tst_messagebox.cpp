// The message box as the user sees it: a real MessageBoxW, found by its title from another
// thread, read and answered there.
#include "Program.h"

#include "win32/ReportFailure.h"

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
};

BOOL CALLBACK collectChild(HWND child, LPARAM seenBox)
{
    auto& seen = *reinterpret_cast<SeenBox*>(seenBox);
    if (!IsWindowVisible(child))
        return TRUE;
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (lstrcmpiW(name, L"Button") == 0)
        seen.buttons.push_back(GetDlgCtrlID(child));
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (lstrcmpiW(name, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON && SendMessageW(child, STM_GETICON, 0, 0))
        seen.showsIcon = true;
    return TRUE;
}

// Waits for the box titled "MS-Palkeep", notes what it shows and presses `answer`.
std::thread answerBox(SeenBox& seen, HWND owner, int answer)
{
    return std::thread([&seen, owner, answer] {
        HWND box = nullptr;
        for (int tries = 0; tries < 1000 && !box; ++tries) {
            box = FindWindowW(L"#32770", palkeep::win32::MessageTitle);
            if (!box)
                Sleep(10);
        }
        if (!box)
            return;
        seen.found = true;
        seen.text = textOf(GetDlgItem(box, 0xFFFF));
        EnumChildWindows(box, collectChild, reinterpret_cast<LPARAM>(&seen));
        seen.ownerEnabled = owner && IsWindowEnabled(owner);
        seen.owner = GetWindow(box, GW_OWNER);
        PostMessageW(
            box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
    });
}

} // namespace

TEST_CASE("a message shows in a modal box with one OK button and no icon, and returns on OK")
{
    for (const bool windowShown : {true, false}) {
        CAPTURE(windowShown);
        Program program;
        palkeep::win32::setMessageObserver(nullptr);
        program.form = std::make_unique<Form1>();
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

TEST_CASE("a question has Yes and No and returns the answer")
{
    palkeep::win32::setMessageObserver(nullptr);
    for (const int answer : {IDYES, IDNO}) {
        SeenBox seen;
        std::thread user = answerBox(seen, nullptr, answer);
        const bool yes = palkeep::win32::askQuestion(nullptr, L"Replace it?");
        user.join();
        REQUIRE(seen.found);
        CHECK(seen.text == L"Replace it?");
        CHECK(seen.buttons == std::vector<int>{IDYES, IDNO});
        CHECK(!seen.showsIcon);
        CHECK(yes == (answer == IDYES));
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

TEST_CASE("a refused file access says that Program Files needs an administrator")
{
    std::vector<std::wstring> heard;
    palkeep::win32::setMessageObserver([&heard](const std::wstring& text, palkeep::win32::MessageKind) {
        heard.push_back(text);
        return true;
    });
    palkeep::win32::ReportFailure(nullptr, {palkeep::FailureKind::AccessRefused, "C:/x", "Access denied"});
    palkeep::win32::ReportFailure(nullptr, {palkeep::FailureKind::FileNotFound, "C:/x", "not found"});
    palkeep::win32::setMessageObserver(nullptr);
    REQUIRE(heard.size() == 2);
    CHECK(heard[0].rfind(L"Action failed due to error no: 5\rFile access refused\rC:/x\rAccess denied\r\r", 0) == 0);
    CHECK(heard[0].find(L"administrator") != std::wstring::npos);
    CHECK(heard[0].find(L"Program Files") != std::wstring::npos);
    CHECK(heard[1] == L"Action failed due to error no: 3\rFile not found\rC:/x\rnot found");
}
