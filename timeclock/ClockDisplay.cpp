#include "timeclock/ClockDisplay.h"

#include "shared/app/modRegistry.h"
#include "timeclock/ClockOptions.h"

namespace att::timeclock {

namespace {
const QString kHideBtImg = QStringLiteral("actHideBtImg");
}

bool ClockWindowState::toggleWindowed(bool optFullscreen, const std::function<bool()>& passwordAccepted)
{
    if (!windowed_ && optFullscreen && !passwordAccepted())
        return false;
    windowed_ = !windowed_;
    return true;
}

bool ClockWindowState::toggleShown(bool trayPresent)
{
    if (shown_ && !trayPresent)
        return false;
    shown_ = !shown_;
    return true;
}

bool cornerIconsHidden()
{
    return shared::GetSettingLong(kClockKey, kHideBtImg) == 1;
}

bool toggleCornerIcons(bool shownNow)
{
    const bool shown = !shownNow;
    shared::SaveSettingLong(kClockKey, kHideBtImg, shown ? 0 : 1);
    return shown;
}

bool AlarmCheck::due(const QDateTime& now, const QString& alarmTime)
{
    const QDateTime last = last_;
    last_ = now;
    const QTime alarm = QTime::fromString(alarmTime, QStringLiteral("hh:mm:ss"));
    if (!alarm.isValid() || !last.isValid() || played_ == now.date())
        return false;
    // Due when the alarm time lies after the previous check and not after this one; a
    // previous check on another day counts as before midnight.
    const bool afterLast = last.date() != now.date() || last.time() < alarm;
    if (afterLast && alarm <= now.time()) {
        played_ = now.date();
        return true;
    }
    return false;
}

}  // namespace att::timeclock
