// Connecting, logging in and closing; what every export does without a connection, on a
// failed reply, on silence and on a broken connection; the reply waits.

#include "ZofTestSupport.h"

#include "zofextend/ZofProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <thread>

namespace att::zof::test {
namespace {

class ZofConnection : public ZofTest {
};

TEST_F(ZofConnection, InitializeConnectsByAddressOrNameAndRefusesOtherForms)
{
    const std::string longHost(256, 'a');
    struct Case {
        std::string host;
        int port;  // 0: the server's
        int result;
    };
    const Case cases[] = {
        {"127.0.0.1", 0, 0},
        {"127.000.000.001", 0, 0},  // rewritten to 127.0.0.1
        {"localhost", 0, 0},
        {"127.0.1", 0, -1},      // numeric, but not in the dotted form of four parts
        {"127.0.0.255", 0, -1},  // a part above 254
        {"", 0, -1},
        {longHost, 0, -1},
        {"127.0.0.1", 70000, -1},
        {"127.0.0.1", -5, -1},
    };
    int connections = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.substr(0, 20) + ":" + std::to_string(c.port));
        const int port = c.port == 0 ? server.port() : c.port;
        ASSERT_EQ(ZofInitialize(c.host.c_str(), port), c.result);
        if (c.result == 0) {
            ++connections;
            server.push(Answer::ok());
            ASSERT_EQ(ZofUnlockKel(1), 0);
            EXPECT_EQ(lastFrame().connection, connections) << "no connection in between";
        }
        ZofTerminate();
    }
    EXPECT_EQ(ZofInitialize(nullptr, server.port()), -1);
}

TEST_F(ZofConnection, InitializeFailsWhenNothingListens)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // The port stays bound to this socket, which never listens: connections to it are
    // refused, and no other program can take the port meanwhile.
    EXPECT_EQ(ZofInitialize("127.0.0.1", ntohs(addr.sin_port)), -1);
    EXPECT_EQ(ZofInitializeWithPassword("127.0.0.1", ntohs(addr.sin_port), "pw"), -1);
    EXPECT_EQ(ZofUnlockKel(1), ENOTCONN);
    ::close(fd);
}

TEST_F(ZofConnection, LoginSendsTheMaskedPasswordAndReturnsTheServersAnswer)
{
    for (const std::string& password : {std::string("secret"), std::string(63, 'p')}) {
        server.clearFrames();
        ASSERT_EQ(ZofInitializeWithPassword("127.0.0.1", server.port(), password.c_str()), 0);
        const ReceivedFrame f = frameNumber(1);
        const auto payload = loginPayload(password);
        EXPECT_EQ(f.bytes(), request(0x94, 0, std::uint32_t(payload.size()), 0, payload));
        EXPECT_TRUE(f.startOk && f.endOk && f.sumOk);
        EXPECT_EQ(std::search(f.payload.begin(), f.payload.end(), password.begin(), password.end()),
                  f.payload.end())
            << "the password went out in clear";
    }

    server.push(Answer::error(0x41, 77));
    EXPECT_EQ(ZofInitializeWithPassword("127.0.0.1", server.port(), "wrong"), 77);
    server.push(Answer::error(0x42, 0));
    EXPECT_EQ(ZofInitializeWithPassword("127.0.0.1", server.port(), "wrong"), 932 + 0x42)
        << "a refused login must not read as success";
}

