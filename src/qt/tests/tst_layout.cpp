// Both windows keep their twips layout at any device pixel ratio (run with QT_SCALE_FACTOR
// 1, 1.5 and 2), grow with the user's font so no text is cut, and stay on a 1366 x 768 screen.
#include "TestFiles.h"

#include "layout/WindowTables.h"
#include "qt/Controls.h"
#include "qt/Form1.h"
#include "qt/MessageBox.h"
#include "qt/StartupStyle.h"
#include "qt/Twips.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

using palkeep::qt::Form1;

namespace {

using Layout = QList<QPair<const char*, QRect>>;

// Controls in twips, and the client areas they sit in.
const QSize mainClient(3864, 2352);
const Layout mainLayout = {
    {"Label1", {120, 240, 1812, 252}},       {"lstFriend", {120, 600, 1932, 1584}},
    {"Label2", {2280, 240, 1812, 252}},      {"txtFriend", {2280, 600, 1452, 372}},
    {"cmdAddFriend", {2280, 1080, 1452, 492}}, {"cmdExit", {2280, 1680, 612, 492}},
    {"Command2", {3120, 1680, 612, 492}},
};
const QSize helpClient(5784, 3324);
const Layout helpLayout = {
    {"List1", {0, 0, 5772, 1200}},   {"Label1", {0, 1320, 1212, 252}},    {"Command1", {3600, 1320, 2052, 1332}},
    {"Label2", {480, 1920, 2772, 612}}, {"Label3", {240, 2880, 5652, 252}},
};

// The help window's two lines: left, y and right.
const QList<QPair<const char*, QRect>> helpLines = {{"Line1", {240, 1680, 3120, 0}}, {"Line2", {240, 2640, 3120, 0}}};

// At 96 logical DPI a pixel is 15 twips.
int pixels(int twips, qreal scale)
{
    return int(std::lround(twips / 15.0 * scale));
}

QRect pixels(const QRect& twips, qreal scale)
{
    return QRect(pixels(twips.x(), scale), pixels(twips.y(), scale), pixels(twips.width(), scale),
                 pixels(twips.height(), scale));
}

// The room a control's text has, and the text's size, as the control draws it.
struct TextRoom {
    QSize room;
    QSize text;
};

TextRoom textRoom(QWidget* control, const QRect& client)
{
    const QFontMetrics fm = control->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(control)) // only the part inside the window is seen
        return {(label->geometry() & client).size(), fm.size(0, label->text())};
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The text keeps the style's padding from the edges.
        const int padding = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        return {contents.size() - QSize(padding, 0), fm.size(Qt::TextShowMnemonic, button->text())};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        return {edit->rect().marginsRemoved(QMargins(frame, frame, frame, frame)).size(), QSize(0, fm.height())};
    }
    return {};
}

// Every row whole across the list (wrapped where it must be), and all of them inside it at
// once: nothing to scroll either way. Tells whether they fill it but for a few pixels.
bool checkRows(QListWidget* list, qreal scale)
{
    const QFontMetrics fm = list->fontMetrics();
    list->doItemsLayout();
    [&] { QCOMPARE(list->horizontalScrollBar()->maximum(), 0); }();
    [&] { QCOMPARE(list->verticalScrollBar()->maximum(), 0); }();
    int bottom = 0;
    for (int r = 0; r < list->count(); ++r) {
        const QRect row = list->visualItemRect(list->item(r));
        const QRect text = fm.boundingRect(row, Qt::TextWordWrap, list->item(r)->text());
        [&] {
            QVERIFY2(text.width() <= row.width() && text.height() <= row.height(), qPrintable(list->item(r)->text()));
            QVERIFY2(row.left() >= 0 && row.right() < list->viewport()->width(), qPrintable(list->item(r)->text()));
            QVERIFY2(row.top() >= 0 && row.bottom() < list->viewport()->height(), qPrintable(list->item(r)->text()));
        }();
        bottom = std::max(bottom, row.bottom() + 1);
    }
    // A row wraps to one line more as soon as the list narrows: then they leave less than a line.
    return bottom > list->viewport()->height() - fm.lineSpacing() - 3 * scale;
}

