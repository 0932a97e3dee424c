#include "qt/Form2.h"

#include "qt/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace palkeep::qt {

namespace {

QFrame* line(QWidget* parent, const char* name, int left, int y, int right)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setObjectName(QLatin1String(name));
    // A sunken line is two pixels high: centre them on y.
    const int top = twipsToPixels(y, frame) - 1;
    frame->setGeometry(twipsToPixels(left, frame), top, twipsToPixels(right - left, frame), 2);
    return frame;
}

} // namespace

Form2::Form2(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPixels(5784, this), twipsToPixels(3324, this));
    move(twipsToPixels(3648, this), twipsToPixels(3300, this));

    const QString howTo = QStringLiteral("How to use Palkeep");
    auto* List1 = place(new QListWidget(this), "List1", howTo, {0, 0, 5772, 1200});
    List1->addItems({
        QStringLiteral("To begin adding friends, simply type in a friends name in the blank box provided"),
        QStringLiteral("Then click Add New Friend, and continue until you have all your friends in the list."),
        QStringLiteral("Finally select SAVE which will save the data to your friends.txt file and then EXIT."),
        QStringLiteral("NOTE: If you select EXIT before SAVE then your new entries will NOT be saved."),
        QStringLiteral("You can delete a friend by simply Double Clicking on their name."),
    });
    QPalette listColours = List1->palette();
    listColours.setColor(QPalette::Base, QColor(192, 192, 0));
    List1->setPalette(listColours);

    const QString writtenBy = QStringLiteral("Written by:");
    const QString author = QStringLiteral("Quelbrin");
    const QString thanks =
        QStringLiteral("Thanks go to:  Tovask and all those who tested the first funny version.");
    auto* Label1 = place(new QLabel(writtenBy, this), "Label1", writtenBy, {0, 1320, 1212, 252});
    auto* Command1 = place(new QPushButton(QStringLiteral("OK"), this), "Command1", QStringLiteral("OK"),
                           {3600, 1320, 2052, 1332});
    auto* Label2 = place(new QLabel(author, this), "Label2", author, {480, 1920, 2772, 612});
    auto* Label3 = place(new QLabel(thanks, this), "Label3", thanks, {240, 2880, 5652, 252});
    line(this, "Line1", 240, 1680, 3360);
    line(this, "Line2", 240, 2640, 3360);

    // Where that face is missing, the font database falls back to the nearest sans serif.
    QFont authorFont(QStringLiteral("MS Sans Serif"), 18, QFont::Bold);
    authorFont.setStyleHint(QFont::SansSerif);
    Label2->setFont(authorFont);
    for (QLabel* label : {Label1, Label2, Label3})
        fitToWidth(label);

    Command1->setAutoDefault(false);
    setTabOrder(List1, Command1);
    List1->setFocus();

    connect(Command1, &QPushButton::clicked, this, [this] {
        emit okClicked();
        hide();
    });
}

} // namespace palkeep::qt
