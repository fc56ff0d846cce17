#include "zofextend/ZofLibrary.h"

#include "zofextend/ZofExtend.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace att::zof {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

Waits g_waits;

// Waits until `fd` shows `events` or `until` has come: 1 ready, 0 time-out, -1 failure.
int waitUntil(int fd, short events, Clock::time_point until)
{
    for (;;) {
        const auto left = std::chrono::ceil<milliseconds>(until - Clock::now()).count();
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::clamp<std::int64_t>(left, 0, INT_MAX)));
        if (n > 0)
            return 1;
        if (n == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

// The time one command may take, sending included: its wait from when it starts, or as
// long as the data received for it needs at the minimum rate, whichever is longer. Each
// wait inside the command ends at the deadline, and a portion also within the portion wait.
class CallDeadline {
public:
    explicit CallDeadline(WaitClass wait)
        : start_(Clock::now()), end_(start_ + milliseconds(g_waits.replyMs[static_cast<int>(wait)]))
    {
    }
    Clock::time_point end() const { return end_; }
    bool passed() const { return Clock::now() >= end_; }
    // The end of a wait for the next portion.
    Clock::time_point portionEnd() const { return std::min(end_, Clock::now() + milliseconds(g_waits.portionMs)); }
    // At least the time `bytes` take at the minimum rate (readReply has capped them).
    void allowFor(std::size_t bytes)
    {
        const auto rate = static_cast<std::int64_t>(std::max<std::size_t>(g_waits.dataBytesPerSecond, 1));
        end_ = std::max(end_, start_ + milliseconds(static_cast<std::int64_t>(bytes) * 1000 / rate));
    }

private:
    Clock::time_point start_;
    Clock::time_point end_;
};

// True when the connection has bytes to read, or its end, right now.
bool pendingInput(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Sends every byte within the deadline; 0 or the socket error number.
int sendAll(int fd, std::span<const std::uint8_t> bytes, const CallDeadline& deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int w = deadline.passed() ? 0 : waitUntil(fd, POLLOUT, deadline.portionEnd());
            if (w == 0)
                return ETIMEDOUT;
            if (w < 0)
                return errno;
            continue;
        }
        return n < 0 ? errno : EPIPE;
    }
    return 0;
}

// Receives from the connection, the whole reply by the command's deadline and each portion
// within the portion wait. The reply is read as its frame and then the data it announces;
// the bytes asked for count towards the time the deadline allows.
class SocketSource final : public ByteSource {
public:
    SocketSource(int fd, CallDeadline& deadline) : fd_(fd), deadline_(deadline) {}
    RecvStatus receive(std::span<std::uint8_t> area) override
    {
        asked_ += area.size();
        deadline_.allowFor(asked_);
        std::size_t got = 0;
        while (got < area.size()) {
            const ssize_t n = ::recv(fd_, area.data() + got, area.size() - got, MSG_DONTWAIT);
            if (n > 0) {
                got += static_cast<std::size_t>(n);
                continue;
            }
            if (n == 0)
                return RecvStatus::Failed;  // the server closed the connection
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return RecvStatus::Failed;
            const int w = deadline_.passed() ? 0 : waitUntil(fd_, POLLIN, deadline_.portionEnd());
            if (w == 0)
                return RecvStatus::TimedOut;
            if (w < 0)
                return RecvStatus::Failed;
        }
        return RecvStatus::Complete;
    }

private:
    int fd_;
    CallDeadline& deadline_;
    std::size_t asked_ = 0;
};

std::optional<in_addr> resolve(const std::string& host, std::string& normalised)
{
    in_addr addr{};
    if (::inet_aton(host.c_str(), &addr) != 0) {
        // A numeric address counts only in the protocol's own dotted form.
        const auto checked = checkIpAddress(host);
        if (!checked || ::inet_pton(AF_INET, checked->c_str(), &addr) != 1)
            return std::nullopt;
        normalised = *checked;
        return addr;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    normalised = host;
    return addr;
}

}  // namespace

