/*
 * Draws the enrolment program's pictures with QPainter at run time, so no image files are needed.
 * One table of finger positions serves both the hand picture and fingerTip, so a dot placed at a
 * tip lands on the end of the finger drawn there. Each function paints a fresh pixmap,
 * antialiased, on a white, grey or transparent ground.
 */
#include "enrol/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace att::enrol {

namespace {

constexpr int kHandWidth = 300;
constexpr int kHandHeight = 190;

// Finger i: x of its centre line, length, and whether it is a thumb. Left hand 0..4 is
// drawn thumb on the right (palm side), right hand 5..9 thumb on the left.
struct FingerShape {
    int x, top;
};
// Index 0..4 reads the left table and 5..9 the right, mirrored around x = 150: for example, finger
// 7 is right[2], centred at x 220 with its top at y 12.
FingerShape shape(int index)
{
    static const FingerShape left[5] = {{128, 80}, {104, 22}, {80, 12}, {56, 22}, {32, 44}};
    static const FingerShape right[5] = {{172, 80}, {196, 22}, {220, 12}, {244, 22}, {268, 44}};
    return index < 5 ? left[index] : right[index - 5];
}

}  // namespace

QPixmap dotPicture(Dot dot)
{
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor fill = dot == Dot::Enrolled ? QColor(40, 170, 60) : dot == Dot::Hover ? QColor(250, 200, 40)
                                                                                       : QColor(200, 200, 200);
    g.setPen(QPen(QColor(70, 70, 70), 1.2));
    g.setBrush(fill);
    // An 11-pixel circle inset 1.5 pixels keeps the 1.2-pixel outline inside the 14-pixel square.
    g.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return p;
}

QPoint fingerTip(int index)
{
    const FingerShape s = shape(index);
    // The fingertip is rounded with radius 10, so top + 10 is the centre of that rounded end.
    return {s.x, s.top + 10};
}

QPixmap handPicture(bool enrolled)
{
    QPixmap p(kHandWidth, kHandHeight);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(110, 80, 60), 1.5));
    g.setBrush(enrolled ? QColor(190, 235, 190) : QColor(250, 225, 200));
    for (int hand = 0; hand < 2; ++hand) {
        QPainterPath path;
        path.addRoundedRect(QRectF(hand == 0 ? 22 : 152, 96, 126, 86), 26, 26);
        for (int f = 0; f < 5; ++f) {
            const FingerShape s = shape(hand * 5 + f);
            const bool thumb = f == 0;
            // Thumbs end at y 150 and other fingers at 130, both inside the palm that starts at
            // 96; a thumb with top 80 is therefore 70 tall, a middle finger with top 12 is 118.
            path.addRoundedRect(QRectF(s.x - 10, s.top, 20, (thumb ? 150 : 130) - s.top), 10, 10);
        }
        // Winding fill with simplified() merges the palm and five overlapping fingers into one
        // outline, so no inner edges are stroked where they overlap.
        path.setFillRule(Qt::WindingFill);
        g.drawPath(path.simplified());
    }
    return p;
}

// Seven points give a 12-wide shaft and a 32-wide head; the up arrow is the down arrow mirrored
// top to bottom.
static QPixmap arrowPicture(bool down)
{
    QPixmap p(48, 48);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(down ? QColor(30, 120, 200) : QColor(200, 90, 30));
    QPolygonF arrow;
    if (down)
        arrow << QPointF(18, 4) << QPointF(30, 4) << QPointF(30, 24) << QPointF(40, 24) << QPointF(24, 44)
              << QPointF(8, 24) << QPointF(18, 24);
    else
        arrow << QPointF(18, 44) << QPointF(30, 44) << QPointF(30, 24) << QPointF(40, 24) << QPointF(24, 4)
              << QPointF(8, 24) << QPointF(18, 24);
    g.drawPolygon(arrow);
    return p;
}

QPixmap noPhotoPicture()
{
    QPixmap p(96, 120);
    p.fill(QColor(235, 235, 235));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(170, 170, 170));
    g.drawEllipse(QRectF(30, 22, 36, 40));
    g.drawRoundedRect(QRectF(16, 70, 64, 60), 26, 26);
    return p;
}

QPixmap putFingerPicture() { return arrowPicture(true); }
QPixmap liftFingerPicture() { return arrowPicture(false); }

}  // namespace att::enrol