// The marker bytes and the mask come from the site's settings when it has set them.
TEST_F(ZofConnection, LoginMarkerAndMaskAreSettings)
{
    struct Restore {
        ~Restore()
        {
            ::unsetenv(kLoginMarkerVariable);
            ::unsetenv(kLoginMaskVariable);
        }
    } restore;
    ::setenv(kLoginMarkerVariable, "12fE", 1);
    ::setenv(kLoginMaskVariable, " 0F ", 1);
    ASSERT_EQ(ZofInitializeWithPassword("127.0.0.1", server.port(), "ab"), 0);
    const std::uint8_t sum = std::uint8_t(0x12 + 0xFE + ('a' ^ 0x0F) + ('b' ^ 0x0F));
    EXPECT_EQ(frameNumber(1).payload, (Bytes{0x12, 0xFE, 'a' ^ 0x0F, 'b' ^ 0x0F, sum}));

    // A value that is not that many hexadecimal bytes refuses the login before connecting.
    for (auto [marker, mask] : {std::pair{"12", "0F"}, std::pair{"12FE00", "0F"}, std::pair{"1G2E", "0F"},
                                std::pair{"12FE", "F"}, std::pair{"12FE", "0x0F"}}) {
        ::setenv(kLoginMarkerVariable, marker, 1);
        ::setenv(kLoginMaskVariable, mask, 1);
        EXPECT_EQ(ZofInitializeWithPassword("127.0.0.1", server.port(), "ab"), ZOF_BAD_ARGUMENT)
            << marker << " " << mask;
    }
    EXPECT_EQ(server.acceptedConnections(), 1);

    // Unset: the protocol's own values.
    ::unsetenv(kLoginMarkerVariable);
    ::unsetenv(kLoginMaskVariable);
    ASSERT_EQ(ZofInitializeWithPassword("127.0.0.1", server.port(), "ab"), 0);
    const Bytes plain = frameNumber(2).payload;
    EXPECT_EQ(plain, loginPayload("ab", LoginCode{}));
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 2), (Bytes{0x55, 0xAA}));
}

TEST_F(ZofConnection, LoginArgumentsAreCheckedBeforeConnecting)
{
    const std::string longHost(256, 'h');
    const std::string longPassword(64, 'p');
    const int port = server.port();
    EXPECT_EQ(ZofInitializeWithPassword("127.0.0.1", port, ""), ZOF_BAD_ARGUMENT);
    EXPECT_EQ(ZofInitializeWithPassword("127.0.0.1", port, longPassword.c_str()), ZOF_BAD_ARGUMENT);
    EXPECT_EQ(ZofInitializeWithPassword("127.0.0.1", port, nullptr), ZOF_BAD_ARGUMENT);
    EXPECT_EQ(ZofInitializeWithPassword("", port, "pw"), ZOF_BAD_ARGUMENT);
    EXPECT_EQ(ZofInitializeWithPassword(nullptr, port, "pw"), ZOF_BAD_ARGUMENT);
    EXPECT_EQ(ZofInitializeWithPassword(longHost.c_str(), port, "pw"), ZOF_BAD_ARGUMENT);

    connect();
    expectNothingSentAfter(0);
    EXPECT_EQ(lastFrame().connection, 1) << "a refused login connected anyway";
}

TEST_F(ZofConnection, ASecondInitialiseClosesTheEarlierConnection)
{
    connect();
    connect();
    EXPECT_TRUE(server.waitForClosedByClient(1));
    expectNothingSentAfter(0);
    EXPECT_EQ(lastFrame().connection, 2);

    ASSERT_EQ(ZofInitializeWithPassword("127.0.0.1", server.port(), "pw"), 0);
    EXPECT_TRUE(server.waitForClosedByClient(2));
}

TEST_F(ZofConnection, EveryCommandFailsWithoutIoBeforeAnyConnection)
{
    for (const ExportCall& e : commandExports())
        EXPECT_EQ(e.call(), ENOTCONN) << e.name;
    connect();
    expectNothingSentAfter(0);
    EXPECT_EQ(server.acceptedConnections(), 1);
}

// After ZofTerminate the socket's number may be handed to another file of the process;
// the library must not write its frames into it.
TEST_F(ZofConnection, EveryCommandFailsWithoutIoAfterTerminate)
{
    connect();
    const int oldFd = state().socket;
    ASSERT_GE(oldFd, 0);
    EXPECT_EQ(ZofTerminate(), 0);
    EXPECT_TRUE(server.waitForClosedByClient(1));

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    ASSERT_EQ(::dup2(pair[0], oldFd), oldFd);
    for (const ExportCall& e : commandExports())
        EXPECT_EQ(e.call(), ENOTCONN) << e.name;
    char c;
    EXPECT_EQ(::recv(pair[1], &c, 1, 0), -1) << "bytes went into a file that is not the connection";
    EXPECT_EQ(errno, EAGAIN);
    ::close(oldFd);
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(server.frames().size(), 0u);
    EXPECT_EQ(ZofTerminate(), 0);  // closing twice is harmless
}

