// The main window and the help window, driven through their real widgets on real files.
#include "Program.h"
#include "controller/EditMessages.h"
#include "controller/FailureText.h"
#include "controller/FileBoxes.h"
#include "controller/Questions.h"
#include "friends/CodePage.h"
#include "layout/WindowTables.h"
#include "qt/ToolTip.h"
#include "storage/Host.h"

#include <QAccessible>
#include <QAction>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolTip>

#include <cmath>

using palkeep::qt::Form1;
namespace layout = palkeep::layout;

namespace {

// The controller's words, as the windows show them: the window suites check that each reached
// the screen, the controller's tests check the words.
QString words(const std::string& text)
{
    // QString::fromStdString reads the bytes as UTF-8. Every message the tests expect is built
    // from the controller's own functions, run through this, so the suite never copies their
    // wording.
    return QString::fromStdString(text);
}

// The windows' own words, as their tables give them: the layout's tests check the words.
QString tableText(const char* text)
{
    if (!text) // a check against no text would pass on an empty widget
        qFatal("the table holds no such text");
    return QString::fromUtf8(text);
}

// Looks up the named control in the window's table and returns its caption. The text passes
// through tableText, so a control with no text stops the run.
QString textOf(const layout::WindowTable& window, const char* control)
{
    return tableText(window.control(control).text);
}

// The name a screen reader hears comes from the table's accessibleNameOf for that control, not
// from its caption, and gets the same null check.
QString accessibleNameOf(const layout::WindowTable& window, const char* control)
{
    return tableText(window.accessibleNameOf(window.control(control)));
}

QString descriptionOf(const layout::WindowTable& window, const char* control)
{
    return tableText(window.control(control).description);
}

// The count message the controller gives for this many friends. Start-up shows it as the first
// box.
QString count(int friends)
{
    return words(palkeep::countMessage(friends));
}

// The fixed first lines of a failure's box.
QString failureHead(palkeep::FailureKind kind)
{
    // Only the start of a failure's text is compared, with startsWith. Appending "\r" makes that
    // start cover the whole first line, so a longer line beginning with the same words cannot
    // match.
    return words(palkeep::failureMessage(kind)) + "\r";
}

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor& colour)
{
    // Linearises one sRGB channel given from 0 to 1: values up to 0.03928 are divided by 12.92,
    // the rest follow the 2.4 power curve. So 0.0 gives 0 and 1.0 gives 1.
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white has luminance 1 and black has 0.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance goes over the darker, each offset by 0.05. The result runs from 1 for
    // equal colours to 21 for white on black (1.05 / 0.05), and the order of the two arguments
    // does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString accessibleText(QObject* object, QAccessible::Text kind)
{
    // queryAccessibleInterface returns null for an object it has no interface for. An empty string
    // then comes back, and it fails any comparison with a table text, which tableText guarantees
    // is not null.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(kind) : QString();
}

} // namespace

// Each test gets a new Program in init and loses it in cleanup, so no window, file or recorded
// message carries over from one test to the next. The private helpers only forward to that
// Program.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // The program under test: its drive of files, its main window, and the messages and questions
    // it recorded.
    std::unique_ptr<Program> m_program;

    // With writeFile false, no friends file is written before start-up, as the missing-file test
    // needs. An empty file with writeFile true is an existing file with no names in it.
    Form1& start(const QByteArray& file = QByteArray(), bool writeFile = true)
    {
        return m_program->start(file, writeFile);
    }
    // With no parent given, the search place is Program's choice. Pass the help window to find its
    // controls.
    template <typename T> T* child(const char* name, QObject* parent = nullptr) const
    {
        return m_program->child<T>(name, parent);
    }
    QListWidget* list() const { return m_program->list(); }
    QLineEdit* box() const { return m_program->box(); }
    QPushButton* button(const char* name) const { return m_program->button(name); }
    void typeAndAdd(const QString& text) { m_program->typeAndAdd(text); }
    void doubleClickRow(int row) { m_program->doubleClickRow(row); }
    QStringList texts() const { return m_program->texts(); }
    // Looked up again on each call, because closing help from its frame destroys the window, so a
    // pointer kept from before could dangle.
    QWidget* helpWindow() const { return m_program->form->findChild<QWidget*>(QStringLiteral("Form2")); }
    // Triggers the menu's action, as a click on the Help item would.
    void chooseHelp() { child<QAction>(layout::helpMenuItem.name)->trigger(); }
    // Shortcuts only reach the active window, as for a user.
    void activate(QWidget* window)
    {
        // activateWindow is only a request. QTRY_COMPARE runs the event loop until the window is
        // active, and fails after its timeout if it never becomes so.
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window);
    }

