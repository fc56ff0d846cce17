#pragma once
// Shared pieces of the network library's tests: a fixture with a fake server and a fresh
// library state, expected request bytes built here (independently of the library), and a
// table that calls every command-sending export with valid arguments.

#include "FakeZofServer.h"

#include "zofextend/ZofExtend.h"
#include "zofextend/ZofLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace att::zof::test {

// A request as the server should receive it: frame with its sum, then the payload.
Bytes request(std::uint8_t command, std::uint32_t value, std::uint32_t length, std::uint8_t subCode,
              const Bytes& payload = {});
// `text` zero-filled to `size` bytes.
Bytes field(std::string_view text, std::size_t size);
Bytes operator+(Bytes a, const Bytes& b);
Bytes bytesOf(std::string_view text);

// A folder of this test process, removed when it ends.
std::string tempDir();
// Writes `bytes` to `name` in tempDir() and returns the path.
std::string writeTempFile(const std::string& name, const Bytes& bytes);
Bytes readFile(const std::string& path);

// Waits for replies that come at once: long enough never to run out under sanitizers.
Waits roomyWaits();
// Every wait short, for tests where the server stays silent or stalls.
Waits shortWaits(int ms = 40);

struct ExportCall {
    const char* name;
    std::uint8_t command;
    std::function<int()> call;
    std::uint8_t subCode = 0;
};
// Every export that sends a command, called with valid arguments.
const std::vector<ExportCall>& commandExports();
// An OK reply that carries what the command expects after it (data where data follows).
Answer fittingAnswer(std::uint8_t command, std::uint8_t subCode);

// A call and the request it must send, byte for byte.
struct SentRow {
    const char* what;
    std::function<int()> call;
    Bytes expected;
};
// A call whose arguments must be refused.
struct RefusedRow {
    const char* what;
    std::function<int()> call;
};

class ZofTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Connects without logging in.
    void connect();
    // Waits for the `n`-th frame (1-based) and returns it.
    ReceivedFrame frameNumber(std::size_t n);
    ReceivedFrame lastFrame();
    // Sends a marker command and checks that it is the only frame after `framesBefore`:
    // proof that nothing else went out in between.
    void expectNothingSentAfter(std::size_t framesBefore);
    // Each call, answered with a fitting OK reply, succeeds and sends exactly its bytes.
    void expectEachSends(const std::vector<SentRow>& rows);
    // Each call returns ZOF_BAD_ARGUMENT, and none sends anything.
    void expectEachRefused(const std::vector<RefusedRow>& rows);

    FakeZofServer server;
};

// The same, connected (without logging in) before each test.
class ConnectedZofTest : public ZofTest {
protected:
    void SetUp() override;
};

}  // namespace att::zof::test
