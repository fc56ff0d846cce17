// The terminal interface: the native library bound by name, and the simulator.

#include "platform/NativeTerminalApi.h"
#include "platform/SimulatedTerminal.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace att::platform;

// The fake library answers each routine with its own fixed value or data. Each expected code
// therefore shows the call reached the routine bound under that name.
TEST(NativeTerminalApi, BindsEveryRoutineByName)
{
    NativeTerminalApi api(ATT_FAKE_TERMINAL_LIBRARY);
    std::uint32_t h = 0;
    EXPECT_EQ(api.Qm44Initialize(h, "10.0.0.7", 5001), 0);
    EXPECT_EQ(h, 7u);
    // The second address is answered with 48, which shows the arguments reach the library.
    EXPECT_EQ(api.Qm44Initialize(h, "10.0.0.8", 5001), 48);
    std::uint32_t size = 0;
    EXPECT_EQ(api.Qm44GetLogSize(h, size), 0);
    EXPECT_EQ(size, 32u);
    // One byte more than is asked for: the last byte stays 0, which shows GetLogData writes no
    // more than the given size.
    QByteArray buffer(33, '\0');
    EXPECT_EQ(api.Qm44GetLogData(h, 32, reinterpret_cast<unsigned char*>(buffer.data())), 0);
    EXPECT_EQ(buffer, QByteArray(32, '\xAB') + QByteArray(1, '\0'));
    EXPECT_EQ(api.Qm44EraseLogData(h), 1);
    EXPECT_EQ(api.Qm44ExchangeKey(h), 2);
    EXPECT_EQ(api.Qm44OpenDoor(h), 3);
    EXPECT_EQ(api.Qm44CheckFinger(h), 65);
    EXPECT_EQ(api.Qm44CaptureImage(h), 4);
    std::vector<unsigned char> image(qm44::kImageBytes, 0);
    EXPECT_EQ(api.Qm44DownloadRawImage(h, image.data()), 5);
    // Only the last byte is checked; it shows the whole image buffer was written.
    EXPECT_EQ(image.back(), 9);
    EXPECT_EQ(api.Qm44ProcessImage(h), 6);
    EXPECT_EQ(api.Qm44StoreSample(h, 4), 14);
    EXPECT_EQ(api.Qm44StoreTemplate(h, "A1", 3, 2, 6), 326);
    EXPECT_EQ(api.Qm44Verify(h, "A1", 3, 2), 32);
    unsigned char id[qm44::kIdentifyBytes] = {};
    EXPECT_EQ(api.Qm44Identify(h, id), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(id), 12), "123456789012");
    EXPECT_EQ(api.Qm44Terminate(h), 0);
}

// The library is missing, and the error names it on the second call as well as the first.
TEST(NativeTerminalApi, MissingLibraryIsNamedAtEveryCall)
{
    QTemporaryDir dir;
    NativeTerminalApi api(dir.filePath("libQM44API.so"));
    std::uint32_t h = 0;
    for (int i = 0; i < 2; ++i) {
        try {
            api.Qm44Initialize(h, "10.0.0.7", 5001);
            FAIL() << "no error";
        } catch (const TerminalApiError& e) {
            EXPECT_TRUE(e.text().contains("libQM44API.so")) << e.text().toStdString();
        }
    }
}

// With no scope active the current API throws. A TerminalApiScope installs the simulator only for
// its lifetime, and the throwing state returns once the scope ends.
TEST(TerminalApiSeam, NothingInstalledFailsLoudly)
{
    std::uint32_t h = 0;
    EXPECT_THROW(currentTerminalApi().Qm44Initialize(h, "a", 1), TerminalApiError);
    SimulatedTerminal sim;
    {
        TerminalApiScope scope(sim);
        EXPECT_EQ(currentTerminalApi().Qm44Initialize(h, "a", 1), 0);
    }
    EXPECT_THROW(currentTerminalApi().Qm44Initialize(h, "a", 1), TerminalApiError);
}

TEST(SimulatedTerminal, LogKeyEraseDoorAndCalls)
{
    SimulatedTerminal t;
    t.setLog(QByteArray(32, 'x'));
    t.setKeyRequired(true);
    std::uint32_t h = 0;
    ASSERT_EQ(t.Qm44Initialize(h, "10.0.0.7", 5001), 0);
    std::uint32_t size = 0;
    // With a key required, the log size is refused with kKeyNotSet until ExchangeKey succeeds.
    EXPECT_EQ(t.Qm44GetLogSize(h, size), qm44::kKeyNotSet);
    EXPECT_EQ(t.Qm44ExchangeKey(h), 0);
    EXPECT_EQ(t.Qm44GetLogSize(h, size), 0);
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(t.Qm44OpenDoor(h), 0);
    EXPECT_EQ(t.doorOpenings(), 1);
    // failNext affects only the next call to that routine: the failed erase leaves the 32 bytes,
    // and the following erase empties the log.
    t.failNext("Qm44EraseLogData", qm44::kTimeOut);
    EXPECT_EQ(t.Qm44EraseLogData(h), qm44::kTimeOut);
    EXPECT_EQ(t.log().size(), 32);
    EXPECT_EQ(t.Qm44EraseLogData(h), 0);
    EXPECT_TRUE(t.log().isEmpty());
    EXPECT_EQ(t.Qm44Terminate(h), 0);
    // Once terminated, the handle is refused with kBadArgument, and the call is listed in
    // staleCalls as the routine name followed by the handle.
    EXPECT_EQ(t.Qm44GetLogSize(h, size), qm44::kBadArgument);
    EXPECT_EQ(t.staleCalls(), QStringList{QString("Qm44GetLogSize %1").arg(h)});
    // calls records each routine with its arguments as one space-separated text.
    EXPECT_EQ(t.calls().first(), "Qm44Initialize 10.0.0.7 5001");
    EXPECT_EQ(t.openConnections(), 0);
}

