// The main window and the help window, driven through their real widgets on real files.
#include "Program.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>

using palkeep::qt::Form1;

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Program> m_program;

    Form1& start(const QByteArray& file = QByteArray(), bool writeFile = true) { return m_program->start(file, writeFile); }
    template <typename T>
    T* child(const char* name, QObject* parent = nullptr) const { return m_program->child<T>(name, parent); }
    QListWidget* list() const { return m_program->list(); }
    QLineEdit* box() const { return m_program->box(); }
    QPushButton* button(const char* name) const { return m_program->button(name); }
    void typeAndAdd(const QString& text) { m_program->typeAndAdd(text); }
    void doubleClickRow(int row) { m_program->doubleClickRow(row); }
    QStringList texts() const { return m_program->texts(); }
    QWidget* helpWindow() const { return m_program->form->findChild<QWidget*>(QStringLiteral("Form2")); }
    void chooseHelp() { child<QAction>("Help")->trigger(); }

private slots:
    void initTestCase() { silencePlatformNotices(); }

    void init() { m_program = std::make_unique<Program>(); }
    void cleanup() { m_program.reset(); }

    // An empty list is counted before the window shows; names are counted in front of it.
    void startUpReportsTheCount_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("windowVisible");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("empty file") << QByteArray() << "You currently have 0 friends." << false << QStringList();
        QTest::newRow("one name") << QByteArray("Ann\r\n") << "You currently have 1 friends." << true << QStringList{"Ann"};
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
        QCOMPARE(texts(), QStringList{message});
        QCOMPARE(m_program->messages[0].windowVisible, windowVisible);
        QCOMPARE(m_program->messages[0].rows, rows);
        QVERIFY(form.isVisible());
        QCOMPARE(form.focusWidget(), box());
    }

    void missingFileIsCreated()
    {
        start({}, false);
        QCOMPARE(texts(), QStringList{"You currently have 0 friends."});
        QVERIFY(QFile::exists(m_program->drive.friendsFile()));
    }

    void missingFolderIsReportedAndTheWindowStillOpens()
    {
        QVERIFY(QDir(m_program->drive.friendsFolder()).removeRecursively());
        Form1& form = start({}, false);
        QVERIFY(texts().size() == 1 && texts()[0].startsWith("Action failed due to error no: 4\rFolder not found\r"));
        QVERIFY(form.isVisible());
        QCOMPARE(list()->count(), 0);
        QCOMPARE(form.focusWidget(), box());
    }

    void saveIsRefusedAfterAnIncompleteLoad()
    {
        const QByteArray file = numberedNames(120);
        start(file);
        QVERIFY(texts().size() == 1 && texts()[0].startsWith("Action failed due to error no: 1\rIndex out of range\r"));
        QCOMPARE(list()->count(), 100);

        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QCOMPARE(m_program->messages.size(), 2);
        QVERIFY(m_program->messages[1].text.startsWith("Nothing was saved"));
        QCOMPARE(readBytes(m_program->drive.friendsFile()), file);
    }

    void windowShowsItsTexts()
    {
        Form1& form = start();
        QCOMPARE(form.windowTitle(), QString(17, ' ') + "Palkeep");
        QCOMPARE(child<QLabel>("Label1")->text(), QString("Current Friends "));
        QCOMPARE(child<QLabel>("Label2")->text(), QString("Input New Friend"));
        QCOMPARE(button("cmdAddFriend")->text(), QString("Add New Friend"));
        QCOMPARE(button("cmdExit")->text(), QString("SAVE "));
        QCOMPARE(button("Command2")->text(), QString("EXIT"));
        QCOMPARE(child<QAction>("Help")->text(), QString("&Help"));
        QCOMPARE(box()->maxLength(), std::numeric_limits<int>::max());
        for (QWidget* control : {static_cast<QWidget*>(list()), static_cast<QWidget*>(box()),
                                 static_cast<QWidget*>(button("cmdExit"))})
            QVERIFY(!control->accessibleName().isEmpty());
        QVERIFY(!form.windowIcon().isNull());
    }

    void tabVisitsTheControlsInOrder()
    {
        Form1& form = start();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), box());
        QTest::keyClicks(QApplication::focusWidget(), "Ann");
        QCOMPARE(box()->text(), QString("Ann"));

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
        doubleClickRow(0);
        QCOMPARE(Program::rowsOf(list()), (QStringList{"Bob", "Cy"}));
        QTest::mouseClick(button("Command2"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(readBytes(m_program->drive.friendsFile()), QByteArray("Ann\r\nBob\r\n"));
    }

    void saveWritesTheTable()
    {
        start("Ann\r\n\"Smith, John\"\r\n");
        typeAndAdd("  Zoë ");
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QCOMPARE(readBytes(m_program->drive.friendsFile()), QByteArray("Ann\r\n\"Smith, John\"\r\nZo\xEB\r\n"));
        QCOMPARE(QDir(m_program->drive.friendsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Friends.txt"});
        QCOMPARE(m_program->messages.size(), 1); // success shows nothing
    }

    void failedSaveIsReportedAndTheProgramGoesOn()
    {
        start("Ann\r\n");
        typeAndAdd("Bob");
        QVERIFY(QDir(m_program->drive.friendsFolder()).removeRecursively());
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QVERIFY(m_program->messages.last().text.startsWith("Action failed due to error no: 4\rFolder not found\r"));
        QCOMPARE(Program::rowsOf(list()), (QStringList{"Ann", "Bob"}));

        QVERIFY(QDir().mkpath(m_program->drive.friendsFolder()));
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QCOMPARE(readBytes(m_program->drive.friendsFile()), QByteArray("Ann\r\nBob\r\n"));
    }

    // Typed text, then the rows, the box and the messages after "Add New Friend".
    void addFriend_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<QString>("message");

        const QStringList ann{"Ann"};
        QTest::newRow("name") << "Bob" << QStringList{"Ann", "Bob"} << "" << "";
        QTest::newRow("trimmed") << "  Bob  " << QStringList{"Ann", "Bob"} << "" << "";
        QTest::newRow("spaces only") << "   " << QStringList{"Ann", ""} << "" << "";
        QTest::newRow("duplicate") << "Ann" << QStringList{"Ann", "Ann"} << "" << "";
        QTest::newRow("empty") << "" << ann << "" << "You must type something in first";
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
        m_program->messages.clear();
        typeAndAdd(typed);
        QCOMPARE(Program::rowsOf(list()), rows);
        QCOMPARE(m_program->entries(), rows);
        QCOMPARE(box()->text(), boxAfter);
        QCOMPARE(m_program->messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(m_program->messages[0].text.startsWith(message), qPrintable(m_program->messages[0].text));
        if (message.isEmpty())
            QCOMPARE(form.focusWidget(), box());
    }

    void enterAddsLikeTheButton()
    {
        start();
        box()->setText("Bob");
        QTest::keyClick(box(), Qt::Key_Return);
        QCOMPARE(Program::rowsOf(list()), QStringList{"Bob"});
        QVERIFY(box()->text().isEmpty());
    }

    void aFullListRefusesMore()
    {
        start(numberedNames(99));
        m_program->messages.clear();
        typeAndAdd("Hundredth");
        QCOMPARE(list()->count(), 100);
        typeAndAdd("One too many");
        QCOMPARE(texts(), QStringList{"you Have 100 friends sorry there is no more room, please consult your provider."});
        QCOMPARE(box()->text(), QString("One too many"));
        QCOMPARE(list()->count(), 100);

        doubleClickRow(50);
        typeAndAdd("One too many");
        QCOMPARE(list()->count(), 100);
        QCOMPARE(list()->item(99)->text(), QString("One too many"));
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QVERIFY(readBytes(m_program->drive.friendsFile()).endsWith("Friend99\r\nHundredth\r\nOne too many\r\n"));
        QVERIFY(!readBytes(m_program->drive.friendsFile()).contains("Friend51\r\n"));
    }

    // A double-click deletes exactly that row, after one message shown while the row is still listed.
    void doubleClickDeletesThatRow_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("only row") << QByteArray("Ann") << 0 << QStringList{};
        QTest::newRow("middle row") << QByteArray("A\r\nB\r\nC") << 1 << QStringList{"A", "C"};
        QTest::newRow("first of two equal") << QByteArray("Bob\r\nBob") << 0 << QStringList{"Bob"};
        QTest::newRow("second of two equal") << QByteArray("Bob\r\nBob") << 1 << QStringList{"Bob"};
        QTest::newRow("surrounding spaces") << QByteArray("A\r\n\" Bob \"\r\nBob") << 1 << QStringList{"A", "Bob"};
        QTest::newRow("empty row") << QByteArray("A\r\n\r\nC") << 1 << QStringList{"A", "C"};
    }

    void doubleClickDeletesThatRow()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, row);
        QFETCH(QStringList, after);

        start(file);
        const QStringList before = Program::rowsOf(list());
        m_program->messages.clear();
        doubleClickRow(row);
        QCOMPARE(texts(), QStringList{"Deleting '" + before[row] + "' from your friends list."});
        QCOMPARE(m_program->messages[0].rows, before);
        QCOMPARE(Program::rowsOf(list()), after);
        QCOMPARE(m_program->entries(), after);
    }

    void doubleClickOutsideTheRowsDoesNothing()
    {
        start("Ann\r\n");
        m_program->messages.clear();
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(5, list()->viewport()->height() - 3));
        QVERIFY(m_program->messages.isEmpty());
        QCOMPARE(list()->count(), 1);
    }

    void deleteKeyDeletesTheSelectedRow()
    {
        start("A\r\nB\r\nC\r\n");
        m_program->messages.clear();
        list()->setFocus();
        list()->setCurrentRow(2);
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(texts(), QStringList{"Deleting 'C' from your friends list."});
        QCOMPARE(m_program->entries(), (QStringList{"A", "B"}));
    }

    void deletingFromAFullListThenAdding()
    {
        Form1& form = start(numberedNames(100));
        doubleClickRow(0);
        typeAndAdd("New");
        QCOMPARE(form.table().FriendCount, 100);
        QCOMPARE(Program::rowsOf(list()), m_program->entries());
        QCOMPARE(Program::rowsOf(list()).first(), QString("Friend2"));
        QCOMPARE(Program::rowsOf(list()).last(), QString("New"));
    }

    void helpWindowShowsItsTexts()
    {
        start();
        chooseHelp();
        QWidget* help = helpWindow();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), QString("Help"));
        auto* rows = child<QListWidget>("List1", help);
        QCOMPARE(Program::rowsOf(rows), (QStringList{
            "To begin adding friends, simply type in a friends name in the blank box provided",
            "Then click Add New Friend, and continue until you have all your friends in the list.",
            "Finally select SAVE which will save the data to your friends.txt file and then EXIT.",
            "NOTE: If you select EXIT before SAVE then your new entries will NOT be saved.",
            "You can delete a friend by simply Double Clicking on their name."}));
        QCOMPARE(rows->palette().color(QPalette::Base), QColor(192, 192, 0));
        QCOMPARE(help->focusWidget(), rows);
        QCOMPARE(child<QLabel>("Label1", help)->text(), QString("Written by:"));
        auto* author = child<QLabel>("Label2", help);
        QCOMPARE(author->text(), QString("Quelbrin"));
        QCOMPARE(author->font().pointSize(), 18);
        QVERIFY(author->font().bold());
        QCOMPARE(child<QLabel>("Label3", help)->text(),
                 QString("Thanks go to:  Tovask and all those who tested the first funny version."));
        QCOMPARE(child<QFrame>("Line1", help)->geometry(), QRect(16, 111, 208, 2));
        QCOMPARE(child<QFrame>("Line2", help)->geometry(), QRect(16, 175, 208, 2));
    }

    void helpOkHidesAndKeepsTheWindow()
    {
        Form1& form = start();
        chooseHelp();
        QWidget* help = helpWindow();
        child<QListWidget>("List1", help)->setCurrentRow(3);
        chooseHelp(); // a second Help raises the same window
        QCOMPARE(m_program->form->findChildren<QWidget*>(QStringLiteral("Form2")).size(), 1);

        QTest::mouseClick(child<QPushButton>("Command1", help), Qt::LeftButton);
        QVERIFY(!help->isVisible());
        QVERIFY(form.isVisible());
        typeAndAdd("Bob"); // the main window works with or without help
        QCOMPARE(list()->count(), 1);

        chooseHelp();
        QCOMPARE(helpWindow(), help);
        QVERIFY(help->isVisible());
        QCOMPARE(child<QListWidget>("List1", help)->currentRow(), 3);
    }

    void closingHelpFromItsFrameStartsAfresh()
    {
        start();
        chooseHelp();
        QPointer<QWidget> help = helpWindow();
        child<QListWidget>("List1", help)->setCurrentRow(3);
        help->close();
        QTRY_VERIFY(help.isNull());

        chooseHelp();
        QVERIFY(helpWindow() && helpWindow()->isVisible());
        QCOMPARE(child<QListWidget>("List1", helpWindow())->currentRow(), -1);
        QVERIFY(m_program->form->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
