#pragma once

#include "controller/Controller.h"

#include <QMainWindow>
#include <QPointer>

#include <chrono>

class QLineEdit;
class QProgressDialog;
class QListWidget;
class QPushButton;

namespace palkeep::qt {

class Form2;

// The main window: the friends list, the name box, and the buttons that change and save them.
// What each of them does, and says, is the controller's.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    // `files` is the file system the load and the saves go through; a test hands in its own.
    explicit Form1(FriendsLocation location, QWidget* parent = nullptr, FileSystem& files = systemFileSystem());

    // Reads the friends file, reports the count or the failure, and leaves the window
    // showing with the focus in the name box.
    void load();

    // Makes the window visible and brings it to the front.
    void showWindow();

    const FriendTable& table() const { return m_controller.table(); }

    // A load or save that has taken `after` shows its progress (Controller::progressDelay
    // unless a test says otherwise).
    void showProgressAfter(std::chrono::milliseconds after);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Does what the controller answered, step by step.
    void play(const Reply& reply);
    // The list's description and tooltip, which name the friends file in use.
    void showFileInUse();
    void showHelp();
    // The progress dialog of a long load or save, kept painted; closed for thousandths -1.
    void showProgress(const std::string& what, int thousandths);

    Controller m_controller;
    QPointer<QProgressDialog> m_progress;

    QListWidget* lstFriend;
    QLineEdit* txtFriend;
    QPushButton* cmdAddFriend;
    QPushButton* cmdExit;
    QPushButton* Command2;
    QPointer<Form2> m_help;
    bool m_quitAfterSave = false; // the program was told to end while a save went on
};

} // namespace palkeep::qt
