#pragma once
// The server's wire protocol as pure functions: the 13-byte frame, the request payloads,
// the address check, and the reading of a reply (frame and the data after it) from any
// source of bytes. Nothing here touches a socket or the library's state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace att::zof {

inline constexpr std::size_t kFrameSize = 13;
inline constexpr std::uint8_t kFrameStart = 0x40;
inline constexpr std::uint8_t kFrameEnd = 0x0D;
inline constexpr std::uint8_t kStatusOk = 0x40;
using FrameBytes = std::array<std::uint8_t, kFrameSize>;

// Command codes.
namespace cmd {
inline constexpr std::uint8_t SetKel = 0x80;
inline constexpr std::uint8_t SetGroup = 0x81;
inline constexpr std::uint8_t AddUser = 0x82;
inline constexpr std::uint8_t DeleteUser = 0x83;  // sub-code 17: change the user's type
inline constexpr std::uint8_t SendUser = 0x84;
inline constexpr std::uint8_t Identify = 0x85;
inline constexpr std::uint8_t PullLog = 0x86;
inline constexpr std::uint8_t LogData = 0x87;  // sub-code 0: size; 1, 2: data
inline constexpr std::uint8_t DeleteLog = 0x88;
inline constexpr std::uint8_t SecurityLevel = 0x89;
inline constexpr std::uint8_t Denial = 0x8A;
inline constexpr std::uint8_t GetKelUser = 0x8C;
inline constexpr std::uint8_t UserList = 0x8D;
inline constexpr std::uint8_t UserTemplate = 0x8E;
inline constexpr std::uint8_t Unlock = 0x90;
inline constexpr std::uint8_t InitKel = 0x91;
inline constexpr std::uint8_t SyncTime = 0x92;
inline constexpr std::uint8_t AddCodeUser = 0x93;
inline constexpr std::uint8_t Login = 0x94;
inline constexpr std::uint8_t PullLogDays = 0x96;
inline constexpr std::uint8_t DeleteLogDays = 0x98;
inline constexpr std::uint8_t Alarm = 0x99;
}  // namespace cmd

// How long a command waits for its reply: 6, 60 or 600 seconds.
enum class WaitClass { Short = 0, Medium = 1, Long = 2 };

// Sizes fixed by the protocol, and the limits on what the server may announce.
inline constexpr std::size_t kUserIdField = 12;
inline constexpr std::size_t kNameField = 64;
inline constexpr std::size_t kUserRecordHead = 99;   // user record before the template
inline constexpr std::size_t kTemplateHeader = 16;
inline constexpr std::size_t kTemplateHead = 20;     // 4-byte size + 16-byte header
inline constexpr std::int32_t kMaxTemplateSize = 10000;
inline constexpr std::size_t kTemplateArea = 8000;   // template fetched into memory
inline constexpr std::size_t kMaxTemplateData = kTemplateHead + kMaxTemplateSize;
inline constexpr std::size_t kLogEntrySize = 17;
inline constexpr std::size_t kMaxLogBytes = 64u << 20;
inline constexpr std::size_t kMaxLogEntries = kMaxLogBytes / kLogEntrySize;
inline constexpr std::size_t kMaxUserListBytes = 64u << 20;
inline constexpr std::size_t kMaxHostLength = 255;
inline constexpr std::size_t kMaxPathLength = 255;
inline constexpr std::size_t kMaxPasswordLength = 63;

// ---- Frames ----

// The 8-bit sum of bytes 0 to 10.
std::uint8_t frameSum(std::span<const std::uint8_t, kFrameSize> frame);

// A request frame: start, command, value and length (little-endian), sub-code, sum, end.
FrameBytes buildFrame(std::uint8_t command, std::uint32_t value, std::uint32_t length,
                      std::uint8_t subCode);

// The fields of a frame as they stand; nothing is checked.
struct Frame {
    std::uint8_t start = 0;
    std::uint8_t command = 0;
    std::uint32_t value = 0;
    std::uint32_t length = 0;
    std::uint8_t code = 0;  // sub-code in a request, status in a reply
    std::uint8_t sum = 0;
    std::uint8_t end = 0;
};
Frame parseFrame(std::span<const std::uint8_t, kFrameSize> frame);