TEST_F(ZofConnection, AFailedStatusReturnsTheServersCodeAndNeverSuccess)
{
    connect();
    for (const ExportCall& e : commandExports()) {
        SCOPED_TRACE(e.name);
        const std::size_t before = server.frames().size();
        server.push(Answer::error(0x41, 1234));
        EXPECT_EQ(e.call(), e.command == 0x85 ? 997 : 1234);
        const ReceivedFrame f = frameNumber(before + 1);
        EXPECT_EQ(f.command(), e.command);
        EXPECT_TRUE(f.startOk && f.endOk && f.sumOk);

        server.push(Answer::error(0x41, 0));
        EXPECT_EQ(e.call(), 932 + 0x41) << "status failed with value 0";
    }
}

TEST_F(ZofConnection, SilenceEndsInNoReplyAndDropsTheConnection)
{
    setWaitsForTesting(shortWaits(30));
    server.setDefault(Answer::silence());
    int connections = 0;
    for (const ExportCall& e : commandExports()) {
        SCOPED_TRACE(e.name);
        connect();
        ++connections;
        EXPECT_EQ(e.call(), ZOF_NO_REPLY);
        EXPECT_EQ(e.call(), ENOTCONN) << "a reply still on its way must not answer the next command";
        EXPECT_TRUE(server.waitForClosedByClient(connections));
    }
    EXPECT_EQ(server.frames().size(), commandExports().size()) << "nothing is sent after a time-out";
}

// The reply to a command that timed out comes later: it must not be taken for the answer
// to the next command.
TEST_F(ZofConnection, ALateReplyIsNeverTakenForTheNextCommand)
{
    Waits w = roomyWaits();
    w.replyMs[0] = 30;
    setWaitsForTesting(w);
    connect();
    // Late by far more than the wait, so that a busy machine cannot make it timely.
    server.push(Answer::error(0x41, 1234).delayed(2000));
    EXPECT_EQ(ZofUnlockKel(1), ZOF_NO_REPLY);
    ASSERT_TRUE(server.waitForClosedByClient(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));  // the late reply has been sent
    EXPECT_EQ(ZofUnlockKel(1), ENOTCONN);

    setWaitsForTesting(roomyWaits());
    connect();  // a fresh connection answers its own commands
    server.push(Answer::error(0x41, 55));
    EXPECT_EQ(ZofUnlockKel(1), 55);
    EXPECT_EQ(ZofUnlockKel(1), 0);
}

// Bytes after a whole reply answer nothing that was asked: the call keeps its result, the
// connection is closed and the next call fails without sending.
TEST_F(ZofConnection, StrayBytesAfterAReplyDropTheConnection)
{
    connect();
    server.push(Answer::ok(0, 0, Bytes{0x40, 0x90, 0x07}));
    EXPECT_EQ(ZofUnlockKel(1), 0);
    EXPECT_EQ(ZofUnlockKel(1), ENOTCONN);
    EXPECT_TRUE(server.waitForClosedByClient(1));
    EXPECT_EQ(server.frames().size(), 1u);

    // A server that closes its side after answering: the next call fails at once.
    connect();
    Answer closing = Answer::ok();
    closing.closeAfter = true;
    server.push(closing);
    EXPECT_EQ(ZofUnlockKel(1), 0);
    if (state().socket >= 0) {  // the close had not arrived with the reply: let it come
        pollfd p{state().socket, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 30000), 1);
    }
    EXPECT_EQ(ZofUnlockKel(1), ENOTCONN);
    EXPECT_EQ(server.frames().size(), 2u);
}

TEST_F(ZofConnection, AReplyCutShortFailsAndDropsTheConnection)
{
    for (const ExportCall& e : commandExports()) {
        SCOPED_TRACE(e.name);
        connect();
        server.push(Answer::ok().cutAfter(7));
        EXPECT_EQ(e.call(), ZOF_RECEIVE_FAILED);
        EXPECT_EQ(e.call(), ENOTCONN) << "the half-read stream must not be used again";
    }
}

TEST_F(ZofConnection, AServerThatHasGoneAwayGivesAnErrorNotASignal)
{
    int connections = 0;
    for (const ExportCall& e : commandExports()) {
        SCOPED_TRACE(e.name);
        connect();
        ASSERT_TRUE(server.waitForAccepted(++connections));
        server.dropConnections();
        const int result = e.call();
        EXPECT_TRUE(result == ZOF_RECEIVE_FAILED || (result > 0 && result < 1000)) << result;
        EXPECT_EQ(e.call(), ENOTCONN);
    }

    // A payload too large to leave in one piece meets the closed connection while sending.
    connect();
    ASSERT_TRUE(server.waitForAccepted(++connections));
    server.dropConnections();
    const Bytes big(8u << 20, 0x5A);
    const int result = ZofAddFpUser(0, 1, int(big.size()), big.data(), "N", "1", 0, 0, 0);
    EXPECT_TRUE(result == EPIPE || result == ECONNRESET || result == ENOTCONN || result == ZOF_RECEIVE_FAILED)
        << result;
    EXPECT_EQ(ZofUnlockKel(1), ENOTCONN);
}

