// The protocol's pure functions: frames byte for byte, the address check, the payloads,
// and the reading of replies from scripted and random bytes.

#include "zofextend/ZofExtend.h"
#include "zofextend/ZofProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace att::zof {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Value 0x07D90301 appears as 01 03 D9 07, and length 0x00D9031F as 1F 03 D9 00. Bytes 0-10 add up
// to 0x2A6, whose low byte 0xA6 is byte 11.
TEST(ZofFrame, BuildsTheThirteenBytesLittleEndianWithTheirSum)
{
    const FrameBytes f = buildFrame(0x87, 0x07D90301, 0x00D9031F, 0x00);
    const FrameBytes expected = {0x40, 0x87, 0x01, 0x03, 0xD9, 0x07, 0x1F, 0x03, 0xD9, 0x00, 0x00,
                                 0xA6, 0x0D};
    EXPECT_EQ(f, expected);

    // The sum wraps at 8 bits.
    const FrameBytes g = buildFrame(0xFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF);
    // The start byte plus ten bytes of 0xFF is 64 + 2550 = 2614, whose low byte is 0x36.
    EXPECT_EQ(g[11], (0x40 + 0xFF * 10) & 0xFF);
}

TEST(ZofFrame, ParsesEveryFieldAsItStandsWithoutChecking)
{
    const FrameBytes raw = {0x41, 0x85, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0xAA, 0xBB, 0x40, 0x00, 0x0E};
    // Start, end and sum are all wrong, yet parseFrame returns them as they stand. The length
    // bytes 01 00 AA BB give 0xBBAA0001.
    const Frame f = parseFrame(raw);
    EXPECT_EQ(f.start, 0x41);
    EXPECT_EQ(f.command, 0x85);
    EXPECT_EQ(f.value, 2u);
    EXPECT_EQ(f.length, 0xBBAA0001u);
    EXPECT_EQ(f.code, 0x40);
    EXPECT_EQ(f.sum, 0x00);
    EXPECT_EQ(f.end, 0x0E);
}

TEST(ZofAddress, ChecksAndRewritesDottedAddresses)
{
    struct Case {
        const char* text;
        const char* rewritten;  // nullptr: invalid
    };
    // Leading zeros in a part are dropped, so 010 becomes 10.
    const Case cases[] = {
        {"010.001.002.003", "10.1.2.3"},
        {"192.168.001.010", "192.168.1.10"},
        {"254.254.254.254", "254.254.254.254"},
        {"0.0.0.0", "0.0.0.0"},
        {"1..2.3", "1.0.2.3"},  // an empty part counts as 0
        {"...", "0.0.0.0"},
        {"10.1.2", nullptr},          // two dots
        {"1.2.3.4.", nullptr},        // four dots
        {"192.168.1.255", nullptr},   // a part above 254
        {"1.2.3.0254", nullptr},      // the last part is read to its end
        {"1000.1.1.1", nullptr},
        {"", nullptr},
        {" 1.2.3.4", nullptr},
        {"1.2.3.4a", nullptr},
        {"0x7f.0.0.1", nullptr},
        {"-1.2.3.4", nullptr},
    };
    for (const Case& c : cases) {
        const auto got = checkIpAddress(c.text);
        if (c.rewritten) {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, c.rewritten) << c.text;
        } else {
            // value_or puts what an invalid address was rewritten to into the failure message.
            EXPECT_FALSE(got.has_value()) << c.text << " -> " << got.value_or("");
        }
    }
}

TEST(ZofPayloads, DayRangeIsDayMonthYearFromTwoThousand)
{
    const auto p = dayRangePayload(2009, 3, 1, 2009, 3, 31);
    // Each date becomes day, month and year minus 2000, one byte each: 2009-03-01 gives 1, 3, 9.
    EXPECT_EQ(Bytes(p.begin(), p.end()), (Bytes{1, 3, 9, 31, 3, 9}));
}

