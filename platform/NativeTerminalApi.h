#pragma once
// The terminal interface of a native library that exports the fifteen routines by name
// (C calling convention, 32-bit results; see TerminalApi.h for the arguments). The
// library is loaded at the first call; a missing library or routine throws
// TerminalApiError naming it, at that call and at every later one.

#include "platform/TerminalApi.h"

#include <QLibrary>

#include <array>

namespace att::platform {

class NativeTerminalApi : public TerminalApi {
public:
    explicit NativeTerminalApi(QString libraryPath);
    ~NativeTerminalApi() override;
    QString libraryPath() const { return path_; }

    // The file name of the library in a program folder.
    static QString libraryFileName() { return QStringLiteral("libQM44API.so"); }

    int Qm44Initialize(std::uint32_t& handle, const QByteArray& address, int port) override;
    int Qm44Terminate(std::uint32_t handle) override;
    int Qm44GetLogSize(std::uint32_t handle, std::uint32_t& size) override;
    int Qm44GetLogData(std::uint32_t handle, std::uint32_t size, unsigned char* buffer) override;
    int Qm44EraseLogData(std::uint32_t handle) override;
    int Qm44ExchangeKey(std::uint32_t handle) override;
    int Qm44OpenDoor(std::uint32_t handle) override;
    int Qm44CheckFinger(std::uint32_t handle) override;
    int Qm44CaptureImage(std::uint32_t handle) override;
    int Qm44DownloadRawImage(std::uint32_t handle, unsigned char* buffer) override;
    int Qm44ProcessImage(std::uint32_t handle) override;
    int Qm44StoreSample(std::uint32_t handle, int sample) override;
    int Qm44StoreTemplate(std::uint32_t handle, const QByteArray& userId, std::uint8_t group, std::uint8_t finger,
                          std::uint8_t flags) override;
    int Qm44Verify(std::uint32_t handle, const QByteArray& userId, std::uint8_t group, std::uint8_t finger) override;
    int Qm44Identify(std::uint32_t handle, unsigned char* buffer) override;

private:
    enum Routine {
        Initialize, Terminate, GetLogSize, GetLogData, EraseLogData, ExchangeKey, OpenDoor, CheckFinger,
        CaptureImage, DownloadRawImage, ProcessImage, StoreSample, StoreTemplate, Verify, Identify, RoutineCount
    };
    // The address of a routine; loads the library and binds every routine at first use.
    template <typename F>
    F routine(Routine r);
    void load();

    QString path_;
    QLibrary library_;
    bool loaded_ = false;
    std::array<QFunctionPointer, RoutineCount> routines_{};
};

}  // namespace att::platform
