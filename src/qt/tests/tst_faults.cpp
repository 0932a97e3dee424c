// Every file-system call of a load or a save failed in turn under the window: one box tells
// the user what happened and where, the window stays usable, and SAVE is refused after a load
// that did not read the whole file. What the files hold afterwards is the storage suites' part.
#include "Program.h"

#include "storage/FriendsStore.h"

#include <QMessageBox>

#include <cerrno>
#include <cstring>
#include <memory>

namespace fstest = palkeep::fs::testing;

namespace {

const QByteArray oldFile = "Ann\r\n\"Smith, John\"\r\nZo\xEB\r\n";
const QByteArray newFile = "Ann\r\n\"Smith, John\"\r\nZo\xEB\r\nBob\r\n";
const QString diskFull = QString::fromLatin1(std::strerror(ENOSPC));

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

    template <typename Action>
    static std::vector<fstest::Call> callsOf(Action action)
    {
        fstest::startRecording();
        action();
        std::vector<fstest::Call> calls = fstest::calls();
        fstest::stopRecording();
        return calls;
    }

private slots:
    void initTestCase() { silencePlatformNotices(); }

    void cleanup()
    {
        fstest::stopRecording();
        m_program.reset();
    }

    void everySaveCallCanFail()
    {
        startAndAddBob();
        const auto calls = callsOf([this] { m_program->save(); });
        QVERIFY(calls.size() >= 6);

        for (std::size_t failAt = 1; failAt <= calls.size(); ++failAt) {
            const QString failing = QString::fromLatin1(fstest::nameOf(calls[failAt - 1].op));
            startAndAddBob();
            fstest::startRecording(int(failAt), fstest::Fault::Fail, ENOSPC);
            m_program->save();
            fstest::stopRecording();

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
                QVERIFY2(text.startsWith("Your friends list was saved, but") && text.endsWith("\r" + m_program->drive.friendsFolder() + "\r" + diskFull),
                         qPrintable(text));
            } else {
                // The path and the reason, then what the failed step was for, and that the file is whole.
                QVERIFY2(text.startsWith("Action failed due to error no: 6\rFile operation failed\r")
                             && text.section('\r', 3, 3) == diskFull
                             && text.endsWith("\r" + m_program->drive.friendsFile() + " keeps its old list."),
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
            const QString failing = QString::fromLatin1(fstest::nameOf(calls[failAt - 1].op));
            m_program->messages.clear();
            fstest::startRecording(int(failAt), fstest::Fault::Fail, ENOSPC);
            m_program->start({}, false);
            fstest::stopRecording();

            const QString unsaved = failing == "close"
                ? "\rPalkeep read 3 names from the friends file " + path
                    + " before it stopped, so SAVE will not replace it: the names it could not read would be lost."
                      " Solve that problem, then start Palkeep again."
                : "\rPalkeep could not read the friends file " + path + ", so SAVE will not replace it: the names it holds would be lost. Solve that problem, then start Palkeep again.";
            QCOMPARE(m_program->texts(), QStringList{"Action failed due to error no: 6\rFile operation failed\r" + path + "\r" + diskFull + unsaved});
            QVERIFY(m_program->form->isVisible());

            // Still usable; a save would drop what was not read, so it is refused, saying so.
            m_program->typeAndAdd("Bob");
            QVERIFY(!m_program->list()->findItems("Bob", Qt::MatchExactly).isEmpty());
            m_program->save();
            const QString refused = failing == "close"
                ? "Nothing was saved.\rWhen it started, Palkeep could not read the whole friends file " + path
                    + " (File operation failed: " + diskFull
                    + "). Names read before it stopped: 3. Saving now could drop names it did not read."
                : "Nothing was saved.\rWhen it started, Palkeep could not read the friends file " + path
                    + " (File operation failed: " + diskFull
                    + "), so it cannot tell which names the file holds: saving now could replace them all with the list "
                      "shown here.";
            QCOMPARE(m_program->texts().value(1), refused + "\rSolve that problem, then start Palkeep again.");
            QCOMPARE(readBytes(path), oldFile);
        }
    }

    void aMissingFolderSaysWhereAndWhatToDo()
    {
        m_program = std::make_unique<Program>();
        QVERIFY(QDir(m_program->drive.friendsFolder()).removeRecursively());
        m_program->start({}, false);
        const QString expected = "Action failed due to error no: 4\rFolder not found\r" + m_program->drive.friendsFile()
            + "\r" + QString::fromLatin1(std::strerror(ENOENT))
            + "\rThe gaming service is installed in\r" + m_program->drive.driveC()
            + "/program files/microsoft internet gaming zone\rbut the folder it keeps its friends list in is missing."
              "\rWhat you can do:\r- create the folder "
            + m_program->drive.friendsFolder()
            + "\r- or start Palkeep with the path of the friends file: palkeep FILE"
            + "\rSAVE will not write the friends file in this run either: once its folder is there, start Palkeep"
              " again.";
        QCOMPARE(m_program->texts(), QStringList{expected});

        // The added lines are the box's own text, so a screen reader reads them with the rest.
        const auto box = palkeep::qt::createMessageBox(nullptr, expected);
        QCOMPARE(box->text(), QString(expected).replace('\r', '\n'));
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
