#include "platform/TerminalApi.h"

#include <atomic>

namespace att::platform {

namespace {

// Stands in until a program installs its interface: every call fails loudly.
class NoTerminalApi : public TerminalApi {
    // Declared to return int so that each override below is a single call needing no return
    // statement; it never returns.
    [[noreturn]] static int fail() { throw TerminalApiError(QStringLiteral("No terminal interface is installed.")); }

public:
    int Qm44Initialize(std::uint32_t&, const QByteArray&, int) override { fail(); }
    int Qm44Terminate(std::uint32_t) override { fail(); }
    int Qm44GetLogSize(std::uint32_t, std::uint32_t&) override { fail(); }
    int Qm44GetLogData(std::uint32_t, std::uint32_t, unsigned char*) override { fail(); }
    int Qm44EraseLogData(std::uint32_t) override { fail(); }
    int Qm44ExchangeKey(std::uint32_t) override { fail(); }
    int Qm44OpenDoor(std::uint32_t) override { fail(); }
    int Qm44CheckFinger(std::uint32_t) override { fail(); }
    int Qm44CaptureImage(std::uint32_t) override { fail(); }
    int Qm44DownloadRawImage(std::uint32_t, unsigned char*) override { fail(); }
    int Qm44ProcessImage(std::uint32_t) override { fail(); }
    int Qm44StoreSample(std::uint32_t, int) override { fail(); }
    int Qm44StoreTemplate(std::uint32_t, const QByteArray&, std::uint8_t, std::uint8_t, std::uint8_t) override { fail(); }
    int Qm44Verify(std::uint32_t, const QByteArray&, std::uint8_t, std::uint8_t) override { fail(); }
    int Qm44Identify(std::uint32_t, unsigned char*) override { fail(); }
};

NoTerminalApi none;
std::atomic<TerminalApi*> installed{nullptr};

}  // namespace

TerminalApi& currentTerminalApi()
{
    TerminalApi* api = installed.load();
    return api ? *api : none;
}

// The read and the swap are one atomic step, so two installers running at once each get back
// exactly the interface they replaced.
TerminalApi* setCurrentTerminalApi(TerminalApi* api) { return installed.exchange(api); }

}  // namespace att::platform
