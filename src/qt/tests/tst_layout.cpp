// Both windows keep their twips layout at any device pixel ratio (run with QT_SCALE_FACTOR
// 1, 1.5 and 2): places and sizes, nothing overlapping or cut off, and a sharp icon.
#include "TestFiles.h"

#include "qt/Form1.h"
#include "qt/MessageBox.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

using palkeep::qt::Form1;

namespace {

// Controls in logical pixels at 15 twips to a pixel; the device pixels follow from the ratio.
const QList<QPair<const char*, QRect>> mainLayout = {
    {"Label1", {8, 16, 121, 17}},    {"lstFriend", {8, 40, 129, 106}}, {"Label2", {152, 16, 121, 17}},
    {"txtFriend", {152, 40, 97, 25}}, {"cmdAddFriend", {152, 72, 97, 33}}, {"cmdExit", {152, 112, 41, 33}},
    {"Command2", {208, 112, 41, 33}},
};
const QList<QPair<const char*, QRect>> helpLayout = {
    {"List1", {0, 0, 385, 80}},      {"Label1", {0, 88, 81, 17}},    {"Command1", {240, 88, 137, 89}},
    {"Label2", {32, 128, 185, 41}},  {"Label3", {16, 192, 377, 17}},
};

QString shownText(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text().remove('&');
    return {};
}

// Every control where the layout puts it, within the window, apart from the others, its text whole.
void checkLayout(QWidget* clientArea, const QList<QPair<const char*, QRect>>& layout)
{
    QList<QRect> placed;
    const QRect client = clientArea->rect();
    for (const auto& [name, expected] : layout) {
        auto* control = clientArea->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(control, name);
        QCOMPARE(control->geometry(), expected);
        for (const QRect& other : placed)
            QVERIFY2(!other.intersects(control->geometry()), name);
        placed << control->geometry();

        // What shows: a label's text may end before its (sometimes overlong) box does.
        const QString text = shownText(control);
        const int textWidth = control->fontMetrics().horizontalAdvance(text);
        QVERIFY2(textWidth <= control->width(), qPrintable(text));
        const QRect seen = qobject_cast<QLabel*>(control) ? QRect(control->pos(), QSize(textWidth, control->height()))
                                                          : control->geometry();
        QVERIFY2(client.contains(seen), name);
    }
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        silencePlatformNotices();
        palkeep::qt::setMessageObserver([](const QString&) {});
    }

    void windowsKeepTheirTwipsLayout()
    {
        WineDrive drive;
        Form1 form;
        form.load();
        const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
        QCOMPARE(form.devicePixelRatio(), ratio);
        QCOMPARE(form.logicalDpiX(), 96);

        QCOMPARE(form.centralWidget()->size(), QSize(258, 157));
        checkLayout(form.centralWidget(), mainLayout);

        form.findChild<QAction*>("Help")->trigger();
        auto* help = form.findChild<QWidget*>("Form2");
        QCOMPARE(help->size(), QSize(386, 222));
        checkLayout(help, helpLayout);
        QCOMPARE(help->grab().size(), QSize(386, 222) * ratio); // drawn in device pixels, not stretched

        // The icon has a picture at least as fine as the screen's pixels, never one scaled up.
        const QList<QSize> sizes = form.windowIcon().availableSizes();
        QVERIFY(std::any_of(sizes.begin(), sizes.end(), [&](QSize s) { return s.width() >= 48 * ratio; }));
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
