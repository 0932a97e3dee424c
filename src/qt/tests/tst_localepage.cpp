// The code page the locale gives, in the window: started under a locale made for the test
// (ctest sets LANG, LOCPATH and PALKEEP_EXPECT_PAGE, the page Wine gives that locale), the
// rows show the names written in that page, a typed name reaches the file in its bytes, and
// a byte the page does not define shows as the stand-in and goes back unchanged.
#include "Program.h"

#include "friends/CodePage.h"

#include <cstdlib>

namespace {

struct Sample {
    int page;
    QByteArray bytes; // two names and, where the page has one, an undefined byte's line
    QStringList rows;
    QString typed;
    QByteArray typedBytes;
};

const QString X(QChar(palkeep::codepage::standIn));

const Sample samples[] = {
    {1251,
     "\xC8\xE2\xE0\xED\r\n\xCF\xE5\xF2\xF0\r\n",
     {"\u0418\u0432\u0430\u043D", "\u041F\u0435\u0442\u0440"},
     "\u041E\u043B\u044F",
     "\xCE\xEB\xFF"},
    {1250, "\xA3ukasz\r\n", {"\u0141ukasz"}, "\u017B\u00F3\u0142\u0107", "\xAF\xF3\xB3\xE6"},
    {1253,
     "\xC3\xE9\xFE\xF1\xE3\xEF\xF2\r\nA\xAA\r\n",
     {"\u0393\u03B9\u03CE\u03C1\u03B3\u03BF\u03C2", "A" + X},
     "\u0395\u03BB\u03AD\u03BD\u03B7",
     "\xC5\xEB\xDD\xED\xE7"},
    {932, "\x93\x63\x92\x86\r\n\x81 A\r\n", {"\u7530\u4E2D", X + " A"}, "\u5C71\u7530", "\x8E\x52\x93\x63"},
    {950, "\xB3\xAF\xA4\x6A\xA4\xE5\r\n", {"\u9673\u5927\u6587"}, "\u738B", "\xA4\xFD"},
    {65001, "\xE0\xA4\xB9\xE0\xA4\xBF\r\n\xC3(\r\n", {"\u0939\u093F", X + "("}, "\u10E5", "\xE1\x83\xA5"},
    {1252,
     "Zo\xEB\r\n",
     {"Zo\u00EB"},
     "\u00D1and\u00FA",
     "\xD1"
     "and\xFA"},
};

} // namespace

class TestLocalePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { silencePlatformNotices(); }

    void theLocalesPageShowsAndStoresNames()
    {
        const char* expected = std::getenv("PALKEEP_EXPECT_PAGE");
        QVERIFY2(expected, "run by ctest, which names the page the locale gives");
        const int page = std::atoi(expected);
        QCOMPARE(palkeep::codepage::chosen().page, page);
        QVERIFY(palkeep::codepage::chosen().origin == palkeep::codepage::Choice::Origin::Locale);

        const auto sample = std::find_if(std::begin(samples), std::end(samples),
                                         [page](const Sample& s) { return s.page == page; });
        QVERIFY(sample != std::end(samples));
        Program program;
        program.start(sample->bytes);
        QCOMPARE(Program::rowsOf(program.list()), sample->rows);
        program.typeAndAdd(sample->typed);
        QCOMPARE(Program::rowsOf(program.list()), sample->rows + QStringList{sample->typed});
        program.save();
        QCOMPARE(readBytes(program.drive.friendsFile()), sample->bytes + sample->typedBytes + "\r\n");
    }
};

QTEST_MAIN(TestLocalePage)
#include "tst_localepage.moc"
