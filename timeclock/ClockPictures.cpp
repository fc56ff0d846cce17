/*
 * Draws the clock's icons and its default wallpaper with QPainter, all in code. Every icon starts
 * from blank, a transparent square pixmap. Coordinates are fractions of the side s, so the same
 * drawing scales to any size. clockPicture picks a drawing by picture number, and the three tray
 * numbers share drawTrayFace with different fill colours and marks. optionsPicture draws a gear as
 * one path, and defaultWallpaper fills an opaque image with gradients and translucent bands.
 */
#include "timeclock/ClockPictures.h"

#include "timeclock/ClockDisplay.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace att::timeclock {

namespace {

QPixmap blank(int size)
{
    // A new QPixmap's contents are undefined, so the transparent fill keeps the corners outside
    // the drawing see-through.
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

// A clock face in `colour` with a mark: none, a cross or a tick.
enum class Mark { None, Cross, Tick };
void drawTrayFace(QPainter& g, int size, const QColor& colour, Mark mark)
{
    const qreal s = size;
    g.setRenderHint(QPainter::Antialiasing);
    // The outline pen is s/16 wide and the circle is inset by s/16 with diameter 7s/8, so the
    // stroke stays inside the pixmap. At size 32 the circle spans 2..30 and the 2-pixel pen
    // reaches 1..31.
    g.setPen(QPen(Qt::white, s / 16));
    g.setBrush(colour);
    g.drawEllipse(QRectF(s / 16, s / 16, s * 7 / 8, s * 7 / 8));
    const QPointF centre(s / 2, s / 2);
    g.setPen(QPen(Qt::white, s / 10, Qt::SolidLine, Qt::RoundCap));
    // With no mark the face shows two hands from the centre, one up to 0.22s and one right to
    // 0.72s, like a clock at three.
    if (mark == Mark::None) {
        g.drawLine(centre, QPointF(s / 2, s * 0.22));
        g.drawLine(centre, QPointF(s * 0.72, s / 2));
    } else if (mark == Mark::Cross) {
        g.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        g.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
    } else {
        g.drawLine(QPointF(s * 0.28, s * 0.52), QPointF(s * 0.44, s * 0.68));
        g.drawLine(QPointF(s * 0.44, s * 0.68), QPointF(s * 0.72, s * 0.34));
    }
}

}  // namespace

QPixmap clockPicture(int number, int size)
{
    QPixmap p = blank(size);
    QPainter g(&p);
    const qreal s = size;
    // The line is s/14 wide but never below 1.5 pixels, so small icons keep a visible stroke: at
    // size 16 it is 1.5 rather than about 1.14.
    const QPen line(Qt::white, qMax<qreal>(1.5, s / 14));
    switch (number) {
    case PicWindowed:  // a frame to fill: go full screen
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(line);
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(s * 0.18, s * 0.22, s * 0.64, s * 0.56));
        // The filled strip along the top of the frame, 0.12s high out of the frame's 0.56s, reads
        // as a title bar.
        g.fillRect(QRectF(s * 0.18, s * 0.22, s * 0.64, s * 0.12), Qt::white);
        break;
    case PicFullscreen:  // two frames: back to a window
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(line);
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(s * 0.32, s * 0.18, s * 0.5, s * 0.44));
        // The front frame is filled dark so it hides the part of the back frame it overlaps, which
        // is why the back frame is drawn first.
        g.setBrush(QColor(40, 40, 40));
        g.drawRect(QRectF(s * 0.18, s * 0.38, s * 0.5, s * 0.44));
        break;
    case PicTrayWaiting:
        drawTrayFace(g, size, QColor(30, 90, 170), Mark::None);
        break;
    case PicTrayFailure:
        drawTrayFace(g, size, QColor(200, 30, 30), Mark::Cross);
        break;
    case PicTraySuccess:
        drawTrayFace(g, size, QColor(20, 150, 60), Mark::Tick);
        break;
    // Any other number returns the blank transparent pixmap.
    default:
        break;
    }
    return p;
}

QPixmap optionsPicture(int size)
{
    QPixmap p = blank(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QPointF c(s / 2, s / 2);
    QPainterPath gear;
    const int teeth = 8;
    // There are 16 steps, alternating outer radius 0.42s (tooth tip) and inner 0.32s (gap). Step i
    // is centred on (i+0.5)·π/8, so the 16 steps make one full turn. Each step adds two points at
    // ±0.18 of a step, giving flat tips and floors.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal r = (i % 2 == 0) ? s * 0.42 : s * 0.32;
        for (qreal t : {-0.18, 0.18}) {
            const qreal a = (i + 0.5 + t) * M_PI / teeth;
            const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
            // The first point starts the path and the rest join it with straight lines;
            // closeSubpath then joins the last point back to the first.
            if (gear.elementCount() == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
    }
    gear.closeSubpath();
    gear.addEllipse(c, s * 0.12, s * 0.12);
    // OddEvenFill makes the centre circle, which lies inside the gear outline, a hole instead of
    // filled area.
    gear.setFillRule(Qt::OddEvenFill);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    g.drawPath(gear);
    return p;
}

QImage defaultWallpaper(QSize size)
{
    // Format_RGB32 has no alpha, so the wallpaper is fully opaque; the sky gradient fills every
    // pixel before anything is blended over it.
    QImage img(size, QImage::Format_RGB32);
    QPainter g(&img);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(24, 70, 120));
    sky.setColorAt(0.55, QColor(60, 130, 170));
    sky.setColorAt(1, QColor(20, 50, 80));
    g.fillRect(img.rect(), sky);
    g.setRenderHint(QPainter::Antialiasing);
    // The glow's radius is 0.6 of the width and it fades from alpha 70 to 0, a soft light toward
    // the upper right.
    QRadialGradient glow(QPointF(size.width() * 0.7, size.height() * 0.3), size.width() * 0.6);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    g.fillRect(img.rect(), glow);
    // A few soft bands, so the glass panels have something to show through.
    g.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // Band alpha rises from 18 to 34 in steps of 4, and each band starts 0.1 of the height
        // lower, from 0.35 to 0.75.
        g.setBrush(QColor(255, 255, 255, 18 + i * 4));
        QPainterPath band;
        const qreal y = size.height() * (0.35 + i * 0.1);
        band.moveTo(0, y);
        // The curve offsets are fixed pixels (−80, +90, −30), not fractions, so the waves keep the
        // same height on any wallpaper size.
        band.cubicTo(size.width() * 0.3, y - 80, size.width() * 0.6, y + 90, size.width(), y - 30);
        band.lineTo(size.width(), y + 10);
        band.cubicTo(size.width() * 0.6, y + 120, size.width() * 0.3, y - 40, 0, y + 30);
        band.closeSubpath();
        g.drawPath(band);
    }
    return img;
}

}  // namespace att::timeclock
