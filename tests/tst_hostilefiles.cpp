// Files no one wrote for palkeep: huge, full of commas or NUL bytes, or out of reach.
#include "TestFiles.h"

#include "storage/FriendsStore.h"
#include "ui/Form1.h"
#include "ui/MessageBox.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using palkeep::ui::Form1;

namespace {

// ru_maxrss is a high-water mark that never falls, so a reading taken later in the process also
// includes the peaks of earlier tests.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs `action` in a child process that has given up root, and returns its exit code.
template <typename Action>
int runAsNobody(Action action)
{
    // The identity change happens only in the forked child; the test process keeps its own rights.
    const pid_t child = fork();
    if (child == 0) {
        // The group is changed before the user, since after setuid the process can no longer
        // change its group; if either change fails, the child exits with 100 instead of running
        // the action as root.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        _exit(action());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // -1 when the child ended by a signal rather than by exiting.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WineDrive> m_drive;
    std::unique_ptr<Form1> m_form;
    QStringList m_messages;

    QListWidget* list() const { return m_form->findChild<QListWidget*>("lstFriend"); }

    void start(const QByteArray& file)
    {
        writeBytes(m_drive->friendsFile(), file);
        m_form = std::make_unique<Form1>();
        m_form->load();
    }

private slots:
    void initTestCase()
    {
        silencePlatformNotices();
        palkeep::ui::setMessageObserver([this](const QString& text) { m_messages << text; });
    }

    void init()
    {
        m_drive = std::make_unique<WineDrive>();
        m_messages.clear();
    }

    void cleanup()
    {
        m_form.reset();
        m_drive.reset();
    }

    // Runs first, while the process is still small, so the peak it reads is this load's.
    void aHugeOneLineFileIsOneName()
    {
        // 64 MiB is 67,108,864 bytes with no line break, so the whole file is one name.
        const qsizetype size = 64 * 1024 * 1024;
        {
            // Written a mebibyte at a time, so the test's own buffer does not set the peak.
            QFile file(m_drive->friendsFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray chunk(1024 * 1024, 'a');
            for (qsizetype written = 0; written < size; written += chunk.size()) {
                // Only the very first byte is 'Z', so the shown text can be checked to start at
                // the name's beginning.
                chunk[0] = written == 0 ? 'Z' : 'a';
                QCOMPARE(file.write(chunk), chunk.size());
            }
        }

        const long before = peakKiB();
        QElapsedTimer timer;
        timer.start();
        m_form = std::make_unique<Form1>();
        m_form->load();
        // Pending events are handled inside the timed span, so the time includes showing the list.
        QApplication::processEvents();
        const qint64 loadMs = timer.elapsed();
        const QString shown = list()->item(0)->text();
        QTest::mouseClick(m_form->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        const qint64 closedMs = timer.elapsed();
        // Peak growth in bytes divided by the file size: a rise of 128 MiB gives 2.0.
        const double growth = (peakKiB() - before) * 1024.0 / size;
        qInfo("64 MiB one-line file: shown in %lld ms, closed at %lld ms, peak memory grew by %.1f times the file",
              loadMs, closedMs, growth);

        QCOMPARE(m_messages, QStringList{"You currently have 1 friends."});
        QCOMPARE(m_form->table().FriendCount, 1);
        QCOMPARE(m_form->table().slot(1)->size(), std::size_t(size));
        // The list shows the first 1000 characters, "Z" and 999 'a', followed by an ellipsis
        // (U+2026).
        QCOMPARE(shown, "Z" + QString(999, 'a') + QChar(0x2026));
        QVERIFY(!m_form->isVisible());
        QVERIFY2(growth < 6, "memory should stay within a few times the file's size");
    }

    void aMillionCommasStopsAtOneHundred()
    {
        // Reading stops at 100 names with failure number 1, and the 100 names read are still
        // listed.
        start(QByteArray(1'000'000, ','));
        QCOMPARE(m_messages, QStringList{"Action failed due to error no: 1\rIndex out of range"});
        QCOMPARE(list()->count(), 100);
    }

    void nulBytesAreKept()
    {
        // The ten bytes are "A\0B", CR LF, "\0", CR LF, ",", "\0": slot 1 is "A\0B", slot 2 "\0",
        // slot 3 (empty, before the comma) has no value and slot 4 is "\0".
        start(QByteArray("A\0B\r\n\0\r\n,\0", 10));
        QCOMPARE(m_messages, QStringList{"You currently have 4 friends."});
        QCOMPARE(list()->item(0)->text(), QString::fromUtf16(u"A\0B", 3));
        QVERIFY(!m_form->table().slot(3).has_value());
        QCOMPARE(*m_form->table().slot(4), std::string("\0", 1));
    }

    void aFolderInPlaceOfTheFileIsReported()
    {
        // A directory is created where the friends file should be, so opening it fails with number
        // 6.
        QVERIFY(QDir().mkpath(m_drive->friendsFile()));
        m_form = std::make_unique<Form1>();
        m_form->load();
        QCOMPARE(m_messages, QStringList{"Action failed due to error no: 6\rFile operation failed"});
        QVERIFY(m_form->isVisible());
    }

    // Real refusals from the file system, as a user without rights meets them.
    void refusedAccessIsReported()
    {
        // The parent of drive C is opened to others for read and search, so the unprivileged child
        // can reach the files.
        QFile::setPermissions(m_drive->driveC() + "/..", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                            | QFile::ReadOther | QFile::ExeOther);
        writeBytes(m_drive->friendsFile(), "Ann\r\n");
        const std::string friendsPath = m_drive->friendsFile().toStdString();

        // With only write permission for the owner, the child, running as another user, has no
        // access at all and must get AccessRefused.
        QFile::setPermissions(m_drive->friendsFile(), QFile::WriteOwner);
        palkeep::FriendTable table;
        const int loadFailure = runAsNobody([&] {
            const auto failure = palkeep::LoadFriends(table, friendsPath, {}).failure;
            return failure ? palkeep::failureNumber(*failure) : 0;
        });
        QCOMPARE(loadFailure, palkeep::failureNumber(palkeep::FailureKind::AccessRefused));

        // The file and both folders become read-only for everyone, so the save can neither create
        // its scratch file nor replace the friends file.
        QFile::setPermissions(m_drive->friendsFile(), QFile::ReadOwner | QFile::ReadOther);
        QFile::setPermissions(m_drive->friendsFolder(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(m_drive->driveC(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        const int saveFailure = runAsNobody([&] {
            palkeep::FriendTable newList;
            newList.setSlot(++newList.FriendCount, std::string("Bob"));
            const auto failure = palkeep::SaveFriends(newList, friendsPath, m_drive->tempFile().toStdString());
            return failure ? palkeep::failureNumber(*failure) : 0;
        });
        // Write permission is restored before the checks, so the drive can still be removed in
        // cleanup if a check fails.
        QFile::setPermissions(m_drive->driveC(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(m_drive->friendsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(saveFailure, palkeep::failureNumber(palkeep::FailureKind::AccessRefused));
        // The refused save leaves the old contents in place.
        QCOMPARE(readBytes(m_drive->friendsFile()), QByteArray("Ann\r\n"));
    }
};

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
