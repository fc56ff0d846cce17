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
#include <cstring>

namespace att::zof {

namespace {

Waits g_waits;

// Waits until `fd` shows `events` or `ms` have passed: 1 ready, 0 time-out, -1 failure.
int waitFor(int fd, short events, int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (n > 0)
            return 1;
        if (n == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

// True when the connection has bytes to read, or its end, right now.
bool pendingInput(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Sends every byte; 0 or the socket error number.
int sendAll(int fd, std::span<const std::uint8_t> bytes)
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
            const int w = waitFor(fd, POLLOUT, g_waits.portionMs);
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

// Receives from the connection, each portion within the portion wait.
class SocketSource final : public ByteSource {
public:
    explicit SocketSource(int fd) : fd_(fd) {}
    RecvStatus receive(std::span<std::uint8_t> area) override
    {
        std::size_t got = 0;
        while (got < area.size()) {
            const int w = waitFor(fd_, POLLIN, g_waits.portionMs);
            if (w == 0)
                return RecvStatus::TimedOut;
            if (w < 0)
                return RecvStatus::Failed;
            const ssize_t n = ::recv(fd_, area.data() + got, area.size() - got, MSG_DONTWAIT);
            if (n > 0)
                got += static_cast<std::size_t>(n);
            else if (n == 0)
                return RecvStatus::Failed;  // the server closed the connection
            else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return RecvStatus::Failed;
        }
        return RecvStatus::Complete;
    }

private:
    int fd_;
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
        if (errno == EINPROGRESS && waitFor(fd, POLLOUT, g_waits.connectMs) == 1) {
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

    std::vector<std::uint8_t> out;
    const FrameBytes frame = buildFrame(request.command, request.value, request.length, request.subCode);
    out.assign(frame.begin(), frame.end());
    // The template request names its receive area in the payload slot; nothing follows it.
    if (request.command != cmd::UserTemplate)
        out.insert(out.end(), request.payload.begin(), request.payload.end());
    const int sendError = sendAll(s.socket, out);
    ::explicit_bzero(out.data(), out.size());  // the login payload carries the password
    if (sendError != 0) {
        closeConnection();
        reply.result = sendError;
        return reply;
    }

    // A reply that comes after its wait would be taken for the answer to the next
    // command: after a time-out (or a failed wait) the connection is closed.
    const int w = waitFor(s.socket, POLLIN, g_waits.replyMs[static_cast<int>(request.wait)]);
    if (w <= 0) {
        reply.result = w == 0 ? ZOF_NO_REPLY : errno;
        closeConnection();
        return reply;
    }

    s.lastReply = {};
    SocketSource source(s.socket);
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