private slots:
    void initTestCase()
    {
        silencePlatformNotices();
        // Runs once, before every test, so the byte expectations below hold under any LANG the
        // suite starts with.
        palkeep::codepage::choose(1252); // the names here are Windows-1252's, whatever the locale
    }

    // A fresh Program for each test function, and for each data row of one.
    void init() { m_program = std::make_unique<Program>(); }
    // Destroys the windows before the next init builds new ones.
    void cleanup() { m_program.reset(); }

    // An empty list is counted before the window shows; names are counted in front of it.
    void startUpReportsTheCount_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // Whether the main window was already showing when the count box appeared.
        QTest::addColumn<bool>("windowVisible");
        QTest::addColumn<QStringList>("rows");

        // An empty file counts zero names, and that box comes before the window shows.
        QTest::newRow("empty file") << QByteArray() << count(0) << false << QStringList();
        QTest::newRow("one name") << QByteArray("Ann\r\n") << count(1) << true << QStringList{"Ann"};
        // A comma separates fields just as a line end does, and a last line with no line end still
        // counts. So this file holds three names.
        QTest::newRow("three names") << QByteArray("Ann\r\nSmith, John") << count(3) << true
                                     << QStringList{"Ann", "Smith", "John"};
        // The bytes above 0x7F are read in Windows-1252, the page chosen in initTestCase, not as
        // UTF-8.
        QTest::newRow("Windows-1252") << QByteArray("Zo\xEB \x80\x81\r\n") << count(1) << true
                                      << QStringList{QString::fromUtf8("Zoë €\xC2\x81")};
    }

    void startUpReportsTheCount()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(bool, windowVisible);
        QFETCH(QStringList, rows);

        Form1& form = start(file);
        // Exactly one message came during start-up: the count.
        QCOMPARE(texts(), QStringList{message});
        // Each recorded message also keeps whether the window was visible, and the list's rows, at
        // the moment its box showed.
        QCOMPARE(m_program->messages[0].windowVisible, windowVisible);
        QCOMPARE(m_program->messages[0].rows, rows);
        QVERIFY(form.isVisible());
        // Start-up leaves the focus in the name box.
        QCOMPARE(form.focusWidget(), box());
    }

    void missingFileIsCreated()
    {
        // No friends file exists before start-up.
        start({}, false);
        QCOMPARE(texts(), QStringList{count(0)});
        // Start-up creates the file and counts zero names.
        QVERIFY(QFile::exists(m_program->drive.friendsFile()));
    }

    void missingFolderIsReportedAndTheWindowStillOpens()
    {
        // With its folder gone, the file cannot be created, so the load reports the failure.
        QVERIFY(QDir(m_program->drive.friendsFolder()).removeRecursively());
        Form1& form = start({}, false);
        // Only the failure's head line is compared here. The rest of its text belongs to the
        // controller and is tested with it.
        QVERIFY(texts().size() == 1 && texts()[0].startsWith(failureHead(palkeep::FailureKind::FolderNotFound)));
        QVERIFY(form.isVisible());
        QCOMPARE(list()->count(), 0);
        QCOMPARE(form.focusWidget(), box());
    }

    void saveIsRefusedAfterAnIncompleteLoad()
    {
        // 120 names, more than the table holds, so the load stops early.
        const QByteArray file = numberedNames(120);
        start(file);
        const QString path = m_program->drive.friendsFile();
        // Rebuilds the result the load should have had (stopped after 100 fields, index out of
        // range), so the expected texts come from the controller's own functions.
        palkeep::LoadResult loaded;
        loaded.failure = palkeep::Failure{palkeep::FailureKind::IndexOutOfRange, path.toStdString(), {}};
        loaded.fieldsRead = 100;
        QCOMPARE(texts(),
                 QStringList{
                     words(palkeep::incompleteLoadText(loaded, palkeep::locateFriendsFile(), palkeep::currentHost()))});
        // The list shows exactly the 100 fields that were read.
        QCOMPARE(list()->count(), 100);

        // A click on SAVE after the incomplete load must be refused, as the second message.
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        // value(1) gives an empty string when there is no second message, so a missing refusal
        // fails the comparison instead of crashing the test.
        QCOMPARE(texts().value(1), words(palkeep::saveRefusedText(loaded, path.toStdString())));
        // All 120 names are still on disk: the 100 shown were not written over them.
        QCOMPARE(readBytes(m_program->drive.friendsFile()), file);
    }

    void windowShowsItsTexts()
    {
        Form1& form = start();
        // Every expected text comes from the layout's tables, so these checks tie the widgets to
        // those tables rather than to words written here.
        QCOMPARE(form.windowTitle(), tableText(layout::mainWindow.caption));
        QCOMPARE(child<QLabel>("Label1")->text(), textOf(layout::mainWindow, "Label1"));
        QCOMPARE(child<QLabel>("Label2")->text(), textOf(layout::mainWindow, "Label2"));
        for (const char* name : {"cmdAddFriend", "cmdExit", "Command2"})
            QCOMPARE(button(name)->text(), textOf(layout::mainWindow, name));
        const auto& helpItem = layout::helpMenuItem;
        QCOMPARE(child<QAction>(helpItem.name)->text(), tableText(helpItem.text));
        // int's maximum, above QLineEdit's default limit of 32767, so the box itself never cuts a
        // name short.
        QCOMPARE(box()->maxLength(), std::numeric_limits<int>::max());
        QVERIFY(!form.windowIcon().isNull());
    }

    // A tooltip's plain text is wrapped nowhere and a path has no spaces: at a text size where
    // the path is wider than the screen, it is broken after its separators, each line on screen.
    void longToolTipStaysOnScreen_data()
    {
        // The factor the tool tip font's point size is multiplied by.
        QTest::addColumn<double>("size");
        QTest::newRow("as the desktop has it") << 1.0;
        QTest::newRow("three times as large") << 3.0;
        QTest::newRow("five times as large") << 5.0;
    }
    void longToolTipStaysOnScreen()
    {
        QFETCH(double, size);
        // The tool tip font is shared by the whole application, so it is put back below, before
        // any check that could fail.
        const QFont before = QToolTip::font();
        QFont bigger = before;
        bigger.setPointSizeF(before.pointSizeF() * size);
        QToolTip::setFont(bigger);
        start();
        // A controller of its own, on the same located file, supplies the tool tip text expected.
        const palkeep::Controller controller(palkeep::locateFriendsFile());
        // A tool tip event at (5, 5) in the list's viewport, with the matching global position, as
        // a resting mouse would send it.
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), list()->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(list()->viewport(), &hover);
        // Tool tips appear through the event loop, so the check waits for one.
        QTRY_VERIFY(QToolTip::isVisible());
        const QStringList lines = QToolTip::text().split(QLatin1Char('\n'));
        QWidget* tip = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // QTipLabel is the class of Qt's tool tip window. The one that is visible is the tip
            // just shown.
            if (window->inherits("QTipLabel") && window->isVisible())
                tip = window;
        }
        const QRect screen = list()->screen()->availableGeometry();
        // The width is taken before hideText. -1 marks that no tip was found; that case fails only
        // after the font is restored.
        const int tipWidth = tip ? tip->width() : -1;
        QToolTip::hideText();
        QToolTip::setFont(before);

        const QString whole = words(controller.listToolTip());
        // Joining the lines with nothing between them gives back the whole text, so the breaking
        // only inserts line ends.
        QCOMPARE(lines.join(QString()), whole);
        // Broken only where the whole is wider than the screen, as it is at three times the size.
        const QFontMetrics metrics(bigger);
        // Whether the whole text, in the enlarged font, is wider than toolTipTextWidth allows for
        // the list.
        const bool wider = metrics.horizontalAdvance(whole) > palkeep::qt::toolTipTextWidth(list());
        // At three and five times the size the path must be too wide; otherwise those rows would
        // not test any breaking.
        QVERIFY(wider || size < 3);
        // More than one line only when the whole text does not fit.
        QCOMPARE(lines.size() > 1, wider);
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= palkeep::qt::toolTipTextWidth(list()), qPrintable(line));
        QVERIFY(tip);
        // The tip window's width stays within the screen's free width.
        QVERIFY2(tipWidth <= screen.width(), qPrintable(QString::number(tipWidth)));
    }

    // What a screen reader says of each control: its name, and what it is for.
    void controlsTellTheirPurpose()
    {
        start();
        QCOMPARE(accessibleText(box(), QAccessible::Name), accessibleNameOf(layout::mainWindow, "txtFriend"));
        QCOMPARE(accessibleText(list(), QAccessible::Name), accessibleNameOf(layout::mainWindow, "lstFriend"));
        QCOMPARE(accessibleText(button("cmdExit"), QAccessible::Description),
                 descriptionOf(layout::mainWindow, "cmdExit"));
        QCOMPARE(accessibleText(button("Command2"), QAccessible::Description),
                 descriptionOf(layout::mainWindow, "Command2"));
        QCOMPARE(accessibleText(box(), QAccessible::Description), descriptionOf(layout::mainWindow, "txtFriend"));
        const palkeep::Controller controller(palkeep::locateFriendsFile());
        // The controller and the window use the test drive's friends file, so the descriptions
        // below are about that file.
        QCOMPARE(words(controller.location().path), m_program->drive.friendsFile());
        QCOMPARE(accessibleText(list(), QAccessible::Description), words(controller.listDescription()));

        // Hovering over the list names the friends file in use.
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), list()->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(list()->viewport(), &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), words(controller.listToolTip()));
        QToolTip::hideText();

        QCOMPARE(accessibleText(button("cmdAddFriend"), QAccessible::Description),
                 descriptionOf(layout::mainWindow, "cmdAddFriend"));

        // The menu item, as the menu bar's one child.
        QAccessibleInterface* menuBar = QAccessible::queryAccessibleInterface(m_program->form->menuBar());
        // The menu bar has exactly one accessible child: the Help item.
        QVERIFY(menuBar && menuBar->childCount() == 1);
        QAccessibleInterface* help = menuBar->child(0);
        QCOMPARE(help->role(), QAccessible::MenuItem);
        // Its text without the mark of its access key.
        QCOMPARE(help->text(QAccessible::Name), tableText(layout::helpMenuItem.text).remove('&'));
        QCOMPARE(help->text(QAccessible::Description), tableText(layout::helpMenuItem.description));
        QCOMPARE(help->parent(), menuBar);
        // Pressing the item through its accessibility action opens help, as a click does.
        help->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(helpWindow() && helpWindow()->isVisible());

        // A second Help while help is open. The checks below then read the help window's controls.
        chooseHelp();
        QCOMPARE(accessibleText(child<QWidget>("Command1", helpWindow()), QAccessible::Description),
                 descriptionOf(layout::helpWindow, "Command1"));
        QCOMPARE(accessibleText(child<QWidget>("List1", helpWindow()), QAccessible::Name),
                 accessibleNameOf(layout::helpWindow, "List1"));
        QCOMPARE(accessibleText(child<QWidget>("List1", helpWindow()), QAccessible::Description),
                 descriptionOf(layout::helpWindow, "List1"));
    }

    void tabVisitsTheControlsInOrder()
    {
        Form1& form = start();
        // Waits until the window is active, so the key clicks reach the focused widget.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), box());
        QTest::keyClicks(QApplication::focusWidget(), "Ann");
        QCOMPARE(box()->text(), QString("Ann"));

        // From the box, Tab visits Add, the list, SAVE and EXIT, then comes back round to the box.
        const QList<QWidget*> order = {button("cmdAddFriend"), list(), button("cmdExit"), button("Command2"), box()};
        for (QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    // EXIT and the main window's frame end the program: the event loop returns, every window
    // is gone, and nothing is saved.
    void exitEndsTheProgram_data()
    {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("the EXIT button") << true;
        QTest::newRow("closing the window") << false;
    }

    void exitEndsTheProgram()
    {
        QFETCH(bool, byExit);
        // Before ending, the program is given unsaved changes and an open help window, so a save
        // or a window left behind would show.
        Form1& form = start("Ann\r\nBob\r\n");
        typeAndAdd("Cy");
        doubleClickRow(0);
        // The double-click on row 0 deleted Ann. Cy is the added name.
        QCOMPARE(Program::rowsOf(list()), (QStringList{"Bob", "Cy"}));
        chooseHelp();
        QPointer<QWidget> help = helpWindow();

        // The click or the close runs from inside the event loop started below, because only a
        // running QApplication::exec can be seen to return.
        QTimer::singleShot(0, &form, [&] {
            if (byExit)
                QTest::mouseClick(button("Command2"), Qt::LeftButton);
            else
                form.close();
        });
        // If the program has not ended within 10 seconds, this exits the loop with 1, so the test
        // fails instead of hanging.
        QTimer programDidNotEnd;
        connect(&programDidNotEnd, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        programDidNotEnd.start(10000);
        // exec returns 0 only when the program itself ended the loop.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!form.isVisible());
        QVERIFY(!help || !help->isVisible());
        // The file still holds only what was loaded: neither way of ending saves.
        QCOMPARE(readBytes(m_program->drive.friendsFile()), QByteArray("Ann\r\nBob\r\n"));
    }

    void saveWritesTheTable()
    {
        // A quoted field keeps its comma as part of one name.
        start("Ann\r\n\"Smith, John\"\r\n");
        // The surrounding spaces are trimmed, and ë is written as a single Windows-1252 byte.
        typeAndAdd("  Zoë ");
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        // The name with a comma is written quoted again, and every line ends in CR LF, the last
        // one included.
        QCOMPARE(readBytes(m_program->drive.friendsFile()), QByteArray("Ann\r\n\"Smith, John\"\r\nZo\xEB\r\n"));
        // QDir::Hidden is needed for the lock file to be listed. No other file is left in the
        // folder.
        QCOMPARE(
            QDir(m_program->drive.friendsFolder()).entryList(QDir::Files | QDir::Hidden),
            QStringList({".Friends.txt.palkeep-lock", "Friends.txt"})); // the list, and the lock saves take turns by
        QCOMPARE(m_program->messages.size(), 1); // success shows nothing
    }

    void failedSaveIsReportedAndTheProgramGoesOn()
    {
        start("Ann\r\n");
        typeAndAdd("Bob");
        // The folder goes after the load, so the save fails with folder not found.
        QVERIFY(QDir(m_program->drive.friendsFolder()).removeRecursively());
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        QVERIFY(m_program->messages.last().text.startsWith(failureHead(palkeep::FailureKind::FolderNotFound)));
        // A failed save keeps every row in the window.
        QCOMPARE(Program::rowsOf(list()), (QStringList{"Ann", "Bob"}));

        // The list is gone with its folder: written again once the user says so.
        QVERIFY(QDir().mkpath(m_program->drive.friendsFolder()));
        // The reply Program gives to the next question asked.
        m_program->answer = true;
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        // The second save asks exactly one question.
        QCOMPARE(m_program->questions.size(), 1);
        // No list anywhere else: the question names the other places looked at.
        const palkeep::FriendsLocation location = palkeep::locateFriendsFile();
        // The expected question names each place looked at except the one in use.
        std::vector<std::string> others;
        for (const palkeep::LookedAt& place : location.lookedAt)
            if (place.path != location.path)
                others.push_back(place.path);
        QCOMPARE(m_program->questions[0], words(palkeep::goneFileQuestion(location.path, {}, others)));
        // After yes, the list is written to the recreated folder.
        QCOMPARE(readBytes(m_program->drive.friendsFile()), QByteArray("Ann\r\nBob\r\n"));
    }

    // Typed text, then the rows, the box and the message after a click on the Add button.
    void addFriend_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<QString>("message");

        const QStringList ann{"Ann"};
        using palkeep::AddOutcome;
        // The controller's refusal text for an outcome, naming the typed text as UTF-16 where it
        // is given.
        const auto refused = [](AddOutcome outcome, const QString& typed) {
            return words(palkeep::addRefusedText(outcome, typed.toStdU16String()));
        };
        QTest::newRow("name") << "Bob" << QStringList{"Ann", "Bob"} << ""
                              << "";
        QTest::newRow("trimmed") << "  Bob  " << QStringList{"Ann", "Bob"} << ""
                                 << "";
        // Only spaces trims to an empty name, which is added as an empty row. Only a box with
        // nothing in it at all is refused, as the next row shows.
        QTest::newRow("spaces only") << "   " << QStringList{"Ann", ""} << ""
                                     << "";
        // A duplicate name is added like any other.
        QTest::newRow("duplicate") << "Ann" << QStringList{"Ann", "Ann"} << ""
                                   << "";
        QTest::newRow("empty") << "" << ann << "" << words(std::string(palkeep::boxEmptyMessage));
        // A refused name stays in the box to be corrected, and the list keeps only Ann.
        QTest::newRow("comma") << "Smith, John" << ann << "Smith, John" << refused(AddOutcome::HasComma, {});
        QTest::newRow("leading quote") << "\"Bob\"" << ann << "\"Bob\"" << refused(AddOutcome::StartsWithQuote, {});
        QTest::newRow("pasted line break") << "Bob\nRay" << ann << "Bob\nRay" << refused(AddOutcome::HasLineBreak, {});
        // The character named is the one the window was given, whole: both halves of a
        // surrogate pair, a letter with its combining accent.
        const auto unsupported = [&refused](const QString& typed) {
            return refused(AddOutcome::HasUnsupportedCharacter, typed);
        };
        // Ł has no byte in Windows-1252, the page fixed in initTestCase.
        QTest::newRow("outside code page") << "Łukasz" << ann << "Łukasz" << unsupported("Łukasz");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("emoji") << "Bob " + emoji << ann << "Bob " + emoji << unsupported("Bob " + emoji);
        const QString decomposed = QString::fromUtf8("Rene\xCC\x81");
        QTest::newRow("combining accent") << decomposed << ann << decomposed << unsupported(decomposed);
    }

    void addFriend()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, rows);
        QFETCH(QString, boxAfter);
        QFETCH(QString, message);

        Form1& form = start("Ann\r\n");
        // Drops the start-up count, so texts() holds only what the add caused.
        m_program->messages.clear();
        typeAndAdd(typed);
        QCOMPARE(Program::rowsOf(list()), rows);
        // entries() is the program's friends table, which must always match the rows shown.
        QCOMPARE(m_program->entries(), rows);
        QCOMPARE(box()->text(), boxAfter);
        QCOMPARE(texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // After an add that shows no box, the focus is back in the name box.
        if (message.isEmpty())
            QCOMPARE(form.focusWidget(), box());
    }

    void theAddedRowIsScrolledIntoView()
    {
        // 60 rows, more than the list shows at once, so the added 61st row must be scrolled to.
        start(numberedNames(60));
        typeAndAdd("New");
        // Index 60 is the row just added, after the 60 loaded.
        QListWidgetItem* added = list()->item(60);
        QCOMPARE(added->text(), QString("New"));
        QVERIFY(list()->viewport()->rect().contains(list()->visualItemRect(added)));
    }

    void aFullListRefusesMore()
    {
        // 99 names, so one more fills the table at 100.
        start(numberedNames(99));
        m_program->messages.clear();
        typeAndAdd("Hundredth");
        QCOMPARE(list()->count(), 100);
        typeAndAdd("One too many");
        // The 101st name is refused with the table-full message, and it stays in the box.
        QCOMPARE(texts(), QStringList{words(std::string(palkeep::tableFullMessage))});
        QCOMPARE(box()->text(), QString("One too many"));
        QCOMPARE(list()->count(), 100);

        // Deleting row 50 makes room, so the same name is then added at the end.
        doubleClickRow(50);
        typeAndAdd("One too many");
        QCOMPARE(list()->count(), 100);
        QCOMPARE(list()->item(99)->text(), QString("One too many"));
        QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
        // The added names come last in the file, in the order they were added.
        QVERIFY(readBytes(m_program->drive.friendsFile()).endsWith("Friend99\r\nHundredth\r\nOne too many\r\n"));
        // Row 50 held Friend51, since the names count from Friend1, and it is gone from the file.
        QVERIFY(!readBytes(m_program->drive.friendsFile()).contains("Friend51\r\n"));
    }

    // A double-click takes out of the list exactly the row whose entry left the table, after one
    // message naming the row as it shows, while it is still listed. Which entries go is the
    // friends table's own business, tested with it.
    void doubleClickDeletesThatRow_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QStringList>("after");

        // A 200-character name. Its message shows the first 63 characters followed by an ellipsis.
        const QString longName(200, 'x');
        QTest::newRow("middle row") << QByteArray("A\r\nB\r\nC") << 1 << "B" << QStringList{"A", "C"};
        // With two equal names, row 2 must delete the second Bob and not the first one matched.
        QTest::newRow("second of two equal")
            << QByteArray("Bob\r\nAnn\r\nBob") << 2 << "Bob" << QStringList{"Bob", "Ann"};
        // The quoted spaces are kept, so row 1 is " Bob ". The plain Bob after it must stay.
        QTest::newRow("surrounding spaces")
            << QByteArray("A\r\n\" Bob \"\r\nBob") << 1 << " Bob " << QStringList{"A", "Bob"};
        QTest::newRow("long name cut") << "A\r\n" + longName.toLatin1() << 1 << QString(63, 'x') + QChar(0x2026)
                                       << QStringList{"A"};
    }

    void doubleClickDeletesThatRow()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, row);
        QFETCH(QString, shownName);
        QFETCH(QStringList, after);

        start(file);
        const QStringList before = Program::rowsOf(list());
        m_program->messages.clear();
        doubleClickRow(row);
        QCOMPARE(texts(), QStringList{words(palkeep::deletingMessage(shownName.toStdString()))});
        QCOMPARE(m_program->messages[0].rows, after); // gone from the list before the box
        QCOMPARE(Program::rowsOf(list()), after);
        QCOMPARE(m_program->entries(), after);
    }

    // A program that drives the window gets in while the box of a delete is up: it selects a
    // row and sends the list's double-click, adds a name and presses SAVE. All of it is refused:
    // the list and the table stay alike, and a later SAVE writes what the window shows.
    void nothingGetsInWhileABoxIsUp()
    {
        const QByteArray file("Ann\r\nBob\r\nCy\r\nDee\r\n");
        start(file);
        QList<QStringList> rowsAtBoxes;
        // Runs when each box shows, while it is still up, so every intrusion below happens during
        // the delete's box. It acts only on the first box, so a box caused by an intrusion cannot
        // run it again.
        palkeep::qt::setMessageObserver([&](const QString&) {
            rowsAtBoxes << Program::rowsOf(list());
            if (rowsAtBoxes.size() > 1)
                return;
            list()->setCurrentRow(1);
            // Emits the list's signal directly, as a program driving the window could, without any
            // mouse event.
            emit list()->itemDoubleClicked(list()->currentItem());
            doubleClickRow(1);
            typeAndAdd("Eve");
            m_program->save();
        });
        doubleClickRow(0);
        const QStringList left{"Bob", "Cy", "Dee"};
        // Only the delete's own box appeared, so none of the intrusions produced a message.
        QCOMPARE(rowsAtBoxes, QList<QStringList>{left});
        QCOMPARE(Program::rowsOf(list()), left);
        QCOMPARE(m_program->entries(), left);
        // The SAVE pressed during the box wrote nothing.
        QCOMPARE(readBytes(m_program->drive.friendsFile()), file);

        // Once the box is gone, a save works and writes the three rows left.
        m_program->save();
        QCOMPARE(readBytes(m_program->drive.friendsFile()), QByteArray("Bob\r\nCy\r\nDee\r\n"));
    }

    void doubleClickOutsideTheRowsDoesNothing()
    {
        start("Ann\r\n");
        m_program->messages.clear();
        // A point 3 pixels above the viewport's bottom, far below the one row, where there is no
        // item.
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(5, list()->viewport()->height() - 3));
        QVERIFY(m_program->messages.isEmpty());
        QCOMPARE(list()->count(), 1);
    }

    // Each key where it is pressed, on "Ann", "Bob" loaded and "Cy" typed: the rows, the
    // file, the help window and the main window after it.
    void keyboard_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("selectedRow"); // -1 for none; row 1 is the list's current row either way
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("helpShown");
        QTest::addColumn<bool>("windowOpen");

        const QStringList loaded{"Ann", "Bob"};
        const QStringList added{"Ann", "Bob", "Cy"};
        const int none = Qt::NoModifier;
        const int enter = Qt::Key_Return;
        // Shortens each row's line. It returns QTestData& so the values can be streamed in.
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        // Enter in the box adds the typed Cy.
        row("Enter in the name box") << "txtFriend" << -1 << enter << none << added << false << false << true;
        row("Enter on the Add button") << "cmdAddFriend" << -1 << enter << none << added << false << false << true;
        row("keypad Enter on the Add button")
            << "cmdAddFriend" << -1 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << added << false << false << true;
        row("Space on the Add button") << "cmdAddFriend" << -1 << int(Qt::Key_Space) << none << added << false << false
                                       << true;
        row("Enter on SAVE") << "cmdExit" << -1 << enter << none << loaded << true << false << true;
        row("Ctrl+S") << "txtFriend" << -1 << int(Qt::Key_S) << int(Qt::ControlModifier) << loaded << true << false
                      << true;
        // Enter on EXIT closes the main window without saving.
        row("Enter on EXIT") << "Command2" << -1 << enter << none << loaded << false << false << false;
        row("F1") << "txtFriend" << -1 << int(Qt::Key_F1) << none << loaded << false << true << true;
        row("Delete on the selected row")
            << "lstFriend" << 1 << int(Qt::Key_Delete) << none << QStringList{"Ann"} << false << false << true;
        // The current row alone is not enough: Delete needs a selected row.
        row("Delete with no row selected")
            << "lstFriend" << -1 << int(Qt::Key_Delete) << none << loaded << false << false << true;
        // Enter on a selected row does not delete it.
        row("Enter on the selected row") << "lstFriend" << 1 << enter << none << loaded << false << false << true;
    }

    void keyboard()
    {
        QFETCH(QString, focus);
        QFETCH(int, selectedRow);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, rows);
        QFETCH(bool, saved);
        QFETCH(bool, helpShown);
        QFETCH(bool, windowOpen);

        // "Ann\r\nBob" without a final line end, so a saved file always differs from this one.
        const QByteArray file("Ann\r\nBob"); // a save adds the last line end
        Form1& form = start(file);
        activate(&form);
        box()->setText("Cy");
        // NoUpdate makes row 1 current without selecting it.
        list()->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        if (selectedRow >= 0)
            list()->setCurrentRow(selectedRow);
        // focus holds the control's object name.
        auto* target = child<QWidget>(focus.toLatin1());
        target->setFocus();
        // Clears the start-up count, so texts() shows only what the key caused.
        m_program->messages.clear();

        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Program::rowsOf(list()), rows);
        QCOMPARE(m_program->entries(), rows);
        QCOMPARE(readBytes(m_program->drive.friendsFile()), saved ? QByteArray("Ann\r\nBob\r\n") : file);
        QCOMPARE(helpWindow() && helpWindow()->isVisible(), helpShown);
        QCOMPARE(form.isVisible(), windowOpen);
        // A message is expected only when a row was deleted, leaving fewer than two rows, and it
        // names Bob.
        QCOMPARE(texts(), rows.size() < 2 ? QStringList{words(palkeep::deletingMessage("Bob"))} : QStringList());
    }

    // The list's current row shows even when it is not selected, so that Delete doing
    // nothing there is no surprise.
    void theCurrentRowIsOutlined()
    {
        Form1& form = start("Ann\r\nBob\r\nCy\r\n");
        activate(&form);
        list()->setFocus();
        // Row 1 becomes current but not selected, as the next check confirms.
        list()->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        QVERIFY(list()->selectedItems().isEmpty());
        const QImage shown = list()->viewport()->grab().toImage();
        const QColor text = list()->palette().color(QPalette::Text);
        for (int row : {0, 1, 2}) {
            const QRect at = list()->visualItemRect(list()->item(row));
            const QPoint leftEdge(at.left(), at.center().y());
            // The pixel at each row's left edge, half-way down, scaled to device pixels.
            const QColor edge = shown.pixelColor(leftEdge * shown.devicePixelRatio());
            // Only the current row's edge has the text colour: its outline.
            QCOMPARE(edge == text, row == 1);
        }
    }

    void deletingFromAFullListThenAdding()
    {
        // A full table of 100 names.
        Form1& form = start(numberedNames(100));
        doubleClickRow(0);
        typeAndAdd("New");
        // One deleted, then one added: the count is back to 100.
        QCOMPARE(form.table().FriendCount, 100);
        QCOMPARE(Program::rowsOf(list()), m_program->entries());
        // The first row deleted was Friend1.
        QCOMPARE(Program::rowsOf(list()).first(), QString("Friend2"));
        QCOMPARE(Program::rowsOf(list()).last(), QString("New"));
    }

    void helpWindowShowsItsTexts()
    {
        start();
        chooseHelp();
        QWidget* help = helpWindow();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), tableText(layout::helpWindow.caption));
        auto* rows = child<QListWidget>("List1", help);
        QStringList helpRows;
        // The expected instructions come from the layout's table, in the table's order.
        for (const char* row : layout::helpRows)
            helpRows << tableText(row);
        QCOMPARE(Program::rowsOf(rows), helpRows);
        // Help opens with the focus on its instructions.
        QCOMPARE(help->focusWidget(), rows);
        for (const char* label : {"Label1", "Label2", "Label3"})
            QCOMPARE(child<QLabel>(label, help)->text(), textOf(layout::helpWindow, label));
        auto* author = child<QLabel>("Label2", help);
        // The author's label uses the table's font size, in bold.
        QCOMPARE(author->font().pointSize(), layout::authorFont.points);
        QVERIFY(author->font().bold());

        // A screen reader hears a window named Help, and two separators rather than unnamed frames.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(help);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), tableText(layout::helpWindow.caption));
        for (const char* line : {"Line1", "Line2"})
            QCOMPARE(QAccessible::queryAccessibleInterface(child<QFrame>(line, help))->role(), QAccessible::Separator);
    }

    // The fixed yellow behind the instructions comes with its own text colour, so they read in
    // a dark scheme too.
    void helpReadsInADarkScheme()
    {
        const QPalette userPalette = QApplication::palette();
        // The two colours are given to QPalette as its button and window colours.
        QPalette dark(QColor(45, 45, 45), QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Base, QColor(20, 20, 20));
        QApplication::setPalette(dark);
        start();
        chooseHelp();
        const QPalette colours = child<QListWidget>("List1", helpWindow())->palette();
        // Restored before any check, so a failure cannot leave the dark scheme to the tests after
        // it.
        QApplication::setPalette(userPalette);

        const layout::Rgb background = layout::instructionColours.background;
        // The instructions' background is the table's fixed colour, whatever the scheme is.
        QCOMPARE(colours.color(QPalette::Base), QColor(background.red, background.green, background.blue));
        // 4.5 to 1 is the guidelines' minimum contrast for normal text.
        QVERIFY2(contrast(colours.color(QPalette::Base), colours.color(QPalette::Text)) >= 4.5,
                 qPrintable(colours.color(QPalette::Text).name()));
        // Checks that the dark scheme itself reads, so its own text colour must be the reason for
        // any failure above.
        QVERIFY(contrast(dark.color(QPalette::Base), dark.color(QPalette::Text)) >= 4.5); // the scheme itself reads
    }

    // OK, Escape and Enter on OK leave help alike: the main window is the active one again,
    // and the help window is hidden but kept, past a return to the event loop.
    void leavingHelp_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key"); // 0 for a click on OK

        // A click on OK with the mouse.
        QTest::newRow("click on OK") << "Command1" << 0;
        QTest::newRow("Enter on OK") << "Command1" << int(Qt::Key_Return);
        QTest::newRow("Space on OK") << "Command1" << int(Qt::Key_Space);
        QTest::newRow("Escape in the instructions") << "List1" << int(Qt::Key_Escape);
        QTest::newRow("Escape on OK") << "Command1" << int(Qt::Key_Escape);
    }

    void leavingHelp()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);

        Form1& form = start();
        activate(&form);
        chooseHelp();
        QPointer<QWidget> help = helpWindow();
        // A row is made current, to see later that it comes back.
        child<QListWidget>("List1", help)->setCurrentRow(3);
        chooseHelp(); // a second Help raises the same window
        // Still only one help window exists.
        QCOMPARE(m_program->form->findChildren<QWidget*>(QStringLiteral("Form2")).size(), 1);
        activate(help);

        auto* target = child<QWidget>(focus.toLatin1(), help);
        target->setFocus();
        if (key)
            QTest::keyClick(target, Qt::Key(key));
        else
            QTest::mouseClick(target, Qt::LeftButton);
        // Every way of leaving hides help at once.
        QVERIFY(!help->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        // Carries out any deletion already posted, so the QPointer would be null if leaving had
        // deleted the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(help);

        typeAndAdd("Bob"); // the main window works with or without help
        // One row, because the program started with no names.
        QCOMPARE(list()->count(), 1);
        chooseHelp();
        // Help opens the same window object again.
        QCOMPARE(helpWindow(), help.data());
        QVERIFY(help->isVisible());
        auto* rows = child<QListWidget>("List1", help);
        // The row chosen before leaving is still selected.
        QCOMPARE(rows->selectedItems(), QList<QListWidgetItem*>{rows->item(3)});
        // The row the list was on comes back with the focus.
        activate(help);
        rows->setFocus();
        QCOMPARE(rows->currentRow(), 3);
    }

    // A screen reader hears a row as focused only while its list has the focus.
    void onlyAFocusedListHasAFocusedRow()
    {
        Form1& form = start("Ann\r\nBob\r\nCy\r\n");
        activate(&form);
        list()->setFocus();
        list()->setCurrentRow(1);
        // The list's accessible interface has one child for each of the three rows.
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list());
        QVERIFY(rows && rows->childCount() == 3);
        auto focusedRows = [&] {
            QList<int> focused;
            for (int row = 0; row < rows->childCount(); ++row) {
                if (rows->child(row)->state().focused)
                    focused << row;
            }
            return focused;
        };
        QCOMPARE(focusedRows(), QList<int>{1});

        // With the focus in the box, no row is focused, yet row 1 stays selected.
        box()->setFocus();
        QCOMPARE(focusedRows(), QList<int>());
        QCOMPARE(list()->selectedItems(), QList<QListWidgetItem*>{list()->item(1)});

        list()->setFocus();
        QCOMPARE(focusedRows(), QList<int>{1});
    }

    // The one message box every message goes through, as the user sees it.
    void theMessageBox()
    {
        // A text with a "\r" line break, as the controller's failure texts have.
        const auto box = palkeep::qt::createMessageBox(nullptr, "Action failed due to error no: 4\rFolder not found");
        QCOMPARE(box->windowTitle(), tableText(layout::messageTitle));
        // The box shows the "\r" as a "\n".
        QCOMPARE(box->text(), QString("Action failed due to error no: 4\nFolder not found"));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        // No icon of any kind, neither a standard one nor a picture.
        QVERIFY(box->iconPixmap().isNull());
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        // The OK button has no icon either.
        QVERIFY(box->button(QMessageBox::Ok)->icon().isNull());
    }

    void closingHelpFromItsFrameStartsAfresh()
    {
        start();
        chooseHelp();
        QPointer<QWidget> help = helpWindow();
        child<QListWidget>("List1", help)->setCurrentRow(3);
        // Closing from the frame, unlike OK, destroys the window, which QTRY_VERIFY waits for.
        help->close();
        QTRY_VERIFY(help.isNull());

        chooseHelp();
        QVERIFY(helpWindow() && helpWindow()->isVisible());
        // The new window has no current row: the row chosen before is not kept.
        QCOMPARE(child<QListWidget>("List1", helpWindow())->currentRow(), -1);
        QVERIFY(m_program->form->isVisible());
    }
};

// QTEST_MAIN builds the application and runs each private slot as a test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
