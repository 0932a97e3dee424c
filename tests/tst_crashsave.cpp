// Saves killed at any instant: the friends file is always one whole list.
#include "storage/FriendsStore.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace palkeep;

namespace {

// Slots are filled from 1 because FriendCount is raised before each setSlot; every name is the
// stem, its index and 150 'x's, so listOf(2, "Beta") gives "Beta1xxx…" and "Beta2xxx…", long
// enough that a kill can land in the middle of a write.
FriendTable listOf(int count, const std::string& stem)
{
    FriendTable table;
    for (int i = 1; i <= count; ++i)
        table.setSlot(++table.FriendCount, stem + std::to_string(i) + std::string(150, 'x'));
    return table;
}

// A file that cannot be opened reads as "<missing>", which equals neither saved list, so a
// vanished friends file fails the check below.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

class TestCrashSave : public QObject {
    Q_OBJECT

private slots:
    void killedSavesLeaveOneWholeList()
    {
        QTemporaryDir dir;
        const std::string friendsPath = dir.filePath("Friends.txt").toStdString();
        const std::string tempPath = dir.filePath("tempoo.txt").toStdString();
        // The two lists differ in count and stem, so their saved files differ in both size and
        // bytes, and a torn or mixed file matches neither.
        const FriendTable a = listOf(100, "Alpha");
        const FriendTable b = listOf(60, "Beta");
        // The expected bytes come from real saves, so the check covers the exact on-disk format.
        QCOMPARE(SaveFriends(a, friendsPath, tempPath), std::nullopt);
        const std::string aBytes = contents(friendsPath);
        QCOMPARE(SaveFriends(b, friendsPath, tempPath), std::nullopt);
        const std::string bBytes = contents(friendsPath);

        auto* random = QRandomGenerator::global();
        int sawA = 0;
        int sawB = 0;
        for (int kill = 0; kill < 300; ++kill) {
            const pid_t child = fork();
            QVERIFY(child >= 0);
            // The child alternates b (even n) and a (odd n) forever and never returns; only
            // SIGKILL ends it.
            if (child == 0) {
                for (unsigned n = 0;; ++n)
                    SaveFriends(n % 2 ? a : b, friendsPath, tempPath);
            }
            // A random wait of 0 to 3999 microseconds spreads the kills over every step of a save.
            usleep(random->bounded(4000));
            ::kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status));

            const std::string now = contents(friendsPath);
            QVERIFY2(now == aBytes || now == bBytes, qPrintable(QString("after kill %1: %2 bytes").arg(kill).arg(now.size())));
            (now == aBytes ? sawA : sawB)++;
        }
        qInfo("300 kills survived: %d left list A, %d list B", sawA, sawB);
        // Both lists must have survived some kill; otherwise every kill may have hit the same
        // step.
        QVERIFY(sawA > 0 && sawB > 0);
    }
};

QTEST_APPLESS_MAIN(TestCrashSave)
#include "tst_crashsave.moc"