TEST(ZofPayloads, LoginMasksEveryPasswordByteAndEndsWithTheSum)
{
    const auto a = loginPayload("ab");
    const auto b = loginPayload("ac");
    // The payload is two leading bytes, the masked password and a final sum: 2 + 2 + 1 = 5 bytes,
    // and 63 characters give 66.
    ASSERT_EQ(a.size(), 5u);
    // Same markers; the masked bytes differ exactly where the password does.
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[2], b[2]);
    // Bytes that differ by 'b' XOR 'c' mean both passwords were masked at this position by the
    // same XOR.
    EXPECT_EQ(a[3] ^ b[3], 'b' ^ 'c');
    // The password never travels in clear.
    EXPECT_NE(a[2], 'a');
    std::uint8_t sum = 0;
    // The last byte must be the sum of all the bytes before it, modulo 256.
    for (std::size_t i = 0; i + 1 < a.size(); ++i)
        sum = std::uint8_t(sum + a[i]);
    EXPECT_EQ(a.back(), sum);
    EXPECT_EQ(loginPayload(std::string(63, 'x')).size(), 66u);
}

TEST(ZofPayloads, UserRecordPlacesEveryField)
{
    const Bytes templ = {9, 8, 7};
    // The header is the id padded with zeros to 12 bytes, followed by 2 and 3 as 16-bit
    // little-endian numbers.
    const auto header = templateHeader("12345", 2, 3);
    const Bytes expectedHeader = {'1', '2', '3', '4', '5', 0, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0};
    EXPECT_EQ(Bytes(header.begin(), header.end()), expectedHeader);

    const std::string name64(64, 'N');
    const auto record = userRecord(name64, "12345", 3, 2, 0x7F, header, templ);
    // The layout is a 64-byte name, a 12-byte id, three single bytes, a 4-byte little-endian field
    // holding 3, and the 16-byte header: 64 + 12 + 3 + 4 + 16 = 99, then the 3 template bytes.
    ASSERT_EQ(record.size(), 99u + 3);
    EXPECT_TRUE(std::all_of(record.begin(), record.begin() + 64, [](std::uint8_t c) { return c == 'N'; }))
        << "a 64-character name fills its field without terminator";
    EXPECT_EQ(Bytes(record.begin() + 64, record.begin() + 76), (Bytes{'1', '2', '3', '4', '5', 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(record[76], 3);
    EXPECT_EQ(record[77], 2);
    EXPECT_EQ(record[78], 0x7F);
    EXPECT_EQ(Bytes(record.begin() + 79, record.begin() + 83), (Bytes{3, 0, 0, 0}));
    EXPECT_EQ(Bytes(record.begin() + 83, record.begin() + 99), expectedHeader);
    EXPECT_EQ(Bytes(record.begin() + 99, record.end()), templ);
}

TEST(ZofPayloads, UserIdNumbersAndIdentifiedIdsUseFortyEightBits)
{
    // Twelve nines exceed 32 bits but stay below 2^48.
    EXPECT_EQ(userIdNumber("999999999999"), 999999999999ull);
    EXPECT_EQ(userIdNumber("000"), 0u);

    Frame reply;
    reply.value = 2;
    // The id takes value as its low 32 bits and length's low 16 bits as its high part: 1 * 2^32 +
    // 2 = 4294967298.
    reply.length = 0xFFFF0001;  // only bytes 6 and 7 count
    EXPECT_EQ(identifiedUserId(reply), "4294967298");
    reply.value = 0xFFFFFFFF;
    reply.length = 0xFFFF;
    // Here 0xFFFF * 2^32 + 0xFFFFFFFF = 2^48 - 1.
    EXPECT_EQ(identifiedUserId(reply), "281474976710655");  // 15 digits at most
}

// ---- Reading replies ----

// Bytes from memory; running out is a failed receive (the peer closed), unless the
// source is set to stall, which is a time-out.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(Bytes bytes, bool stallAtEnd = false) : bytes_(std::move(bytes)), stall_(stallAtEnd) {}
    RecvStatus receive(std::span<std::uint8_t> area) override
    {
        // Copies whatever is left, which may be less than asked. at_ still advances, so consumed()
        // also counts bytes handed out on a short receive.
        const std::size_t n = std::min(area.size(), bytes_.size() - at_);
        std::copy_n(bytes_.begin() + std::ptrdiff_t(at_), n, area.begin());
        at_ += n;
        if (n < area.size())
            return stall_ ? RecvStatus::TimedOut : RecvStatus::Failed;
        return RecvStatus::Complete;
    }
    std::size_t consumed() const { return at_; }

private:
    Bytes bytes_;
    std::size_t at_ = 0;
    bool stall_;
};

// Builds a reply as the server sends it: the 13-byte frame, then any data.
Bytes reply(std::uint8_t command, std::uint32_t value, std::uint32_t length, std::uint8_t status, Bytes data = {})
{
    const auto f = buildFrame(command, value, length, status);
    Bytes all(f.begin(), f.end());
    all.insert(all.end(), data.begin(), data.end());
    return all;
}

TEST(ZofReply, ResultsByStatusCommandAndData)
{
    struct Case {
        const char* what;
        Bytes bytes;
        ReplyExpectation expect;
        int result;
        std::size_t dataSize;
        bool spoilt;
        bool stall = false;
    };
    const Bytes d51(51, 0x33);
    // A failed status whose value is 0 yields 932 + status = 997, which cannot be mistaken for 0.
    // The last template case is read to the end and refused, yet the connection stays usable.
    const Case cases[] = {
        {"plain OK", reply(0x90, 0, 0, 0x40), {0x90}, 0, 0, false},
        {"failed status gives the value field", reply(0x83, 1234, 0, 0x41), {0x83}, 1234, 0, false},
        {"failed status with a negative value", reply(0x83, 0xFFFFFFF0, 0, 0x41), {0x83}, -16, 0, false},
        {"failed status without a code never reads as success", reply(0x83, 0, 0, 0x41), {0x83}, 932 + 0x41, 0,
         false},
        {"identify failure is status + 932", reply(0x85, 1234, 0, 0x41), {0x85}, 997, 0, false},
        {"log size has no data", reply(0x87, 0, 3, 0x40), {0x87, 0}, 0, 0, false},
        {"log data as announced by the size", reply(0x87, 0, 0, 0x40, d51), {0x87, 1, 51}, 0, 51, false},
        {"log data cut short", reply(0x87, 0, 0, 0x40, Bytes(50, 1)), {0x87, 2, 51}, 2017, 0, true},
        {"log data stalls", reply(0x87, 0, 0, 0x40, Bytes(50, 1)), {0x87, 2, 51}, 2001, 0, true, true},
        {"log data beyond the cap", reply(0x87, 0, 0, 0x40), {0x87, 1, kMaxLogBytes + 17}, 2017, 0, true},
        {"user list", reply(0x8D, 0, 5, 0x40, {1, 2, 3, 4, 5}), {0x8D}, 0, 5, false},
        {"user list of size 0", reply(0x8D, 0, 0, 0x40), {0x8D}, 2015, 0, false},
        {"user list of a negative size", reply(0x8D, 0, 0x80000000, 0x40), {0x8D}, 2015, 0, true},
        {"user list beyond the cap", reply(0x8D, 0, kMaxUserListBytes + 1, 0x40), {0x8D}, 2017, 0, true},
        {"template to a file", reply(0x8E, 0, 25, 0x40, Bytes(25, 7)), {0x8E}, 0, 25, false},
        {"template of length 0", reply(0x8E, 0, 0, 0x40), {0x8E}, 2015, 0, false},
        {"template beyond any template size", reply(0x8E, 0, kMaxTemplateData + 1, 0x40), {0x8E}, 2017, 0, true},
        {"template fills the area exactly", reply(0x8E, 0, 8000, 0x40, Bytes(8000, 1)), {0x8E, 0, 0, 8000}, 0,
         8000, false},
        {"template larger than the area is read off and refused",
         reply(0x8E, 0, 8001, 0x40, Bytes(8001, 1)), {0x8E, 0, 0, 8000}, 2017, 0, false},
        {"frame cut short", Bytes{0x40, 0x90, 0}, {0x90}, 2017, 0, true},
        {"frame stalls", Bytes{0x40, 0x90, 0}, {0x90}, 2001, 0, true, true},
        {"nothing at all", Bytes{}, {0x90}, 2017, 0, true},
        {"start, end and sum are not checked", Bytes{0, 0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x77, 0}, {0x90}, 0, 0,
         false},
    };
    for (const Case& c : cases) {
        MemorySource source(c.bytes, c.stall);
        const Reply r = readReply(source, c.expect);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.data.size(), c.dataSize) << c.what;
        EXPECT_EQ(r.connectionSpoilt, c.spoilt) << c.what;
        // A usable connection must have consumed exactly the reply and its data, or the next reply
        // would be read from the middle of the stream.
        if (!c.spoilt) {
            EXPECT_EQ(source.consumed(), c.bytes.size()) << c.what << ": the stream must stay in step";
        }
    }
}

// Random and truncated replies for every command: the reader never crashes, never reads
// past what it announced, and only succeeds on a whole, well-sized reply.
TEST(ZofReply, SurvivesRandomAndTruncatedReplies)
{
    const std::uint8_t commands[] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A,
                                     0x8C, 0x8D, 0x8E, 0x90, 0x91, 0x92, 0x93, 0x94, 0x96, 0x98, 0x99};
    // A fixed seed makes the 100000 cases the same on every run, so a failure can be reproduced.
    std::mt19937 rng(20240601);
    auto byte = [&] { return static_cast<std::uint8_t>(rng()); };
    // With an OK status the result must be one of these.
    const std::set<int> libraryCodes = {0, 2001, 2015, 2017};

    for (int i = 0; i < 100000; ++i) {
        ReplyExpectation expect;
        expect.command = commands[rng() % std::size(commands)];
        expect.subCode = static_cast<std::uint8_t>(rng() % 3);
        // Announced log sizes are whole multiples of kLogEntrySize, from 0 to 7 entries.
        expect.logBytes = (rng() % 8) * kLogEntrySize;
        expect.areaCapacity = rng() % 2 ? kTemplateArea : 0;

        Bytes bytes;
        switch (rng() % 4) {
        case 0:  // noise
            bytes.resize(rng() % 64);
            std::generate(bytes.begin(), bytes.end(), byte);
            break;
        case 1:    // a frame with random fields and a small data length, data possibly short
        case 2: {  // the same with any length at all
            // One frame in four gets a full 32-bit length and the rest a length below 200. Against
            // 0 to 219 data bytes, the data is sometimes short and sometimes surplus.
            const std::uint32_t length = rng() % 4 == 0 ? static_cast<std::uint32_t>(rng())
                : static_cast<std::uint32_t>(rng() % 200);
            // Two thirds of the frames get an OK status; the rest get a random byte, which may
            // also be OK.
            const std::uint8_t status = rng() % 3 ? kStatusOk : byte();
            bytes = reply(expect.command, static_cast<std::uint32_t>(rng()), length, status);
            Bytes data(rng() % 220);
            std::generate(data.begin(), data.end(), byte);
            bytes.insert(bytes.end(), data.begin(), data.end());
            break;
        }
        case 3: {  // a valid reply cut at a random place
            bytes = reply(expect.command, 0, 40, kStatusOk, Bytes(40, 0x5A));
            // The cut length runs from 0 to 53 inclusive, covering no bytes, part of the head and
            // part of the data.
            bytes.resize(rng() % (bytes.size() + 1));
            break;
        }
        }
        const bool stall = rng() % 2;
        MemorySource source(bytes, stall);
        const Reply r = readReply(source, expect);

        ASSERT_LE(source.consumed(), bytes.size());
        // Without a whole frame, the result must be a receive failure or no reply, and the
        // connection must be marked spoilt.
        if (!r.frameReceived) {
            ASSERT_TRUE(r.result == ZOF_RECEIVE_FAILED || r.result == ZOF_NO_REPLY) << r.result;
            ASSERT_TRUE(r.connectionSpoilt);
            continue;
        }
        const Frame f = parseFrame(r.frame);
        // A non-OK status never counts as success and never returns data.
        if (f.code != kStatusOk) {
            ASSERT_NE(r.result, ZOF_OK) << "a failed status read as success";
            ASSERT_TRUE(r.data.empty());
            continue;
        }
        ASSERT_TRUE(libraryCodes.count(r.result)) << r.result;
        if (r.result != ZOF_OK) {
            ASSERT_TRUE(r.data.empty());
            continue;
        }
        switch (expect.command) {
        case 0x87:
            // For the log command, sub-code 0 returns no data and any other sub-code returns the
            // announced log size.
            ASSERT_EQ(r.data.size(), expect.subCode == 0 ? 0 : expect.logBytes);
            break;
        case 0x8D:
        case 0x8E:
            ASSERT_EQ(r.data.size(), f.length);
            ASSERT_LE(r.data.size(), expect.command == 0x8D ? kMaxUserListBytes : kMaxTemplateData);
            if (expect.command == 0x8E && expect.areaCapacity != 0) {
                ASSERT_LE(r.data.size(), expect.areaCapacity);
            }
            break;
        default:
            ASSERT_TRUE(r.data.empty());
        }
        // A successful read consumes exactly the head plus the returned data, leaving the stream
        // aligned for the next reply.
        ASSERT_EQ(source.consumed(), 13 + r.data.size());
    }
}

}  // namespace
}  // namespace att::zof
