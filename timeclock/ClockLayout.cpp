/*
 * Computes control rectangles for the clock window from its client size and the controls' current
 * sizes, and makes the darkened background copies the panels draw on. Nothing here touches a
 * widget; every function returns values or changes the image passed in.
 */
#include "timeclock/ClockLayout.h"

#include <algorithm>
#include <cmath>

namespace att::timeclock {

namespace {
// Sizes in pixels are whole numbers; halves go to the even neighbour.
int px(double v)
{
    return int(std::nearbyint(v));
}
}  // namespace

QSize clockWindowSize(QSize size)
{
    return size.expandedTo(kMinimumClockSize);
}

KeypadPlaces PlaceKeypad(QPoint corner, QSize frame, QSize idBox, QSize button)
{
    const int x = corner.x();
    const int y = corner.y();
    const int b = y + 16;
    KeypadPlaces k;
    k.frame = QRect(corner, frame);
    k.txtUserID = QRect(QPoint(x + 8, y + 16), idBox);
    // Columns are 64 px apart and rows 56 px, the first row 72 px below the corner: with the
    // corner at (0, 0), 7 sits at (8, 72) and 0 at (72, 240).
    const int columns[3] = {x + 8, x + 72, x + 136};
    const int rows[4] = {b + 56, b + 112, b + 168, b + 224};
    auto at = [&](int row, int column) { return QRect(QPoint(columns[column], rows[row]), button); };
    const int digits[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            k.digit[digits[r][c]] = at(r, c);
    k.btnC = at(3, 0);
    k.digit[0] = at(3, 1);
    k.btnR = at(3, 2);
    return k;
}

ClockPlaces ArrangeMainWindow(QSize client, const ClockControls& c)
{
    const double W = client.width();
    const double H = client.height();
    ClockPlaces p;

    const QRect& finger = c.fingerImg;
    // The status box starts 8 px right of the finger image and keeps an 8 px right margin: W 808
    // with the image at left 8 and width 200 gives left 216 and width 584.
    p.status = QRect(finger.right() + 1 + 8, finger.top() + 24, px(W - (finger.left() + finger.width() + 16)),
                     c.status.height());
    p.msgDisplay = QRect(0, px((c.status.height() - c.messageHeight) / 2.0), p.status.width(), c.messageHeight);

    p.keypadFrame = QRect(QPoint(px(W - c.keypad.width() - 8), px(H / 2 - c.keypad.height() / 2.0 + 20)), c.keypad);

    p.time = QRect(QPoint(c.time.left(), px(H - (c.time.height() + 8))), c.time.size());
    p.date = QRect(c.date.left(), px(H - (c.date.height() + 8)), px(W - (c.date.left() + 88)), c.date.height());

    p.btIN = QRect(QPoint(p.keypadFrame.left(), c.btIN.top()), c.btIN.size());
    p.btOUT = QRect(QPoint(p.keypadFrame.left() + (c.btOUT.left() - c.btIN.left()), c.btOUT.top()), c.btOUT.size());

    // Above 600 px of height the user panel takes half the height; otherwise it matches the
    // keypad's height.
    const double h = H > 600 ? H / 2 : c.keypad.height();
    const int top = px(H / 2 - h / 2 + 20);
    if (c.keypadShown)
        p.userPanel = QRect(8, top, p.keypadFrame.left() - 16, px(h));
    else
        p.userPanel = QRect(px(W / 10), top, px(W * 8 / 10), px(h));

    const int photoHeight = p.userPanel.height() - 84;
    // The photo is 3:4, its height leaving 84 px of the panel for the ID label below.
    p.imgUser = QRect(c.photo, QSize(px(0.75 * photoHeight), photoHeight));
    p.lbUserID = QRect(p.imgUser.left(), p.imgUser.bottom() + 1 + 8, p.imgUser.width(), c.userIdHeight);
    const int labelsLeft = p.imgUser.right() + 1 + 16;
    const int labelsWidth = px(W - (p.userPanel.left() + labelsLeft));
    // Both scale with height: at H 600 the name font is 28 points and its label 49 px high.
    p.nameFontSize = px(H * 7 / 150);
    p.lbName = QRect(labelsLeft, c.nameTop, labelsWidth, px(H * 49 / 600));
    p.lbPosName = QRect(labelsLeft, p.lbName.bottom() + 1 + 24, labelsWidth, c.labelHeight);
    p.lbDepName = QRect(labelsLeft, p.lbPosName.top() + 48, labelsWidth, c.labelHeight);
    p.lbStat = QRect(labelsLeft, p.lbDepName.top() + 48, labelsWidth, c.labelHeight);

    p.imgWindow = QRect(QPoint(px(W - 40), px(H - 40)), c.windowIcon);
    p.imgOptions = QRect(QPoint(px(W - 80), px(H - 40)), c.windowIcon);
    return p;
}

void DarkenPanel(QImage& panel, int brightness)
{
    if (panel.format() != QImage::Format_RGB888)
        panel = panel.convertToFormat(QImage::Format_RGB888);
    // Only width * 3 bytes per line are changed, leaving any scanline padding alone.
    const int rowBytes = panel.width() * 3;
    for (int y = 0; y < panel.height(); ++y) {
        uchar* row = panel.scanLine(y);
        for (int i = 0; i < rowBytes; ++i)
            row[i] = uchar(std::clamp(int(row[i]) + brightness, 0, 255));
    }
}

QImage PanelCopy(const QImage& background, const QRect& rect)
{
    QImage copy = background.copy(rect);
    DarkenPanel(copy, -80);
    return copy;
}

}  // namespace att::timeclock
