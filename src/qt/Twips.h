#pragma once

#include "layout/Fit.h"
#include "layout/TextFit.h"
#include "layout/Twips.h"
#include "layout/WindowTables.h"

#include <QList>
#include <QRect>
#include <QString>

class QListWidget;
class QPushButton;
class QWidget;

namespace palkeep::qt {

using layout::TwipsRect;

// Twips in pixels at the widget's screen's logical DPI.
int twipsToPixels(int twips, const QWidget* widget);

// A window's fixed layout. At the screen's logical DPI the controls take exactly their
// twips places. The layouts were drawn for an 8-point font, so where a text would be cut
// at the user's font, the whole window grows, proportions kept, by the smallest factor
// that makes every text fit whole; text is never drawn smaller than the user's font.
class TwipsLayout {
public:
    // For the window of `table`, whose controls it takes in the table's order.
    TwipsLayout(QWidget* client, const layout::WindowTable& table);

    // Names a control, gives it the name a screen reader reads, and takes it into the layout.
    void place(QWidget* widget, const char* name, const QString& accessibleName, const TwipsRect& twips);

    // A straight line from (left, y) to (right, y).
    void line(const char* name, int left, int y, int right);

    // Sizes the client area and places every control at the smallest factor, 1 or more,
    // at which every text fits. Returns that factor.
    qreal apply();

    // As apply, then fitted to its screen's free area where it would not lie whole on it: its labels
    // and rows wrap onto more lines, what lies below them moved down, and the rows scroll
    // only where nothing else will do. Returns the placement made.
    layout::Placement applyWithin();

private:
    struct Control {
        QWidget* widget;
        TwipsRect twips;
        bool isLine;
    };

    int pixels(int twips) const;
    void setScale(qreal scale);
    void place(const layout::Placement& placement);
    QWidget* m_client;
    const layout::WindowTable& m_table;
    qreal m_scale = 1;
    QList<Control> m_controls;
};

// The screen's free area a window lays itself out in and is kept on: its screen's available
// geometry, or for a test, `area` (null: the screen's again).
void setWorkAreaForTesting(const QRect* area);
QRect workArea(const QWidget* window);

// Rows of a list that wrap at its width instead of running out of sight on the right.
void wrapRows(QListWidget* list);

// Draws the list's current row with a plain outline while the list has the focus, selected or not.
void outlineCurrentRow(QListWidget* list);

// Shows a window and brings it to the front. One that appears now and would reach past the
// edge of its screen's free area is moved just far enough back onto it; one larger than the
// area goes to its top-left corner.
void bringForward(QWidget* window);

} // namespace palkeep::qt
