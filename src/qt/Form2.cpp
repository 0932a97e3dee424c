/*
 * Builds the help window as a separate top-level window belonging to the main window, with its
 * controls, positions and keys taken from layout::helpWindow in twips. The list is filled with
 * layout::helpRows, wrapped and given a focus outline before the layout is fitted to the screen.
 * OK emits okClicked and hides the window. The first help window built also installs an
 * accessibility factory that gives the window and its plain lines the roles a screen reader names.
 */
#include "qt/Form2.h"

#include "qt/Controls.h"
#include "qt/Twips.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>


namespace palkeep::qt {

namespace {

// A screen reader should hear the help window as a window and its lines as separators;
// by default a bare widget and a frame have no role a reader names.
QAccessibleInterface* helpWindowRoles(const QString&, QObject* object)
{
    // Qt asks the factory about every object; returning null leaves all other objects to their
    // default interfaces.
    if (auto* help = qobject_cast<Form2*>(object))
        return new QAccessibleWidget(help, QAccessible::Window);
    // The exact meta-object test keeps out QFrame subclasses such as labels and list views, which
    // are frames too but are not lines.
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
    // A function-local static is initialised once, so the factory is installed only once, however
    // many help windows are built.
    static const bool rolesInstalled = (QAccessible::installFactory(helpWindowRoles), true);
    Q_UNUSED(rolesInstalled);

    const layout::WindowTable& table = layout::helpWindow;
    setObjectName(QString::fromUtf8(table.name));
    setWindowTitle(QString::fromUtf8(table.caption));
    setAttribute(Qt::WA_DeleteOnClose);
    move(twipsToPixels(table.frame.left, this), twipsToPixels(table.frame.top, this));

    TwipsLayout controls(this, table);
    buildControls(this, table, controls);
    auto* List1 = child<QListWidget>(this, "List1");
    auto* Command1 = child<QPushButton>(this, "Command1");
    for (const char* row : layout::helpRows)
        List1->addItem(QString::fromUtf8(row));
    wrapRows(List1);
    outlineCurrentRow(List1);
    // Runs after the rows are added and wrapped, because a wrapping list's height need is measured
    // from its rows.
    controls.applyWithin();

    List1->setFocus();

    // Hiding rather than closing keeps the window alive, since WA_DeleteOnClose frees it only on
    // close.
    connect(Command1, &QPushButton::clicked, this, [this] {
        emit okClicked();
        hide();
    });
    bindKeys(this, table);
}

} // namespace palkeep::qt
