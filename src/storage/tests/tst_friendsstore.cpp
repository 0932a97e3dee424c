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
        QCOMPARE(result.failure, std::optional(FailureKind::IndexOutOfRange));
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
        QCOMPARE(result.failure, failure);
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
        QCOMPARE(LoadFriends(table, local(drive.friendsFile()), {}).failure, std::optional(FailureKind::AccessRefused));
    }

    void saveReplacesTheFileAndRemovesTheTemporaryOne()
    {
        WineDrive drive;
        writeBytes(drive.friendsFile(), "Old\r\n");
        const FriendTable table = tableOf({"Ann", "", " Bob "});
        QCOMPARE(SaveFriends(table, local(drive.friendsFile()), local(drive.tempFile())), std::nullopt);
        QCOMPARE(readBytes(drive.friendsFile()), QByteArray("Ann\r\n\r\n\" Bob \"\r\n"));
        QVERIFY(!QFile::exists(drive.tempFile()));

        // A second save writes the same bytes again.
        QCOMPARE(SaveFriends(table, local(drive.friendsFile()), local(drive.tempFile())), std::nullopt);
        QCOMPARE(readBytes(drive.friendsFile()), QByteArray("Ann\r\n\r\n\" Bob \"\r\n"));
    }

    void savingAnEmptyTableGivesAnEmptyFile()
    {
        WineDrive drive;
        writeBytes(drive.friendsFile(), "Old\r\n");
        QCOMPARE(SaveFriends(FriendTable(), local(drive.friendsFile()), local(drive.tempFile())), std::nullopt);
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
        QCOMPARE(SaveFriends(tableOf({"x"}), local(drive.friendsFile()), local(drive.tempFile())), std::nullopt);
        FriendTable table;
        table.setSlot(++table.FriendCount, name.toStdString());
        QCOMPARE(SaveFriends(table, local(drive.friendsFile()), local(drive.tempFile())), std::nullopt);
        FriendTable loaded;
        QVERIFY(LoadFriends(loaded, local(drive.friendsFile()), {}).complete());
        QCOMPARE(loaded.FriendCount, 1);
        QCOMPARE(QByteArray::fromStdString(*loaded.slot(1)), name);
    }

    // Each way a save can fail leaves the old friends file as it was.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<std::optional<FailureKind>>("failure");
        QTest::addColumn<bool>("tempLeft");

        QTest::newRow("temporary file cannot be created") << "temp-is-folder" << std::optional(FailureKind::OtherFileFailure) << false;
        QTest::newRow("rename fails") << "friends-is-folder" << std::optional(FailureKind::OtherFileFailure) << true;
        QTest::newRow("folder removed") << "no-folder" << std::optional(FailureKind::FolderNotFound) << true;
    }

    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, setup);
        QFETCH(std::optional<FailureKind>, failure);
        QFETCH(bool, tempLeft);

        WineDrive drive;
        QString friendsPath = drive.friendsFile();
        if (setup == "temp-is-folder") {
            writeBytes(friendsPath, "Old\r\n");
            QVERIFY(QDir().mkpath(drive.tempFile()));
        } else if (setup == "friends-is-folder") {
            friendsPath = drive.friendsFolder() + "/Taken";
            QVERIFY(QDir().mkpath(friendsPath + "/inside"));
        } else {
            QVERIFY(QDir(drive.friendsFolder()).removeRecursively());
        }

        QCOMPARE(SaveFriends(tableOf({"New"}), local(friendsPath), local(drive.tempFile())), failure);
        if (setup == "temp-is-folder")
            QCOMPARE(readBytes(friendsPath), QByteArray("Old\r\n"));
        // A complete temporary file stays where the user can find the list.
        QCOMPARE(QFileInfo(drive.tempFile()).isFile(), tempLeft);
        if (tempLeft)
            QCOMPARE(readBytes(drive.tempFile()), QByteArray("New\r\n"));
    }

    void readOnlyFolderIsReported()
    {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders; the fault-injection suite covers refused access");
        WineDrive drive;
        writeBytes(drive.friendsFile(), "Old\r\n");
        QFile::setPermissions(drive.driveC(), QFile::ReadOwner | QFile::ExeOwner);
        const auto failure = SaveFriends(tableOf({"New"}), local(drive.friendsFile()), local(drive.tempFile()));
        QFile::setPermissions(drive.driveC(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(failure, std::optional(FailureKind::AccessRefused));
        QCOMPARE(readBytes(drive.friendsFile()), QByteArray("Old\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestFriendsStore)
#include "tst_friendsstore.moc"
