#pragma once

#include "layout/WindowTables.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

class QKeyEvent;
class QPushButton;
class QWidget;

namespace palkeep::qt {

class TwipsLayout;

// The child of `parent` called `name` in its window table, of type T. One missing, or of
// another type, is a fault in the window's making: it throws, naming it.
template <typename T>
T* child(const QObject* parent, const char* name)
{
    if (T* found = parent->findChild<T*>(QLatin1String(name)))
        return found;
    throw std::logic_error(std::string("no control ") + name + " of the expected type in "
                           + parent->objectName().toStdString());
}

// Makes every control of `table` in `client`: named, placed in `layout`, labelled, described,
// in Tab order, and in its own font and colours. The window finds them by name.
void buildControls(QWidget* client, const layout::WindowTable& table, TwipsLayout& layout);

// Gives `window` the keys of its table that act anywhere in it or in a name box: a menu item's
// is its action's shortcut, a button's clicks it. Keys pressed in a list are the window's own
// to handle (see pressed).
void bindKeys(QWidget* window, const layout::WindowTable& table);

// Whether `event` is a press of `key`.
bool pressed(const QKeyEvent* event, const layout::KeyTable& key);

// Enter and Return press a focused button, as Space does.
void pressOnEnter(QPushButton* button);

} // namespace palkeep::qt
