// Record-log exports: the frames they send, the size-then-data transfer and its state,
// argument checks.

#include "ZofTestSupport.h"

namespace att::zof::test {
namespace {

using ZofRecordLog = ConnectedZofTest;

TEST_F(ZofRecordLog, SendsEachCommandByteForByte)
{
    // The six bytes are first day, month and year less 2000, then last day, month and year less
    // 2000. So 2009-03-01 to 2009-03-31 gives {1, 3, 9, 31, 3, 9}, and the 2005 to 2099 case below
    // gives 5 and 99.
    const Bytes march2009 = {1, 3, 9, 31, 3, 9};
    expectEachSends({
        {"pull, flag 0", [] { return ZofGetKelRALToZof(7, 0); }, request(0x86, 7, 0, 0)},
        {"pull all controllers, flag 1", [] { return ZofGetKelRALToZof(111, 1); }, request(0x86, 111, 0, 1)},
        {"pull, only the low byte counts", [] { return ZofGetKelRALToZof(256 + 7, 256 + 1); }, request(0x86, 7, 0, 1)},
        {"pull by days", [] { return ZofGetKelRALToZofByDayPeriods(7, 2009, 3, 1, 2009, 3, 31, 0); },
         request(0x96, 7, 6, 0, march2009)},
        {"pull by days, flag 5", [] { return ZofGetKelRALToZofByDayPeriods(7, 2009, 3, 1, 2009, 3, 31, 5); },
         request(0x96, 7, 6, 1, march2009)},
        {"pull by days, no lower bound on day and month",
         [] { return ZofGetKelRALToZofByDayPeriods(0, 2005, 0, 0, 2099, 12, 31, 0); },
         request(0x96, 0, 6, 0, {0, 0, 5, 31, 12, 99})},
        {"delete", [] { return ZofDeleteRAL(0, 7); }, request(0x88, 7, 0, 0)},
        {"delete on the server side", [] { return ZofDeleteRAL(1, 100); }, request(0x88, 100, 0, 1)},
        {"delete by days", [] { return ZofDeleteRALByDayPeriods(3, 111, 2009, 3, 1, 2009, 3, 31); },
         request(0x98, 111, 6, 1, march2009)},
        {"delete by days on the server side", [] { return ZofDeleteRALByDayPeriods(1, 100, 2009, 3, 1, 2009, 3, 31); },
         request(0x98, 100, 6, 1, march2009)},
        {"size: first year in 16 bits, last year in 8",
         [] {
             // The size request packs each date as year << 16 | month << 8 | day, but the last
             // year keeps only its low byte. So 2009, 3, 1 gives 0x07D9 << 16 | 3 << 8 | 1 =
             // 0x07D90301, and 2009, 3, 31 gives 0xD9 << 16 | 3 << 8 | 31 = 0x00D9031F.
             int size = -1;
             return ZofGetRALSize(2009, 3, 1, 2009, 3, 31, &size);
         },
         request(0x87, 0x07D90301, 0x00D9031F, 0)},
        {"size checks nothing", [] {
             // No range check runs on the size request: 70000 keeps only its low 16 bits, and
             // month 200 and day 255 go out unchanged, so the frame is sent rather than refused.
             int size = -1;
             return ZofGetRALSize(70000, 13, 40, 1, 200, 255, &size);
         },
         request(0x87, (70000u & 0xFFFF) << 16 | 13 << 8 | 40, 1 << 16 | 200 << 8 | 255, 0)},
    });
}

TEST_F(ZofRecordLog, SizeThenDataHandsOverTheEntriesOnce)
{
    // 51 bytes are three entries of 17 bytes, matching the count of 3 the size reply gives; the
    // descending 200 - i pattern makes any shifted or reordered byte show.
    Bytes entries(51);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = std::uint8_t(200 - i);
    // The reply carries the entry count, not a byte size; the export turns 3 into 3 × 17 = 51.
    server.push(Answer::ok(0, 3));
    int size = -1;
    ASSERT_EQ(ZofGetRALSize(2009, 3, 1, 2009, 3, 31, &size), 0);
    EXPECT_EQ(size, 51);

    server.push(Answer::ok(0, 0, entries));
    Bytes got(51, 0);
    // The data request goes out as command 0x87 with flag 2 and zero value and length; the 1
    // passed as second argument does not appear in the frame.
    ASSERT_EQ(ZofGetRALData(got.data(), 1), 0);
    EXPECT_EQ(got, entries);
    EXPECT_EQ(lastFrame().bytes(), request(0x87, 0, 0, 2));

    // A completed transfer uses up the size, so this repeat is refused locally and no third frame
    // goes out.
    EXPECT_EQ(ZofGetRALData(got.data(), 0), ZOF_NO_LOG_SIZE) << "every data request needs its size request";
    expectNothingSentAfter(2);
}

TEST_F(ZofRecordLog, DataRequestsNeedASizeThatCountedEntries)
{
    unsigned char buf[17];
    // Before any size request there is nothing to fetch, so the call fails without touching the
    // connection.
    EXPECT_EQ(ZofGetRALData(buf, 0), ZOF_NO_LOG_SIZE);

    server.push(Answer::ok(0, 0));
    int size = -1;
    ASSERT_EQ(ZofGetRALSize(2009, 3, 1, 2009, 3, 31, &size), 0);
    EXPECT_EQ(size, 0);
    // A count of zero leaves a standing size that says there are no entries; unlike a real
    // transfer it is not used up, so the same code comes back twice.
    EXPECT_EQ(ZofGetRALData(buf, 0), ZOF_NO_LOG_ENTRIES);
    EXPECT_EQ(ZofGetRALData(buf, 0), ZOF_NO_LOG_ENTRIES);
    // Null pointers are refused before any state or connection check, and only the one size
    // request reached the server.
    EXPECT_EQ(ZofGetRALData(nullptr, 0), ZOF_BAD_ARGUMENT);
    EXPECT_EQ(ZofGetRALSize(2009, 3, 1, 2009, 3, 31, nullptr), ZOF_BAD_ARGUMENT);
    expectNothingSentAfter(1);
}

TEST_F(ZofRecordLog, AFailedSizeRequestLeavesTheEarlierOneStanding)
{
    // The first request stands with 2 entries, 34 bytes.
    server.push(Answer::ok(0, 2));
    int size = -1;
    ASSERT_EQ(ZofGetRALSize(2009, 3, 1, 2009, 3, 31, &size), 0);
    server.push(Answer::error(0x41, 55));
    // The server's code 55 is passed back as the result, and neither the out size nor the standing
    // 34-byte size from the first request changes.
    EXPECT_EQ(ZofGetRALSize(2010, 1, 1, 2010, 1, 31, &size), 55);
    EXPECT_EQ(size, 34) << "the out size is left as it was";

    // The data request still fetches the 34 bytes the earlier, successful request counted.
    server.push(Answer::ok(0, 0, Bytes(34, 9)));
    Bytes got(34);
    EXPECT_EQ(ZofGetRALData(got.data(), 0), 0);
    EXPECT_EQ(got, Bytes(34, 9));
}

TEST_F(ZofRecordLog, AFailedDataTransferStillNeedsANewSize)
{
    // Each case makes the data request fail after a good size request: the result is either the
    // server's own code or ZOF_RECEIVE_FAILED when the reply stops after 20 of its 34 data bytes.
    const struct {
        const char* what;
        Answer answer;
        int result;
    } cases[] = {
        {"server's code", Answer::error(0x41, 66), 66},
        {"data cut short", Answer::ok(0, 0, Bytes(34, 1)).cutAfter(13 + 20), ZOF_RECEIVE_FAILED},
    };
    // A reply cut short can leave the connection closed, so each pass reconnects when the socket
    // is gone before making its own size request.
    for (const auto& c : cases) {
        if (state().socket < 0)
            connect();
        server.push(Answer::ok(0, 2));
        int size = -1;
        ASSERT_EQ(ZofGetRALSize(2009, 3, 1, 2009, 3, 31, &size), 0) << c.what;
        server.push(c.answer);
        // Filling with 0xEE shows that a failed transfer copies none of the partial data into the
        // caller's buffer.
        Bytes got(34, 0xEE);
        EXPECT_EQ(ZofGetRALData(got.data(), 0), c.result) << c.what;
        EXPECT_EQ(got, Bytes(34, 0xEE)) << c.what << ": nothing copied";
        // The failed transfer still uses up the size, so a retry must start with a new size
        // request.
        EXPECT_EQ(ZofGetRALData(got.data(), 0), ZOF_NO_LOG_SIZE) << c.what;
    }
}

TEST_F(ZofRecordLog, AStalledDataTransferTimesOutAndDropsTheConnection)
{
    server.push(Answer::ok(0, 2));
    int size = -1;
    ASSERT_EQ(ZofGetRALSize(2009, 3, 1, 2009, 3, 31, &size), 0);
    // Shortens the receive waits so the stalled read ends within the test.
    setWaitsForTesting(shortWaits(40));
    server.push(Answer::ok(0, 0, Bytes(20, 1)));  // 14 bytes short, and then nothing
    Bytes got(34);
    // Only 20 of the 34 counted bytes arrive, so the read runs out of time and reports
    // ZOF_NO_REPLY.
    EXPECT_EQ(ZofGetRALData(got.data(), 0), ZOF_NO_REPLY);
    // The timeout closes the connection rather than keeping it, so the next export fails with
    // ENOTCONN without sending.
    EXPECT_EQ(ZofUnlockKel(1), ENOTCONN) << "the rest of the data would be read as the next reply";
}

TEST_F(ZofRecordLog, ACountBeyondTheLimitIsRefused)
{
    // One entry over kMaxLogEntries is refused as a receive failure, the out size stays -1, and no
    // size is left standing for a data request.
    const std::uint32_t tooMany = std::uint32_t(kMaxLogEntries + 1);
    server.push(Answer::ok(0, tooMany));
    int size = -1;
    EXPECT_EQ(ZofGetRALSize(2009, 3, 1, 2009, 3, 31, &size), ZOF_RECEIVE_FAILED);
    EXPECT_EQ(size, -1);
    unsigned char buf[17];
    EXPECT_EQ(ZofGetRALData(buf, 0), ZOF_NO_LOG_SIZE);

    // 0xFFFFFFFF entries times 17 bytes would not fit an int, and this count is refused the same
    // way.
    server.push(Answer::ok(0, 0xFFFFFFFF));
    EXPECT_EQ(ZofGetRALSize(2009, 3, 1, 2009, 3, 31, &size), ZOF_RECEIVE_FAILED) << "count x 17 would overflow";

    // Exactly kMaxLogEntries is accepted, and the size reported is that count times 17 bytes per
    // entry.
    server.push(Answer::ok(0, std::uint32_t(kMaxLogEntries)));
    EXPECT_EQ(ZofGetRALSize(2009, 3, 1, 2009, 3, 31, &size), 0);
    EXPECT_EQ(size, int(kMaxLogEntries * 17));
}

TEST_F(ZofRecordLog, ArgumentsOutOfRangeSendNothing)
{
    // Each call must fail and send no frame. Pulls refuse terminals 100 and 112 while 111 passes
    // above; years outside 2005 to 2099, month 13 and day 32 are refused; deletes take terminal
    // 100 only with a nonzero first argument, and refuse 101 even then.
    expectEachRefused({
        {"pull, terminal 100", [] { return ZofGetKelRALToZof(100, 1); }},
        {"pull, terminal 112", [] { return ZofGetKelRALToZof(112, 0); }},
        {"pull by days, terminal 100", [] { return ZofGetKelRALToZofByDayPeriods(100, 2009, 3, 1, 2009, 3, 31, 1); }},
        {"pull by days, year 2004", [] { return ZofGetKelRALToZofByDayPeriods(1, 2004, 3, 1, 2009, 3, 31, 0); }},
        {"pull by days, year 2100", [] { return ZofGetKelRALToZofByDayPeriods(1, 2009, 3, 1, 2100, 3, 31, 0); }},
        {"pull by days, month 13", [] { return ZofGetKelRALToZofByDayPeriods(1, 2009, 13, 1, 2009, 3, 31, 0); }},
        {"pull by days, day 32", [] { return ZofGetKelRALToZofByDayPeriods(1, 2009, 3, 1, 2009, 3, 32, 0); }},
        {"delete, terminal 100 without the flag", [] { return ZofDeleteRAL(0, 100); }},
        {"delete, terminal 101", [] { return ZofDeleteRAL(1, 101); }},
        {"delete by days, terminal 100 without the flag",
         [] { return ZofDeleteRALByDayPeriods(0, 100, 2009, 3, 1, 2009, 3, 31); }},
        {"delete by days, last month 13", [] { return ZofDeleteRALByDayPeriods(0, 1, 2009, 3, 1, 2009, 13, 31); }},
        {"delete by days, year 2004", [] { return ZofDeleteRALByDayPeriods(0, 1, 2004, 3, 1, 2009, 3, 31); }},
        {"size without an out size", [] { return ZofGetRALSize(2009, 3, 1, 2009, 3, 31, nullptr); }},
    });
}

}  // namespace
}  // namespace att::zof::test
