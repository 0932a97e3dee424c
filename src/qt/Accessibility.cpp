/*
 * Registers an accessibility factory that gives screen readers a MenuItemAccessible for any
 * QAction whose parent is a QMenuBar and which has a non-empty status tip. The wrapper reports the
 * action's text as its name, the status tip as its description and the shortcut as its
 * accelerator. It places itself on screen through the menu bar's geometry for the action, and
 * offers one press action that triggers it. It holds both objects through QPointer, so once either
 * is destroyed the interface reports itself invalid and disabled and answers with empty text.
 * describeMenuItems installs the factory on its first call only.
 */
#include "qt/Accessibility.h"

#include <QAccessible>
#include <QAction>
#include <QMenuBar>
#include <QPointer>

namespace palkeep::qt {

namespace {

// A menu bar item as a screen reader sees it, with what it does as its description (the one
// Qt gives a menu item has none): its status tip.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QMenuBar* menuBar, QAction* action)
        : m_menuBar(menuBar)
        , m_action(action)
    {
    }

    // QPointer goes null when its object is destroyed, so the methods that read the action check
    // this first instead of touching a deleted object.
    bool isValid() const override { return m_menuBar && m_action; }
    QObject* object() const override { return m_action; }
    QWindow* window() const override { return m_menuBar ? m_menuBar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_menuBar.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            // Qt marks the mnemonic with an ampersand, so "&Help" is read out as "Help".
            return QString(m_action->text()).remove(QLatin1Char('&'));
        case QAccessible::Description:
            return m_action->statusTip();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // actionGeometry is in menu bar coordinates: only the top-left corner is mapped to the
        // screen, and the size carries over unchanged.
        const QRect at = m_menuBar->actionGeometry(m_action);
        return QRect(m_menuBar->mapToGlobal(at.topLeft()), at.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.disabled = !isValid() || !m_action->isEnabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; for any other type the caller gets nullptr and
        // treats it as unsupported.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid())
            m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {text(QAccessible::Accelerator)}; }

private:
    QPointer<QMenuBar> m_menuBar;
    QPointer<QAction> m_action;
};

QAccessibleInterface* menuItemRoles(const QString&, QObject* object)
{
    auto* action = qobject_cast<QAction*>(object);
    auto* menuBar = action ? qobject_cast<QMenuBar*>(action->parent()) : nullptr;
    // Returning nullptr leaves every other object, and any menu bar action without a status tip,
    // to Qt's usual interface.
    if (menuBar && !action->statusTip().isEmpty())
        return new MenuItemAccessible(menuBar, action);
    return nullptr;
}

} // namespace

void describeMenuItems()
{
    // The comma expression runs installFactory only while the static is first initialised, so
    // repeated calls never install the factory twice.
    static const bool installed = (QAccessible::installFactory(menuItemRoles), true);
    Q_UNUSED(installed);
}

} // namespace palkeep::qt
