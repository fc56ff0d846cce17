#pragma once
// The networked fingerprint terminal's programming interface: fifteen routines, each
// returning a result code (0 for success). Windows reach it through currentTerminalApi();
// the program installs the native library (NativeTerminalApi) or the simulator
// (SimulatedTerminal), tests install a simulator of their own.
//
// Handles are 32-bit; 0 never names an open connection. Texts are ANSI bytes.

#include "platform/InstallScope.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace att::platform {

// Result codes of the routines.
namespace qm44 {
constexpr int kOk = 0;
constexpr int kSocketError = 48;
constexpr int kKeyNotSet = 49;
constexpr int kNoImage = 65;
constexpr int kBadQuality = 66;
constexpr int kTooLittlePoints = 67;
constexpr int kUserDatabaseEmpty = 68;
constexpr int kUnknownUser = 69;
constexpr int kNoSpace = 70;
constexpr int kBadArgument = 71;
constexpr int kCrcError = 73;
constexpr int kTimeOut = 74;
constexpr int kUserNotExist = 77;
constexpr int kUserExists = 78;
constexpr int kSampleSimilar = 79;
constexpr int kUnknownCommand = 85;
constexpr int kHardwareError = 88;
constexpr int kBadFlash = 90;
constexpr int kTooManyVip = 91;

constexpr int kImageWidth = 320;
constexpr int kImageHeight = 480;
constexpr int kImageBytes = kImageWidth * kImageHeight;  // one grey byte a pixel
constexpr int kIdentifyBytes = 17;                        // bytes 0-11: the user ID
constexpr int kSamples = 5;
}  // namespace qm44

// The interface cannot be reached at all (the library is missing or lacks a routine).
class TerminalApiError : public std::runtime_error {
public:
    explicit TerminalApiError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

class TerminalApi {
public:
    virtual ~TerminalApi() = default;

    // Opens a connection to the terminal at `address` (ANSI text), `port` 1-65535.
    virtual int Qm44Initialize(std::uint32_t& handle, const QByteArray& address, int port) = 0;
    virtual int Qm44Terminate(std::uint32_t handle) = 0;
    // The byte count of the punch log; kKeyNotSet until the key exchange was made.
    virtual int Qm44GetLogSize(std::uint32_t handle, std::uint32_t& size) = 0;
    // Copies `size` bytes of the log into `buffer`.
    virtual int Qm44GetLogData(std::uint32_t handle, std::uint32_t size, unsigned char* buffer) = 0;
    virtual int Qm44EraseLogData(std::uint32_t handle) = 0;
    virtual int Qm44ExchangeKey(std::uint32_t handle) = 0;
    virtual int Qm44OpenDoor(std::uint32_t handle) = 0;
    // kNoImage while no finger is on the sensor.
    virtual int Qm44CheckFinger(std::uint32_t handle) = 0;
    virtual int Qm44CaptureImage(std::uint32_t handle) = 0;
    // Fills kImageBytes bytes of `buffer` with the last capture.
    virtual int Qm44DownloadRawImage(std::uint32_t handle, unsigned char* buffer) = 0;
    virtual int Qm44ProcessImage(std::uint32_t handle) = 0;
    virtual int Qm44StoreSample(std::uint32_t handle, int sample) = 0;
    virtual int Qm44StoreTemplate(std::uint32_t handle, const QByteArray& userId, std::uint8_t group,
                                  std::uint8_t finger, std::uint8_t flags) = 0;
    virtual int Qm44Verify(std::uint32_t handle, const QByteArray& userId, std::uint8_t group,
                           std::uint8_t finger) = 0;
    // Fills kIdentifyBytes bytes of `buffer`; bytes 0-11 hold the user ID found.
    virtual int Qm44Identify(std::uint32_t handle, unsigned char* buffer) = 0;
};

// The program-wide interface. Until one is installed, every routine throws
// TerminalApiError.
TerminalApi& currentTerminalApi();
// Installs `api` (nullptr: back to the default) and returns the one it replaces. The
// caller keeps ownership and must keep it alive while installed.
TerminalApi* setCurrentTerminalApi(TerminalApi* api);
using TerminalApiScope = InstallScope<TerminalApi, &setCurrentTerminalApi>;

}  // namespace att::platform
