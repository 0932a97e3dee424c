// Files no one wrote for palkeep: huge, full of commas or NUL bytes, or out of reach.
#include "Program.h"

#include "storage/FriendsStore.h"

#include <QElapsedTimer>

#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>


namespace {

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
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        _exit(action());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Program> m_program;

    QStringList messages() const { return m_program->texts(); }

private slots:
    void initTestCase() { silencePlatformNotices(); }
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

        QCOMPARE(messages(), QStringList{"You currently have 1 friends."});
        QCOMPARE(m_program->form->table().FriendCount, 1);
        QCOMPARE(m_program->form->table().slot(1)->size(), std::size_t(size));
        QCOMPARE(shown, "Z" + QString(999, 'a') + QChar(0x2026));
        QVERIFY(!m_program->form->isVisible());
        QVERIFY2(growth < 6, "memory should stay within a few times the file's size");
    }

    void aMillionCommasStopsAtOneHundred()
    {
        m_program->start(QByteArray(1'000'000, ','));
        QCOMPARE(messages(), QStringList{"Action failed due to error no: 1\rIndex out of range"});
        QCOMPARE(m_program->list()->count(), 100);
    }

    void nulBytesAreKept()
    {
        m_program->start(QByteArray("A\0B\r\n\0\r\n,\0", 10));
        QCOMPARE(messages(), QStringList{"You currently have 4 friends."});
        QCOMPARE(m_program->list()->item(0)->text(), QString::fromUtf16(u"A\0B", 3));
        QVERIFY(!m_program->form->table().slot(3).has_value());
        QCOMPARE(*m_program->form->table().slot(4), std::string("\0", 1));
    }

    void aFolderInPlaceOfTheFileIsReported()
    {
        QVERIFY(QDir().mkpath(m_program->drive.friendsFile()));
        m_program->start({}, false);
        QCOMPARE(messages(), QStringList{"Action failed due to error no: 6\rFile operation failed"});
        QVERIFY(m_program->form->isVisible());
    }

    // Real refusals from the file system, as a user without rights meets them.
    void refusedAccessIsReported()
    {
        QFile::setPermissions(m_program->drive.driveC() + "/..", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                            | QFile::ReadOther | QFile::ExeOther);
        writeBytes(m_program->drive.friendsFile(), "Ann\r\n");
        const std::string friendsPath = m_program->drive.friendsFile().toStdString();

        QFile::setPermissions(m_program->drive.friendsFile(), QFile::WriteOwner);
        palkeep::FriendTable table;
        const int loadFailure = runAsNobody([&] {
            const auto failure = palkeep::LoadFriends(table, friendsPath, {}).failure;
            return failure ? palkeep::failureNumber(failure->kind) : 0;
        });
        QCOMPARE(loadFailure, palkeep::failureNumber(palkeep::FailureKind::AccessRefused));

        QFile::setPermissions(m_program->drive.friendsFile(), QFile::ReadOwner | QFile::ReadOther);
        QFile::setPermissions(m_program->drive.friendsFolder(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(m_program->drive.driveC(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        const int saveFailure = runAsNobody([&] {
            palkeep::FriendTable newList;
            newList.setSlot(++newList.FriendCount, std::string("Bob"));
            const auto failure = palkeep::SaveFriends(newList, friendsPath);
            return failure ? palkeep::failureNumber(failure->kind) : 0;
        });
        QFile::setPermissions(m_program->drive.driveC(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(m_program->drive.friendsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(saveFailure, palkeep::failureNumber(palkeep::FailureKind::AccessRefused));
        QCOMPARE(readBytes(m_program->drive.friendsFile()), QByteArray("Ann\r\n"));
    }
};

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