TEST_F(ZofConnection, AReplyInPiecesIsReadWholeBeforeUse)
{
    connect();
    server.push(Answer::ok(2, 1).inPieces(1));
    const unsigned char templ[4] = {1, 2, 3, 4};
    char id[16] = "x";
    ASSERT_EQ(ZofIdentifyUser("", 4, templ, id), 0);
    EXPECT_STREQ(id, "4294967298");

    state().logSizeAsked = true;
    state().logCount = 3;
    Bytes entries(51);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = std::uint8_t(i);
    server.push(Answer::ok(0, 0, entries).inPieces(5));
    Bytes got(51);
    ASSERT_EQ(ZofGetRALData(got.data(), 0), 0);
    EXPECT_EQ(got, entries);
}

// Every command waits by its class: the reply comes after 100 ms, and only the expected
// class waits long enough for it.
TEST_F(ZofConnection, EachCommandWaitsByItsClass)
{
    const std::map<std::string, WaitClass> classes = {
        {"ZofGetKelRALToZof", WaitClass::Long},        {"ZofGetKelRALToZofByDayPeriods", WaitClass::Long},
        {"ZofGetRALData", WaitClass::Long},            {"ZofDeleteRAL", WaitClass::Long},
        {"ZofDeleteRALByDayPeriods", WaitClass::Long}, {"ZofIdentifyUser", WaitClass::Medium},
        {"ZofInitKel", WaitClass::Medium},
    };
    struct Row {
        std::string name;
        std::uint8_t command;
        WaitClass wait;
        std::function<int()> call;
        std::uint8_t subCode = 0;
    };
    std::vector<Row> rows;
    for (const ExportCall& e : commandExports()) {
        const auto it = classes.find(e.name);
        rows.push_back({e.name, e.command, it == classes.end() ? WaitClass::Short : it->second, e.call, e.subCode});
    }
    rows.push_back({"ZofChangeUserType ALL", 0x83, WaitClass::Long, [] { return ZofChangeUserType(5, "ALL", 1); }});
    rows.push_back({"ZofChangeUserType all", 0x83, WaitClass::Long, [] { return ZofChangeUserType(5, "all", 1); }});
    rows.push_back({"ZofChangeUserType 111", 0x83, WaitClass::Long, [] { return ZofChangeUserType(111, "123", 1); }});
    rows.push_back({"ZofSendUserFromZofToKel aLL", 0x84, WaitClass::Long, [] { return ZofSendUserFromZofToKel(5, "aLL"); }});
    rows.push_back({"ZofSendUserFromZofToKel 111", 0x84, WaitClass::Long, [] { return ZofSendUserFromZofToKel(111, "1"); }});
    rows.push_back({"ZofChangeUserType ALLX", 0x83, WaitClass::Short, [] { return ZofChangeUserType(5, "ALLX", 1); }});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Waits w = roomyWaits();
        for (int c = 0; c < 3; ++c)
            w.replyMs[c] = c == static_cast<int>(row.wait) ? 30000 : 0;
        setWaitsForTesting(w);
        connect();  // a fresh connection: a late reply must not reach the next row
        server.push(fittingAnswer(row.command, row.subCode).delayed(100));
        EXPECT_EQ(row.call(), 0);
    }
}

// A reply is bounded as a whole by its call's wait, not portion by portion: a server that
// sends its reply slowly cannot hold a call past it. The calls below take a reply of a
// frame only and replies with data after the frame (short waits and the record log's long
// one); each gives the bytes it handed over.
struct SlowReplyCall {
    const char* what;
    std::function<int(Bytes& handedOver)> call;
    Answer reply;
    Bytes expected;
    bool frameOnly = false;
};

Bytes counting(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(i * 7 + 1);
    return b;
}

