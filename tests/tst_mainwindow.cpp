// The main window and the help window, driven through their real widgets on real files.
#include "TestFiles.h"

#include "ui/Form1.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>

#include <memory>

using palkeep::ui::Form1;

namespace {

// One message box as the observer saw it: its text, whether the main window was already visible,
// and the list rows at that moment. Tests use this to check what a message appeared in front of.
struct Message {
    QString text;
    bool windowVisible;
    QStringList rows;
};

// Reads the rows top to bottom by index, so order and duplicates are kept. An empty list gives an
// empty QStringList.
QStringList rowsOf(const QListWidget* list)
{
    QStringList rows;
    for (int r = 0; r < list->count(); ++r)
        rows << list->item(r)->text();
    return rows;
}

// Walks the table's slots from 1 up to FriendCount and converts the bytes textForm returns with
// fromLatin1, giving a list that can be compared row by row with rowsOf. A count of zero gives an
// empty list.
QStringList slotsOf(const Form1& form)
{
    QStringList names;
    for (int k = 1; k <= form.table().FriendCount; ++k)
        names << QString::fromLatin1(palkeep::textForm(form.table().slot(k)).data(),
                                     qsizetype(palkeep::textForm(form.table().slot(k)).size()));
    return names;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Made fresh in init and dropped in cleanup, so each test works on its own files.
    std::unique_ptr<WineDrive> m_drive;
    // Reset in cleanup before m_drive, so the window is destroyed before its files are.
    std::unique_ptr<Form1> m_form;
    // Filled by the observer set in init. Tests clear it after start when only later messages
    // matter.
    QList<Message> m_messages;

    // Starts the program on the given friends file, or with none when `file` is null.
    Form1& start(const QByteArray& file = QByteArray(), bool createFile = true)
    {
        // With createFile false nothing is written, so the test starts with the drive exactly as
        // init left it. With createFile true and an empty QByteArray, an empty file is written.
        if (createFile)
            writeBytes(m_drive->friendsFile(), file);
        // m_form is assigned before load runs, so messages raised during load already find the
        // form and record its visibility and rows.
        m_form = std::make_unique<Form1>();
        m_form->load();
        return *m_form;
    }

    template <typename T>
    T* child(const char* name, QObject* parent = nullptr) const
    {
        // Searches the form by default, or the given parent such as the help window. A missing
        // child ends the whole run through qFatal rather than failing later on a null pointer.
        T* found = (parent ? parent : m_form.get())->findChild<T*>(QLatin1String(name));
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

    void doubleClickRow(int row)
    {
        QListWidget* lst = list();
        // Aims at the centre of the row's rectangle, in viewport coordinates.
        const QPoint at = lst->visualItemRect(lst->item(row)).center();
        // The single click goes to the viewport, where the list takes mouse input, so the row is
        // current before the double-click, as it would be with a real mouse.
        QTest::mouseClick(lst->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(lst->viewport(), Qt::LeftButton, {}, at);
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Message& m : m_messages)
            all << m.text;
        return all;
    }

    // Finds the help window by object name among the form's children. Returns null when none
    // exists, for example after a frame close has deleted it.
    QWidget* helpWindow() const { return m_form->findChild<QWidget*>(QStringLiteral("Form2")); }
    // Triggers the menu action directly instead of opening the menu bar.
    void chooseHelp() { child<QAction>("Help")->trigger(); }

private slots:
    void initTestCase() { silencePlatformNotices(); }

    void init()
    {
        m_drive = std::make_unique<WineDrive>();
        m_messages.clear();
        // The lambda captures this and reads m_form when each message arrives. Before start,
        // m_form is null, so the visibility is recorded as false and the rows as empty.
        palkeep::ui::setMessageObserver([this](const QString& text) {
            m_messages.append({text, m_form && m_form->isVisible(), m_form ? rowsOf(list()) : QStringList()});
        });
    }

    void cleanup()
    {
        m_form.reset();
        m_drive.reset();
        // Clears the observer, so no later message reaches a lambda that captures this finished
        // test object.
        palkeep::ui::setMessageObserver(nullptr);
    }

    // An empty list is counted before the window shows; names are counted in front of it.
    void startUpReportsTheCount_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("windowVisible");
        QTest::addColumn<QStringList>("rows");

        // Only the empty file expects the count while the window is still hidden. Every other row
        // expects it with the window visible and the names already listed.
        QTest::newRow("empty file") << QByteArray() << "You currently have 0 friends." << false << QStringList();
        QTest::newRow("one name") << QByteArray("Ann\r\n") << "You currently have 1 friends." << true << QStringList{"Ann"};
        // The unquoted "Smith, John" splits at the comma into two rows, so two lines give three
        // names.
        QTest::newRow("three names") << QByteArray("Ann\r\nSmith, John") << "You currently have 3 friends." << true
                                     << QStringList{"Ann", "Smith", "John"};
        QTest::newRow("Windows-1252") << QByteArray("Zo\xEB \x80\x81\r\n") << "You currently have 1 friends." << true
                                      << QStringList{QString::fromUtf8("Zoë €\xC2\x81")};
    }

    void startUpReportsTheCount()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(bool, windowVisible);
        QFETCH(QStringList, rows);

        Form1& form = start(file);
        // Starting up shows exactly one message. Afterwards the window is visible and the entry
        // box has focus.
        QCOMPARE(texts(), QStringList{message});
        QCOMPARE(m_messages[0].windowVisible, windowVisible);
        QCOMPARE(m_messages[0].rows, rows);
        QVERIFY(form.isVisible());
        QCOMPARE(form.focusWidget(), box());
    }

