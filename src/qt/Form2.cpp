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

    const layout::WindowTable& table = layout::helpWindow;
    setObjectName(QString::fromUtf8(table.name));
    setWindowTitle(QString::fromUtf8(table.caption));
    setAttribute(Qt::WA_DeleteOnClose);
    move(twipsToPixels(table.frame.left, this), twipsToPixels(table.frame.top, this));

    TwipsLayout controls(this, table.frame.width, table.frame.height);
    buildControls(this, table, controls);
    auto* List1 = findChild<QListWidget*>(QStringLiteral("List1"));
    auto* Command1 = findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* Label2 = findChild<QLabel*>(QStringLiteral("Label2"));
    for (const char* row : layout::helpRows)
        List1->addItem(QString::fromUtf8(row));
    // The background is fixed, so the text colour is too: black on it reads in any scheme.
    QPalette listColours = List1->palette();
    listColours.setColor(QPalette::Base, QColor(192, 192, 0));
    listColours.setColor(QPalette::Text, Qt::black);
    List1->setPalette(listColours);
    wrapRows(List1);
    outlineCurrentRow(List1);

    // Where that face is missing, the font database falls back to the nearest sans serif.
    // Never smaller than the user's own font.
    QFont authorFont(QStringLiteral("MS Sans Serif"), 18, QFont::Bold);
    authorFont.setPointSizeF(std::max<qreal>(18, font().pointSizeF()));
    authorFont.setStyleHint(QFont::SansSerif);
    Label2->setFont(authorFont);
    controls.applyWithin(table);

    List1->setFocus();

    connect(Command1, &QPushButton::clicked, this, [this] {
        emit okClicked();
        hide();
    });
    // Escape leaves help the way OK does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, Command1, &QPushButton::click);
}

} // namespace palkeep::qt
