// The friend table and the two edits, without any window.
#include "Tables.h"

#include "friends/Cp1252.h"
#include "friends/Failure.h"
#include "friends/FriendEdits.h"
#include "storage/FriendsFile.h"

#include <QRandomGenerator>
#include <QTest>

using namespace palkeep;

Q_DECLARE_METATYPE(AddOutcome)

class TestFriendList : public QObject {
    Q_OBJECT

private slots:
    void freshTableIsEmpty()
    {
        const FriendTable table;
        QCOMPARE(table.FriendCount, 0);
        for (int k = 1; k <= 100; ++k)
            QVERIFY(!table.slot(k).has_value());
    }

    void slotsOutsideTheTableFail()
    {
        FriendTable table;
        for (const int k : {0, -1, 101}) {
            try {
                table.setSlot(k, std::string("x"));
                QFAIL("setSlot accepted a slot outside 1..100");
            } catch (const FailureError& failure) {
                QCOMPARE(failure.kind(), FailureKind::IndexOutOfRange);
            }
            QVERIFY_THROWS_EXCEPTION(FailureError, table.slot(k));
        }
        QVERIFY(!table.slot(100).has_value());
    }

    void entriesCompareExactly()
    {
        QVERIFY(entryEquals(std::nullopt, ""));
        QVERIFY(!entryEquals(std::nullopt, " "));
        QVERIFY(entryEquals(std::string("Bob"), "Bob"));
        QVERIFY(!entryEquals(std::string("Bob"), "bob"));
        QVERIFY(!entryEquals(std::string("Bob "), "Bob"));
    }

    void failureMessagesHaveTheFixedForm()
    {
        QCOMPARE(failureMessage(FailureKind::IndexOutOfRange), std::string("Action failed due to error no: 1\rIndex out of range"));
        QCOMPARE(failureMessage(FailureKind::OtherFileFailure), std::string("Action failed due to error no: 6\rFile operation failed"));
    }

