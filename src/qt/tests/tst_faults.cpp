// Every file-system call of a load or a save failed in turn under the window: one box tells
// the user what happened and where, the window stays usable, and SAVE is refused after a load
// that did not read the whole file. What the files hold afterwards is the storage suites' part.
#include "Program.h"
#include "controller/FileBoxes.h"
#include "friends/CodePage.h"
#include "storage/FriendsStore.h"
#include "storage/Host.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>

namespace fstest = palkeep::fs::testing;

namespace {

const QByteArray oldFile = "Ann\r\n\"Smith, John\"\r\nZo\xEB\r\n";
const QByteArray newFile = "Ann\r\n\"Smith, John\"\r\nZo\xEB\r\nBob\r\n";
const QString diskFull = QString::fromLatin1(std::strerror(ENOSPC));

QString words(const std::string& text)
{
    return QString::fromStdString(text);
}

// A load that stopped for a full disk after `fieldsRead` names, as the controller is told of it.
palkeep::LoadResult diskFullLoad(const QString& path, int fieldsRead)
{
    palkeep::LoadResult loaded;
    loaded.failure = palkeep::Failure{palkeep::FailureKind::OtherFileFailure, path.toStdString(),
                                      diskFull.toStdString()};
    loaded.fieldsRead = fieldsRead;
    return loaded;
}

// Whether `text` is the whole box of a save that failed for a full disk at one of its steps,
// on the path the box names, the file keeping its old list.
bool isDiskFullSaveBox(const QString& text)
{
    using palkeep::SaveStep;
    const palkeep::Failure failure{palkeep::FailureKind::OtherFileFailure, text.section('\r', 2, 2).toStdString(),
                                   diskFull.toStdString()};
    const palkeep::FriendsLocation location = palkeep::locateFriendsFile();
    for (const SaveStep step : {SaveStep::Looking, SaveStep::Changing, SaveStep::NewFile, SaveStep::Replacing,
                                SaveStep::NewFileGone, SaveStep::KeptChanging}) {
        const palkeep::SaveResult result{palkeep::SaveOutcome::Failed, failure, step};
        if (text == words(palkeep::saveFailedText(result, location, palkeep::currentHost())))
            return true;
    }
    return false;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Program> m_program;

    // A fresh program on the old list, with one name added since.
    void startAndAddBob()
    {
        m_program.reset();
        m_program = std::make_unique<Program>();
        m_program->start(oldFile);
        m_program->typeAndAdd("Bob");
        m_program->messages.clear();
    }

    template <typename Action> static std::vector<fstest::Call> callsOf(Action action)
    {
        fstest::suite::startRecording();
        action();
        std::vector<fstest::Call> calls = fstest::suite::calls();
        fstest::suite::stopRecording();
        return calls;
    }

private slots:
    void initTestCase()
    {
        silencePlatformNotices();
        palkeep::codepage::choose(1252); // the names here are Windows-1252's, whatever the locale
    }

    void cleanup()
    {
        fstest::suite::stopRecording();
        m_program.reset();
    }

    void everySaveCallCanFail()
    {
        startAndAddBob();
        const auto calls = callsOf([this] { m_program->save(); });
        QVERIFY(calls.size() >= 6);

        for (std::size_t failAt = 1; failAt <= calls.size(); ++failAt) {
            const QString failing = QString::fromLatin1(fstest::Call::nameOf(calls[failAt - 1].op));
            startAndAddBob();
            fstest::suite::startRecording(int(failAt), fstest::Fault::Fail, ENOSPC);
            m_program->save();
            fstest::suite::stopRecording();

            if (failing == "close" && calls[failAt - 1].target.find(".palkeep-lock") != std::string::npos) {
                // The turn ends once the list is saved: the lock goes with its file all the same.
                QVERIFY(m_program->messages.isEmpty());
                QCOMPARE(readBytes(m_program->drive.friendsFile()), newFile);
                continue;
            }
            if (failing == "spelledAsFound" || failing == "resolveLinks") {
                // A look that fails leaves the path as given: saved all the same.
                QVERIFY(m_program->messages.isEmpty());
                QCOMPARE(readBytes(m_program->drive.friendsFile()), newFile);
                continue;
            }
            if (failing == "remove") {
                // The old list the swap took out could not be removed: the list is saved all the
                // same, and the next save removes the leftover. Nothing to tell.
                QVERIFY(m_program->messages.isEmpty());
                QCOMPARE(readBytes(m_program->drive.friendsFile()), newFile);
                continue;
            }
            QVERIFY2(m_program->messages.size() == 1, qPrintable(failing));
            const QString text = m_program->texts()[0];
            if (failing == "syncFolder") {
                // The file holds the new list already: not a failure, but not the whole save either.
                QCOMPARE(text,
                         words(palkeep::notFlushedText({palkeep::FailureKind::OtherFileFailure,
                                                        m_program->drive.friendsFolder().toStdString(),
                                                        diskFull.toStdString()})));
            } else {
                // The path and the reason, then what the failed step was for, and that the file is whole.
                QVERIFY2(text.section('\r', 3, 3) == diskFull && isDiskFullSaveBox(text),
                         qPrintable(failing + ": " + text));
            }
            QVERIFY(m_program->form->isVisible());
            QCOMPARE(Program::rowsOf(m_program->list()).last(), QString("Bob"));

            m_program->save();
            QVERIFY2(m_program->messages.size() == 1, qPrintable(failing + ": the retry failed"));
            QCOMPARE(readBytes(m_program->drive.friendsFile()), newFile);
        }
    }

    void everyLoadCallCanFail()
    {
        m_program = std::make_unique<Program>();
        writeBytes(m_program->drive.friendsFile(), oldFile);
        const auto calls = callsOf([this] { m_program->start({}, false); });
        QVERIFY(calls.size() >= 4);
        const QString path = m_program->drive.friendsFile();

        for (std::size_t failAt = 1; failAt <= calls.size(); ++failAt) {
            const QString failing = QString::fromLatin1(fstest::Call::nameOf(calls[failAt - 1].op));
            m_program->messages.clear();
            fstest::suite::startRecording(int(failAt), fstest::Fault::Fail, ENOSPC);
            m_program->start({}, false);
            fstest::suite::stopRecording();

            const palkeep::LoadResult loaded = diskFullLoad(path, failing == "close" ? 3 : 0);
            QCOMPARE(m_program->texts(),
                     QStringList{words(
                         palkeep::incompleteLoadText(loaded, palkeep::locateFriendsFile(), palkeep::currentHost()))});
            QVERIFY(m_program->form->isVisible());

            // Still usable; a save would drop what was not read, so it is refused, saying so.
            m_program->typeAndAdd("Bob");
            QVERIFY(!m_program->list()->findItems("Bob", Qt::MatchExactly).isEmpty());
            m_program->save();
            QCOMPARE(m_program->texts().value(1), words(palkeep::saveRefusedText(loaded, path.toStdString())));
            QCOMPARE(readBytes(path), oldFile);
        }
    }

    // The session ends (the program is told to quit) while SAVE's question is up. The question
    // stays, its Yes lands, and only then does the program end.
    void aSessionEndWaitsForTheSave()
    {
        startAndAddBob();
        writeBytes(m_program->drive.friendsFile(), "Cy\r\n"); // changed since the load: the save asks
        // The real box, which a quit would close.
        palkeep::qt::setQuestionObserver(nullptr);
        bool questionStayed = false;
        QByteArray fileAtTheEnd;
        const QMetaObject::Connection atTheEnd = connect(
            qApp, &QCoreApplication::aboutToQuit, [&] { fileAtTheEnd = readBytes(m_program->drive.friendsFile()); });
        QTimer boxShown; // looks for the question's box until it shows
        connect(&boxShown, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxShown.stop();
            QCoreApplication::quit(); // the session ends
            questionStayed = box->isVisible();
            if (questionStayed)
                box->button(QMessageBox::Yes)->click();
        });
        QTimer programDidNotEnd;
        connect(&programDidNotEnd, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        programDidNotEnd.start(10000);
        QTimer::singleShot(0, m_program->form.get(), [this, &boxShown] {
            boxShown.start(1);
            m_program->save();
        });
        const int ended = QApplication::exec();
        disconnect(atTheEnd);
        QVERIFY(questionStayed);
        QCOMPARE(ended, 0);
        QCOMPARE(fileAtTheEnd, newFile);
        QVERIFY(!m_program->form->isVisible());
    }

    void aMissingFolderSaysWhereAndWhatToDo()
    {
        m_program = std::make_unique<Program>();
        QVERIFY(QDir(m_program->drive.friendsFolder()).removeRecursively());
        m_program->start({}, false);
        // The service is installed: the box says so, and to create the folder it reads.
        const palkeep::FriendsLocation location = palkeep::locateFriendsFile();
        QCOMPARE(words(location.serviceFolder),
                 m_program->drive.driveC() + "/program files/microsoft internet gaming zone");
        palkeep::LoadResult loaded;
        loaded.failure = palkeep::Failure{palkeep::FailureKind::FolderNotFound, location.path, std::strerror(ENOENT)};
        const QString expected = words(palkeep::incompleteLoadText(loaded, location, palkeep::currentHost()));
        QVERIFY(expected.contains(m_program->drive.friendsFolder()));
        QCOMPARE(m_program->texts(), QStringList{expected});

        // The added lines are the box's own text, so a screen reader reads them with the rest.
        const auto box = palkeep::qt::createMessageBox(nullptr, expected);
        QCOMPARE(box->text(), QString(expected).replace('\r', '\n'));
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
