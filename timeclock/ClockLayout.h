#pragma once
// Where the pieces of the clock window go for a given client size, and the dark "glass"
// copies of the background that the panels paint under their texts. Pure functions: the
// window reads its controls' sizes, asks here, and places them.

#include <QImage>
#include <QRect>
#include <QSize>

#include <array>

namespace att::timeclock {

// The smallest clock window: 12120 x 9435 twips.
inline constexpr QSize kMinimumClockSize{12120 / 15, 9435 / 15};

// The size a window of `size` must take: a side below the smallest size grows back to it.
QSize clockWindowSize(QSize size);

// The controls whose place or size the layout keeps, as they stand before it.
struct ClockControls {
    QRect fingerImg;       // FingerImg
    QSize status;          // picStatus (its height is kept)
    int messageHeight = 0; // msgDisplay
    QSize keypad;          // lbKeyPad
    QRect time;            // picDateTime (left and size kept)
    QRect date;            // picDate (left and height kept)
    QRect btIN;
    QRect btOUT;
    QSize windowIcon;      // imgWindow and imgOptions
    bool keypadShown = false;
    // Inside the user panel:
    QPoint photo;          // imgUser's corner (kept)
    int userIdHeight = 0;  // lbUserID
    int nameTop = 0;       // lbName
    int labelHeight = 0;   // lbPosName, lbDepName, lbStat
};

// The keypad: the frame, the ID box and the buttons 0..9, C and R, in window coordinates.
struct KeypadPlaces {
    QRect frame;
    QRect txtUserID;
    std::array<QRect, 10> digit;
    QRect btnC;
    QRect btnR;
};

// The keypad frame with its corner at `corner` (frame size `frame`; ID box and button
// sizes as given).
KeypadPlaces PlaceKeypad(QPoint corner, QSize frame, QSize idBox, QSize button);

// Where everything goes for a client area of `client`. Rectangles of the user panel's
// labels and photo are inside the panel; all others are in window coordinates.
struct ClockPlaces {
    QRect status;
    QRect msgDisplay;  // inside picStatus
    QRect keypadFrame;
    QRect time;
    QRect date;
    QRect btIN;
    QRect btOUT;
    QRect userPanel;
    QRect imgUser;
    QRect lbUserID;
    QRect lbName;
    int nameFontSize = 0;  // points
    QRect lbPosName;
    QRect lbDepName;
    QRect lbStat;
    QRect imgWindow;
    QRect imgOptions;
};
ClockPlaces ArrangeMainWindow(QSize client, const ClockControls& controls);

// Darkens a panel's copy of the background: every colour byte c becomes c + brightness,
// limited to 0..255 (the clock uses -80). The copy is made 24-bit first.
void DarkenPanel(QImage& panel, int brightness);

// The darkened copy of `background` under the panel at `rect`.
QImage PanelCopy(const QImage& background, const QRect& rect);

}  // namespace att::timeclock
