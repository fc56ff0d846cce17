#include "platform/SimulatedTerminal.h"

#include <algorithm>
#include <cstring>

namespace att::platform {

bool SimulatedTerminal::enter(const QString& routine, std::uint32_t handle, const QString& arguments, int& result)
{
    const QString call = arguments.isEmpty() ? routine : routine + QLatin1Char(' ') + arguments;
    calls_.append(call);
    if (routine != QLatin1String("Qm44Initialize") && !open_.contains(handle)) {
        staleCalls_.append(call);
        result = qm44::kBadArgument;
        return false;
    }
    auto it = scripted_.find(routine);
    if (it != scripted_.end() && !it->isEmpty()) {
        result = it->takeFirst();
        return false;
    }
    return true;
}

int SimulatedTerminal::Qm44Initialize(std::uint32_t& handle, const QByteArray& address, int port)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44Initialize"), 0, QString::fromLatin1(address) + QLatin1Char(' ') + QString::number(port), r))
        return r;
    if (address.isEmpty() || port < 1 || port > 65535)
        return qm44::kBadArgument;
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

int SimulatedTerminal::Qm44CheckFinger(std::uint32_t handle)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44CheckFinger"), handle, QString::number(handle), r))
        return r;
    return qm44::kNoImage;
}

int SimulatedTerminal::Qm44CaptureImage(std::uint32_t handle)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44CaptureImage"), handle, QString::number(handle), r))
        return r;
    return qm44::kNoImage;
}

int SimulatedTerminal::Qm44DownloadRawImage(std::uint32_t handle, unsigned char* buffer)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44DownloadRawImage"), handle, QString::number(handle), r))
        return r;
    std::fill_n(buffer, qm44::kImageBytes, 0xFF);
    return qm44::kOk;
}

int SimulatedTerminal::Qm44ProcessImage(std::uint32_t handle)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44ProcessImage"), handle, QString::number(handle), r))
        return r;
    return qm44::kNoImage;
}

int SimulatedTerminal::Qm44StoreSample(std::uint32_t handle, int sample)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44StoreSample"), handle, QString::number(handle) + QLatin1Char(' ') + QString::number(sample), r))
        return r;
    return qm44::kNoImage;
}

int SimulatedTerminal::Qm44StoreTemplate(std::uint32_t handle, const QByteArray& userId, std::uint8_t group,
                                         std::uint8_t finger, std::uint8_t flags)
{
    int r = 0;
    const QString args = QStringLiteral("%1 %2 %3 %4 %5").arg(handle).arg(QString::fromLatin1(userId)).arg(group).arg(finger).arg(flags);
    if (!enter(QStringLiteral("Qm44StoreTemplate"), handle, args, r))
        return r;
    return qm44::kBadArgument;
}

int SimulatedTerminal::Qm44Verify(std::uint32_t handle, const QByteArray& userId, std::uint8_t group, std::uint8_t finger)
{
    int r = 0;
    const QString args = QStringLiteral("%1 %2 %3 %4").arg(handle).arg(QString::fromLatin1(userId)).arg(group).arg(finger);
    if (!enter(QStringLiteral("Qm44Verify"), handle, args, r))
        return r;
    return qm44::kUserDatabaseEmpty;
}

int SimulatedTerminal::Qm44Identify(std::uint32_t handle, unsigned char* buffer)
{
    int r = 0;
    if (!enter(QStringLiteral("Qm44Identify"), handle, QString::number(handle), r))
        return r;
    std::fill_n(buffer, qm44::kIdentifyBytes, 0);
    return qm44::kUserDatabaseEmpty;
}

}  // namespace att::platform
