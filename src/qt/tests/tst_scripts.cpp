// Names in every script: the list shows them with glyphs of their own, the screen reader
// reads them, right-to-left names run right to left, a typed name reaches the file in the
// code page's bytes, and bytes the page does not define show as the stand-in and go back
// unchanged. The friends file here is UTF-8 (65001), which holds every script at once.
#include "Program.h"

#include "controller/EditMessages.h"
#include "friends/CodePage.h"

#include <QAccessible>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace {

const QStringList everyScript = {
    QStringLiteral("\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432"), // Cyrillic
    QStringLiteral("\u0393\u03B9\u03CE\u03C1\u03B3\u03BF\u03C2"),                    // Greek
    QStringLiteral("\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF"),                         // Hebrew
    QStringLiteral("\u7530\u4E2D \u592A\u90CE \u30AB\u30BF"),                        // Japanese
    QStringLiteral("\u738B\u5C0F\u660E"),                                            // Chinese
    QStringLiteral("\uAE40\uBBFC\uC218"),                                            // Korean
};

QByteArray fileOf(const QStringList& names)
{
    QByteArray file;
    for (const QString& name : names)
        file += name.toUtf8() + "\r\n";
    return file;
}

// The glyph runs that draw `text` in `font`, as the list lays out a row.
QList<QGlyphRun> glyphRunsOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

} // namespace

class TestScripts : public QObject {
    Q_OBJECT

    std::unique_ptr<Program> m_program;

private slots:
    void initTestCase()
    {
        silencePlatformNotices();
        palkeep::codepage::choose(65001);
    }
    void init() { m_program = std::make_unique<Program>(); }
    void cleanup() { m_program.reset(); }

    void rowsShowEveryScriptInGlyphsOfItsOwn()
    {
        m_program->start(fileOf(everyScript));
        QListWidget* list = m_program->list();
        QCOMPARE(Program::rowsOf(list), everyScript);

        for (const QString& name : everyScript) {
            // Every character gets a real glyph from the list's font or one fontconfig adds
            // for it: glyph 0 is the empty box drawn for a character no font has.
            const QList<QGlyphRun> runs = glyphRunsOf(name, list->font());
            int glyphs = 0;
            for (const QGlyphRun& run : runs) {
                for (const quint32 glyph : run.glyphIndexes())
                    QVERIFY2(glyph != 0, qPrintable(name + " in " + run.rawFont().familyName()));
                glyphs += run.glyphIndexes().size();
            }
            QVERIFY2(glyphs >= name.size() - 1, qPrintable(name));
            for (const QChar ch : name) {
                if (ch == u' ')
                    continue;
                const bool drawn = std::any_of(runs.begin(), runs.end(), [ch](const QGlyphRun& run) {
                    return run.rawFont().supportsCharacter(ch);
                });
                QVERIFY2(drawn, qPrintable(QString(ch) + " of " + name));
            }
        }

        // Right to left where the name is: the Hebrew row's glyphs run right to left.
        const QList<QGlyphRun> hebrew = glyphRunsOf(everyScript[2], list->font());
        QVERIFY(!hebrew.isEmpty());
        for (const QGlyphRun& run : hebrew)
            QVERIFY(run.isRightToLeft() || run.glyphIndexes().size() == 1); // the space between words
        QVERIFY(!glyphRunsOf(everyScript[0], list->font()).first().isRightToLeft());
    }

    void theScreenReaderReadsEveryRow()
    {
        m_program->start(fileOf(everyScript));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(m_program->list());
        QVERIFY(face);
        QStringList read;
        for (int i = 0; i < face->childCount(); ++i)
            if (QAccessibleInterface* row = face->child(i))
                read << row->text(QAccessible::Name);
        for (const QString& name : everyScript)
            QVERIFY2(read.contains(name), qPrintable(name + " not in: " + read.join(" | ")));
    }

    void aTypedNameIsSavedInTheCodePageAndEveryOtherByteStays()
    {
        // Bytes UTF-8 does not define: a stray byte, a sequence cut short, a surrogate's form.
        const QByteArray odd = "A\xC3(\r\n\xE2\x82\r\n\xED\xA0\x80z\r\n";
        m_program->start(odd);
        const QString X(QChar(palkeep::codepage::standIn));
        QCOMPARE(Program::rowsOf(m_program->list()), (QStringList{"A" + X + "(", X + X, X + X + X + "z"}));

        m_program->typeAndAdd(everyScript[0]);
        m_program->typeAndAdd(everyScript[3]);
        m_program->save();
        QCOMPARE(readBytes(m_program->drive.friendsFile()), odd + fileOf({everyScript[0], everyScript[3]}));
    }

    void aCharacterTheCodePageCannotHoldIsRefusedByName()
    {
        m_program->start("Ann\r\n");
        const QString halfPair(QChar(0xD800));
        m_program->typeAndAdd("A" + halfPair);
        QCOMPARE(m_program->texts().last(),
                 QString::fromStdString(palkeep::unsupportedCharacterText(u"A\xD800", 65001)));
        QCOMPARE(Program::rowsOf(m_program->list()), QStringList{"Ann"});
    }
};

QTEST_MAIN(TestScripts)
#include "tst_scripts.moc"
