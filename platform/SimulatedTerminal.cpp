/*
 * Carries out each Qm44 routine against in-memory state, after enter() has recorded the call and
 * perhaps ended it early. A finger moves through captured_ (set from finger_ by a capture),
 * processed_ (set by ProcessImage) and samples_ (filled by StoreSample). StoreTemplate turns five
 * equal samples into a Template, and Verify and Identify compare templates with processed_. So a
 * capture and then a process must come before a sample is stored or a verify or identify is run.
 */
#include "platform/SimulatedTerminal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace att::platform {

bool SimulatedTerminal::enter(const QString& routine, std::uint32_t handle, const QString& arguments, int& result)
{
    const QString call = arguments.isEmpty() ? routine : routine + QLatin1Char(' ') + arguments;
    calls_.append(call);
    // Only Qm44Initialize may run without an open handle. Any other routine with an unknown or
    // terminated handle is logged as stale and answers kBadArgument before any script for it is
    // used up.
    if (routine != QLatin1String("Qm44Initialize") && !open_.contains(handle)) {
        staleCalls_.append(call);
        result = qm44::kBadArgument;
        return false;
    }
    auto it = scripted_.find(routine);
    // A nullopt entry lets one ordinary call through. For example, failNext("Qm44Verify",
    // qm44::kNoImage, 2) lets two verifies run normally and makes the third answer kNoImage.
    if (it != scripted_.end() && !it->isEmpty()) {
        const std::optional<int> scripted = it->takeFirst();
        if (scripted) {
            result = *scripted;
            return false;
        }
    }
    return true;
}

int SimulatedTerminal::Qm44Initialize(std::uint32_t& handle, const QByteArray& address, int port)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44Initialize"), 0, QString::fromLatin1(address) + QLatin1Char(' ') + QString::number(port), r))
        return r;
    // The handle is handed out only after the arguments pass, so a refused initialize leaves
    // nextHandle_ and open_ unchanged.
    if (address.isEmpty() || port < 1 || port > 65535)
        return qm44::kBadArgument;
    // Handles count up from 1 and nothing here lowers nextHandle_, so a terminated handle is not
    // handed out again and its later calls stay stale.
    handle = nextHandle_++;
    open_.insert(handle);
    return qm44::kOk;
}

int SimulatedTerminal::Qm44Terminate(std::uint32_t handle)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44Terminate"), handle, QString::number(handle), r))
        return r;
    open_.remove(handle);
    return qm44::kOk;
}

int SimulatedTerminal::Qm44GetLogSize(std::uint32_t handle, std::uint32_t& size)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44GetLogSize"), handle, QString::number(handle), r))
        return r;
    if (keyRequired_)
        return qm44::kKeyNotSet;
    size = std::uint32_t(log_.size());
    return qm44::kOk;
}

int SimulatedTerminal::Qm44GetLogData(std::uint32_t handle, std::uint32_t size, unsigned char* buffer)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44GetLogData"), handle, QString::number(handle) + QLatin1Char(' ') + QString::number(size), r))
        return r;
    if (keyRequired_)
        return qm44::kKeyNotSet;
    // A size larger than the log is refused; a smaller one copies only the first `size` bytes.
    if (size > std::uint32_t(log_.size()))
        return qm44::kBadArgument;
    std::memcpy(buffer, log_.constData(), size);
    return qm44::kOk;
}

int SimulatedTerminal::Qm44EraseLogData(std::uint32_t handle)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44EraseLogData"), handle, QString::number(handle), r))
        return r;
    log_.clear();
    return qm44::kOk;
}

int SimulatedTerminal::Qm44ExchangeKey(std::uint32_t handle)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44ExchangeKey"), handle, QString::number(handle), r))
        return r;
    keyRequired_ = false;
    return qm44::kOk;
}

int SimulatedTerminal::Qm44OpenDoor(std::uint32_t handle)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44OpenDoor"), handle, QString::number(handle), r))
        return r;
    ++doorOpenings_;
    return qm44::kOk;
}

QByteArray SimulatedTerminal::frameOf(int finger)
{
    // Ridges as rings around a centre that depends on the finger.
    QByteArray frame(qm44::kImageBytes, '\xFF');
    // For finger 1, the centre is (157, 253) and the ring period is 7. Pixels farther than 130
    // from the centre, with vertical distance scaled by two thirds, stay white.
    const int cx = 120 + (finger * 37) % 80, cy = 200 + (finger * 53) % 80;
    const int period = 6 + finger % 4;
    for (int y = 0; y < qm44::kImageHeight; ++y)
        for (int x = 0; x < qm44::kImageWidth; ++x) {
            const int dx = x - cx, dy = (y - cy) * 2 / 3;
            const int d2 = dx * dx + dy * dy;
            if (d2 > 130 * 130)
                continue;
            const int r = int(std::sqrt(double(d2)));
            frame[y * qm44::kImageWidth + x] = char((r / period) % 2 ? 60 : 200);
        }
    return frame;
}

