#pragma once

#include "Tables.h"
#include "TestFiles.h"

#include "qt/Form1.h"
#include "qt/MessageBox.h"
#include "RecordingFileSystem.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <chrono>
#include <memory>

// palkeep's main window on a friends file in a drive C of its own. Every message is
// recorded instead of shown, with what the window showed at that moment; recording it
// stands for the user pressing OK.
class Program {
public:
    struct Message {
        QString text;
        bool windowVisible;
        QStringList rows;
    };

    Program()
    {
        current() = this;
        palkeep::qt::setMessageObserver([this](const QString& text) {
            messages.append({text, form && form->isVisible(), form ? rowsOf(list()) : QStringList()});
        });
        // No test waits on a question box that nobody answers.
        palkeep::qt::setQuestionObserver([this](const QString& text) {
            questions.append(text);
            return answer;
        });
    }
    ~Program()
    {
        // A newer program may have taken the messages over already.
        if (current() == this) {
            palkeep::qt::setMessageObserver(nullptr);
            palkeep::qt::setQuestionObserver(nullptr);
            current() = nullptr;
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Writes the friends file (unless told not to) and starts the window on it.
    palkeep::qt::Form1& start(const QByteArray& file = QByteArray(), bool writeFile = true)
    {
        if (writeFile)
            writeBytes(drive.friendsFile(), file);
        // Its files go through the recorder, which only passes them on until a test starts it.
        form = std::make_unique<palkeep::qt::Form1>(palkeep::locateFriendsFile(), nullptr,
                                                    palkeep::fs::testing::suite::recorder());
        form->showProgressAfter(progressAfter);
        form->load();
        return *form;
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Message& m : messages)
            all << m.text;
        return all;
    }

    template <typename T>
    T* child(const char* name, QObject* parent = nullptr) const
    {
        T* found = (parent ? parent : form.get())->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no child named %s", name);
        return found;
    }

    QListWidget* list() const { return child<QListWidget>("lstFriend"); }
    QLineEdit* box() const { return child<QLineEdit>("txtFriend"); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }

    void typeAndAdd(const QString& text)
    {
        box()->setText(text);
        QTest::mouseClick(button("cmdAddFriend"), Qt::LeftButton);
    }

    void save() { QTest::mouseClick(button("cmdExit"), Qt::LeftButton); }

    void doubleClickRow(int row)
    {
        QListWidget* lst = list();
        const QPoint at = lst->visualItemRect(lst->item(row)).center();
        QTest::mouseClick(lst->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(lst->viewport(), Qt::LeftButton, {}, at);
    }

    static QStringList rowsOf(const QListWidget* list)
    {
        QStringList rows;
        for (int r = 0; r < list->count(); ++r)
            rows << list->item(r)->text();
        return rows;
    }

    // The entries in use, as Latin-1 text so they compare with the rows for plain names.
    QStringList entries() const { return namesIn(form->table()); }

    WineDrive drive;
    std::unique_ptr<palkeep::qt::Form1> form;
    std::chrono::milliseconds progressAfter = palkeep::Controller::progressDelay; // how long a load or save goes before it shows progress
    QList<Message> messages;
    QStringList questions;
    bool answer = false; // Yes or No to every question

private:
    static Program*& current()
    {
        static Program* program = nullptr;
        return program;
    }
};
