/*
 * Builds and parses the 13-byte frames, encodes the request payloads, checks dotted addresses and
 * reads a reply from any ByteSource. readReply takes the frame first and turns a non-OK status
 * into a result code. It then decides by command and sub-code whether data follows and how many
 * bytes, refusing announced lengths above the protocol limits. A partly read or timed-out reply,
 * and every refused length, marks the reply connectionSpoilt so the caller can close the stream.
 * The other functions keep no state.
 */
#include "zofextend/ZofProtocol.h"

#include "zofextend/ZofExtend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace att::zof {

namespace {

// `count` bytes written as 2 x count hexadecimal digits (blanks around them allowed).
bool readHexBytes(const char* text, std::uint8_t* out, std::size_t count)
{
    // Only spaces are trimmed; a tab or other blank stays and makes the length check fail.
    // Example: " 55AA " trims to "55AA", four digits for a count of 2.
    std::string_view t(text);
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    // Exactly two digits per byte. A bad digit found partway through the loop returns false with
    // the earlier bytes of out already written.
    if (t.size() != 2 * count)
        return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const int hi = digit(t[2 * i]), lo = digit(t[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // High digit first: "5A" gives 5 << 4 | 10 = 0x5A.
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return true;
}

// Least significant byte first: 0x12345678 is written as 78 56 34 12.
void putLe32(std::uint8_t* out, std::uint32_t v)
{
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t getLe32(const std::uint8_t* in)
{
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16
        | std::uint32_t(in[3]) << 24;
}

// Fills `reply.data` with `count` bytes from the source.
void receiveData(ByteSource& source, std::size_t count, Reply& reply)
{
    // The data is sized first so that receive() fills exactly count bytes. On any failure it is
    // cleared again, so a caller never sees a partly filled area.
    reply.data.resize(count);
    switch (source.receive(reply.data)) {
    case RecvStatus::Complete:
        reply.result = ZOF_OK;
        return;
    case RecvStatus::TimedOut:
        reply.result = ZOF_NO_REPLY;
        break;
    case RecvStatus::Failed:
        reply.result = ZOF_RECEIVE_FAILED;
        break;
    }
    // A timeout or failure leaves part of the data unread on the stream, so the stream is out of
    // step from here on.
    reply.data.clear();
    reply.connectionSpoilt = true;
}

// Used when an announced size is above a limit. The bytes are never read, so the stream cannot be
// resynchronised.
void refuseOversized(Reply& reply)
{
    reply.result = ZOF_RECEIVE_FAILED;
    reply.connectionSpoilt = true;
}

}  // namespace

std::uint8_t frameSum(std::span<const std::uint8_t, kFrameSize> frame)
{
    std::uint8_t sum = 0;
    // Covers only bytes 0-10: start, command, value, length and sub-code. Index 11 holds the sum
    // itself and index 12 the end byte. Overflow wraps modulo 256.
    for (std::size_t i = 0; i < 11; ++i)
        sum = static_cast<std::uint8_t>(sum + frame[i]);
    return sum;
}

FrameBytes buildFrame(std::uint8_t command, std::uint32_t value, std::uint32_t length,
                      std::uint8_t subCode)
{
    FrameBytes f{};
    f[0] = kFrameStart;
    f[1] = command;
    putLe32(&f[2], value);
    putLe32(&f[6], length);
    f[10] = subCode;
    // Bytes 11 and 12 are still zero here, but they lie outside the summed range anyway.
    f[11] = frameSum(f);
    f[12] = kFrameEnd;
    return f;
}

Frame parseFrame(std::span<const std::uint8_t, kFrameSize> frame)
{
    // Start, end and sum are copied without any check; readReply looks only at the status in code.
    Frame f;
    f.start = frame[0];
    f.command = frame[1];
    f.value = getLe32(&frame[2]);
    f.length = getLe32(&frame[6]);
    f.code = frame[10];
    f.sum = frame[11];
    f.end = frame[12];
    return f;
}

bool isDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> checkIpAddress(std::string_view text)
{
    // Exactly three dots guarantees that each of the three find calls below succeeds.
    if (text.empty() || std::count(text.begin(), text.end(), '.') != 3)
        return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
        return std::nullopt;
    std::string normal;
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? text.find('.', start) : text.size();
        const std::string_view part = text.substr(start, end - start);
        // An over-long part such as "0001" is refused before its digits are summed, so value stays
        // at most 999.
        if (part.size() > 3)
            return std::nullopt;
        int value = 0;
        for (char c : part)
            value = value * 10 + (c - '0');
        // 255 is refused along with larger values. An empty part, as in "1..2.3", sums to 0.
        if (value > 254)
            return std::nullopt;
        if (i > 0)
            normal += '.';
        normal += std::to_string(value);
        start = end + 1;
    }
    return normal;
}

std::uint64_t userIdNumber(std::string_view digits)
{
    std::uint64_t n = 0;
    // Assumes decimal digits as the header requires. The largest 12-digit ID, 999999999999, is
    // below 2^40.
    for (char c : digits)
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    return n;
}

std::optional<LoginCode> loginCodeSetting()
{
    LoginCode code;
    // An unset or empty variable keeps the default from LoginCode. Only a non-empty value that
    // fails to parse rejects the whole setting.
    const char* marker = std::getenv(kLoginMarkerVariable);
    const char* mask = std::getenv(kLoginMaskVariable);
    if (marker && *marker && !readHexBytes(marker, code.marker, 2))
        return std::nullopt;
    if (mask && *mask && !readHexBytes(mask, &code.mask, 1))
        return std::nullopt;
    return code;
}

std::vector<std::uint8_t> loginPayload(std::string_view password, const LoginCode& code)
{
    std::vector<std::uint8_t> payload;
    // Two marker bytes before the masked password and one sum byte after it.
    payload.reserve(password.size() + 3);
    payload.push_back(code.marker[0]);
    payload.push_back(code.marker[1]);
    for (char c : password)
        payload.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ code.mask));
    std::uint8_t sum = 0;
    // The sum includes the marker bytes; with markers 55 AA and an empty password it is 0xFF.
    for (std::uint8_t b : payload)
        sum = static_cast<std::uint8_t>(sum + b);
    payload.push_back(sum);
    return payload;
}

