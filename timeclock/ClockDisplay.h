#pragma once
// The clock window's states without the window: windowed or full screen, shown or hidden
// in the tray, the corner icons, and the daily alarm.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <functional>

namespace att::timeclock {

// Pictures of the clock window, by their numbers.
enum ClockPicture {
    PicWindowed = 3,    // window icon while windowed
    PicFullscreen = 4,  // window icon while full screen
    PicTrayWaiting = 6,
    PicTrayFailure = 7,
    PicTraySuccess = 8,
};

class ClockWindowState {
public:
    // The clock opens full screen when the option says so.
    explicit ClockWindowState(bool optFullscreen) : windowed_(!optFullscreen) {}

    bool windowed() const { return windowed_; }
    bool shown() const { return shown_; }
    // The picture of the window icon.
    int windowIcon() const { return windowed_ ? PicWindowed : PicFullscreen; }

    // The window icon was clicked. Leaving full screen that the options asked for needs
    // the options password: `passwordAccepted` is asked then, and a refusal leaves
    // everything as it is. True when the state flipped.
    bool toggleWindowed(bool optFullscreen, const std::function<bool()>& passwordAccepted);

    // ToggleHide: the window hides when shown and shows when hidden. Hiding needs a tray
    // icon to come back by; without one the window stays. True when the state flipped.
    bool toggleShown(bool trayPresent);
    // A punch or a failed identification shows the window.
    void showForResult() { shown_ = true; }

private:
    bool windowed_;
    bool shown_ = true;
};

// The corner icons are hidden when actHideBtImg is 1.
bool cornerIconsHidden();
// Flips the corner icons from `shownNow`, stores actHideBtImg (1 when now hidden) and
// gives the new visibility.
bool toggleCornerIcons(bool shownNow);

// The alarm: sounds once when the present time reaches the alarm time, also when the
// one-second tick skipped that very second, and not again that day.
class AlarmCheck {
public:
    // True when the alarm is due at `now` for the alarm time `alarmTime` ("hh:mm:ss"; an
    // invalid time never sounds). The first check only notes the time: an alarm time
    // passed before the clock started does not sound.
    bool due(const QDateTime& now, const QString& alarmTime);

private:
    QDateTime last_;  // the previous check
    QDate played_;    // the day the alarm last sounded
};

}  // namespace att::timeclock