// The window grown by one factor, at least 1, for all its controls; every text whole inside
// its control, never smaller than the user's font, and the factor no larger than it must be:
// some text fills its room but for a few pixels. Gives the factor.
void checkWindow(QWidget* clientArea, QSize clientTwips, const Layout& layout, qreal* grownBy = nullptr)
{
    const bool grown = clientArea->width() > pixels(clientTwips.width(), 1);
    const qreal scale = grown ? clientArea->width() / (clientTwips.width() / 15.0) : 1;
    if (grownBy)
        *grownBy = scale;
    QVERIFY2(scale >= 1, qPrintable(QString::number(scale)));
    QCOMPARE(clientArea->size(), QSize(pixels(clientTwips.width(), scale), pixels(clientTwips.height(), scale)));
    const QRect client = clientArea->rect();
    bool tight = false;
    QList<QRect> placed;
    for (const auto& [name, twips] : layout) {
        auto* control = clientArea->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(control, name);
        QRect expected = pixels(twips, scale);
        if (&layout == &helpLayout && qobject_cast<QLabel*>(control)) // its label ends at the window's edge
            expected.setRight(std::min(expected.right(), client.right()));
        const QRect at = control->geometry();
        if (grown) // rounding may differ by a pixel from a factor taken back from the client width
            QVERIFY2((at.topLeft() - expected.topLeft()).manhattanLength() <= 2
                         && std::abs(at.width() - expected.width()) <= 1
                         && std::abs(at.height() - expected.height()) <= 1,
                     name);
        else
            QCOMPARE(at, expected);
        for (const QRect& other : placed)
            QVERIFY2(!other.intersects(at), name);
        placed << at;

        QVERIFY2(control->font().pointSizeF() >= QApplication::font().pointSizeF(), name);
        if (auto* list = qobject_cast<QListWidget*>(control)) {
            const bool rowsTight = checkRows(list, scale);
            tight = tight || (list->wordWrap() && rowsTight);
            continue;
        }
        const auto [room, text] = textRoom(control, client);
        QVERIFY2(text.width() <= room.width() && text.height() <= room.height(), name);
        tight = tight || text.width() > room.width() - 3 * scale || text.height() > room.height() - 3 * scale;
    }
    if (scale > 1)
        QVERIFY2(tight, "the window grew more than its texts need");
}

// Each line two pixels high, centred on its y, as long as the window's scale makes it.
void checkLines(QWidget* help, qreal scale)
{
    for (const auto& [name, twips] : helpLines) {
        auto* line = help->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(line, name);
        const QRect expected(pixels(twips.x(), scale), pixels(twips.y(), scale) - 1, pixels(twips.width(), scale), 2);
        QVERIFY2((line->geometry().topLeft() - expected.topLeft()).manhattanLength() <= 2
                     && std::abs(line->width() - expected.width()) <= 1 && line->height() == 2,
                 name);
    }
}

// Placed where its twips put it, or moved just far enough to be whole on the screen.
void checkOnScreen(QWidget* window, QPoint twipsTopLeft)
{
    const QRect free = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QPoint wanted(pixels(twipsTopLeft.x(), 1), pixels(twipsTopLeft.y(), 1));
    if (frame.width() <= free.width() && frame.height() <= free.height()) {
        QVERIFY2(free.contains(frame), window->objectName().toLatin1());
        QCOMPARE(frame.topLeft(), QPoint(std::min(wanted.x(), free.right() + 1 - frame.width()),
                                         std::min(wanted.y(), free.bottom() + 1 - frame.height())));
    } else {
        // Larger than the screen: as much of it shows as can, from its top-left corner on.
        QCOMPARE(frame.topLeft(), free.topLeft());
    }
}

