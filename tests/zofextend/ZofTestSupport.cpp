/*
 * Builds expected request bytes, temporary files, wait settings and a table of every
 * command-sending export for the network library's tests, and implements the fixture's checks.
 * Each test's SetUp resets the library and sets long waits, and connected tests then call
 * ZofInitialize with the fake server's port. A check first queues a fitting reply on the fake
 * server, then makes the call, then reads back the frames the server recorded. The temporary
 * folder is made on first use and removed when static objects are destroyed at process exit.
 */
#include "ZofTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace att::zof::test {

// The head comes from replyFrame rather than the library's own encoder, and the payload is
// appended unchanged, so request(0x90, 99, 0, 0) is just that frame with nothing after it.
Bytes request(std::uint8_t command, std::uint32_t value, std::uint32_t length, std::uint8_t subCode,
              const Bytes& payload)
{
    const auto head = replyFrame(command, value, length, subCode);  // same layout both ways
    Bytes all(head.begin(), head.end());
    all.insert(all.end(), payload.begin(), payload.end());
    return all;
}

Bytes field(std::string_view text, std::size_t size)
{
    Bytes f(size, 0);
    // Longer text is cut to size bytes and shorter text leaves trailing zeros, so field("G1", 4)
    // gives 'G', '1', 0, 0.
    std::copy_n(text.begin(), std::min(size, text.size()), f.begin());
    return f;
}

// Taking a by value lets chains such as Bytes{50,0,0,0} + Bytes(16,0x11) + Bytes(50,0x22) extend
// one copy left to right while neither operand is changed.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

