// Saves killed at any instant: the friends file is always one whole list.
#include "TestFiles.h"

#include "storage/FriendsStore.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace palkeep;

namespace {

FriendTable listOf(int count, const std::string& stem)
{
    FriendTable table;
    for (int i = 1; i <= count; ++i)
        table.setSlot(++table.FriendCount, stem + std::to_string(i) + std::string(150, 'x'));
    return table;
}

} // namespace

class TestCrashSave : public QObject {
    Q_OBJECT

private slots:
    void killedSavesLeaveOneWholeList()
    {
        QTemporaryDir dir;
        const QString friendsFile = dir.filePath("Friends.txt");
        const std::string friendsPath = friendsFile.toStdString();
        const FriendTable a = listOf(100, "Alpha");
        const FriendTable b = listOf(60, "Beta");
        QVERIFY(!SaveFriends(a, friendsPath));
        const QByteArray aBytes = readBytes(friendsFile);
        QVERIFY(!SaveFriends(b, friendsPath));
        const QByteArray bBytes = readBytes(friendsFile);

        // Kill moments follow this machine's own save time, so a slow disk or a busy CI
        // runner still sees kills early, midway and late in a save.
        std::vector<qint64> took;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            SaveFriends(i % 2 ? a : b, friendsPath);
            took.push_back(timer.nsecsElapsed() / 1000);
        }
        std::sort(took.begin(), took.end());
        const quint32 saveMicros = quint32(std::max<qint64>(took[2], 50));

        auto* random = QRandomGenerator::global();
        int sawA = 0;
        int sawB = 0;
        for (int kill = 0; kill < 300; ++kill) {
            int done[2];
            QCOMPARE(pipe(done), 0);
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(done[0]);
                for (unsigned n = 0;; ++n) {
                    SaveFriends(n % 2 ? a : b, friendsPath);
                    (void)!::write(done[1], "s", 1);
                }
            }
            ::close(done[1]);
            // One or two whole saves first, so either list may be the one being replaced.
            char tick;
            for (int saves = int(random->bounded(1, 3)); saves > 0; --saves)
                QCOMPARE(::read(done[0], &tick, 1), ssize_t(1));
            usleep(random->bounded(saveMicros * 3 / 2));
            ::kill(child, SIGKILL);
            ::close(done[0]);
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status));

            const QByteArray now = readBytes(friendsFile);
            QVERIFY2(now == aBytes || now == bBytes, qPrintable(QString("after kill %1: %2 bytes").arg(kill).arg(now.size())));
            (now == aBytes ? sawA : sawB)++;
        }
        qInfo("300 kills survived (a save takes about %u us here): %d left list A, %d list B", saveMicros, sawA, sawB);
        QVERIFY(sawA > 0 && sawB > 0);
    }
};

QTEST_APPLESS_MAIN(TestCrashSave)
#include "tst_crashsave.moc"