int SimulatedTerminal::Qm44CheckFinger(std::uint32_t handle)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44CheckFinger"), handle, QString::number(handle), r))
        return r;
    // Scripted presences are used up first; after that, every poll gets the same default, which
    // the panel switches.
    const bool present = presence_.isEmpty() ? defaultPresence_ : presence_.takeFirst();
    return present ? qm44::kOk : qm44::kNoImage;
}

int SimulatedTerminal::Qm44CaptureImage(std::uint32_t handle)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44CaptureImage"), handle, QString::number(handle), r))
        return r;
    const int result = captureResults_.isEmpty() ? qm44::kOk : captureResults_.takeFirst();
    // A failed capture leaves no image, and any capture clears the processed one. So every capture
    // needs its own ProcessImage before a sample, verify or identify.
    captured_ = result == qm44::kOk ? finger_ : -1;
    processed_ = -1;
    return result;
}

int SimulatedTerminal::Qm44DownloadRawImage(std::uint32_t handle, unsigned char* buffer)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44DownloadRawImage"), handle, QString::number(handle), r))
        return r;
    if (captured_ < 0)
        return qm44::kNoImage;
    const QByteArray frame = frameOf(captured_);
    std::copy(frame.begin(), frame.end(), buffer);
    return qm44::kOk;
}

int SimulatedTerminal::Qm44ProcessImage(std::uint32_t handle)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44ProcessImage"), handle, QString::number(handle), r))
        return r;
    if (captured_ < 0)
        return qm44::kNoImage;
    processed_ = captured_;
    return qm44::kOk;
}

int SimulatedTerminal::Qm44StoreSample(std::uint32_t handle, int sample)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44StoreSample"), handle, QString::number(handle) + QLatin1Char(' ') + QString::number(sample), r))
        return r;
    if (sample < 0 || sample >= qm44::kSamples)
        return qm44::kBadArgument;
    if (processed_ < 0)
        return qm44::kNoImage;
    samples_[sample] = processed_;
    return qm44::kOk;
}

int SimulatedTerminal::Qm44StoreTemplate(std::uint32_t handle, const QByteArray& userId, std::uint8_t group,
                                         std::uint8_t finger, std::uint8_t flags)
{
    int r = 0;
    const QString args = QStringLiteral("%1 %2 %3 %4 %5").arg(handle).arg(QString::fromLatin1(userId)).arg(group).arg(finger).arg(flags);
    if (!enter(QStringLiteral("Qm44StoreTemplate"), handle, args, r))
        return r;
    if (userId.isEmpty() || userId.size() > 12 || group > 99 || finger > 9 || flags > 7)
        return qm44::kBadArgument;
    // Every slot must be filled and all slots must hold the same simulated finger. For example,
    // 3,3,3,3,4 is refused, and the slots are kept as they are.
    for (int s : samples_)
        if (s < 0 || s != samples_[0])
            return qm44::kBadArgument;  // five samples of one finger are needed
    // Duplicates are found by user and finger number only, so the same pair under another group
    // still answers kUserExists.
    for (const Template& t : templates_)
        if (t.userId == userId && t.finger == finger)
            return qm44::kUserExists;
    templates_.append({userId, group, finger, flags, samples_[0]});
    std::fill(std::begin(samples_), std::end(samples_), -1);
    return qm44::kOk;
}

int SimulatedTerminal::Qm44Verify(std::uint32_t handle, const QByteArray& userId, std::uint8_t group, std::uint8_t finger)
{
    int r = 0;
    const QString args = QStringLiteral("%1 %2 %3 %4").arg(handle).arg(QString::fromLatin1(userId)).arg(group).arg(finger);
    if (!enter(QStringLiteral("Qm44Verify"), handle, args, r))
        return r;
    if (processed_ < 0)
        return qm44::kNoImage;
    // The first template with this user, group and finger decides. If it holds another simulated
    // finger, the answer is kUnknownUser; if no template has the key, the answer is kUserNotExist.
    for (const Template& t : templates_)
        if (t.userId == userId && t.group == group && t.finger == finger)
            return t.simulatedFinger == processed_ ? qm44::kOk : qm44::kUnknownUser;
    return qm44::kUserNotExist;
}

int SimulatedTerminal::Qm44Identify(std::uint32_t handle, unsigned char* buffer)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44Identify"), handle, QString::number(handle), r))
        return r;
    // The buffer is zeroed before any check, so an error leaves no earlier ID in it. On success,
    // the user ID is written over the start of the zeroed buffer.
    std::fill_n(buffer, qm44::kIdentifyBytes, 0);
    if (templates_.isEmpty())
        return qm44::kUserDatabaseEmpty;
    if (processed_ < 0)
        return qm44::kNoImage;
    // The first template whose simulated finger matches wins, whatever its group or finger number.
    for (const Template& t : templates_)
        if (t.simulatedFinger == processed_) {
            std::copy(t.userId.begin(), t.userId.end(), buffer);
            return qm44::kOk;
        }
    return qm44::kUnknownUser;
}

}  // namespace att::platform
