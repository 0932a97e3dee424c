#pragma once

#include "friends/FriendTable.h"
#include "storage/FriendsLocation.h"
#include "storage/FriendsStore.h"
#include "win32/Form2.h"
#include "win32/Window.h"

#include <memory>
#include <string>

namespace palkeep::win32 {

// The main window: the friends list, the name box, and the buttons that change and save them.
class Form1 : public Window {
public:
    static constexpr wchar_t ClassName[] = L"PalkeepForm1";

    // The controls' ids, for GetDlgItem. Help is the menu bar's one item.
    enum Id : int {
        Label1 = 101,
        lstFriend,
        Label2,
        txtFriend,
        cmdAddFriend,
        cmdExit,
        Command2,
        Help,
    };

    // Creates the window, hidden until load shows it.
    Form1();

    // Reads the friends file, reports the count or the failure, and leaves the window
    // showing with the focus in the name box.
    void load(const FriendsLocation& location = locateFriendsFile());

    const FriendTable& table() const { return m_table; }

    // The help window while it is open (shown or hidden), else null.
    HWND helpWindow() const { return m_help ? m_help->hwnd() : nullptr; }

private:
    TwipsRect frame() const override { return {4692, 636, 3864, 2352}; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    static LRESULT CALLBACK listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

    void AddFriend();
    void DeleteFriend(int row);
    void SaveFriends();
    void showHelp();

    // What row slot - 1 of the list shows.
    std::wstring rowText(int slot) const;

    FriendTable m_table;
    FriendsLocation m_location;
    std::string m_friendsPath;
    LoadResult m_load; // what the save checks the file against
    // Where the double-click now being handled hit the list, in the list's client area.
    POINT m_doubleClickAt{};
    bool m_inDoubleClick = false;
    std::unique_ptr<Form2> m_help;
};

} // namespace palkeep::win32
