// Files no one wrote for palkeep, under the window: huge, full of NUL bytes, a folder, or
// changed by another program between start-up and SAVE. The storage suites hold the rest.
#include "Program.h"
#include "controller/EditMessages.h"
#include "controller/FileBoxes.h"
#include "controller/Questions.h"
#include "friends/CodePage.h"
#include "layout/WindowTables.h"
#include "storage/FriendsStore.h"
#include "storage/Host.h"

namespace fstest = palkeep::fs::testing;

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QWindow>
#include <QMessageBox>

#include <algorithm>
#include <memory>
#include <sys/resource.h>

namespace {

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Program> m_program;

    QStringList messages() const { return m_program->texts(); }

    // The progress window while it shows, else null.
    static QProgressDialog* shownProgress()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(window); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        silencePlatformNotices();
        palkeep::codepage::choose(1252); // the names here are Windows-1252's, whatever the locale
    }
    void init() { m_program = std::make_unique<Program>(); }
    void cleanup() { m_program.reset(); }

    // Runs first, while the process is still small, so the peak it reads is this load's.
    void aHugeOneLineFileIsOneName()
    {
        const qsizetype size = 64 * 1024 * 1024;
        {
            // Written a mebibyte at a time, so the test's own buffer does not set the peak.
            QFile file(m_program->drive.friendsFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray chunk(1024 * 1024, 'a');
            for (qsizetype written = 0; written < size; written += chunk.size()) {
                chunk[0] = written == 0 ? 'Z' : 'a';
                QCOMPARE(file.write(chunk), chunk.size());
            }
        }

        const long before = peakKiB();
        QElapsedTimer timer;
        timer.start();
        m_program->start({}, false);
        QApplication::processEvents();
        const qint64 loadMs = timer.elapsed();
        const QString shown = m_program->list()->item(0)->text();
        QTest::mouseClick(m_program->button("Command2"), Qt::LeftButton);
        const qint64 closedMs = timer.elapsed();
        const double growth = (peakKiB() - before) * 1024.0 / size;
        qInfo("64 MiB one-line file: shown in %lld ms, closed at %lld ms, peak memory grew by %.1f times the file",
              loadMs, closedMs, growth);

        QCOMPARE(messages(), QStringList{QString::fromStdString(palkeep::countMessage(1))});
        QCOMPARE(m_program->form->table().FriendCount, 1);
        QCOMPARE(m_program->form->table().slot(1)->size(), std::size_t(size));
        QCOMPARE(shown, "Z" + QString(999, 'a') + QChar(0x2026));
        QVERIFY(!m_program->form->isVisible());
        QVERIFY2(growth < 6, "memory should stay within a few times the file's size");
    }

    void longWorkShowsItsProgressAndKeepsPainting()
    {
        // Work as long as it takes to show progress, without a test waiting for it: no delay.
        m_program->progressAfter = std::chrono::milliseconds(0);
        const QByteArray name(300 * 1024, 'a');
        const auto progressShown = [] { return shownProgress() ? shownProgress()->labelText() : QString(); };
        // What the progress says while the file is read and written, looked at between the
        // load's and the save's own calls.
        QStringList seen;
        QStringList made; // its name, caption, range and least width, as its table has them
        fstest::suite::setCallHook([&](const fstest::Call& call) {
            if (call.op == fstest::Op::Read || call.op == fstest::Op::Write)
                seen << QString::fromLatin1(fstest::Call::nameOf(call.op)) + QStringLiteral(": ") + progressShown();
            if (QProgressDialog* progress = shownProgress()) {
                const int least = palkeep::layout::twipsToPixels(palkeep::layout::progressWindow.width,
                                                                 progress->logicalDpiX());
                made << progress->objectName() + QLatin1Char(' ') + progress->windowTitle() + QLatin1Char(' ')
                        + QString::number(progress->minimum()) + QLatin1Char('-') + QString::number(progress->maximum())
                        + (progress->width() >= least ? QString() : QStringLiteral(" (narrower)"));
            }
        });
        fstest::suite::startRecording();
        m_program->start(name + "\r\n" + name + "\r\n");
        QVERIFY2(seen.contains(QStringLiteral("read: Reading the friends list\u2026")), qPrintable(seen.join('\n')));
        QVERIFY(!made.isEmpty());
        QCOMPARE(made.front(), QStringLiteral("PalkeepProgress MS-Palkeep 0-1000"));
        QCOMPARE(progressShown(), QString()); // gone before the count box
        QCOMPARE(messages(), QStringList{QString::fromStdString(palkeep::countMessage(2))});

        seen.clear();
        m_program->save();
        fstest::suite::stopRecording();
        fstest::suite::setCallHook(nullptr);
        QVERIFY2(seen.contains(QStringLiteral("write: Saving the friends list\u2026")), qPrintable(seen.join('\n')));
        QCOMPARE(progressShown(), QString());
        QCOMPARE(readBytes(m_program->drive.friendsFile()), name + "\r\n" + name + "\r\n");
    }

    // While the list is read, and again while it is written, the user presses Escape on the
    // progress window and closes it, double-clicks a row, adds, saves and closes the main
    // window: first through the window system, as a user does, then straight to the widgets, as
    // if it had got past the progress window. None of it reaches the list or starts other work.
    void inputDuringLongWorkReachesNothing()
    {
        m_program->progressAfter = std::chrono::milliseconds(0);
        const QByteArray name(300 * 1024, 'a');
        const QByteArray file = "Ann\r\n" + name + "\r\nBob\r\n";
        QStringList questions;
        palkeep::qt::setQuestionObserver([&](const QString& text) {
            questions << text;
            return true; // a false "changed" question would let a second save through
        });
        bool meddle = true;  // at the next read or write while the progress shows
        int meddled = 0;     // times the user did it all
        bool keptOut = true; // the progress and the main window still showed after each time
        fstest::suite::setCallHook([&](const fstest::Call& call) {
            QProgressDialog* progress = shownProgress();
            palkeep::qt::Form1* form = m_program->form.get();
            if (!meddle || (call.op != fstest::Op::Read && call.op != fstest::Op::Write) || !progress || !form
                || !form->isVisible())
                return;
            meddle = false;
            ++meddled;
            QListWidget* list = m_program->list();
            QWindow* window = form->windowHandle();
            const auto inWindow = [form](QWidget* widget, QPoint at) { return widget->mapTo(form, at); };
            const auto middle = [&](QWidget* widget) { return inWindow(widget, widget->rect().center()); };

            QTest::keyClick(progress->windowHandle(), Qt::Key_Escape);
            progress->windowHandle()->close();
            if (list->count() > 0) {
                const QPoint row = list->visualItemRect(list->item(0)).center();
                QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow(list->viewport(), row));
            }
            m_program->box()->setText(QStringLiteral("Eve"));
            QTest::mouseClick(window, Qt::LeftButton, {}, middle(m_program->button("cmdAddFriend")));
            QTest::mouseClick(window, Qt::LeftButton, {}, middle(m_program->button("cmdExit")));
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
            window->close();
            QWidget* help = form->findChild<QWidget*>(QStringLiteral("Form2"));
            if (help)
                help->windowHandle()->close();
            keptOut = keptOut && progress->isVisible() && form->isVisible() && (!help || help->isVisible());

            QTest::keyClick(progress, Qt::Key_Escape);
            progress->close();
            if (list->count() > 0) {
                m_program->doubleClickRow(0);
                list->setCurrentRow(0);
                QTest::keyClick(list, Qt::Key_Delete);
            }
            m_program->typeAndAdd(QStringLiteral("Eve"));
            m_program->save();
            form->close();
            QCoreApplication::processEvents();
            keptOut = keptOut && progress->isVisible() && form->isVisible();
        });
        fstest::suite::startRecording();
        m_program->start(file);
        QCOMPARE(meddled, 1);
        QVERIFY(keptOut);
        QCOMPARE(questions, QStringList());
        QCOMPARE(messages(), QStringList{QString::fromStdString(palkeep::countMessage(3))});
        QCOMPARE(m_program->form->table().FriendCount, 3);
        QCOMPARE(m_program->form->table().slot(2)->size(), std::size_t(name.size()));
        const QStringList rows = Program::rowsOf(m_program->list());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.first(), QStringLiteral("Ann"));
        QCOMPARE(rows.last(), QStringLiteral("Bob"));

        // Help open meanwhile is kept out too.
        m_program->child<QAction>(palkeep::layout::helpMenuItem.name)->trigger();
        QVERIFY(m_program->child<QWidget>("Form2")->isVisible());
        m_program->messages.clear();
        meddle = true;
        fstest::suite::startRecording();
        m_program->save();
        fstest::suite::stopRecording();
        fstest::suite::setCallHook(nullptr);
        palkeep::qt::setQuestionObserver(nullptr);
        QCOMPARE(meddled, 2);
        QVERIFY(keptOut);
        QCOMPARE(questions, QStringList());
        QCOMPARE(messages(), QStringList());
        QCOMPARE(std::count_if(fstest::suite::calls().begin(), fstest::suite::calls().end(),
                               [](const fstest::Call& call) { return call.op == fstest::Op::CreateScratch; }),
                 1);
        QCOMPARE(readBytes(m_program->drive.friendsFile()), file);
        QCOMPARE(Program::rowsOf(m_program->list()), rows);
        QCOMPARE(shownProgress(), nullptr);
        QVERIFY(m_program->form->isVisible());

        // Once the work is over, the same input works again.
        m_program->typeAndAdd(QStringLiteral("Eve"));
        QCOMPARE(Program::rowsOf(m_program->list()).last(), QStringLiteral("Eve"));
    }

    void nulBytesAreKept()
    {
        m_program->start(QByteArray("A\0B\r\n\0\r\n,\0", 10));
        QCOMPARE(messages(), QStringList{QString::fromStdString(palkeep::countMessage(4))});
        QCOMPARE(m_program->list()->item(0)->text(), QString::fromUtf16(u"A\0B", 3));
        QVERIFY(!m_program->form->table().slot(3).has_value());
        QCOMPARE(*m_program->form->table().slot(4), std::string("\0", 1));
    }

    void aFolderInPlaceOfTheFileIsReported()
    {
        QVERIFY(QDir().mkpath(m_program->drive.friendsFile()));
        m_program->start({}, false);
        // Told as a folder, not as a file that could not be read.
        palkeep::LoadResult loaded;
        loaded.failure = palkeep::Failure{palkeep::FailureKind::OtherFileFailure,
                                          m_program->drive.friendsFile().toStdString(), "Is a directory"};
        QCOMPARE(messages(),
                 QStringList{QString::fromStdString(
                     palkeep::incompleteLoadText(loaded, palkeep::locateFriendsFile(), palkeep::currentHost(), true))});
        QVERIFY(m_program->form->isVisible());
    }

    // Another program wrote to the file since it was loaded: SAVE asks before replacing it.
    void aFileChangedElsewhereIsReplacedOnlyWhenTheUserSaysSo()
    {
        QStringList questions;
        bool answer = false;
        palkeep::qt::setQuestionObserver([&](const QString& text) {
            questions << text;
            return answer;
        });
        m_program->start("Ann\r\n");
        m_program->typeAndAdd("Bob");
        m_program->messages.clear();
        const QString path = m_program->drive.friendsFile();
        writeBytes(path, "Zed\r\n"); // the same size: only the bytes tell

        m_program->save();
        const QString question = QString::fromStdString(palkeep::changedFileQuestion(path.toStdString()));
        QCOMPARE(questions, QStringList{question});
        QCOMPARE(readBytes(path), QByteArray("Zed\r\n"));
        QCOMPARE(Program::rowsOf(m_program->list()), (QStringList{"Ann", "Bob"}));

        answer = true;
        m_program->save();
        QCOMPARE(questions.size(), 2);
        QCOMPARE(readBytes(path), QByteArray("Ann\r\nBob\r\n"));

        // The file is now the one saved: the next SAVE asks nothing, and neither does EXIT.
        m_program->save();
        QTest::mouseClick(m_program->button("Command2"), Qt::LeftButton);
        palkeep::qt::setQuestionObserver(nullptr);
        QCOMPARE(questions.size(), 2);
        QCOMPARE(messages(), QStringList());
    }

    void theQuestionBoxAnswersNoUnlessTold()
    {
        const auto box = palkeep::qt::createQuestionBox(nullptr, "Replace?\rSure?");
        QCOMPARE(box->windowTitle(), QString::fromUtf8(palkeep::layout::messageTitle));
        QCOMPARE(box->text(), QString("Replace?\nSure?"));
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QCOMPARE(box->escapeButton(), static_cast<QAbstractButton*>(box->button(QMessageBox::No)));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
    }
};

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
