#pragma once

#include "controller/Controller.h"
#include "win32/Form2.h"
#include "win32/Window.h"

#include <chrono>
#include <memory>
#include <string>

namespace palkeep::win32 {

// The main window: the friends list, the name box, and the buttons that change and save them.
// What each of them does, and says, is the controller's.
class Form1 : public Window {
public:
    static constexpr wchar_t ClassName[] = L"PalkeepForm1";

    // The controls' ids, for GetDlgItem, and the menu item's: where the window table has them.
    static constexpr int firstId = 101;
    static constexpr int Label1 = controlId(layout::mainWindow, firstId, "Label1");
    static constexpr int lstFriend = controlId(layout::mainWindow, firstId, "lstFriend");
    static constexpr int Label2 = controlId(layout::mainWindow, firstId, "Label2");
    static constexpr int txtFriend = controlId(layout::mainWindow, firstId, "txtFriend");
    static constexpr int cmdAddFriend = controlId(layout::mainWindow, firstId, "cmdAddFriend");
    static constexpr int cmdExit = controlId(layout::mainWindow, firstId, "cmdExit");
    static constexpr int Command2 = controlId(layout::mainWindow, firstId, "Command2");
    static constexpr int Help = controlId(layout::mainWindow, firstId, "Help");

    // Creates the window on the friends file at `location`, hidden until load shows it.
    // `files` is the file system the load and the saves go through; a test hands in its own.
    explicit Form1(FriendsLocation location, FileSystem& files = systemFileSystem());
    ~Form1() override;

    // Reads the friends file, reports the count or the failure, and leaves the window
    // showing with the focus in the name box.
    void load();

    const FriendTable& table() const { return m_controller.table(); }

    // The help window while it is open (shown or hidden), else null.
    HWND helpWindow() const { return m_help ? m_help->hwnd() : nullptr; }

    // A load or save that has taken `after` shows its progress (Controller::progressDelay
    // unless a test says otherwise).
    void showProgressAfter(std::chrono::milliseconds after);
    // The progress window while a long load or save shows it, else null.
    HWND progressWindow() const { return m_progress; }

private:
    TwipsRect frame() const override { return layout::mainWindow.frame; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The table's names and descriptions, the list's description (which names the file in
    // use) and the Help menu item's.
    void annotateForScreenReaders() override;
    void annotateListDescription();
    // The list's tooltip, and its description once annotated: both name the friends file in use.
    void showFileInUse();

    // Does what the controller answered, step by step.
    void play(const Reply& reply);
    // Adds the name typed in the name box.
    void addTypedName();
    // Deletes list row `row`, if the list has one.
    void deleteListRow(int row);
    // SAVE, with the end of the session refused until the save is over.
    void saveList();
    void showHelp();
    // A small window with what is being done and a progress bar, kept painted while the main
    // window takes no input; closed for thousandths -1.
    void showProgress(const std::string& what, int thousandths);

    Controller m_controller;
    HWND m_progress = nullptr;
    HFONT m_progressFont = nullptr; // its label's
    std::unique_ptr<Form2> m_help;
    HACCEL m_keys = nullptr; // Ctrl+S saves, F1 opens Help
};

} // namespace palkeep::win32