namespace {

struct TempDir {
    std::string path;
    TempDir()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable string;
        // on failure path stays empty and the destructor removes nothing.
        std::string pattern = (std::filesystem::temp_directory_path() / "zoftest-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload keeps remove_all from throwing inside a destructor.
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

std::string tempDir()
{
    // A function-local static: made on the first call, shared by every later call, and destroyed
    // at process exit.
    static TempDir dir;
    return dir.path;
}

std::string writeTempFile(const std::string& name, const Bytes& bytes)
{
    const std::string path = tempDir() + "/" + name;
    // trunc lets a name be rewritten, and the stream's destructor closes the file on return, so it
    // is complete by the time the caller uses the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator reads raw bytes without skipping whitespace; a file that cannot be
    // opened gives empty Bytes.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Waits roomyWaits()
{
    Waits w;
    w.connectMs = 5000;
    w.replyMs[0] = w.replyMs[1] = w.replyMs[2] = 5000;
    w.portionMs = 5000;
    return w;
}

Waits shortWaits(int ms)
{
    Waits w;
    // connectMs stays at 5000 even here so connecting to the local server still works; only the
    // reply and portion waits drop to ms, 40 by default.
    w.connectMs = 5000;
    w.replyMs[0] = w.replyMs[1] = w.replyMs[2] = ms;
    w.portionMs = ms;
    return w;
}

const std::vector<ExportCall>& commandExports()
{
    // Built once on first use. The lambdas capture nothing and reach the buffers, path and outputs
    // through static locals, so they stay valid on every later run of the table.
    static const std::vector<ExportCall> calls = [] {
        static const Bytes templ(50, 0xA5);
        // 70 bytes in all: a four-byte head starting with 50, then 16 bytes of 0x11, then 50 bytes
        // of 0x22.
        static const std::string templatePath = writeTempFile(
            "valid.tpl", Bytes{50, 0, 0, 0} + Bytes(16, 0x11) + Bytes(50, 0x22));
        static const std::string outPath = tempDir() + "/fetched.tpl";
        static unsigned char scratch[8192];
        static int size = 0;
        static unsigned char b1 = 0, b2 = 0, b3 = 0, b4 = 0;
        return std::vector<ExportCall>{
            {"ZofGetKelRALToZof", 0x86, [] { return ZofGetKelRALToZof(1, 0); }},
            {"ZofGetKelRALToZofByDayPeriods", 0x96,
             [] { return ZofGetKelRALToZofByDayPeriods(1, 2009, 3, 1, 2009, 3, 31, 0); }},
            {"ZofGetRALSize", 0x87, [] { return ZofGetRALSize(2009, 3, 1, 2009, 3, 31, &size); }},
            {"ZofGetRALData", 0x87,
             [] {
                 // Marks the log size as already asked, with a count of 2, before the data is
                 // fetched; the row's subCode of 1 makes fittingAnswer reply with 34 bytes.
                 state().logSizeAsked = true;
                 state().logCount = 2;
                 return ZofGetRALData(scratch, 0);
             },
             1},
            {"ZofDeleteRAL", 0x88, [] { return ZofDeleteRAL(0, 1); }},
            {"ZofDeleteRALByDayPeriods", 0x98,
             [] { return ZofDeleteRALByDayPeriods(0, 1, 2009, 3, 1, 2009, 3, 31); }},
            {"ZofAddUserFromFile", 0x82,
             [] { return ZofAddUserFromFile(0, 1, templatePath.c_str(), "Name", "123", 1, 1, 0); }},
            {"ZofAddFpUser", 0x82,
             [] { return ZofAddFpUser(0, 1, int(templ.size()), templ.data(), "Name", "123", 1, 1, 0); }},
            {"ZofDeleteUser", 0x83, [] { return ZofDeleteUser(0, 1, "123"); }},
            {"ZofChangeUserType", 0x83, [] { return ZofChangeUserType(1, "123", 2); }},
            {"ZofSendUserFromZofToKel", 0x84, [] { return ZofSendUserFromZofToKel(1, "123"); }},
            {"ZofIdentifyUser", 0x85,
             [] { return ZofIdentifyUser("", int(templ.size()), templ.data(), reinterpret_cast<char*>(scratch)); }},
            {"ZofGetKelUserToZof", 0x8C, [] { return ZofGetKelUserToZof(1, 0, 0, "123", 0, 0); }},
            {"ZofGetSizeOfUserList", 0x8D, [] { return ZofGetSizeOfUserList(1, &size); }},
            {"ZofGetZofUserTemplateToFile", 0x8E, [] { return ZofGetZofUserTemplateToFile("123", 1, outPath.c_str()); }},
            {"ZofGetZofFpUserTemplate", 0x8E, [] { return ZofGetZofFpUserTemplate("123", 1, &size, scratch); }},
            {"ZofSetKel", 0x80, [] { return ZofSetKel(1, 1, "192.168.1.10"); }},
            {"ZofSetKelWithPorts", 0x80, [] { return ZofSetKelWithPorts(1, "192.168.1.10", 5001, 5002); }},
            {"ZofSetGroup", 0x81, [] { return ZofSetGroup(1, 1, "G1"); }},
            {"ZofSecurityLevel", 0x89, [] { return ZofSecurityLevel(0, 0, 1, &b1); }},
            {"ZofAddDenialSetting", 0x8A,
             [] { return ZofAddDenialSetting(1, 0, 1, "123", 3, 15, 4, 8, 0, 3, 16, 0, 17, 30); }},
            {"ZofEditDenialSetting", 0x8A, [] { return ZofEditDenialSetting(1, 0, 0, 1, "123"); }},
            {"ZofUnlockKel", 0x90, [] { return ZofUnlockKel(1); }},
            {"ZofInitKel", 0x91, [] { return ZofInitKel(1); }},
            {"ZofSyncTimeKel", 0x92, [] { return ZofSyncTimeKel(1, 0, &b1); }},
            {"ZofAddPOU", 0x93, [] { return ZofAddPOU(0, 1, "Name", "123", 1, "1234"); }},
            {"ZofSetQM61Settings", 0x99,
             [] {
                 // Set before each call because b1 is shared with ZofSecurityLevel and
                 // ZofSyncTimeKel, which also receive its address.
                 b1 = 8, b2 = 0, b3 = 17, b4 = 0;
                 return ZofSetQM61Settings(0, 1, 0, 0, 0, &b1, &b2, &b3, &b4);
             }},
            {"ZofTurnOffQM61Alarm", 0x99, [] { return ZofTurnOffQM61Alarm(1); }},
        };
    }();
    return calls;
}

Answer fittingAnswer(std::uint8_t command, std::uint8_t subCode)
{
    // Chooses the data after the OK by command: 0x87 with subCode 0, as in ZofGetRALSize's row,
    // gets a bare OK and any other subCode gets 34 bytes; 0x8D gets 4 bytes and 0x8E gets 24.
    switch (command) {
    case 0x87:  // a data request of the tables expects two entries
        return subCode == 0 ? Answer::ok() : Answer::ok(0, 0, Bytes(34, 0x17));
    case 0x8D:
        return Answer::ok(0, 4, Bytes{1, 2, 3, 4});
    case 0x8E:
        return Answer::ok(0, 24, Bytes(24, 0x8E));
    default:
        return Answer::ok();
    }
}

void ZofTest::SetUp()
{
    // Resets the library, then sets every wait long so replies from the local fake server do not
    // time out.
    resetForTesting();
    setWaitsForTesting(roomyWaits());
}

void ZofTest::TearDown()
{
    resetForTesting();
}

void ZofTest::connect()
{
    // On failure ASSERT_EQ returns only from this helper, and the calling test goes on unless it
    // checks HasFatalFailure.
    ASSERT_EQ(ZofInitialize("127.0.0.1", server.port()), ZOF_OK);
}

void ConnectedZofTest::SetUp()
{
    ZofTest::SetUp();
    connect();
}

ReceivedFrame ZofTest::frameNumber(std::size_t n)
{
    // n is 1-based, so n = 3 gives frames[2]. On timeout the expectation fails and an empty
    // ReceivedFrame is returned, so the caller's checks fail as well and nothing is read out of
    // range.
    EXPECT_TRUE(server.waitForFrames(n)) << "frame " << n << " never came";
    const auto frames = server.frames();
    return frames.size() >= n ? frames[n - 1] : ReceivedFrame{};
}

ReceivedFrame ZofTest::lastFrame()
{
    const auto frames = server.frames();
    return frames.empty() ? ReceivedFrame{} : frames.back();
}

void ZofTest::expectNothingSentAfter(std::size_t framesBefore)
{
    // The reply is queued before ZofUnlockKel(99) so the call gets its answer. Exactly one new
    // frame, with command 0x90 and value 99, shows that nothing else went out after framesBefore.
    server.push(Answer::ok());
    ASSERT_EQ(ZofUnlockKel(99), ZOF_OK);
    const auto frames = server.frames();
    ASSERT_EQ(frames.size(), framesBefore + 1) << "something was sent before the marker";
    EXPECT_EQ(frames.back().command(), 0x90);
    EXPECT_EQ(frames.back().value(), 99u);
}

void ZofTest::expectEachSends(const std::vector<SentRow>& rows)
{
    for (const SentRow& row : rows) {
        const std::size_t before = server.frames().size();
        // Takes the command from byte 1 and the subCode from byte 10 of the expected request, so
        // each row's reply is queued before its call runs.
        server.push(fittingAnswer(row.expected.at(1), row.expected.at(10)));
        EXPECT_EQ(row.call(), 0) << row.what;
        const ReceivedFrame f = frameNumber(before + 1);
        EXPECT_EQ(f.bytes(), row.expected) << row.what;
        EXPECT_TRUE(f.startOk && f.endOk && f.sumOk) << row.what;
    }
}

void ZofTest::expectEachRefused(const std::vector<RefusedRow>& rows)
{
    // Counted once before all rows, so a frame sent by any refused call pushes the final count
    // past before + 1.
    const std::size_t before = server.frames().size();
    for (const RefusedRow& row : rows)
        EXPECT_EQ(row.call(), ZOF_BAD_ARGUMENT) << row.what;
    expectNothingSentAfter(before);
}

}  // namespace att::zof::test
