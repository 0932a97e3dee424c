// Every file-system call that a load or a save makes is failed in turn, on real files:
// the user is told, the program goes on, and the friends file keeps its bytes.
#include "Program.h"

#include "storage/FileSystem.h"

#include <QRegularExpression>

#include <cerrno>
#include <memory>

namespace fstest = palkeep::fs::testing;

namespace {

const QByteArray oldFile = "Ann\r\n\"Smith, John\"\r\nZo\xEB\r\n";
const QByteArray newFile = "Ann\r\n\"Smith, John\"\r\nZo\xEB\r\nBob\r\n";
const QRegularExpression failureForm("^Action failed due to error no: \\d+\\r\\S.*$");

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

    static void errors_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("no space left") << ENOSPC;
        QTest::newRow("access refused") << EACCES;
        QTest::newRow("I/O error") << EIO;
    }

    // How many calls the action makes when nothing fails.
    template <typename Action>
    static int countCalls(Action action)
    {
        fstest::startRecording();
        action();
        const int calls = int(fstest::calls().size());
        fstest::stopRecording();
        return calls;
    }

    QStringList scratchFiles() const
    {
        QStringList all = QDir(m_program->drive.friendsFolder()).entryList(QDir::Files | QDir::Hidden);
        all.removeOne("Friends.txt");
        return all;
    }

private slots:
    void initTestCase() { silencePlatformNotices(); }

    void cleanup()
    {
        fstest::stopRecording();
        m_program.reset();
    }

    void everySaveCallCanFail_data() { errors_data(); }

    void everySaveCallCanFail()
    {
        QFETCH(int, error);
        startAndAddBob();
        const int calls = countCalls([this] { m_program->save(); });
        QVERIFY2(calls >= 6, "a save creates, writes, flushes, closes, renames and flushes the folder");
        QCOMPARE(readBytes(m_program->drive.friendsFile()), newFile);

        for (int failAt = 1; failAt <= calls; ++failAt) {
            startAndAddBob();
            fstest::startRecording(failAt, fstest::Fault::Fail, error);
            m_program->save();
            const std::vector<fstest::Call> made = fstest::calls();
            fstest::stopRecording();
            const QString failed = QString::fromStdString(made.at(failAt - 1).name);
            const QString context = QString("call %1 (%2)").arg(failAt).arg(failed);

            QVERIFY2(m_program->messages.size() == 1 && failureForm.match(m_program->texts()[0]).hasMatch(), qPrintable(context));
            // Only a failure after the rename can leave the new list in place.
            const bool renamed = std::any_of(made.begin(), made.begin() + failAt - 1,
                                             [](const fstest::Call& c) { return c.name == "replace"; });
            QVERIFY2(readBytes(m_program->drive.friendsFile()) == (renamed ? newFile : oldFile), qPrintable(context));
            QVERIFY2(scratchFiles().isEmpty(), qPrintable(context + ": scratch file left behind"));

            m_program->save();
            QVERIFY2(m_program->messages.size() == 1, qPrintable(context + ": the retry failed"));
            QCOMPARE(readBytes(m_program->drive.friendsFile()), newFile);
            QVERIFY(scratchFiles().isEmpty());
        }
    }

    void everyLoadCallCanFail_data() { errors_data(); }

    void everyLoadCallCanFail()
    {
        QFETCH(int, error);
        m_program = std::make_unique<Program>();
        writeBytes(m_program->drive.friendsFile(), oldFile);
        const int calls = countCalls([this] { m_program->start({}, false); });
        QVERIFY2(calls >= 5, "a load opens and closes twice and reads");

        for (int failAt = 1; failAt <= calls; ++failAt) {
            const QString context = QString("call %1").arg(failAt);
            m_program->messages.clear();
            fstest::startRecording(failAt, fstest::Fault::Fail, error);
            m_program->start({}, false);
            fstest::stopRecording();

            QVERIFY2(m_program->messages.size() == 1 && failureForm.match(m_program->texts()[0]).hasMatch(), qPrintable(context));
            QVERIFY(m_program->form->isVisible());
            QCOMPARE(readBytes(m_program->drive.friendsFile()), oldFile);

            // Still usable; a save would drop what was not read, so it is refused.
            m_program->typeAndAdd("Bob");
            QVERIFY(!m_program->list()->findItems("Bob", Qt::MatchExactly).isEmpty());
            m_program->save();
            QCOMPARE(m_program->messages.size(), 2);
            QCOMPARE(readBytes(m_program->drive.friendsFile()), oldFile);
        }
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