std::vector<SlowReplyCall> slowReplyCalls()
{
    static unsigned char area[8192];
    const Bytes data = counting(680);  // 40 log entries; as a template, 20 bytes of head first
    return {
        {"security level",
         [](Bytes& out) {
             unsigned char level = 0xEE;
             const int r = ZofSecurityLevel(0, 0, 1, &level);
             out = {level};
             return r;
         },
         Answer::ok(0, 2), Bytes{2}, true},
        {"template into memory",
         [](Bytes& out) {
             int size = 0;
             const int r = ZofGetZofFpUserTemplate("123", 1, &size, area);
             out.assign(area, area + size);
             return r;
         },
         Answer::ok(0, std::uint32_t(data.size()), data), Bytes(data.begin() + 20, data.end())},
        {"user list",
         [](Bytes& out) {
             int size = 0;
             int r = ZofGetSizeOfUserList(1, &size);
             if (r == ZOF_OK)
                 r = ZofGetUserList(area);
             out.assign(area, area + (r == ZOF_OK ? size : 0));
             return r;
         },
         Answer::ok(0, std::uint32_t(data.size()), data), data},
        {"record-log data (long wait)",
         [](Bytes& out) {
             state().logSizeAsked = true;
             state().logCount = 40;
             const int r = ZofGetRALData(area, 0);
             out.assign(area, area + (r == ZOF_OK ? 680 : 0));
             return r;
         },
         Answer::ok(0, 0, data), data},
    };
}

// Each byte of the reply, or each piece of its data, comes well within the wait and far
// within the portion wait, but the whole would take twenty times the wait: the call ends
// about when its wait runs out, with no reply, and closes the connection.
TEST_F(ZofConnection, AReplyDrippedPastTheWaitEndsWithinItAndDropsTheConnection)
{
    constexpr int waitMs = 250;
    Waits w = roomyWaits();
    w.replyMs[0] = w.replyMs[1] = w.replyMs[2] = waitMs;
    w.portionMs = 30000;
    setWaitsForTesting(w);
    int connections = 0;
    for (const SlowReplyCall& c : slowReplyCalls()) {
        SCOPED_TRACE(c.what);
        connect();
        ++connections;
        // The frame alone a byte at a time, 13 bytes in 5.4 s; or the frame at once and the
        // data 13 bytes every 100 ms, 680 bytes in 5.2 s.
        server.push(c.frameOnly ? c.reply.dripped(1, 450) : c.reply.dripped(13, 100));
        const std::size_t framesBefore = server.frames().size();
        Bytes handedOver;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(c.call(handedOver), ZOF_NO_REPLY);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, std::chrono::milliseconds(5 * waitMs)) << "the drip would take 20 times the wait";
        EXPECT_TRUE(handedOver.empty() || handedOver == Bytes{0xEE}) << "nothing of the partial reply is handed over";
        EXPECT_LT(state().socket, 0);
        EXPECT_TRUE(server.waitForClosedByClient(connections));
        EXPECT_EQ(ZofUnlockKel(1), ENOTCONN) << "the rest of the reply would be read as the next one";
        EXPECT_EQ(server.frames().size(), framesBefore + 1);
    }
}

// A slow reply that is whole within its wait is taken, and the connection stays.
TEST_F(ZofConnection, ASlowReplyWholeWithinTheWaitSucceeds)
{
    Waits w = roomyWaits();
    w.replyMs[0] = w.replyMs[1] = w.replyMs[2] = 30000;
    setWaitsForTesting(w);
    connect();
    for (const SlowReplyCall& c : slowReplyCalls()) {
        SCOPED_TRACE(c.what);
        // A byte or a piece every 20 ms: about a second each, against waits of 30 s.
        server.push(c.frameOnly ? c.reply.dripped(1, 20) : c.reply.dripped(13, 20));
        Bytes handedOver;
        EXPECT_EQ(c.call(handedOver), ZOF_OK);
        EXPECT_EQ(handedOver, c.expected);
        EXPECT_GE(state().socket, 0);
    }
    server.push(Answer::error(0x41, 77));
    EXPECT_EQ(ZofUnlockKel(1), 77) << "the connection still answers its own commands";
}