    void missingFileIsCreated()
    {
        start({}, false);
        QCOMPARE(texts(), QStringList{"You currently have 0 friends."});
        QVERIFY(QFile::exists(m_drive->friendsFile()));
    }

    void missingFolderIsReportedAndTheWindowStillOpens()
    {
        // Removing the folder makes loading fail with error 4 instead of creating the file as
        // missingFileIsCreated expects.
        QVERIFY(QDir(m_drive->friendsFolder()).removeRecursively());
        Form1& form = start({}, false);
        QCOMPARE(texts(), QStringList{"Action failed due to error no: 4\rFolder not found"});
        QVERIFY(form.isVisible());
        QCOMPARE(list()->count(), 0);
        QCOMPARE(form.focusWidget(), box());
    }

    void saveIsRefusedAfterAnIncompleteLoad()
    {
        // There are 120 names, but the list stops at 100 rows. Loading therefore fails with error
        // 1 and keeps the rows it read.
        const QByteArray file = numberedNames(120);
        start(file);
        QCOMPARE(texts(), QStringList{"Action failed due to error no: 1\rIndex out of range"});
        QCOMPARE(list()->count(), 100);

        // cmdExit is the SAVE button (see windowShowsItsTexts). After an incomplete load it shows
        // a second message and leaves the file unchanged byte for byte.
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QCOMPARE(m_messages.size(), 2);
        QVERIFY(m_messages[1].text.startsWith("Nothing was saved"));
        QCOMPARE(readBytes(m_drive->friendsFile()), file);
    }

    void windowShowsItsTexts()
    {
        Form1& form = start();
        // The title is 17 spaces followed by the program name.
        QCOMPARE(form.windowTitle(), QString(17, ' ') + "Palkeep");
        QCOMPARE(child<QLabel>("Label1")->text(), QString("Current Friends "));
        QCOMPARE(child<QLabel>("Label2")->text(), QString("Input New Friend"));
        QCOMPARE(button("cmdAddFriend")->text(), QString("Add New Friend"));
        QCOMPARE(button("cmdExit")->text(), QString("SAVE "));
        QCOMPARE(button("Command2")->text(), QString("EXIT"));
        QCOMPARE(child<QAction>("Help")->text(), QString("&Help"));
        // The entry box puts no limit on length.
        QCOMPARE(box()->maxLength(), std::numeric_limits<int>::max());
        for (QWidget* control : {static_cast<QWidget*>(list()), static_cast<QWidget*>(box()),
                                 static_cast<QWidget*>(button("cmdExit"))})
            QVERIFY(!control->accessibleName().isEmpty());
        QVERIFY(!form.windowIcon().isNull());
    }