TEST(SimulatedTerminal, FingersSamplesTemplatesVerifyIdentify)
{
    SimulatedTerminal t;
    std::uint32_t h = 0;
    ASSERT_EQ(t.Qm44Initialize(h, "10.0.0.7", 5001), 0);
    // Queued presences are used one per CheckFinger; when the queue is empty the answer is
    // kNoImage.
    t.queuePresence({false, true});
    EXPECT_EQ(t.Qm44CheckFinger(h), qm44::kNoImage);
    EXPECT_EQ(t.Qm44CheckFinger(h), 0);
    EXPECT_EQ(t.Qm44CheckFinger(h), qm44::kNoImage);  // the default: no finger

    unsigned char id[qm44::kIdentifyBytes];
    // Identify before any template is stored answers kUserDatabaseEmpty.
    EXPECT_EQ(t.Qm44Identify(h, id), qm44::kUserDatabaseEmpty);
    t.setFinger(4);
    // The queued result fails the next capture, and the processing after a failed capture also
    // gives kNoImage.
    t.queueCaptureResults({qm44::kNoImage});
    EXPECT_EQ(t.Qm44CaptureImage(h), qm44::kNoImage);
    EXPECT_EQ(t.Qm44ProcessImage(h), qm44::kNoImage);
    // kSamples successful capture, process and store rounds come before a template can be stored.
    for (int n = 0; n < qm44::kSamples; ++n) {
        ASSERT_EQ(t.Qm44CaptureImage(h), 0);
        ASSERT_EQ(t.Qm44ProcessImage(h), 0);
        ASSERT_EQ(t.Qm44StoreSample(h, n), 0);
    }
    std::vector<unsigned char> frame(qm44::kImageBytes);
    EXPECT_EQ(t.Qm44DownloadRawImage(h, frame.data()), 0);
    // The downloaded frame is the one frameOf gives for the finger set, and frames differ between
    // fingers.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(frame.data()), qm44::kImageBytes), SimulatedTerminal::frameOf(4));
    EXPECT_NE(SimulatedTerminal::frameOf(4), SimulatedTerminal::frameOf(5));
    EXPECT_EQ(t.Qm44StoreTemplate(h, "1001", 2, 6, 6), 0);
    // The stored template keeps the ID, the three numbers passed in and the finger that was set
    // (4).
    EXPECT_EQ(t.templates(), (QList<SimulatedTerminal::Template>{{"1001", 2, 6, 6, 4}}));
    // Storing uses up the samples; a second store with none left answers kBadArgument.
    EXPECT_EQ(t.Qm44StoreTemplate(h, "1001", 2, 6, 6), qm44::kBadArgument);  // no samples left

    EXPECT_EQ(t.Qm44Verify(h, "1001", 2, 6), 0);
    // Changing the last number from 6 to 5 makes Verify answer kUserNotExist.
    EXPECT_EQ(t.Qm44Verify(h, "1001", 2, 5), qm44::kUserNotExist);
    EXPECT_EQ(t.Qm44Identify(h, id), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(id)), "1001");
    t.setFinger(9);
    ASSERT_EQ(t.Qm44CaptureImage(h), 0);
    ASSERT_EQ(t.Qm44ProcessImage(h), 0);
    // After a capture of finger 9, both Verify and Identify answer kUnknownUser.
    EXPECT_EQ(t.Qm44Verify(h, "1001", 2, 6), qm44::kUnknownUser);
    EXPECT_EQ(t.Qm44Identify(h, id), qm44::kUnknownUser);

    // A second template of the same user and finger.
    t.setFinger(4);
    for (int n = 0; n < qm44::kSamples; ++n) {
        t.Qm44CaptureImage(h);
        t.Qm44ProcessImage(h);
        t.Qm44StoreSample(h, n);
    }
    // Refused with kUserExists even though the second number (3) differs from the stored
    // template's (2).
    EXPECT_EQ(t.Qm44StoreTemplate(h, "1001", 3, 6, 0), qm44::kUserExists);
}
