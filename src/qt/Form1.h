#pragma once

#include "friends/FriendTable.h"
#include "storage/FriendsStore.h"
#include "storage/FriendsLocation.h"

#include <QMainWindow>
#include <QPointer>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace palkeep::qt {

class Form2;

// The main window: the friends list, the name box, and the buttons that change and save them.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    // `files` is the file system the load and the saves use; a test hands in its own.
    explicit Form1(QWidget* parent = nullptr, FileSystem& files = systemFileSystem());

    // Reads the friends file at `location`, reports the count or the failure, and leaves
    // the window showing with the focus in the name box.
    void load(const FriendsLocation& location = locateFriendsFile());

    // Makes the window visible and brings it to the front.
    void showWindow();

    const FriendTable& table() const { return m_table; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AddFriend();
    void DeleteFriend(int row);
    void SaveFriends();
    void showHelp();

    // What row slot - 1 of the list shows.
    QString rowText(int slot) const;

    FileSystem& m_files;
    FriendTable m_table;
    FriendsLocation m_location; // looked up once: the load, the save and their reports use the same one
    std::string m_friendsPath;
    LoadResult m_load; // what the load read; a save compares the file with it

    QListWidget* lstFriend;
    QLineEdit* txtFriend;
    QPushButton* cmdAddFriend;
    QPushButton* cmdExit;
    QPushButton* Command2;
    QPointer<Form2> m_help;
};

} // namespace palkeep::qt