    void tabVisitsTheControlsInOrder()
    {
        Form1& form = start();
        // Key presses only reach focus handling once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), box());
        QTest::keyClicks(QApplication::focusWidget(), "Ann");
        QCOMPARE(box()->text(), QString("Ann"));

        // Tab moves on from the box through these controls in order and wraps back to the box.
        const QList<QWidget*> order = {button("cmdAddFriend"), list(), button("cmdExit"), button("Command2"), box()};
        for (QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    void exitAfterAChangeLeavesTheFileAlone()
    {
        Form1& form = start("Ann\r\nBob\r\n");
        typeAndAdd("Cy");
        // Deletes row 0, which is Ann, so the list holds one add and one delete.
        doubleClickRow(0);
        QCOMPARE(rowsOf(list()), (QStringList{"Bob", "Cy"}));
        // Command2 is the EXIT button. It hides the window without writing, so the file keeps its
        // original bytes.
        QTest::mouseClick(button("Command2"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(readBytes(m_drive->friendsFile()), QByteArray("Ann\r\nBob\r\n"));
    }

    void saveWritesTheTable()
    {
        start("Ann\r\n\"Smith, John\"\r\n");
        // The surrounding spaces are trimmed. The save writes CRLF after every name, the last
        // included, and quotes "Smith, John" again because it contains a comma.
        typeAndAdd("  Zoë ");
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QCOMPARE(readBytes(m_drive->friendsFile()), QByteArray("Ann\r\n\"Smith, John\"\r\nZo\xEB\r\n"));
        // A successful save leaves no temporary file behind.
        QVERIFY(!QFile::exists(m_drive->tempFile()));
        QCOMPARE(m_messages.size(), 1); // success shows nothing
    }

    void failedSaveIsReportedAndTheProgramGoesOn()
    {
        start("Ann\r\n");
        typeAndAdd("Bob");
        // The folder is removed after loading, so the save fails. The rows stay, and the same
        // table saves once the folder is back.
        QVERIFY(QDir(m_drive->friendsFolder()).removeRecursively());
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QCOMPARE(m_messages.last().text, QString("Action failed due to error no: 4\rFolder not found"));
        QCOMPARE(rowsOf(list()), (QStringList{"Ann", "Bob"}));

        QVERIFY(QDir().mkpath(m_drive->friendsFolder()));
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QCOMPARE(readBytes(m_drive->friendsFile()), QByteArray("Ann\r\nBob\r\n"));
    }

    // Typed text, then the rows, the box and the messages after "Add New Friend".
    void addFriend_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<QString>("message");

        // The rows stay like this whenever an add is refused.
        const QStringList ann{"Ann"};
        QTest::newRow("name") << "Bob" << QStringList{"Ann", "Bob"} << "" << "";
        QTest::newRow("trimmed") << "  Bob  " << QStringList{"Ann", "Bob"} << "" << "";
        // Text of spaces only trims to an empty name, which is added as an empty row. Only a truly
        // empty box is refused.
        QTest::newRow("spaces only") << "   " << QStringList{"Ann", ""} << "" << "";
        // Duplicates are accepted as a second row.
        QTest::newRow("duplicate") << "Ann" << QStringList{"Ann", "Ann"} << "" << "";
        QTest::newRow("empty") << "" << ann << "" << "You must type something in first";
        // Refused text stays in the box. Messages are compared by prefix because the shown text
        // can be longer.
        QTest::newRow("comma") << "Smith, John" << ann << "Smith, John" << "A name cannot contain a comma";
        QTest::newRow("leading quote") << "\"Bob\"" << ann << "\"Bob\"" << "A name cannot start with a double quote";
        QTest::newRow("outside code page") << "Łukasz" << ann << "Łukasz" << "This name has a character";
    }

    void addFriend()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, rows);
        QFETCH(QString, boxAfter);
        QFETCH(QString, message);

        Form1& form = start("Ann\r\n");
        // Drops the start-up count, so only messages caused by the add are counted.
        m_messages.clear();
        typeAndAdd(typed);
        QCOMPARE(rowsOf(list()), rows);
        // The table must agree with the visible list in every case, refused or not.
        QCOMPARE(slotsOf(form), rows);
        QCOMPARE(box()->text(), boxAfter);
        QCOMPARE(m_messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(m_messages[0].text.startsWith(message), qPrintable(m_messages[0].text));
        // Focus is checked only when the add succeeded.
        if (message.isEmpty())
            QCOMPARE(form.focusWidget(), box());
    }

    void enterAddsLikeTheButton()
    {
        start();
        box()->setText("Bob");
        // Return in the box adds the name just like the button, then empties the box.
        QTest::keyClick(box(), Qt::Key_Return);
        QCOMPARE(rowsOf(list()), QStringList{"Bob"});
        QVERIFY(box()->text().isEmpty());
    }

    void aFullListRefusesMore()
    {
        // 99 names plus one add fill the list to 100. The next add shows the full-list message,
        // keeps the text in the box and adds nothing.
        start(numberedNames(99));
        m_messages.clear();
        typeAndAdd("Hundredth");
        QCOMPARE(list()->count(), 100);
        typeAndAdd("One too many");
        QCOMPARE(texts(), QStringList{"you Have 100 friends sorry there is no more room, please consult your provider."});
        QCOMPARE(box()->text(), QString("One too many"));
        QCOMPARE(list()->count(), 100);

        // Row 50 holds Friend51, since the names are numbered from Friend1. Deleting it frees one
        // slot, so the refused name goes in as the last row and is saved after Hundredth.
        doubleClickRow(50);
        typeAndAdd("One too many");
        QCOMPARE(list()->count(), 100);
        QCOMPARE(list()->item(99)->text(), QString("One too many"));
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QVERIFY(readBytes(m_drive->friendsFile()).endsWith("Friend99\r\nHundredth\r\nOne too many\r\n"));
        QVERIFY(!readBytes(m_drive->friendsFile()).contains("Friend51\r\n"));
    }

    // A double-click deletes exactly that row, after one message shown while the row is still listed.
    void doubleClickDeletesThatRow_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("only row") << QByteArray("Ann") << 0 << QStringList{};
        QTest::newRow("middle row") << QByteArray("A\r\nB\r\nC") << 1 << QStringList{"A", "C"};
        // With equal names, only the clicked row goes, whichever of the two it is.
        QTest::newRow("first of two equal") << QByteArray("Bob\r\nBob") << 0 << QStringList{"Bob"};
        QTest::newRow("second of two equal") << QByteArray("Bob\r\nBob") << 1 << QStringList{"Bob"};
        // The quoted " Bob " keeps its spaces beside a plain Bob. Deleting row 1 removes that row
        // only, so deletion goes by position, not by text.
        QTest::newRow("surrounding spaces") << QByteArray("A\r\n\" Bob \"\r\nBob") << 1 << QStringList{"A", "Bob"};
        // An empty row can be deleted like any other.
        QTest::newRow("empty row") << QByteArray("A\r\n\r\nC") << 1 << QStringList{"A", "C"};
    }

    void doubleClickDeletesThatRow()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, row);
        QFETCH(QStringList, after);

