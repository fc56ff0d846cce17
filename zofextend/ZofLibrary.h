#pragma once
// The library's one connection and its state, the command routine every export goes
// through, and the small argument helpers the exports share. Internal: none of this is
// exported from the shared library.

#include "zofextend/ZofProtocol.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace att::zof {

// The waits of the protocol, in milliseconds. A command's wait bounds the whole command,
// its reply and the data after it included; data longer than the wait could bring at
// `dataBytesPerSecond` gets the time that rate needs for it. Within that, the reply
// stalls for no more than the portion wait at a time.
struct Waits {
    int connectMs = 1000;
    int replyMs[3] = {6000, 60000, 600000};  // by WaitClass
    int portionMs = 10000;                   // each portion of a reply and its data
    std::size_t dataBytesPerSecond = 32 * 1024;
};

struct LibraryState {
    int socket = -1;
    std::string host;
    int port = 4900;
    FrameBytes lastReply{};
    // Record-log transfer.
    std::uint32_t logCount = 0;
    bool logSizeAsked = false;
    // User-list transfer. When a list is held its size is userListSize.
    std::int32_t userListSize = 0;
    bool userListSizeAsked = false;
    std::optional<std::vector<std::uint8_t>> userList;
    // Where the next template fetched without a receive area is written.
    std::string templatePath;
};

LibraryState& state();

struct Request {
    std::uint8_t command = 0;
    std::uint32_t value = 0;
    std::uint32_t length = 0;
    std::uint8_t subCode = 0;
    std::span<const std::uint8_t> payload = {};
    WaitClass wait = WaitClass::Short;
    std::size_t logBytes = 0;      // see ReplyExpectation
    std::size_t areaCapacity = 0;
};

// Sends one command and reads its reply. Without a connection nothing is sent and the
// result is ENOTCONN. A reply that spoils the stream closes the connection.
Reply sendCommand(const Request& request);

// A command without payload and with length 0; returns the result code.
int sendSimple(std::uint8_t command, std::uint32_t value, std::uint8_t subCode = 0,
               WaitClass wait = WaitClass::Short);

// A command whose length field is its payload's length; returns the result code.
int sendWithPayload(std::uint8_t command, std::uint32_t value, std::uint8_t subCode,
                    std::span<const std::uint8_t> payload, WaitClass wait = WaitClass::Short);

// Closes any connection, then connects to `host` (a numeric address must pass the
// address check and is used in its rewritten form) and `port`. 0 or -1.
int connectToHost(const std::string& host, int port);
void closeConnection();

// ---- Argument helpers ----

// Byte-sized arguments use only their low byte.
inline std::uint8_t lowByte(int v) { return static_cast<std::uint8_t>(v); }

// The text when it is present and at most `maxLength` characters long.
std::optional<std::string_view> boundedText(const char* text, std::size_t maxLength);

// A user ID of at most 12 digits; `allowMissing` lets a null pointer through as "".
std::optional<std::string_view> digitUserId(const char* text, bool allowMissing = false);

// Terminal numbers: 0-99 address one controller, 111 all of them, 100 the server side.
inline bool isController(std::uint8_t t) { return t <= 99; }
inline bool isControllerOrAll(std::uint8_t t) { return t <= 99 || t == 111; }
// 100 only together with a non-zero flag.
inline bool isControllerAllOrServer(std::uint8_t t, std::uint8_t flag)
{
    return isControllerOrAll(t) || (t == 100 && flag != 0);
}

// ---- Test hooks (not exported) ----

void setWaitsForTesting(const Waits& waits);
// Closes the connection and restores the state and waits of a freshly loaded library.
void resetForTesting();

}  // namespace att::zof
