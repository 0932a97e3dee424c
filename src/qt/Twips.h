#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace palkeep::qt {

// Layouts are given in twips, 1440 to the inch, and scaled by the screen's logical DPI
// so a window keeps its proportions on any screen.
struct TwipsRect {
    int left, top, width, height;
};

int twipsToPixels(int twips, const QWidget* widget);
QRect twipsToPixels(const TwipsRect& rect, const QWidget* widget);

// Names a control, gives it the name a screen reader reads, and puts it in its place.
template <typename Widget>
Widget* place(Widget* widget, const char* name, const QString& accessibleName, const TwipsRect& twips)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessibleName);
    widget->setGeometry(twipsToPixels(twips, widget));
    return widget;
}

// The layouts were drawn for a narrower font than most desktops use: a label whose text
// would be cut off, by its own edge or its window's, gets its font a point smaller, and
// again, until the text fits.
void fitToWidth(QLabel* label);

} // namespace palkeep::qt