// The help window whole on the free area, OK and every label whole inside its client area, no
// control over another, and every row of the instructions whole once scrolled to.
void checkFit(QWidget* help, const QRect& area)
{
    QVERIFY2(area.contains(help->frameGeometry()), "the help window reaches past the free area");
    const QRect client = help->rect();
    QList<QRect> placed;
    for (const auto& [name, twips] : helpLayout) {
        auto* control = help->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(control, name);
        const QRect at = control->geometry();
        QVERIFY2(client.contains(at), name);
        for (const QRect& other : placed)
            QVERIFY2(!other.intersects(at), name);
        placed << at;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            const QRect text = label->fontMetrics().boundingRect(QRect(QPoint(), at.size()),
                                                                 label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
            QVERIFY2(text.width() <= at.width() && text.height() <= at.height(), name);
        } else if (qobject_cast<QPushButton*>(control)) {
            const auto [room, text] = textRoom(control, client);
            QVERIFY2(text.width() <= room.width() && text.height() <= room.height(), name);
        }
    }
    auto* list = help->findChild<QListWidget*>("List1");
    list->doItemsLayout();
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    for (int r = 0; r < list->count(); ++r) {
        list->scrollToItem(list->item(r));
        const QRect row = list->visualItemRect(list->item(r));
        QVERIFY2(list->viewport()->rect().contains(row), qPrintable(list->item(r)->text()));
    }
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

    qreal m_ratio = 1;
    QFont m_userFont;

private slots:
    void initTestCase()
    {
        silencePlatformNotices();
        palkeep::qt::setMessageObserver([](const QString&) {});
        m_ratio = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
        m_userFont = QApplication::font();
    }
    void cleanup() { QApplication::setFont(m_userFont); }

    void theScreenIs1366By768()
    {
        const QSize device = QGuiApplication::primaryScreen()->geometry().size() * m_ratio;
        QVERIFY2(std::abs(device.width() - 1366) <= 1 && std::abs(device.height() - 768) <= 1, "not 1366 x 768");
    }

    // Controls are found by their table names; one the window lacks, or of another type, is
    // named in the failure rather than handed back as null.
    void aControlIsFoundByNameOrTheLookupSaysWhichIsMissing()
    {
        WineDrive drive;
        palkeep::qt::Form1 form(palkeep::locateFriendsFile());
        QVERIFY(palkeep::qt::child<QListWidget>(&form, "lstFriend"));
        QVERIFY(palkeep::qt::child<QAction>(&form, palkeep::layout::helpMenuItem.name));
        for (const auto& [name, type] : {std::pair{"List1", "any"}, std::pair{"cmdExit", "label"}}) {
            try {
                if (std::string(type) == "any")
                    palkeep::qt::child<QWidget>(&form, name);
                else
                    palkeep::qt::child<QLabel>(&form, name);
                QFAIL("found what the window does not have");
            } catch (const std::logic_error& missing) {
                QVERIFY2(std::string(missing.what()).find(name) != std::string::npos, missing.what());
            }
        }
    }

    // With a font every text fits at, the controls take exactly their twips places.
    void windowsKeepTheirTwipsLayout()
    {
        QApplication::setFont(QFont("DejaVu Sans Condensed", 8));
        WineDrive drive;
        Form1 form(palkeep::locateFriendsFile());
        form.load();
        QCOMPARE(form.devicePixelRatio(), m_ratio);
        QCOMPARE(form.logicalDpiX(), 96);
        qreal grownBy = 0;
        checkWindow(form.centralWidget(), mainClient, mainLayout, &grownBy);
        QCOMPARE(grownBy, 1.0);

        // Five rows of instructions cannot all show in the list's twips at any readable
        // size: the help window grows, by the one factor, until they do.
        form.findChild<QAction*>(palkeep::layout::helpMenuItem.name)->trigger();
        auto* help = form.findChild<QWidget*>("Form2");
        checkWindow(help, helpClient, helpLayout, &grownBy);
        QVERIFY(grownBy > 1);
        checkLines(help, grownBy);
        const QSize helpSize(pixels(helpClient.width(), grownBy), pixels(helpClient.height(), grownBy));
        QCOMPARE(help->size(), helpSize);
        QCOMPARE(help->grab().size(), helpSize * m_ratio); // drawn in device pixels, not stretched

        // The icon has a picture at least as fine as the screen's pixels, never one scaled up.
        const QList<QSize> sizes = form.windowIcon().availableSizes();
        QVERIFY(std::any_of(sizes.begin(), sizes.end(), [&](QSize s) { return s.width() >= 48 * m_ratio; }));
    }

    // A font no window could fit: the growth stops at its limit, and both windows still open,
    // kept on the screen from their top-left corners.
    void aFontTooLargeForAnyWindow()
    {
        QApplication::setFont(QFont("DejaVu Sans", 300));
        WineDrive drive;
        Form1 form(palkeep::locateFriendsFile());
        form.load();
        QVERIFY(form.isVisible());
        QCOMPARE(form.centralWidget()->size(), QSize(pixels(mainClient.width(), 16), pixels(mainClient.height(), 16)));
        QCOMPARE(form.frameGeometry().topLeft(), form.screen()->availableGeometry().topLeft());

        form.findChild<QAction*>(palkeep::layout::helpMenuItem.name)->trigger();
        auto* help = form.findChild<QWidget*>("Form2");
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->size(), QSize(pixels(helpClient.width(), 16), pixels(helpClient.height(), 16)));
    }

    // A wide face at common sizes: the windows grow just enough, and stay on the screen. From
    // 9 points on, the Add button's caption with its padding needs more than its twips.
    void windowsGrowWithTheFont_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<bool>("mainGrows");
        for (int points : {8, 9, 10, 11, 14})
            QTest::addRow("DejaVu Sans %d pt", points) << QFont("DejaVu Sans", points) << (points >= 9);
    }

    void windowsGrowWithTheFont()
    {
        QFETCH(QFont, font);
        QFETCH(bool, mainGrows);
        QApplication::setFont(font);
        WineDrive drive;
        Form1 form(palkeep::locateFriendsFile());
        form.load();
        qreal grownBy = 0;
        checkWindow(form.centralWidget(), mainClient, mainLayout, &grownBy);
        QCOMPARE(grownBy > 1, mainGrows);
        checkOnScreen(&form, {4692, 636});

        form.findChild<QAction*>(palkeep::layout::helpMenuItem.name)->trigger();
        auto* help = form.findChild<QWidget*>("Form2");
        // Whole on the screen, frame included: grown evenly where that fits, else fitted to it
        // (at 200 %, from 11 points on), its labels then wrapping.
        if (help->findChild<QLabel*>("Label3")->wordWrap()) {
            QVERIFY(font.pointSizeF() * m_ratio > 21);
            checkFit(help, help->screen()->availableGeometry());
        } else {
            checkWindow(help, helpClient, helpLayout, &grownBy);
            checkLines(help, grownBy);
            checkOnScreen(help, {3648, 3300});
            QVERIFY(help->screen()->availableGeometry().contains(help->frameGeometry()));
        }
    }

    // On a 1280 x 720 free area (in device pixels) at 100, 150 and 200 % and with text at 100,
    // 150 and 200 %, the help window lies whole on it: its labels and rows wrap, and the rows
    // scroll where they must.
    void helpFitsA1280By720FreeArea_data()
    {
        QTest::addColumn<QFont>("font");
        for (int points : {8, 12, 16})
            QTest::addRow("DejaVu Sans %d pt", points) << QFont("DejaVu Sans", points);
    }

    void helpFitsA1280By720FreeArea()
    {
        QFETCH(QFont, font);
        QApplication::setFont(font);
        const QRect area(0, 0, int(1280 / m_ratio), int(720 / m_ratio));
        palkeep::qt::setWorkAreaForTesting(&area);
        WineDrive drive;
        Form1 form(palkeep::locateFriendsFile());
        form.load();
        form.findChild<QAction*>(palkeep::layout::helpMenuItem.name)->trigger();
        auto* help = form.findChild<QWidget*>("Form2");
        palkeep::qt::setWorkAreaForTesting(nullptr);
        checkFit(help, area);
        // Never smaller than its twips.
        QVERIFY(help->width() >= pixels(helpClient.width(), 1));
        QVERIFY(help->height() >= pixels(helpClient.height(), 1));
    }

    // The instructions' rows: each text starts as far below its row's top, and no letter comes
    // within the current row's outline (2 pixels at the row's edges) or next to it.
    void helpRowsAreEvenlySpacedClearOfTheOutline_data()
    {
        QTest::addColumn<QFont>("font");
        for (int points : {8, 10, 14})
            QTest::addRow("DejaVu Sans %d pt", points) << QFont("DejaVu Sans", points);
    }

    void helpRowsAreEvenlySpacedClearOfTheOutline()
    {
        QFETCH(QFont, font);
        QApplication::setFont(font);
        // Room for every row at once.
        const QRect area(0, 0, 4000, 3000);
        palkeep::qt::setWorkAreaForTesting(&area);
        WineDrive drive;
        Form1 form(palkeep::locateFriendsFile());
        form.load();
        form.findChild<QAction*>(palkeep::layout::helpMenuItem.name)->trigger();
        palkeep::qt::setWorkAreaForTesting(nullptr);
        auto* list = form.findChild<QWidget*>("Form2")->findChild<QListWidget*>("List1");
        list->clearSelection();
        list->clearFocus(); // no outline drawn: what is drawn is the rows' text
        const QImage image = list->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
        const auto inked = [&](int y) { // y in device pixels
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    return true;
            return false;
        };
        QList<int> inkTop;
        for (int row = 0; row < list->count(); ++row) {
            const QRect rect = list->visualItemRect(list->item(row));
            QVERIFY(rect.bottom() < list->viewport()->height());
            const int top = int(std::ceil(rect.top() * ratio));
            const int bottom = int(std::floor((rect.bottom() + 1) * ratio)) - 1;
            const int clear = int(std::ceil(3 * ratio)); // the outline and a pixel beside it
            for (int y = top; y < top + clear; ++y)
                QVERIFY2(!inked(y), qPrintable(QString("row %1 has text under its outline at the top").arg(row)));
            for (int y = bottom - clear + 1; y <= bottom; ++y)
                QVERIFY2(!inked(y), qPrintable(QString("row %1 has text under its outline at the bottom").arg(row)));
            int y = top;
            while (y <= bottom && !inked(y))
                ++y;
            QVERIFY2(y <= bottom, qPrintable(QString("row %1 shows no text").arg(row)));
            inkTop << y - top;
        }
        // Every row begins with a capital letter: its top is as far below each row's top.
        for (int offset : inkTop)
            QVERIFY2(std::abs(offset - inkTop.first()) <= 1, qPrintable(QString::number(offset)));
    }

    // The start-up style is the desktop's style, and its pictures, read when first drawn, are
    // the desktop style's own.
    void startupStyleDrawsTheStylesPictures()
    {
        palkeep::qt::StartupStyle style;
        QCOMPARE(style.baseStyle()->name(), QApplication::style()->name());
        for (auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_TitleBarCloseButton,
                           QStyle::SP_DialogOkButton, QStyle::SP_ArrowBack}) {
            const QIcon late = style.standardIcon(which);
            const QIcon now = QApplication::style()->standardIcon(which);
            QCOMPARE(late.isNull(), now.isNull());
            QCOMPARE(late.pixmap(16).toImage(), now.pixmap(16).toImage());
        }
        QVERIFY(!style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).isNull());
    }
};

int main(int argc, char* argv[])
{
    // One 1366 x 768 screen, in device pixels, as on a common laptop.
    QTemporaryDir dir;
    const QString config = dir.filePath("screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
               < 0)
        return 2;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());

    QApplication app(argc, argv);
    TestLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_layout.moc"
