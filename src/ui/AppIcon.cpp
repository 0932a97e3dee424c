/*
 * Draws the program's icon with QPainter on a transparent square: a rounded tile, then two
 * head-and-shoulders figures, laid out on a 48-unit grid scaled to the size asked for; appIcon
 * gathers several sizes into one QIcon.
 */
#include "ui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace palkeep::ui {

namespace {

// A head and shoulders on a 48-unit grid, centred at x.
void paintPerson(QPainter& painter, qreal x, qreal top, qreal scale, const QColor& colour)
{
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(x, top + 7 * scale), 7 * scale, 7 * scale);
    QPainterPath body;
    body.addRoundedRect(QRectF(x - 12 * scale, top + 16 * scale, 24 * scale, 20 * scale), 10 * scale,
                        10 * scale);
    painter.drawPath(body);
}

} // namespace

QImage paintAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // One grid unit in pixels: a third of a pixel at size 16, two pixels at size 96.
    const qreal unit = size / 48.0;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
    painter.drawRoundedRect(QRectF(1 * unit, 1 * unit, 46 * unit, 46 * unit), 9 * unit, 9 * unit);

    // An outline in the tile's own colour keeps the overlapping figures apart.
    painter.setPen(QPen(QColor(0x1f, 0x5f, 0xa8), 2 * unit));
    // Drawn first, so the figure at 18 units is painted over it.
    paintPerson(painter, 31 * unit, 7 * unit, unit, QColor(0xf2, 0xc1, 0x4e));
    paintPerson(painter, 18 * unit, 11 * unit, unit, QColor(0xff, 0xff, 0xff));
    return image;
}

QIcon appIcon()
{
    QIcon icon;
    // 72 and 96 keep it sharp at device pixel ratios 1.5 and 2.
    for (const int size : {16, 24, 32, 48, 72, 96})
        icon.addPixmap(QPixmap::fromImage(paintAppIcon(size)));
    return icon;
}

} // namespace palkeep::ui