LibraryState& state()
{
    static LibraryState s;
    return s;
}

void closeConnection()
{
    auto& s = state();
    if (s.socket >= 0)
        ::close(s.socket);
    s.socket = -1;
}

int connectToHost(const std::string& host, int port)
{
    closeConnection();
    std::string normalised;
    const auto addr = resolve(host, normalised);
    if (!addr)
        return ZOF_CONNECT_FAILED;
    state().host = normalised;

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ZOF_CONNECT_FAILED;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr = *addr;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        bool connected = false;
        if (errno == EINPROGRESS && waitUntil(fd, POLLOUT, Clock::now() + milliseconds(g_waits.connectMs)) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
        if (!connected) {
            ::close(fd);
            return ZOF_CONNECT_FAILED;
        }
    }
    state().socket = fd;
    return ZOF_OK;
}

Reply sendCommand(const Request& request)
{
    auto& s = state();
    Reply reply;
    // Bytes that wait before a command is sent answer nothing this library asked (or the
    // server has closed its side): the stream can no longer be matched to the commands.
    if (s.socket >= 0 && pendingInput(s.socket))
        closeConnection();
    if (s.socket < 0) {
        reply.result = ENOTCONN;
        return reply;
    }

    CallDeadline deadline(request.wait);
    std::vector<std::uint8_t> out;
    const FrameBytes frame = buildFrame(request.command, request.value, request.length, request.subCode);
    out.assign(frame.begin(), frame.end());
    // The template request names its receive area in the payload slot; nothing follows it.
    if (request.command != cmd::UserTemplate)
        out.insert(out.end(), request.payload.begin(), request.payload.end());
    const int sendError = sendAll(s.socket, out, deadline);
    ::explicit_bzero(out.data(), out.size());  // the login payload carries the password
    if (sendError != 0) {
        closeConnection();
        reply.result = sendError;
        return reply;
    }

    // A reply that comes after its wait would be taken for the answer to the next
    // command: after a time-out (or a failed wait) the connection is closed. So it is when
    // the reply has begun but is not whole by the deadline (readReply says so).
    const int w = waitUntil(s.socket, POLLIN, deadline.end());
    if (w <= 0) {
        reply.result = w == 0 ? ZOF_NO_REPLY : errno;
        closeConnection();
        return reply;
    }

    s.lastReply = {};
    SocketSource source(s.socket, deadline);
    reply = readReply(source, {request.command, request.subCode, request.logBytes, request.areaCapacity});
    s.lastReply = reply.frame;
    // More bytes than the reply holds belong to no command.
    if (reply.connectionSpoilt || pendingInput(s.socket))
        closeConnection();
    return reply;
}

int sendSimple(std::uint8_t command, std::uint32_t value, std::uint8_t subCode, WaitClass wait)
{
    return sendCommand({.command = command, .value = value, .subCode = subCode, .wait = wait}).result;
}

int sendWithPayload(std::uint8_t command, std::uint32_t value, std::uint8_t subCode,
                    std::span<const std::uint8_t> payload, WaitClass wait)
{
    return sendCommand({.command = command,
                        .value = value,
                        .length = static_cast<std::uint32_t>(payload.size()),
                        .subCode = subCode,
                        .payload = payload,
                        .wait = wait})
        .result;
}

std::optional<std::string_view> boundedText(const char* text, std::size_t maxLength)
{
    if (!text)
        return std::nullopt;
    const std::size_t n = ::strnlen(text, maxLength + 1);
    if (n > maxLength)
        return std::nullopt;
    return std::string_view(text, n);
}

std::optional<std::string_view> digitUserId(const char* text, bool allowMissing)
{
    if (!text && allowMissing)
        return std::string_view();
    const auto id = boundedText(text, kUserIdField);
    if (!id || !isDigits(*id))
        return std::nullopt;
    return id;
}

void setWaitsForTesting(const Waits& waits)
{
    g_waits = waits;
}

void resetForTesting()
{
    closeConnection();
    state() = LibraryState{};
    g_waits = Waits{};
}

}  // namespace att::zof
