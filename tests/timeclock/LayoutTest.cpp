/*
 * Checks the clock window's pure layout and state helpers against fixed numbers, with no window
 * shown. ArrangeMainWindow takes a client size and the controls' starting sizes and returns every
 * control's place. PlaceKeypad lays out the keypad grid, and DarkenPanel and PanelCopy shade the
 * user panel's background. ClockWindowState, the corner-icon setting, clockWindowSize and
 * AlarmCheck are driven step by step, and each case checks the result of one call or call
 * sequence.
 */
#include "platform/Registry.h"
#include "shared/app/modRegistry.h"
#include "timeclock/ClockDisplay.h"
#include "timeclock/ClockLayout.h"
#include "timeclock/ClockOptions.h"

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

using namespace att;
using namespace att::timeclock;

namespace {

// The controls as the clock window starts them.
ClockControls startControls(bool keypadShown)
{
    // Only sizes, the IN/OUT buttons' y and their horizontal gap carry through into the layout;
    // the tests below show the expected rectangles anchored to the client's edges, not to these
    // offsets.
    ClockControls c;
    c.fingerImg = QRect(8, 8, 110, 170);
    c.status = QSize(500, 90);
    c.messageHeight = 60;
    c.keypad = QSize(200, 296);
    c.time = QRect(8, 0, 200, 64);
    c.date = QRect(216, 0, 100, 64);
    c.btIN = QRect(0, 130, 96, 48);
    c.btOUT = QRect(104, 130, 96, 48);
    c.windowIcon = QSize(32, 32);
    c.keypadShown = keypadShown;
    c.photo = QPoint(12, 12);
    c.userIdHeight = 28;
    c.nameTop = 12;
    c.labelHeight = 36;
    return c;
}

// lbDepName and msgDisplay have no fields because the test derives them: lbDepName is lbPosName
// moved down 48, and msgDisplay spans the status width.
struct LayoutCase {
    QSize client;
    bool keypad;
    QRect status, keypadFrame, time, date, btIN, btOUT, userPanel, imgUser, lbUserID, lbName;
    int nameFont;
    QRect lbPosName, lbStat, imgWindow, imgOptions;
};

TEST(ClockLayout, ArrangeMainWindow)
{
    // In the first case, status starts at 126, which is fingerImg's right edge (8+110) plus 8, and
    // it ends 8 short of the client width (126+674=800). The keypad frame's right edge is also
    // 800. The date stretches to 8 left of the options icon (216+504=720=728-8).
    const LayoutCase cases[] = {
        // The smallest window with the keypad: halves go to the even neighbour (186.5, 314.5, 172.5).
        {{808, 629}, true, {126, 32, 674, 90}, {600, 186, 200, 296}, {8, 557, 200, 64}, {216, 557, 504, 64},
         {600, 130, 96, 48}, {704, 130, 96, 48}, {8, 177, 584, 314}, {12, 12, 172, 230}, {12, 250, 172, 28},
         {200, 12, 600, 51}, 29, {200, 87, 600, 36}, {200, 183, 600, 36}, {768, 589, 32, 32}, {728, 589, 32, 32}},
        // 1024 x 768 without the keypad: the user panel takes the middle eight tenths.
        {{1024, 768}, false, {126, 32, 890, 90}, {816, 256, 200, 296}, {8, 696, 200, 64}, {216, 696, 720, 64},
         {816, 130, 96, 48}, {920, 130, 96, 48}, {102, 212, 819, 384}, {12, 12, 225, 300}, {12, 320, 225, 28},
         {253, 12, 669, 63}, 36, {253, 99, 669, 36}, {253, 195, 669, 36}, {984, 728, 32, 32}, {944, 728, 32, 32}},
        // Not above 600 high: the user panel is as high as the keypad frame.
        {{1920, 600}, true, {126, 32, 1786, 90}, {1712, 172, 200, 296}, {8, 528, 200, 64}, {216, 528, 1616, 64},
         {1712, 130, 96, 48}, {1816, 130, 96, 48}, {8, 172, 1696, 296}, {12, 12, 159, 212}, {12, 232, 159, 28},
         {187, 12, 1725, 49}, 28, {187, 85, 1725, 36}, {187, 181, 1725, 36}, {1880, 560, 32, 32},
         {1840, 560, 32, 32}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.width() << "x" << c.client.height() << " keypad " << c.keypad);
        const ClockPlaces p = ArrangeMainWindow(c.client, startControls(c.keypad));
        EXPECT_EQ(p.status, c.status);
        // The message is centred in the 90-high status box: (90-60)/2 = 15.
        EXPECT_EQ(p.msgDisplay, QRect(0, 15, c.status.width(), 60));
        EXPECT_EQ(p.keypadFrame, c.keypadFrame);
        EXPECT_EQ(p.time, c.time);
        EXPECT_EQ(p.date, c.date);
        EXPECT_EQ(p.btIN, c.btIN);
        EXPECT_EQ(p.btOUT, c.btOUT);
        EXPECT_EQ(p.userPanel, c.userPanel);
        EXPECT_EQ(p.imgUser, c.imgUser);
        EXPECT_EQ(p.lbUserID, c.lbUserID);
        EXPECT_EQ(p.lbName, c.lbName);
        EXPECT_EQ(p.nameFontSize, c.nameFont);
        EXPECT_EQ(p.lbPosName, c.lbPosName);
        // The department label sits 48 below the position label. lbStat in turn is 96 below
        // lbPosName (87 to 183).
        EXPECT_EQ(p.lbDepName, c.lbPosName.translated(0, 48));
        EXPECT_EQ(p.lbStat, c.lbStat);
        // The window icon sits 8 in from the bottom-right corner (808-8-32=768, 629-8-32=589), and
        // the options icon is 40 to its left.
        EXPECT_EQ(p.imgWindow, c.imgWindow);
        EXPECT_EQ(p.imgOptions, c.imgOptions);
    }
}

TEST(ClockLayout, OutKeepsItsDistanceFromIn)
{
    ClockControls c = startControls(true);
    c.btIN = QRect(40, 120, 90, 40);
    c.btOUT = QRect(170, 125, 90, 40);
    // IN moves to the keypad frame's x, 900-8-200=692, and keeps its own y. OUT keeps its 130 gap
    // from IN (170-40), giving 822, and also keeps its own y.
    const ClockPlaces p = ArrangeMainWindow({900, 700}, c);
    EXPECT_EQ(p.btIN, QRect(692, 120, 90, 40));
    EXPECT_EQ(p.btOUT, QRect(822, 125, 90, 40));
}

TEST(ClockLayout, PlaceKeypad)
{
    struct Case {
        QPoint corner;
        QRect frame, id, b7, b9, b5, b1, bC, b0, bR;
    };
    const Case cases[] = {
        {{600, 186}, {600, 186, 200, 296}, {608, 202, 184, 44}, {608, 258, 56, 48}, {736, 258, 56, 48},
         {672, 314, 56, 48}, {608, 370, 56, 48}, {608, 426, 56, 48}, {672, 426, 56, 48}, {736, 426, 56, 48}},
        {{0, 0}, {0, 0, 200, 296}, {8, 16, 184, 44}, {8, 72, 56, 48}, {136, 72, 56, 48}, {72, 128, 56, 48},
         {8, 184, 56, 48}, {8, 240, 56, 48}, {72, 240, 56, 48}, {136, 240, 56, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.corner.x() << "," << c.corner.y());
        // At corner (0,0), the ID field is at (8,16) and 184 wide, spanning three 56-wide keys
        // with 8 between them. The first key row starts at 16+44+12=72, and C, 0 and R share the
        // bottom row at 240.
        const KeypadPlaces k = PlaceKeypad(c.corner, {200, 296}, {184, 44}, {56, 48});
        EXPECT_EQ(k.frame, c.frame);
        EXPECT_EQ(k.txtUserID, c.id);
        EXPECT_EQ(k.digit[7], c.b7);
        EXPECT_EQ(k.digit[9], c.b9);
        EXPECT_EQ(k.digit[5], c.b5);
        EXPECT_EQ(k.digit[1], c.b1);
        EXPECT_EQ(k.btnC, c.bC);
        EXPECT_EQ(k.digit[0], c.b0);
        EXPECT_EQ(k.btnR, c.bR);
        // Rows 56 apart, columns 64 apart.
        EXPECT_EQ(k.digit[8].topLeft(), k.digit[7].topLeft() + QPoint(64, 0));
        EXPECT_EQ(k.digit[4].topLeft(), k.digit[7].topLeft() + QPoint(0, 56));
    }
}

TEST(ClockLayout, DarkenPanel)
{
    struct Case {
        int brightness, in, out;
    };
    // A negative brightness subtracts and clamps at 0 (-80 on 81 gives 1), a positive one adds and
    // clamps at 255, and 0 leaves the value as it is.
    const Case cases[] = {{-80, 0, 0},     {-80, 79, 0},   {-80, 80, 0},   {-80, 81, 1},  {-80, 128, 48},
                          {-80, 200, 120}, {-80, 255, 175}, {80, 200, 255}, {80, 10, 90}, {0, 37, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.brightness << " on " << c.in);
        // Three pixels a row: 9 bytes, so rows are padded in memory.
        QImage img(3, 2, QImage::Format_RGB888);
        // Every pixel is checked, not just one, so shading that ran over the row padding would
        // show up as a wrong pixel in the next row.
        img.fill(QColor(c.in, c.in, c.in));
        DarkenPanel(img, c.brightness);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(img.pixelColor(x, y), QColor(c.out, c.out, c.out));
    }
    // A 32-bit picture becomes a 24-bit copy; each colour byte on its own.
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.fill(QColor(10, 100, 250));
    DarkenPanel(rgb, -80);
    EXPECT_EQ(rgb.format(), QImage::Format_RGB888);
    // Each channel drops by 80 on its own: 10 clamps to 0, 100 becomes 20 and 250 becomes 170.
    EXPECT_EQ(rgb.pixelColor(1, 1), QColor(0, 20, 170));
}

TEST(ClockLayout, PanelCopyIsTheDarkenedBackgroundUnderThePanel)
{
    QImage background(100, 60, QImage::Format_RGB32);
    background.fill(QColor(200, 200, 200));
    for (int y = 0; y < 60; ++y)
        for (int x = 50; x < 100; ++x)
            background.setPixelColor(x, y, QColor(50, 150, 250));
    // The rectangle straddles the colour edge at x=50. Copy pixel (0,0) is background (40,10),
    // grey 200, which becomes 120; pixel (19,29) is (59,39), (50,150,250), which becomes
    // (0,70,170). That is the same shading DarkenPanel gives at -80.
    const QImage copy = PanelCopy(background, QRect(40, 10, 20, 30));
    EXPECT_EQ(copy.size(), QSize(20, 30));
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(120, 120, 120));
    EXPECT_EQ(copy.pixelColor(19, 29), QColor(0, 70, 170));
}

TEST(ClockLayout, SmallestWindow)
{
    EXPECT_EQ(kMinimumClockSize, QSize(808, 629));
    // Each dimension is raised to the minimum on its own, so 1000x500 keeps its width and only its
    // height becomes 629.
    const std::pair<QSize, QSize> cases[] = {
        {{808, 629}, {808, 629}},  {{807, 629}, {808, 629}},   {{808, 628}, {808, 629}},
        {{1000, 500}, {1000, 629}}, {{400, 300}, {808, 629}}, {{1920, 1080}, {1920, 1080}},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(clockWindowSize(in), out) << in.width() << "x" << in.height();
}

TEST(ClockWindowState, FullScreenAndBack)
{
    int asked = 0;
    // The counter shows whether the password callback was consulted at all, not just what it
    // answered.
    auto refuse = [&] { ++asked; return false; };
    auto accept = [&] { ++asked; return true; };

    // Without optFullscreen the window icon switches at once, both ways.
    ClockWindowState plain(false);
    EXPECT_TRUE(plain.windowed());
    EXPECT_EQ(plain.windowIcon(), PicWindowed);
    EXPECT_TRUE(plain.toggleWindowed(false, refuse));
    EXPECT_FALSE(plain.windowed());
    EXPECT_EQ(plain.windowIcon(), PicFullscreen);
    EXPECT_TRUE(plain.toggleWindowed(false, refuse));
    EXPECT_TRUE(plain.windowed());
    EXPECT_EQ(asked, 0);

    // With it the clock opens full screen and leaving needs the password.
    ClockWindowState locked(true);
    EXPECT_FALSE(locked.windowed());
    // A refused password leaves the window full screen, and toggleWindowed reports false.
    EXPECT_FALSE(locked.toggleWindowed(true, refuse));
    EXPECT_FALSE(locked.windowed());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(locked.toggleWindowed(true, accept));
    EXPECT_TRUE(locked.windowed());
    EXPECT_EQ(asked, 2);
    // Going full screen again asks nothing.
    EXPECT_TRUE(locked.toggleWindowed(true, refuse));
    EXPECT_FALSE(locked.windowed());
    EXPECT_EQ(asked, 2);
}

TEST(ClockWindowState, HideNeedsATray)
{
    ClockWindowState s(false);
    // Without a tray, hiding is refused and the window stays shown.
    EXPECT_FALSE(s.toggleShown(false));
    EXPECT_TRUE(s.shown());
    EXPECT_TRUE(s.toggleShown(true));
    EXPECT_FALSE(s.shown());
    EXPECT_TRUE(s.toggleShown(true));
    EXPECT_TRUE(s.shown());
    // The window is hidden again here, so showForResult is seen to bring it back.
    EXPECT_TRUE(s.toggleShown(true));
    s.showForResult();
    EXPECT_TRUE(s.shown());
}

TEST(ClockWindowState, CornerIconsStoreTheirChoice)
{
    // Removing the registry file makes the first read find no stored value, so the icons start
    // shown.
    QFile::remove(platform::Registry::defaultPath());
    EXPECT_FALSE(cornerIconsHidden());
    // The stored actHideBtImg value follows the argument as 1 or 0, and the return value is the
    // opposite of the argument.
    EXPECT_FALSE(toggleCornerIcons(true));
    EXPECT_EQ(shared::GetSettingLong(kClockKey, "actHideBtImg"), 1);
    EXPECT_TRUE(cornerIconsHidden());
    EXPECT_TRUE(toggleCornerIcons(false));
    EXPECT_EQ(shared::GetSettingLong(kClockKey, "actHideBtImg"), 0);
    EXPECT_FALSE(cornerIconsHidden());
}

TEST(AlarmCheck, OnceWhenItsTimeIsReached)
{
    const QDate d1(2026, 3, 5);
    const QDate d2 = d1.addDays(1);
    // Builds each step's moment from an "hh:mm:ss" time, the same form the valid alarm strings
    // use. "8:00" does not match that form and never fires.
    auto at = [](const QDate& d, const char* t) { return QDateTime(d, QTime::fromString(t, "hh:mm:ss")); };
    struct Step {
        QDateTime now;
        bool due;
    };
    struct Case {
        const char* name;
        QString alarm;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"every second", "08:00:00",
         {{at(d1, "07:59:58"), false}, {at(d1, "07:59:59"), false}, {at(d1, "08:00:00"), true},
          {at(d1, "08:00:01"), false}}},
        {"a tick skips the second", "08:00:00",
         {{at(d1, "07:59:59"), false}, {at(d1, "08:00:01"), true}, {at(d1, "08:00:02"), false}}},
        {"started after the alarm time", "08:00:00", {{at(d1, "08:00:00"), false}, {at(d1, "08:00:05"), false}}},
        {"clock set back the same day", "08:00:00",
         {{at(d1, "07:59:59"), false}, {at(d1, "08:00:00"), true}, {at(d1, "07:59:50"), false},
          {at(d1, "08:00:00"), false}}},
        {"again the next day", "08:00:00",
         {{at(d1, "07:59:59"), false}, {at(d1, "08:00:00"), true}, {at(d2, "07:59:59"), false},
          {at(d2, "08:00:00"), true}}},
        {"at midnight", "00:00:00", {{at(d1, "23:59:59"), false}, {at(d2, "00:00:00"), true}}},
        {"midnight skipped", "00:00:00", {{at(d1, "23:59:59"), false}, {at(d2, "00:00:01"), true}}},
        {"no valid alarm time", "8:00", {{at(d1, "07:59:59"), false}, {at(d1, "08:00:00"), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh AlarmCheck per case, because due() keeps state between calls. It fires only when
        // one call is before the alarm time and a later call is at or past it. So starting late
        // never fires, setting the clock back the same day does not fire a second time, and the
        // next day fires again.
        AlarmCheck alarm;
        for (const Step& s : c.steps)
            EXPECT_EQ(alarm.due(s.now, c.alarm), s.due) << s.now.toString(Qt::ISODate).toStdString();
    }
}

}  // namespace
