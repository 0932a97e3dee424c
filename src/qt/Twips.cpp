#include "qt/Twips.h"

#include <QLabel>

#include <algorithm>

#include <cmath>

namespace palkeep::qt {

int twipsToPixels(int twips, const QWidget* widget)
{
    return static_cast<int>(std::lround(twips * widget->logicalDpiX() / 1440.0));
}

QRect twipsToPixels(const TwipsRect& rect, const QWidget* widget)
{
    return QRect(twipsToPixels(rect.left, widget), twipsToPixels(rect.top, widget),
                 twipsToPixels(rect.width, widget), twipsToPixels(rect.height, widget));
}

void fitToWidth(QLabel* label)
{
    constexpr qreal smallestReadable = 6;
    // Some labels reach past their window's edge; only the part inside is seen.
    const int room = label->parentWidget() ? std::min(label->width(), label->parentWidget()->width() - label->x())
                                           : label->width();
    QFont font = label->font();
    while (QFontMetrics(font).horizontalAdvance(label->text()) > room && font.pointSizeF() - 1 >= smallestReadable)
        font.setPointSizeF(font.pointSizeF() - 1);
    label->setFont(font);
}

} // namespace palkeep::qt