    void codePageRoundTripsEveryByte()
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t ch = cp1252::toUnicode(static_cast<unsigned char>(b));
            QCOMPARE(cp1252::fromUnicode(ch), std::optional<unsigned char>(static_cast<unsigned char>(b)));
        }
        QCOMPARE(cp1252::toUnicode(0xE9), u'é');
        QCOMPARE(cp1252::toUnicode(0x80), u'€');
        for (const int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            QCOMPARE(int(cp1252::toUnicode(static_cast<unsigned char>(undefined))), undefined);
        QVERIFY(!cp1252::fromUnicode(0x80).has_value()); // byte 0x80 is the euro sign, not U+0080
        QVERIFY(!cp1252::fromUnicode(0x0100).has_value());
    }

    void addFriend_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<AddOutcome>("outcome");
        QTest::addColumn<QByteArray>("stored");

        QTest::newRow("plain") << "Bob" << AddOutcome::Added << QByteArray("Bob");
        QTest::newRow("spaces around") << "  Bob Ray  " << AddOutcome::Added << QByteArray("Bob Ray");
        QTest::newRow("tab kept") << "\tBob\t" << AddOutcome::Added << QByteArray("\tBob\t");
        QTest::newRow("spaces only") << "   " << AddOutcome::Added << QByteArray("");
        QTest::newRow("accented") << "Zoë €" << AddOutcome::Added << QByteArray("Zo\xEB \x80");
        QTest::newRow("quote inside") << "Bo\"b\"" << AddOutcome::Added << QByteArray("Bo\"b\"");
        QTest::newRow("number sign marker") << "#NULL#" << AddOutcome::Added << QByteArray("#NULL#");
        QTest::newRow("empty") << "" << AddOutcome::BoxEmpty << QByteArray();
        QTest::newRow("comma") << "Smith, John" << AddOutcome::HasComma << QByteArray();
        QTest::newRow("leading quote") << "  \"Bob" << AddOutcome::StartsWithQuote << QByteArray();
        QTest::newRow("line feed") << "Bob\nRay" << AddOutcome::HasLineBreak << QByteArray();
        QTest::newRow("carriage return") << "Bob\r" << AddOutcome::HasLineBreak << QByteArray();
        QTest::newRow("outside code page") << "Łukasz" << AddOutcome::HasUnsupportedCharacter << QByteArray();
        QTest::newRow("emoji") << QString::fromUtf8("Bob \xF0\x9F\x98\x80") << AddOutcome::HasUnsupportedCharacter << QByteArray();
    }

    void addFriend()
    {
        QFETCH(QString, typed);
        QFETCH(AddOutcome, outcome);
        QFETCH(QByteArray, stored);

        FriendTable table = tableOf({"Ann"});
        QCOMPARE(AddFriend(table, typed.toStdU16String()), outcome);
        if (outcome == AddOutcome::Added) {
            QCOMPARE(table.FriendCount, 2);
            QCOMPARE(QByteArray::fromStdString(std::string(textForm(table.slot(2)))), stored);
        } else {
            QCOMPARE(table.FriendCount, 1);
            QVERIFY(!table.slot(2).has_value());
        }
    }

    void addStopsAtOneHundred()
    {
        FriendTable table;
        for (int i = 0; i < 99; ++i)
            QCOMPARE(AddFriend(table, u"x"), AddOutcome::Added);
        QCOMPARE(AddFriend(table, u"last"), AddOutcome::Added);
        QCOMPARE(table.FriendCount, 100);
        QCOMPARE(AddFriend(table, u"one too many"), AddOutcome::TableFull);
        QCOMPARE(AddFriend(table, u""), AddOutcome::TableFull); // the full-table test comes first
        DeleteFriend(table, 0);
        QCOMPARE(AddFriend(table, u"fits again"), AddOutcome::Added);
        QCOMPARE(table.FriendCount, 100);
        QCOMPARE(*table.slot(100), std::string("fits again"));
    }

    // A name is accepted exactly when its line in the friends file gives it back as that one entry.
    void acceptedNamesAreExactlyThoseTheFileKeeps()
    {
        const char16_t alphabet[] = {u'a', u'B', u' ', u' ', u',', u'"', u'\r', u'\n', u'\t', u'#',
                                     u'0', u'é', u'€', 0x81, 0x9D, 0x0100, 0x2603, 0xD83D, 0};
        auto* random = QRandomGenerator::global();
        int accepted = 0;
        int refused = 0;
        for (int round = 0; round < 20000; ++round) {
            std::u16string typed(1 + random->bounded(8), u'a');
            for (char16_t& ch : typed)
                ch = alphabet[random->bounded(int(std::size(alphabet)))];

            FriendTable table;
            const AddOutcome outcome = AddFriend(table, typed);
            QVERIFY(outcome != AddOutcome::BoxEmpty && outcome != AddOutcome::TableFull);

            std::u16string trimmed = typed;
            trimmed.erase(0, trimmed.find_first_not_of(u' '));
            trimmed.erase(trimmed.find_last_not_of(u' ') + 1);
            const auto bytes = cp1252::encode(trimmed);

            // A typed name goes out as a plain line; it must come back as that one entry.
            const auto fields = readFields(bytes.value_or("") + "\r\n");
            const bool keptWhole = bytes && fields.size() == 1 && textForm(fields[0]) == *bytes;

            QVERIFY2(keptWhole == (outcome == AddOutcome::Added),
                     qPrintable(QString::fromStdU16String(typed).toUtf8().toPercentEncoding()));
            if (outcome == AddOutcome::Added)
                QCOMPARE(textForm(table.slot(1)), std::string_view(*bytes));
            (outcome == AddOutcome::Added ? accepted : refused)++;
        }
        QVERIFY(accepted > 1000 && refused > 1000);
    }

    void deleteFriend_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("only row") << QStringList{"Ann"} << 0 << QStringList{};
        QTest::newRow("middle row") << QStringList{"A", "B", "C"} << 1 << QStringList{"A", "C"};
        QTest::newRow("last row") << QStringList{"A", "B", "C"} << 2 << QStringList{"A", "B"};
        QTest::newRow("first of two equal") << QStringList{"Bob", "Bob"} << 0 << QStringList{"Bob"};
        QTest::newRow("second of two equal") << QStringList{"Bob", "Bob"} << 1 << QStringList{"Bob"};
        QTest::newRow("surrounding spaces") << QStringList{"A", " Bob ", "C"} << 1 << QStringList{"A", "C"};
        QTest::newRow("empty entry") << QStringList{"A", "", "C"} << 1 << QStringList{"A", "C"};
    }

    void deleteFriend()
    {
        QFETCH(QStringList, before);
        QFETCH(int, row);
        QFETCH(QStringList, after);

        FriendTable table = tableOf(before);
        DeleteFriend(table, row);
        QCOMPARE(namesIn(table), after);
        QCOMPARE(int(table.FriendCount), after.size());
    }

    void deletingAFullTableKeepsTheRest()
    {
        FriendTable table;
        for (int i = 1; i <= 100; ++i)
            QCOMPARE(AddFriend(table, QString::number(i).toStdU16String()), AddOutcome::Added);
        DeleteFriend(table, 49);
        QCOMPARE(table.FriendCount, 99);
        QCOMPARE(*table.slot(49), std::string("49"));
        QCOMPARE(*table.slot(50), std::string("51"));
        QCOMPARE(*table.slot(99), std::string("100"));
    }

    void deletingARowThatIsNotThereFails()
    {
        for (const int row : {-1, 2, 100}) {
            FriendTable table = tableOf({"A", "B"});
            try {
                DeleteFriend(table, row);
                QFAIL("DeleteFriend accepted a row that is not there");
            } catch (const FailureError& failure) {
                QCOMPARE(failure.kind(), FailureKind::InvalidArgument);
            }
            QCOMPARE(namesIn(table), (QStringList{"A", "B"}));
        }
    }
};

QTEST_APPLESS_MAIN(TestFriendList)
#include "tst_friendlist.moc"
