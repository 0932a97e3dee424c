#pragma once

#include <QRect>

class QWidget;

namespace palkeep::ui {

// Layouts are given in twips, 1440 to the inch, and scaled by the screen's logical DPI
// so a window keeps its proportions on any screen.
struct TwipsRect {
    int left, top, width, height;
};

int twipsToPixels(int twips, const QWidget* widget);
QRect twipsToPixels(const TwipsRect& rect, const QWidget* widget);

} // namespace palkeep::ui
