#pragma once

// palkeep's main window on the friends file in drive C, driven through its real controls.
// Every message is recorded instead of shown, with what the window showed at that moment;
// recording it stands for the user pressing OK. Questions are recorded apart, and answered
// with `answer`.

#include "friends/FriendTable.h"
#include "win32/Form1.h"
#include "win32/MessageBox.h"
#include "win32/MessageLoop.h"
#include "win32/Text.h"
#include "RecordingFileSystem.h"

#include <algorithm>
#include <doctest/doctest.h>

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace test {

using palkeep::win32::Form1;
using palkeep::win32::Form2;

// Where palkeep looks first: below the Program Files that Windows names, written as it writes it.
inline const std::wstring friendsFolder
    = L"C:\\Program Files\\Microsoft Internet Gaming Zone\\common"; // as the installer spells it
inline const std::wstring friendsFile = friendsFolder + L"\\Friends.txt";

inline std::wstring textOf(HWND window)
{
    return palkeep::win32::windowText(window);
}

inline std::vector<std::wstring> rowsOf(HWND list)
{
    std::vector<std::wstring> rows;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
        text.resize(
            static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()))));
        rows.push_back(text);
    }
    return rows;
}

inline void writeBytes(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file
        = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    CHECK(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CHECK(written == bytes.size());
    CloseHandle(file);
}

inline std::string readBytes(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<unreadable>";
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

inline std::vector<std::wstring> filesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"/*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end()); // in name order, whatever order the disk keeps
    return names;
}

// Empties and removes the friends file's folder (and the one above it), as before any test.
inline void removeFriendsFolder()
{
    for (const std::wstring& name : filesIn(friendsFolder))
        DeleteFileW((friendsFolder + L"\\" + name).c_str());
    RemoveDirectoryW(friendsFolder.c_str());
    RemoveDirectoryW(friendsFolder.substr(0, friendsFolder.rfind(L'\\')).c_str());
}

inline void makeFriendsFolder()
{
    CreateDirectoryW(friendsFolder.substr(0, friendsFolder.rfind(L'\\')).c_str(), nullptr);
    CreateDirectoryW(friendsFolder.c_str(), nullptr);
}

// n lines "Friend1\r\n" ... "Friend<n>\r\n".
inline std::string numberedNames(int n)
{
    std::string bytes;
    for (int i = 1; i <= n; ++i)
        bytes += "Friend" + std::to_string(i) + "\r\n";
    return bytes;
}

// Clicks a button as the mouse would.
inline void click(HWND button)
{
    REQUIRE(button);
    SendMessageW(button, BM_CLICK, 0, 0);
}

// Presses a key on a control through the program's own message handling.
inline void pressKey(HWND control, WPARAM key)
{
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
    palkeep::win32::processPendingMessages();
}

class Program {
public:
    struct Message {
        std::wstring text;
        bool windowVisible;
        std::vector<std::wstring> rows;
    };

    Program()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        removeFriendsFolder();
        makeFriendsFolder();
        palkeep::win32::setMessageObserver([this](const std::wstring& text, palkeep::win32::MessageKind kind) {
            if (kind == palkeep::win32::MessageKind::Question) {
                questions.push_back(text);
                return answer;
            }
            const bool visible = form && form->hwnd() && IsWindowVisible(form->hwnd());
            messages.push_back({text, visible, form && form->hwnd() ? rows() : std::vector<std::wstring>()});
            return true;
        });
    }
    ~Program()
    {
        palkeep::win32::setMessageObserver(nullptr);
        form.reset();
        palkeep::win32::processPendingMessages();
        removeFriendsFolder();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Writes the friends file (unless told not to) and starts the window on it.
    Form1& start(const std::string& file = {}, bool writeFile = true)
    {
        if (writeFile)
            writeBytes(friendsFile, file);
        // Its files go through the recorder, which only passes them on until a test starts it.
        form = std::make_unique<Form1>(palkeep::locateFriendsFile(), palkeep::fs::testing::suite::recorder());
        form->showProgressAfter(progressAfter);
        form->load();
        palkeep::win32::processPendingMessages();
        return *form;
    }

    std::vector<std::wstring> texts() const
    {
        std::vector<std::wstring> all;
        for (const Message& m : messages)
            all.push_back(m.text);
        return all;
    }

    HWND control(int id) const
    {
        const HWND found = form->control(id);
        REQUIRE(found);
        return found;
    }
    HWND list() const { return control(Form1::lstFriend); }
    HWND box() const { return control(Form1::txtFriend); }
    std::vector<std::wstring> rows() const { return rowsOf(list()); }

    void typeAndAdd(const std::wstring& text)
    {
        SetWindowTextW(box(), text.c_str());
        click(control(Form1::cmdAddFriend));
    }

    void save() { click(control(Form1::cmdExit)); }

    // A double-click on a row as the mouse sends it: two presses at the row's middle.
    void doubleClickAt(POINT at)
    {
        const LPARAM where = MAKELPARAM(at.x, at.y);
        SendMessageW(list(), WM_LBUTTONDOWN, MK_LBUTTON, where);
        SendMessageW(list(), WM_LBUTTONUP, 0, where);
        SendMessageW(list(), WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        SendMessageW(list(), WM_LBUTTONUP, 0, where);
    }
    void doubleClickRow(int row)
    {
        SendMessageW(list(), LB_SETTOPINDEX, row, 0);
        RECT item{};
        REQUIRE(SendMessageW(list(), LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item)) != LB_ERR);
        doubleClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    }

    // Chooses Help from the menu bar; returns the help window.
    HWND chooseHelp()
    {
        SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(Form1::Help, 0), 0);
        const HWND help = form->helpWindow();
        REQUIRE(help);
        return help;
    }

    // The entries in use, as Latin-1 text, so plain names compare with what a row shows.
    std::vector<std::wstring> entries() const
    {
        std::vector<std::wstring> names;
        for (int k = 1; k <= form->table().FriendCount; ++k) {
            std::wstring name;
            for (const unsigned char byte : palkeep::textForm(form->table().slot(k)))
                name += static_cast<wchar_t>(byte);
            names.push_back(name);
        }
        return names;
    }

    std::unique_ptr<Form1> form;

    std::chrono::milliseconds progressAfter = palkeep::Controller::progressDelay; // how long a load or save goes before it shows progress
    std::vector<Message> messages;
    std::vector<std::wstring> questions;
    bool answer = false; // Yes or No to every question
};

} // namespace test

// doctest prints wide strings as UTF-8.
namespace doctest {
template <>
struct StringMaker<std::wstring> {
    static String convert(const std::wstring& text)
    {
        std::string utf8(
            static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)),
            '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
        return ("\"" + utf8.substr(0, utf8.size() - 1) + "\"").c_str();
    }
};
template <>
struct StringMaker<std::vector<std::wstring>> {
    static String convert(const std::vector<std::wstring>& rows)
    {
        String out = "{";
        for (std::size_t i = 0; i < rows.size(); ++i)
            out += (i ? ", " : "") + StringMaker<std::wstring>::convert(rows[i]);
        return out + "}";
    }
};
} // namespace doctest
