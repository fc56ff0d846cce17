/*
 * Binds the fifteen exported routines of a native library by name and forwards each interface
 * method to its routine, cast to a fixed C signature. The first call loads the library and
 * resolves every routine at once. The addresses are stored and loaded_ is set only when all of
 * them resolve, so a failed load leaves the object unloaded, and each later call tries again and
 * throws again. Each wrapper passes byte arrays as their constData pointers and references as
 * addresses, and returns the routine's result unchanged.
 */
#include "platform/NativeTerminalApi.h"

namespace att::platform {

namespace {

using u32 = std::uint32_t;
using u8 = std::uint8_t;

// The exported names, in the order of NativeTerminalApi::Routine.
constexpr const char* kNames[] = {
    "Qm44Initialize",   "Qm44Terminate",        "Qm44GetLogSize",    "Qm44GetLogData",    "Qm44EraseLogData",
    "Qm44ExchangeKey",  "Qm44OpenDoor",         "Qm44CheckFinger",   "Qm44CaptureImage",  "Qm44DownloadRawImage",
    "Qm44ProcessImage", "Qm44StoreSample",      "Qm44StoreTemplate", "Qm44Verify",        "Qm44Identify",
};

using FnInitialize = std::int32_t (*)(u32*, const char*, std::int32_t);
using FnHandle = std::int32_t (*)(u32);
using FnSize = std::int32_t (*)(u32, u32*);
using FnData = std::int32_t (*)(u32, u32, unsigned char*);
using FnBuffer = std::int32_t (*)(u32, unsigned char*);
using FnSample = std::int32_t (*)(u32, std::int32_t);
using FnTemplate = std::int32_t (*)(u32, const char*, u8, u8, u8);
using FnVerify = std::int32_t (*)(u32, const char*, u8, u8);

}  // namespace

NativeTerminalApi::NativeTerminalApi(QString libraryPath) : path_(std::move(libraryPath)) {}

NativeTerminalApi::~NativeTerminalApi()
{
    if (library_.isLoaded())
        library_.unload();
}

void NativeTerminalApi::load()
{
    // kNames must hold one name per Routine value in the same order, because load resolves names
    // by the enum's index; a count mismatch stops the build.
    static_assert(std::size(kNames) == RoutineCount);
    if (loaded_)
        return;
    library_.setFileName(path_);
    if (!library_.load())
        throw TerminalApiError(QStringLiteral("The terminal library \"%1\" cannot be loaded: %2")
                                   .arg(path_, library_.errorString()));
    // Addresses are collected in a local array so routines_ is never left half filled when a name
    // is missing.
    std::array<QFunctionPointer, RoutineCount> found{};
    for (int r = 0; r < RoutineCount; ++r) {
        found[r] = library_.resolve(kNames[r]);
        if (!found[r]) {
            // The library is unloaded before throwing, so a retry starts from a fresh load.
            library_.unload();
            throw TerminalApiError(QStringLiteral("The terminal library \"%1\" has no routine %2.")
                                       .arg(path_, QLatin1String(kNames[r])));
        }
    }
    routines_ = found;
    loaded_ = true;
}

template <typename F>
F NativeTerminalApi::routine(Routine r)
{
    load();
    // The stored address is reinterpreted as F, so the alias each wrapper picks must match the
    // exported routine's C signature.
    return reinterpret_cast<F>(routines_[r]);
}

int NativeTerminalApi::Qm44Initialize(u32& handle, const QByteArray& address, int port)
{
    // The handle is passed by address so the routine can write the new handle into the caller's
    // variable; the address bytes must stay valid for the call.
    return routine<FnInitialize>(Initialize)(&handle, address.constData(), port);
}
int NativeTerminalApi::Qm44Terminate(u32 handle) { return routine<FnHandle>(Terminate)(handle); }
int NativeTerminalApi::Qm44GetLogSize(u32 handle, u32& size) { return routine<FnSize>(GetLogSize)(handle, &size); }
int NativeTerminalApi::Qm44GetLogData(u32 handle, u32 size, unsigned char* buffer)
{
    return routine<FnData>(GetLogData)(handle, size, buffer);
}
int NativeTerminalApi::Qm44EraseLogData(u32 handle) { return routine<FnHandle>(EraseLogData)(handle); }
int NativeTerminalApi::Qm44ExchangeKey(u32 handle) { return routine<FnHandle>(ExchangeKey)(handle); }
int NativeTerminalApi::Qm44OpenDoor(u32 handle) { return routine<FnHandle>(OpenDoor)(handle); }
int NativeTerminalApi::Qm44CheckFinger(u32 handle) { return routine<FnHandle>(CheckFinger)(handle); }
int NativeTerminalApi::Qm44CaptureImage(u32 handle) { return routine<FnHandle>(CaptureImage)(handle); }
int NativeTerminalApi::Qm44DownloadRawImage(u32 handle, unsigned char* buffer)
{
    return routine<FnBuffer>(DownloadRawImage)(handle, buffer);
}
int NativeTerminalApi::Qm44ProcessImage(u32 handle) { return routine<FnHandle>(ProcessImage)(handle); }
int NativeTerminalApi::Qm44StoreSample(u32 handle, int sample) { return routine<FnSample>(StoreSample)(handle, sample); }
int NativeTerminalApi::Qm44StoreTemplate(u32 handle, const QByteArray& userId, u8 group, u8 finger, u8 flags)
{
    return routine<FnTemplate>(StoreTemplate)(handle, userId.constData(), group, finger, flags);
}
int NativeTerminalApi::Qm44Verify(u32 handle, const QByteArray& userId, u8 group, u8 finger)
{
    return routine<FnVerify>(Verify)(handle, userId.constData(), group, finger);
}
int NativeTerminalApi::Qm44Identify(u32 handle, unsigned char* buffer)
{
    return routine<FnBuffer>(Identify)(handle, buffer);
}

}  // namespace att::platform
