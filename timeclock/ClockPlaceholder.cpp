#include "timeclock/ClockPlaceholder.h"

#include <QPainter>
#include <QPainterPath>

namespace att::timeclock {

QImage placeholderPicture(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(222, 226, 231));
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(150, 158, 168));
    const qreal w = size.width(), h = size.height();
    // Shoulders: the top of an ellipse standing on the bottom edge; the head above them.
    g.drawEllipse(QPointF(w / 2, h * 1.08), w * 0.44, h * 0.42);
    g.drawEllipse(QPointF(w / 2, h * 0.4), w * 0.22, w * 0.22);
    return img;
}

}  // namespace att::timeclock