// Data that could not come within the wait at the minimum rate gets the time that rate
// needs for it, and no more.
TEST_F(ZofConnection, DataBeyondTheWaitGetsTimeAtTheMinimumRate)
{
    for (const SlowReplyCall& c : slowReplyCalls()) {
        if (c.frameOnly)
            continue;
        SCOPED_TRACE(c.what);
        Waits w = roomyWaits();
        w.replyMs[0] = w.replyMs[1] = w.replyMs[2] = 200;
        w.portionMs = 30000;

        // 680 bytes at 100 bytes a second: 6.8 s for data that comes in about one.
        w.dataBytesPerSecond = 100;
        setWaitsForTesting(w);
        connect();
        server.push(c.reply.dripped(68, 100));
        Bytes handedOver;
        EXPECT_EQ(c.call(handedOver), ZOF_OK);
        EXPECT_EQ(handedOver, c.expected);

        // 680 bytes at 1000 bytes a second: 0.68 s for data that would take 10 s.
        w.dataBytesPerSecond = 1000;
        setWaitsForTesting(w);
        connect();
        server.push(c.reply.dripped(13, 200));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(c.call(handedOver), ZOF_NO_REPLY);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(5 * 680));
        EXPECT_EQ(ZofUnlockKel(1), ENOTCONN);
    }
}

// What a call may return for an answer: a whole frame that reports failure gives the
// server's code and never success; a whole frame that reports success gives 0, or for the
// commands that take data after it one of the data codes; less than a frame gives a
// time-out or a receive failure. A reply may always come too late (2001).
bool explicable(int result, const ExportCall& e, const Answer& a)
{
    if (result == ZOF_NO_REPLY)
        return true;
    Bytes sent;
    std::uint8_t status = 0;
    std::uint32_t value = 0;
    if (a.kind == Answer::Kind::Raw) {
        sent = a.raw;
    } else {
        const auto frame = replyFrame(e.command, a.value, a.length, a.status);
        sent.assign(frame.begin(), frame.end());
        sent.insert(sent.end(), a.data.begin(), a.data.end());
    }
    if (sent.size() > a.sendLimit)
        sent.resize(a.sendLimit);
    if (sent.size() < 13)
        return result == (a.closeAfter ? ZOF_RECEIVE_FAILED : ZOF_NO_REPLY);
    status = sent[10];
    value = std::uint32_t(sent[2]) | std::uint32_t(sent[3]) << 8 | std::uint32_t(sent[4]) << 16 |
            std::uint32_t(sent[5]) << 24;
    if (status != 0x40)
        return result == (e.command == 0x85 || value == 0 ? 932 + status : std::int32_t(value));
    // The log size counts as data: a count beyond what the library takes is refused.
    const bool takesData = e.command == 0x87 || e.command == 0x8D || e.command == 0x8E;
    if (!takesData)
        return result == ZOF_OK;
    return result == ZOF_OK || result == ZOF_EMPTY_DATA || result == ZOF_RECEIVE_FAILED ||
           result == ZOF_TEMPLATE_FILE_ERROR;
}

// Random replies of every shape, through the socket, to every export: each call returns
// what its answer explains, within its waits.
TEST_F(ZofConnection, RandomRepliesOnTheWireGiveExplainedResults)
{
    setWaitsForTesting(shortWaits(100));
    std::mt19937 rng(7);
    const auto& exports = commandExports();
    for (int i = 0; i < 200; ++i) {
        connect();  // each call on a connection of its own: the answer is its alone
        Answer a;
        if (rng() % 2) {
            Bytes noise(rng() % 48);
            for (auto& b : noise)
                b = std::uint8_t(rng());
            a = Answer::rawBytes(noise, rng() % 3 == 0);
        } else {
            Bytes data(rng() % 64);
            for (auto& b : data)
                b = std::uint8_t(rng());
            const std::uint32_t length = rng() % 2 ? std::uint32_t(rng() % 80) : std::uint32_t(rng());
            a = Answer::ok(std::uint32_t(rng()), length, data);
            a.status = rng() % 4 ? 0x40 : std::uint8_t(rng());
            if (rng() % 3 == 0)
                a = a.cutAfter(rng() % (13 + data.size()));
        }
        server.push(a);
        const ExportCall& e = exports[rng() % exports.size()];
        const auto started = std::chrono::steady_clock::now();
        const int result = e.call();
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_TRUE(explicable(result, e, a)) << "call " << i << ": " << e.name << " returned " << result;
        // Far beyond the short waits, far below the library's own (a minute and more).
        EXPECT_LT(took, std::chrono::seconds(30)) << "call " << i << ": " << e.name;
    }
}

}  // namespace
}  // namespace att::zof::test