        Form1& form = start(file);
        const QStringList before = rowsOf(list());
        m_messages.clear();
        doubleClickRow(row);
        // The message quotes the row's text.
        QCOMPARE(texts(), QStringList{"Deleting '" + before[row] + "' from your friends list."});
        // While the message shows, the row is still listed.
        QCOMPARE(m_messages[0].rows, before);
        QCOMPARE(rowsOf(list()), after);
        QCOMPARE(slotsOf(form), after);
    }

    void doubleClickOutsideTheRowsDoesNothing()
    {
        start("Ann\r\n");
        m_messages.clear();
        // A double-click near the bottom of the viewport, below the only row, hits no item, so
        // nothing is shown or deleted.
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(5, list()->viewport()->height() - 3));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(list()->count(), 1);
    }

    void deleteKeyDeletesTheSelectedRow()
    {
        Form1& form = start("A\r\nB\r\nC\r\n");
        m_messages.clear();
        list()->setFocus();
        // Row 2 is C. The Delete key removes the current row and shows the same message as a
        // double-click.
        list()->setCurrentRow(2);
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(texts(), QStringList{"Deleting 'C' from your friends list."});
        QCOMPARE(slotsOf(form), (QStringList{"A", "B"}));
    }

    void deletingFromAFullListThenAdding()
    {
        Form1& form = start(numberedNames(100));
        // Deleting Friend1 from a full list frees one slot, so the following add succeeds.
        doubleClickRow(0);
        typeAndAdd("New");
        // The count is back at 100, the table matches the list, and the new name is last.
        QCOMPARE(form.table().FriendCount, 100);
        QCOMPARE(rowsOf(list()), slotsOf(form));
        QCOMPARE(rowsOf(list()).first(), QString("Friend2"));
        QCOMPARE(rowsOf(list()).last(), QString("New"));
    }

    void helpWindowShowsItsTexts()
    {
        start();
        chooseHelp();
        QWidget* help = helpWindow();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), QString("Help"));
        auto* rows = child<QListWidget>("List1", help);
        QCOMPARE(rowsOf(rows), (QStringList{
            "To begin adding friends, simply type in a friends name in the blank box provided",
            "Then click Add New Friend, and continue until you have all your friends in the list.",
            "Finally select SAVE which will save the data to your friends.txt file and then EXIT.",
            "NOTE: If you select EXIT before SAVE then your new entries will NOT be saved.",
            "You can delete a friend by simply Double Clicking on their name."}));
        // The help list's background colour is a fixed RGB value.
        QCOMPARE(rows->palette().color(QPalette::Base), QColor(192, 192, 0));
        // The help window opens with its list focused.
        QCOMPARE(help->focusWidget(), rows);
        QCOMPARE(child<QLabel>("Label1", help)->text(), QString("Written by:"));
        auto* author = child<QLabel>("Label2", help);
        QCOMPARE(author->text(), QString("Quelbrin"));
        QCOMPARE(author->font().pointSize(), 18);
        QVERIFY(author->font().bold());
        QCOMPARE(child<QLabel>("Label3", help)->text(),
                 QString("Thanks go to:  Tovask and all those who tested the first funny version."));
        // Both separator lines have exact geometry: 208 pixels wide, 2 pixels high.
        QCOMPARE(child<QFrame>("Line1", help)->geometry(), QRect(16, 111, 208, 2));
        QCOMPARE(child<QFrame>("Line2", help)->geometry(), QRect(16, 175, 208, 2));
    }

    void helpOkHidesAndKeepsTheWindow()
    {
        Form1& form = start();
        chooseHelp();
        QWidget* help = helpWindow();
        child<QListWidget>("List1", help)->setCurrentRow(3);
        // A second Help shows the existing window again, so there is still exactly one Form2
        // child.
        chooseHelp(); // a second Help raises the same window
        QCOMPARE(m_form->findChildren<QWidget*>(QStringLiteral("Form2")).size(), 1);

        // Command1 only hides the help window. It stays a child of the form, so its selection
        // survives.
        QTest::mouseClick(child<QPushButton>("Command1", help), Qt::LeftButton);
        QVERIFY(!help->isVisible());
        QVERIFY(form.isVisible());
        // Adds a name while help is hidden, to show the main window keeps working.
        typeAndAdd("Bob"); // the main window works with or without help
        QCOMPARE(list()->count(), 1);

        chooseHelp();
        QCOMPARE(helpWindow(), help);
        QVERIFY(help->isVisible());
        // The row selected before hiding is still current when help is shown again.
        QCOMPARE(child<QListWidget>("List1", help)->currentRow(), 3);
    }

    void closingHelpFromItsFrameStartsAfresh()
    {
        start();
        chooseHelp();
        // The QPointer turns null once the widget is deleted. Closing from the frame deletes the
        // help window, and QTRY_VERIFY waits for the deferred deletion.
        QPointer<QWidget> help = helpWindow();
        child<QListWidget>("List1", help)->setCurrentRow(3);
        help->close();
        QTRY_VERIFY(help.isNull());

        chooseHelp();
        QVERIFY(helpWindow() && helpWindow()->isVisible());
        // The new help window starts with no current row.
        QCOMPARE(child<QListWidget>("List1", helpWindow())->currentRow(), -1);
        QVERIFY(m_form->isVisible());
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test, with init before
// it and cleanup after it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
