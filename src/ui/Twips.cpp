/*
 * Converts twips to pixels at the widget's logical horizontal DPI, rounded to the nearest pixel.
 */
#include "ui/Twips.h"

#include <QWidget>

#include <cmath>

namespace palkeep::ui {

int twipsToPixels(int twips, const QWidget* widget)
{
    // At 96 DPI, 1440 twips make 96 pixels and 15 twips one; heights use the horizontal DPI too.
    return static_cast<int>(std::lround(twips * widget->logicalDpiX() / 1440.0));
}

QRect twipsToPixels(const TwipsRect& rect, const QWidget* widget)
{
    return QRect(twipsToPixels(rect.left, widget), twipsToPixels(rect.top, widget),
                 twipsToPixels(rect.width, widget), twipsToPixels(rect.height, widget));
}

} // namespace palkeep::ui