std::array<std::uint8_t, 6> dayRangePayload(int firstYear, int firstMonth, int firstDay,
                                            int lastYear, int lastMonth, int lastDay)
{
    // Each year is stored as an offset from 2000 in one byte, so 2024 becomes 24. No range is
    // checked here.
    return {static_cast<std::uint8_t>(firstDay), static_cast<std::uint8_t>(firstMonth),
            static_cast<std::uint8_t>(firstYear - 2000), static_cast<std::uint8_t>(lastDay),
            static_cast<std::uint8_t>(lastMonth), static_cast<std::uint8_t>(lastYear - 2000)};
}

std::array<std::uint8_t, kTemplateHeader> templateHeader(std::string_view userId,
                                                         std::uint8_t finger, std::uint8_t group)
{
    // ID in bytes 0-11, finger in byte 12 and group in byte 14; bytes 13 and 15 stay zero.
    std::array<std::uint8_t, kTemplateHeader> header{};
    const auto id = textField<kUserIdField>(userId);
    std::copy(id.begin(), id.end(), header.begin());
    header[12] = finger;
    header[13] = 0;
    header[14] = group;
    header[15] = 0;
    return header;
}

std::vector<std::uint8_t> userRecord(std::string_view name, std::string_view userId,
                                     std::uint8_t group, std::uint8_t finger, std::uint8_t type,
                                     std::span<const std::uint8_t, kTemplateHeader> header,
                                     std::span<const std::uint8_t> templ)
{
    // The record is zero-filled, so a short name or ID leaves trailing zeros in its field.
    std::vector<std::uint8_t> record(kUserRecordHead + templ.size(), 0);
    const auto nameField = textField<kNameField>(name);
    const auto idField = textField<kUserIdField>(userId);
    std::copy(nameField.begin(), nameField.end(), record.begin());
    // Layout: name 0-63, ID 64-75, group 76, finger 77, type 78, template size 79-82
    // (little-endian), header 83-98, and the template from 99 (kUserRecordHead).
    std::copy(idField.begin(), idField.end(), record.begin() + 64);
    record[76] = group;
    record[77] = finger;
    record[78] = type;
    putLe32(&record[79], static_cast<std::uint32_t>(templ.size()));
    std::copy(header.begin(), header.end(), record.begin() + 83);
    std::copy(templ.begin(), templ.end(), record.begin() + kUserRecordHead);
    return record;
}

