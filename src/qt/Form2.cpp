#include "qt/Form2.h"

#include "qt/Twips.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace palkeep::qt {

namespace {

// A screen reader should hear the help window as a window and its lines as separators;
// by default a bare widget and a frame have no role a reader names.
QAccessibleInterface* helpWindowRoles(const QString&, QObject* object)
{
    if (auto* help = qobject_cast<Form2*>(object))
        return new QAccessibleWidget(help, QAccessible::Window);
    if (auto* frame = qobject_cast<QFrame*>(object);
        frame && frame->metaObject() == &QFrame::staticMetaObject
        && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine))
        return new QAccessibleWidget(frame, QAccessible::Separator);
    return nullptr;
}

} // namespace

Form2::Form2(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window)
{
    static const bool rolesInstalled = (QAccessible::installFactory(helpWindowRoles), true);
    Q_UNUSED(rolesInstalled);

    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    move(twipsToPixels(3648, this), twipsToPixels(3300, this));

    TwipsLayout controls(this, 5784, 3324);
    const QString howTo = QStringLiteral("How to use Palkeep");
    auto* List1 = controls.place(new QListWidget(this), "List1", howTo, {0, 0, 5772, 1200});
    List1->addItems({
        QStringLiteral("To begin adding friends, simply type in a friends name in the blank box provided"),
        QStringLiteral("Then click Add New Friend, and continue until you have all your friends in the list."),
        QStringLiteral("Finally select SAVE which will save the data to your friends.txt file and then EXIT."),
        QStringLiteral("NOTE: If you select EXIT before SAVE then your new entries will NOT be saved."),
        QStringLiteral("You can delete a friend by simply Double Clicking on their name."),
    });
    // The background is fixed, so the text colour is too: black on it reads in any scheme.
    QPalette listColours = List1->palette();
    listColours.setColor(QPalette::Base, QColor(192, 192, 0));
    listColours.setColor(QPalette::Text, Qt::black);
    List1->setPalette(listColours);
    wrapRows(List1);
    outlineCurrentRow(List1);

    const QString writtenBy = QStringLiteral("Written by:");
    const QString author = QStringLiteral("Quelbrin");
    const QString thanks =
        QStringLiteral("Thanks go to:  Tovask and all those who tested the first funny version.");
    controls.place(new QLabel(writtenBy, this), "Label1", writtenBy, {0, 1320, 1212, 252});
    auto* Command1 = controls.place(new QPushButton(QStringLiteral("OK"), this), "Command1", QStringLiteral("OK"),
                                    {3600, 1320, 2052, 1332});
    auto* Label2 = controls.place(new QLabel(author, this), "Label2", author, {480, 1920, 2772, 612});
    controls.place(new QLabel(thanks, this), "Label3", thanks, {240, 2880, 5652, 252});
    controls.line("Line1", 240, 1680, 3360);
    controls.line("Line2", 240, 2640, 3360);

    // Where that face is missing, the font database falls back to the nearest sans serif.
    // Never smaller than the user's own font.
    QFont authorFont(QStringLiteral("MS Sans Serif"), 18, QFont::Bold);
    authorFont.setPointSizeF(std::max<qreal>(18, font().pointSizeF()));
    authorFont.setStyleHint(QFont::SansSerif);
    Label2->setFont(authorFont);
    controls.apply();

    Command1->setAutoDefault(false);
    pressOnEnter(Command1);
    setTabOrder(List1, Command1);
    List1->setFocus();

    connect(Command1, &QPushButton::clicked, this, [this] {
        emit okClicked();
        hide();
    });
    // Escape leaves help the way OK does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, Command1, &QPushButton::click);
}

} // namespace palkeep::qt
