// Every file-system call that a load or a save makes is failed in turn, on real files:
// the user is told, the program goes on, and the friends file keeps its bytes.
#include "TestFiles.h"

#include "storage/FileSystem.h"
#include "ui/Form1.h"
#include "ui/MessageBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

#include <cerrno>
#include <memory>

using palkeep::ui::Form1;
namespace fstest = palkeep::fs::testing;

namespace {

// The two files differ only by the "Bob" line that add("Bob") puts at the end, so comparing bytes
// shows which list is on disk.
const QByteArray oldFile = "Ann\r\n\"Smith, John\"\r\nZo\xEB\r\n";
const QByteArray newFile = "Ann\r\n\"Smith, John\"\r\nZo\xEB\r\nBob\r\n";
// A failure message is the text, a decimal error number, a carriage return, then a detail that
// starts with a non-blank character.
const QRegularExpression failureForm("^Action failed due to error no: \\d+\\r\\S.*$");

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WineDrive> m_drive;
    std::unique_ptr<Form1> m_form;
    QStringList m_messages;

    // Each attempt starts from a new drive holding oldFile and a newly loaded form; messages are
    // cleared after the load, so the load's own message is not counted.
    void start()
    {
        m_drive = std::make_unique<WineDrive>();
        writeBytes(m_drive->friendsFile(), oldFile);
        m_form = std::make_unique<Form1>();
        m_form->load();
        m_messages.clear();
    }

    void add(const QString& name)
    {
        m_form->findChild<QLineEdit*>("txtFriend")->setText(name);
        QTest::mouseClick(m_form->findChild<QPushButton*>("cmdAddFriend"), Qt::LeftButton);
    }

    // The cmdExit button is what triggers a save in these tests.
    void save() { QTest::mouseClick(m_form->findChild<QPushButton*>("cmdExit"), Qt::LeftButton); }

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
        fstest::startCounting();
        action();
        const int calls = int(fstest::calls().size());
        fstest::stopCounting();
        return calls;
    }

private slots:
    void initTestCase()
    {
        silencePlatformNotices();
        palkeep::ui::setMessageObserver([this](const QString& text) { m_messages << text; });
    }

    void cleanup()
    {
        fstest::stopCounting();
        m_form.reset();
        m_drive.reset();
    }

    void everySaveCallCanFail_data() { errors_data(); }

    void everySaveCallCanFail()
    {
        QFETCH(int, error);
        start();
        add("Bob");
        // This run with no failure also shows that a plain save leaves newFile on disk.
        const int calls = countCalls([this] { save(); });
        QVERIFY2(calls >= 6, "a save opens, writes, flushes, closes, renames and flushes the folder");
        QCOMPARE(readBytes(m_drive->friendsFile()), newFile);

        // failAt is 1-based: the failAt-th call fails with `error`, so made.at(failAt - 1) names
        // the call that failed.
        for (int failAt = 1; failAt <= calls; ++failAt) {
            start();
            add("Bob");
            fstest::startCounting(failAt, error);
            save();
            const std::vector<std::string> made = fstest::calls();
            fstest::stopCounting();
            const QString failed = QString::fromStdString(made.at(failAt - 1));
            const QString context = QString("call %1 (%2)").arg(failAt).arg(failed);

            QVERIFY2(m_messages.size() == 1 && failureForm.match(m_messages[0]).hasMatch(), qPrintable(context));
            // Only a failure after the rename can leave the new list in place.
            const bool renamed = std::find(made.begin(), made.end() - 1, "rename") != made.end() - 1;
            QVERIFY2(readBytes(m_drive->friendsFile()) == (renamed ? newFile : oldFile), qPrintable(context));
            // A scratch file may be left behind, but only holding the whole new list.
            if (QFile::exists(m_drive->tempFile()))
                QVERIFY2(readBytes(m_drive->tempFile()) == newFile, qPrintable(context + ": half-written scratch file"));

            // The retry runs with no failure injected: no second message, newFile on disk and no
            // scratch file.
            save();
            QVERIFY2(m_messages.size() == 1, qPrintable(context + ": the retry failed"));
            QCOMPARE(readBytes(m_drive->friendsFile()), newFile);
            QVERIFY(!QFile::exists(m_drive->tempFile()));
        }
    }

    void everyLoadCallCanFail_data() { errors_data(); }

    void everyLoadCallCanFail()
    {
        QFETCH(int, error);
        m_drive = std::make_unique<WineDrive>();
        writeBytes(m_drive->friendsFile(), oldFile);
        // A throwaway form does the counting, so m_form is not touched.
        const int calls = countCalls([] { Form1().load(); });
        QVERIFY2(calls >= 5, "a load opens and closes twice and reads");

        for (int failAt = 1; failAt <= calls; ++failAt) {
            const QString context = QString("call %1").arg(failAt);
            m_messages.clear();
            // The drive is set up once, because a failed load must leave the friends file
            // unchanged.
            m_form = std::make_unique<Form1>();
            fstest::startCounting(failAt, error);
            m_form->load();
            fstest::stopCounting();

            QVERIFY2(m_messages.size() == 1 && failureForm.match(m_messages[0]).hasMatch(), qPrintable(context));
            QVERIFY(m_form->isVisible());
            QCOMPARE(readBytes(m_drive->friendsFile()), oldFile);

            // Still usable; a save would drop what was not read, so it is refused.
            add("Bob");
            QVERIFY(!m_form->findChild<QListWidget*>("lstFriend")->findItems("Bob", Qt::MatchExactly).isEmpty());
            // The refused save is the second message, and the file still holds oldFile.
            save();
            QCOMPARE(m_messages.size(), 2);
            QCOMPARE(readBytes(m_drive->friendsFile()), oldFile);
        }
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
