// Loading and saving the real friends file in a temporary drive C, and where that file is.
#include "Tables.h"
#include "TestFiles.h"

#include "storage/FriendsStore.h"
#include "storage/WindowsPath.h"

#include <unistd.h>

using namespace palkeep;

Q_DECLARE_METATYPE(std::optional<FailureKind>)

namespace {

std::string local(const QString& path)
{
    return path.toStdString();
}

std::optional<FailureKind> kindOf(const std::optional<Failure>& failure)
{
    return failure ? std::optional(failure->kind) : std::nullopt;
}

} // namespace

class TestFriendsStore : public QObject {
    Q_OBJECT

private slots:
    void missingFileIsCreatedEmpty()
    {
        WineDrive drive;
        FriendTable table;
        bool shown = false;
        const LoadResult result = LoadFriends(table, local(drive.friendsFile()), [&] { shown = true; });
        QVERIFY(result.complete());
        QCOMPARE(table.FriendCount, 0);
        QVERIFY(!shown);
        QVERIFY(QFile::exists(drive.friendsFile()));
        QCOMPARE(readBytes(drive.friendsFile()), QByteArray());
    }

    void loadsEveryFieldInOrder()
    {
        WineDrive drive;
        writeBytes(drive.friendsFile(), "Ann\r\nSmith, John\r\n\"Doe, Jane\"");
        FriendTable table;
        int shown = 0;
        int countWhenShown = -1;
        const LoadResult result = LoadFriends(table, local(drive.friendsFile()), [&] {
            ++shown;
            countWhenShown = table.FriendCount;
        });
        QVERIFY(result.complete());
        QCOMPARE(shown, 1);
        QCOMPARE(countWhenShown, 0); // the window shows before the first field is read
        QCOMPARE(table.FriendCount, 4);
        QCOMPARE(*table.slot(2), std::string("Smith"));
        QCOMPARE(*table.slot(3), std::string("John"));
        QCOMPARE(*table.slot(4), std::string("Doe, Jane"));
    }

    void moreThanOneHundredFieldsStopsAtOneHundred()
    {
        WineDrive drive;
        writeBytes(drive.friendsFile(), numberedNames(120));
        FriendTable table;
        const LoadResult result = LoadFriends(table, local(drive.friendsFile()), {});
        QCOMPARE(kindOf(result.failure), std::optional(FailureKind::IndexOutOfRange));
        QCOMPARE(table.FriendCount, 100);
        QCOMPARE(*table.slot(100), std::string("Friend100"));
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<std::optional<FailureKind>>("failure");

        QTest::newRow("folder missing") << "no-folder" << std::optional(FailureKind::FolderNotFound);
        QTest::newRow("friends file is a folder") << "file-is-folder" << std::optional(FailureKind::OtherFileFailure);
        QTest::newRow("part of the path is a file") << "path-through-file" << std::optional(FailureKind::FolderNotFound);
    }

    void loadFailures()
    {
        QFETCH(QString, setup);
        QFETCH(std::optional<FailureKind>, failure);

        WineDrive drive;
        QString path = drive.friendsFile();
        if (setup == "no-folder") {
            QVERIFY(QDir(drive.friendsFolder()).removeRecursively());
        } else if (setup == "file-is-folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            writeBytes(drive.friendsFolder() + "/plain", "x");
            path = drive.friendsFolder() + "/plain/Friends.txt";
        }
        FriendTable table;
        const LoadResult result = LoadFriends(table, local(path), {});
        QCOMPARE(kindOf(result.failure), failure);
        QCOMPARE(table.FriendCount, 0);
    }

    void unreadableFileIsRefused()
    {
        if (geteuid() == 0)
            QSKIP("root reads every file");
        WineDrive drive;
        writeBytes(drive.friendsFile(), "Ann\r\n");
        QFile::setPermissions(drive.friendsFile(), QFile::WriteOwner);
        FriendTable table;
        QCOMPARE(kindOf(LoadFriends(table, local(drive.friendsFile()), {}).failure), std::optional(FailureKind::AccessRefused));
    }

    void saveReplacesTheFileAndRemovesTheTemporaryOne()
    {
        WineDrive drive;
        writeBytes(drive.friendsFile(), "Old\r\n");
        const FriendTable table = tableOf({"Ann", "", " Bob "});
        QVERIFY(!SaveFriends(table, local(drive.friendsFile())));
        QCOMPARE(readBytes(drive.friendsFile()), QByteArray("Ann\r\n\r\n\" Bob \"\r\n"));
        QCOMPARE(QDir(drive.friendsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Friends.txt"});

        // A second save writes the same bytes again.
        QVERIFY(!SaveFriends(table, local(drive.friendsFile())));
        QCOMPARE(readBytes(drive.friendsFile()), QByteArray("Ann\r\n\r\n\" Bob \"\r\n"));
    }

    void savingAnEmptyTableGivesAnEmptyFile()
    {
        WineDrive drive;
        writeBytes(drive.friendsFile(), "Old\r\n");
        QVERIFY(!SaveFriends(FriendTable(), local(drive.friendsFile())));
        QCOMPARE(readBytes(drive.friendsFile()), QByteArray());
    }

    void saveLoadRoundTripsEveryByte()
    {
        WineDrive drive;
        QByteArray name = "a";
        for (int b = 1; b < 256; ++b) {
            if (b != ',' && b != '\r' && b != '\n')
                name += char(b);
        }
        QVERIFY(!SaveFriends(tableOf({"x"}), local(drive.friendsFile())));
        FriendTable table;
        table.setSlot(++table.FriendCount, name.toStdString());
        QVERIFY(!SaveFriends(table, local(drive.friendsFile())));
        FriendTable loaded;
        QVERIFY(LoadFriends(loaded, local(drive.friendsFile()), {}).complete());
        QCOMPARE(loaded.FriendCount, 1);
        QCOMPARE(QByteArray::fromStdString(*loaded.slot(1)), name);
    }

    // Each way a save can fail leaves the old friends file as it was, and no scratch file.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<std::optional<FailureKind>>("failure");

        QTest::newRow("rename fails") << "friends-is-folder" << std::optional(FailureKind::OtherFileFailure);
        QTest::newRow("folder removed") << "no-folder" << std::optional(FailureKind::FolderNotFound);
    }

    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, setup);
        QFETCH(std::optional<FailureKind>, failure);

        WineDrive drive;
        QString friendsPath = drive.friendsFile();
        if (setup == "friends-is-folder") {
            friendsPath = drive.friendsFolder() + "/Taken";
            QVERIFY(QDir().mkpath(friendsPath + "/inside"));
        } else {
            QVERIFY(QDir(drive.friendsFolder()).removeRecursively());
        }

        const auto result = SaveFriends(tableOf({"New"}), local(friendsPath));
        QCOMPARE(kindOf(result), failure);
        const QStringList left = QDir(drive.friendsFolder()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    }

    void readOnlyFolderIsReported()
    {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders; the fault-injection suite covers refused access");
        WineDrive drive;
        writeBytes(drive.friendsFile(), "Old\r\n");
        QFile::setPermissions(drive.driveC(), QFile::ReadOwner | QFile::ExeOwner);
        const auto failure = SaveFriends(tableOf({"New"}), local(drive.friendsFile()));
        QFile::setPermissions(drive.driveC(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(failure);
        QCOMPARE(failure->kind, FailureKind::AccessRefused);
        QCOMPARE(readBytes(drive.friendsFile()), QByteArray("Old\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestFriendsStore)
#include "tst_friendsstore.moc"