// ---- Request payloads ----

// The address check of the protocol: digits and exactly three dots, each part at most
// three characters and at most 254 (an empty part is 0). Returns the address rewritten
// as four decimal numbers without leading zeros, or nothing when it is invalid.
std::optional<std::string> checkIpAddress(std::string_view text);

// True when every character is a decimal digit (an empty text is all digits).
bool isDigits(std::string_view text);

// A text zero-filled to a field of `N` bytes (longer texts are cut; callers check first).
template <std::size_t N>
std::array<std::uint8_t, N> textField(std::string_view text)
{
    std::array<std::uint8_t, N> field{};
    for (std::size_t i = 0; i < text.size() && i < N; ++i)
        field[i] = static_cast<std::uint8_t>(text[i]);
    return field;
}

// A decimal user ID of at most 12 digits as a number (fits in 48 bits).
std::uint64_t userIdNumber(std::string_view digits);

// The two marker bytes and the password mask of the login. They belong to the server's
// protocol; a site whose server expects other values sets them in the environment of the
// program that loads the library (hexadecimal): ZOFEXTEND_LOGIN_MARKER (two bytes, e.g.
// "55AA") and ZOFEXTEND_LOGIN_MASK (one byte, e.g. "5A").
struct LoginCode {
    std::uint8_t marker[2] = {0x55, 0xAA};
    std::uint8_t mask = 0x5A;
};
inline constexpr const char* kLoginMarkerVariable = "ZOFEXTEND_LOGIN_MARKER";
inline constexpr const char* kLoginMaskVariable = "ZOFEXTEND_LOGIN_MASK";
// The code as set, the values above where nothing is set; nothing when a value is set but
// is not that many hexadecimal bytes.
std::optional<LoginCode> loginCodeSetting();

// The login payload: the two marker bytes, each password byte masked, the 8-bit sum.
std::vector<std::uint8_t> loginPayload(std::string_view password, const LoginCode& code = {});

// The 6-byte day range of the dated log commands: day, month, year - 2000, twice.
std::array<std::uint8_t, 6> dayRangePayload(int firstYear, int firstMonth, int firstDay,
                                            int lastYear, int lastMonth, int lastDay);

// The user record of the add command: name, ID, group, finger, type, template size,
// the 16-byte template header and the template bytes.
std::vector<std::uint8_t> userRecord(std::string_view name, std::string_view userId,
                                     std::uint8_t group, std::uint8_t finger, std::uint8_t type,
                                     std::span<const std::uint8_t, kTemplateHeader> header,
                                     std::span<const std::uint8_t> templ);

// The template header that the add-from-memory export makes: the ID field, the finger,
// 0, the group, 0.
std::array<std::uint8_t, kTemplateHeader> templateHeader(std::string_view userId,
                                                         std::uint8_t finger, std::uint8_t group);

// The identified user's ID from an identify reply: bytes 6-7 are the high 16 bits of a
// 48-bit number, the value field its low 32 bits; written in decimal.
std::string identifiedUserId(const Frame& reply);

// ---- Replies ----

enum class RecvStatus { Complete, Failed, TimedOut };

// Where a reply's bytes come from. receive() fills the whole area or says why it could not.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual RecvStatus receive(std::span<std::uint8_t> area) = 0;
};

// What the command that was sent expects after its reply frame.
struct ReplyExpectation {
    std::uint8_t command = 0;
    std::uint8_t subCode = 0;
    std::size_t logBytes = 0;      // log data: the bytes announced by the last size request
    std::size_t areaCapacity = 0;  // template into memory: the room there; 0 when it goes to a file
};

struct Reply {
    int result = 0;
    bool frameReceived = false;
    FrameBytes frame{};  // zero unless frameReceived
    std::vector<std::uint8_t> data;
    // The byte stream can no longer be trusted (a reply or its data came partly, or the
    // server announced more than the library takes): the connection must be closed.
    bool connectionSpoilt = false;

    bool statusOk() const { return frameReceived && frame[10] == kStatusOk; }
};

// Reads the reply frame and whatever data the command expects after it, checking every
// length before it is used. The caller has already waited for the first byte.
Reply readReply(ByteSource& source, const ReplyExpectation& expect);

}  // namespace att::zof
