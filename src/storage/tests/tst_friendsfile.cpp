// The friends file's format: what the reader makes of bytes, and what the writer makes of entries.
#include "storage/FriendsFile.h"

#include <QTest>

using namespace palkeep;

namespace {

// Entries as "[text]" each, "-" for no value, separated by spaces.
QByteArray describe(const std::vector<EntryValue>& entries)
{
    QByteArrayList parts;
    for (const EntryValue& entry : entries)
        parts << (entry ? "[" + QByteArray::fromStdString(*entry) + "]" : QByteArray("-"));
    return parts.join(' ');
}

QByteArrayList textForms(const std::vector<EntryValue>& entries)
{
    QByteArrayList texts;
    for (const EntryValue& entry : entries)
        texts << QByteArray::fromStdString(std::string(textForm(entry)));
    return texts;
}

FriendTable tableOf(const std::vector<EntryValue>& entries)
{
    FriendTable table;
    for (const EntryValue& entry : entries)
        table.setSlot(++table.FriendCount, entry);
    return table;
}

} // namespace

class TestFriendsFile : public QObject {
    Q_OBJECT

private slots:
    // Each file, the entries it loads as, and the file a save of them then writes.
    void readThenWrite_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QByteArray>("saved");

        QTest::newRow("empty file") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("three lines") << QByteArray("Ann\r\nBob\r\nCy\r\n") << QByteArray("[Ann] [Bob] [Cy]") << QByteArray("Ann\r\nBob\r\nCy\r\n");
        QTest::newRow("surname, first name") << QByteArray("Smith, John\r\n") << QByteArray("[Smith] [John]") << QByteArray("Smith\r\nJohn\r\n");
        QTest::newRow("quoted with comma") << QByteArray("\"Smith, John\"\r\n") << QByteArray("[Smith, John]") << QByteArray("\"Smith, John\"\r\n");
        QTest::newRow("quoted empty") << QByteArray("\"\"\r\n") << QByteArray("[]") << QByteArray("\r\n");
        QTest::newRow("no final line end") << QByteArray("Ann\r\nBob") << QByteArray("[Ann] [Bob]") << QByteArray("Ann\r\nBob\r\n");
        QTest::newRow("empty line") << QByteArray("Ann\r\n\r\nBob\r\n") << QByteArray("[Ann] - [Bob]") << QByteArray("Ann\r\n\r\nBob\r\n");
        QTest::newRow("nothing between commas") << QByteArray("a,,b") << QByteArray("[a] - [b]") << QByteArray("a\r\n\r\nb\r\n");
        QTest::newRow("comma at line end") << QByteArray("a,\r\nb") << QByteArray("[a] - [b]") << QByteArray("a\r\n\r\nb\r\n");
        QTest::newRow("comma at file end") << QByteArray("a,") << QByteArray("[a]") << QByteArray("a\r\n");
        QTest::newRow("number stays text") << QByteArray("007,1e3, -0\r\n") << QByteArray("[007] [1e3] [-0]") << QByteArray("007\r\n1e3\r\n-0\r\n");
        QTest::newRow("number sign markers") << QByteArray("#TRUE#,#NULL#,#2001-01-01#") << QByteArray("[#TRUE#] [#NULL#] [#2001-01-01#]") << QByteArray("#TRUE#\r\n#NULL#\r\n#2001-01-01#\r\n");
        QTest::newRow("lone LF and lone CR") << QByteArray("Ann\nBob\rCy\r\n") << QByteArray("[Ann] [Bob] [Cy]") << QByteArray("Ann\r\nBob\r\nCy\r\n");
        QTest::newRow("LF CR is two line ends") << QByteArray("Ann\n\rBob") << QByteArray("[Ann] - [Bob]") << QByteArray("Ann\r\n\r\nBob\r\n");
        QTest::newRow("spaces in front skipped") << QByteArray("   Ann\r\n") << QByteArray("[Ann]") << QByteArray("Ann\r\n");
        QTest::newRow("spaces only line") << QByteArray("   \r\nAnn") << QByteArray("- [Ann]") << QByteArray("\r\nAnn\r\n");
        QTest::newRow("spaces at file end") << QByteArray("Ann\r\n  ") << QByteArray("[Ann] -") << QByteArray("Ann\r\n\r\n");
        QTest::newRow("tabs in front kept") << QByteArray("\tAnn\r\n") << QByteArray("[\tAnn]") << QByteArray("\tAnn\r\n");
        QTest::newRow("trailing blanks kept") << QByteArray("Ann  \t\r\n") << QByteArray("[Ann  \t]") << QByteArray("Ann  \t\r\n");
        QTest::newRow("spaces kept inside quotes") << QByteArray("\"  Ann \"") << QByteArray("[  Ann ]") << QByteArray("\"  Ann \"\r\n");
        QTest::newRow("text after closing quote") << QByteArray("\"Ann\"son, x\r\n") << QByteArray("[Annson] [x]") << QByteArray("Annson\r\nx\r\n");
        QTest::newRow("quote after closing quote") << QByteArray("\"A\"b\"c\r\n") << QByteArray("[Ab\"c]") << QByteArray("Ab\"c\r\n");
        QTest::newRow("quote after a quoted comma") << QByteArray("\"a,b\"c\"d") << QByteArray("[a,bc\"d]") << QByteArray("\"a,bc\"\"d\r\n");
        QTest::newRow("quote in front after quotes") << QByteArray("\"\"\" x") << QByteArray("[\" x]") << QByteArray("\"\"\" x\r\n");
        QTest::newRow("quote inside a field") << QByteArray("Bo\"b\"\r\n") << QByteArray("[Bo\"b\"]") << QByteArray("Bo\"b\"\r\n");
        QTest::newRow("quote never closes") << QByteArray("\"Ann, Bob\r\nCy") << QByteArray("[Ann, Bob\r\nCy]") << QByteArray("\"Ann, Bob\r\nCy\"\r\n");
        QTest::newRow("quoted line end") << QByteArray("\"Ann\r\nBob\",Cy") << QByteArray("[Ann\r\nBob] [Cy]") << QByteArray("\"Ann\r\nBob\"\r\nCy\r\n");
        QTest::newRow("NUL bytes") << QByteArray("A\0n\0n\r\n", 7) << QByteArray("[A\0n\0n]", 7) << QByteArray("A\0n\0n\r\n", 7);
        QTest::newRow("high bytes") << QByteArray("Zo\xEB\x80\x81\xFF\r\n") << QByteArray("[Zo\xEB\x80\x81\xFF]") << QByteArray("Zo\xEB\x80\x81\xFF\r\n");
    }

    void readThenWrite()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, entries);
        QFETCH(QByteArray, saved);

        const auto fields = readFields(file.toStdString());
        QCOMPARE(describe(fields), entries);
        QCOMPARE(QByteArray::fromStdString(writeFriends(tableOf(fields))), saved);
        // What was saved loads back as the same names.
        QCOMPARE(textForms(readFields(saved.toStdString())), textForms(fields));
    }

    // Names the user can type go out as plain lines; only what a quoted field brought in is quoted.
    void writerQuotesOnlyWhereNeeded()
    {
        const FriendTable table = tableOf({std::string("Smith, John"), std::nullopt, std::string(""),
                                           std::string("Bo\"b"), std::string(" x"), std::string("\"q")});
        QCOMPARE(QByteArray::fromStdString(writeFriends(table)),
                 QByteArray("\"Smith, John\"\r\n\r\n\r\nBo\"b\r\n\" x\"\r\n\"\"\"q\r\n"));
        QCOMPARE(writeFriends(FriendTable()), std::string());
    }

    // Every byte but the delimiters comes back as the same byte after a write and a read.
    void everyByteValueRoundTrips()
    {
        std::string name = "a";
        for (int b = 1; b < 256; ++b) {
            if (b != ',' && b != '\r' && b != '\n')
                name.push_back(static_cast<char>(b));
        }
        const FriendTable table = tableOf({name, std::string("z")});
        const auto fields = readFields(writeFriends(table));
        QCOMPARE(fields.size(), std::size_t(2));
        QCOMPARE(*fields[0], name);
        QCOMPARE(*fields[1], std::string("z"));
        QCOMPARE(writeFriends(tableOf(fields)), writeFriends(table));
    }

    void readsAcrossBufferBoundaries()
    {
        // Fields longer than the reader's buffer, and delimiters at its edges.
        const std::string longName(200'000, 'x');
        const std::string file = longName + "\r\n\"" + longName + ",y\"\r\n" + std::string(65'535, 'z') + "\r\nlast";
        const auto fields = readFields(file);
        QCOMPARE(fields.size(), std::size_t(4));
        QCOMPARE(*fields[0], longName);
        QCOMPARE(*fields[1], longName + ",y");
        QCOMPARE(fields[2]->size(), std::size_t(65'535));
        QCOMPARE(*fields[3], std::string("last"));
    }
};

QTEST_APPLESS_MAIN(TestFriendsFile)
#include "tst_friendsfile.moc"
