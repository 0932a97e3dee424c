#include "qt/AppIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace palkeep::qt {

namespace {

const QColor background(0x1f, 0x5f, 0xa8);

// A head and shoulders on a 48-unit grid, centred at x.
void paintPerson(QPainter& painter, qreal x, qreal top, const QColor& colour)
{
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(x, top + 7), 7, 7);
    QPainterPath body;
    body.addRoundedRect(QRectF(x - 12, top + 16, 24, 20), 10, 10);
    painter.drawPath(body);
}

void paintIcon(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 48, rect.height() / 48);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(1, 1, 46, 46), 9, 9);
    painter.drawPath(tile);
    // The friends stay inside the tile at every size, as in the scalable icon.
    painter.setClipPath(tile);
    painter.setPen(QPen(background, 2));
    paintPerson(painter, 31, 5, QColor(0xf2, 0xc1, 0x4e));
    paintPerson(painter, 18, 8, Qt::white);
    painter.restore();
}

// Paints the picture only when the desktop asks for it, at the size it asks for: nothing
// is drawn at start-up, and every size is sharp.
class AppIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        paintIcon(*painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(paintAppIcon(qMin(size.width(), size.height())));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {72, 72}, {96, 96}};
    }

    QIconEngine* clone() const override { return new AppIconEngine; }
};

} // namespace

QImage paintAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintIcon(painter, QRectF(0, 0, size, size));
    return image;
}

QIcon appIcon()
{
    return QIcon(new AppIconEngine);
}

} // namespace palkeep::qt