std::string identifiedUserId(const Frame& reply)
{
    // Only the low 16 bits of the length field count. Example: length 0x0001 and value 0x00000002
    // give 2^32 + 2 = 4294967298.
    const std::uint64_t high = reply.length & 0xFFFFu;
    return std::to_string(high << 32 | reply.value);
}

Reply readReply(ByteSource& source, const ReplyExpectation& expect)
{
    Reply reply;
    FrameBytes frame{};
    // A frame that does not arrive whole leaves frameReceived false and the frame zeroed.
    switch (source.receive(frame)) {
    case RecvStatus::Complete:
        break;
    case RecvStatus::TimedOut:
        reply.result = ZOF_NO_REPLY;
        reply.connectionSpoilt = true;
        return reply;
    case RecvStatus::Failed:
        reply.result = ZOF_RECEIVE_FAILED;
        reply.connectionSpoilt = true;
        return reply;
    }
    reply.frameReceived = true;
    reply.frame = frame;
    const Frame f = parseFrame(frame);

    // Any status other than kStatusOk ends the read here, and no data after the frame is taken.
    if (f.code != kStatusOk) {
        // A failed reply never reads as success, even when it carries no code of its own.
        const auto value = static_cast<std::int32_t>(f.value);
        // Identify replies always map to ZOF_STATUS_BASE plus the status. Other commands return
        // the value field unless it is 0: status 0x41 with value 0 gives ZOF_STATUS_BASE + 0x41.
        if (expect.command == cmd::Identify || value == 0)
            reply.result = ZOF_STATUS_BASE + f.code;
        else
            reply.result = value;
        return reply;
    }

    reply.result = ZOF_OK;
    switch (expect.command) {
    case cmd::LogData:
        // Sub-code 0 is the size request, whose answer sits in the frame itself. Data requests
        // read logBytes, a count taken from the caller's earlier size request rather than from
        // this frame.
        if (expect.subCode == 0)
            break;
        if (expect.logBytes > kMaxLogBytes)
            refuseOversized(reply);
        else
            receiveData(source, expect.logBytes, reply);
        break;
    case cmd::UserList: {
        // The length is read as signed, so values of 2^31 and above become negative.
        const auto size = static_cast<std::int32_t>(f.length);
        if (size <= 0) {
            reply.result = ZOF_EMPTY_DATA;
            // A "negative" size is a length beyond 2 GiB: whatever follows cannot be read.
            reply.connectionSpoilt = size < 0;
        } else if (static_cast<std::size_t>(size) > kMaxUserListBytes) {
            refuseOversized(reply);
        } else {
            receiveData(source, static_cast<std::size_t>(size), reply);
        }
        break;
    }
    case cmd::UserTemplate:
        // The template length comes from the reply frame. At most kTemplateHead + 10000 bytes are
        // read.
        if (f.length == 0) {
            reply.result = ZOF_EMPTY_DATA;
        } else if (f.length > kMaxTemplateData) {
            refuseOversized(reply);
        } else {
            receiveData(source, f.length, reply);
            // The data has been read off the stream, so the connection stays usable. Data
            // shorter than the template's own head is no template at all.
            if (reply.result == ZOF_OK
                && (reply.data.size() < kTemplateHead
                    || (expect.areaCapacity != 0 && reply.data.size() > expect.areaCapacity))) {
                // Example: a 20-byte head plus 8000 template bytes is 8020 bytes, which fails for
                // an area of 8000. An areaCapacity of 0 skips this upper check.
                reply.result = ZOF_RECEIVE_FAILED;
                reply.data.clear();
            }
        }
        break;
    default:
        break;
    }
    return reply;
}

}  // namespace att::zof
