/*
 * Runs a scripted TCP server on the loopback address for tests. The constructor binds a free port
 * and starts a thread that polls a wake pipe, the listening socket and every client socket. A
 * client's bytes collect in its pending buffer until a 13-byte head and the payload that
 * payloadLength allows for its command have arrived. Each such request is recorded in frames_ and
 * answered with the next scripted Answer, or with the default once the script is empty. Test code
 * on its own thread pushes answers and waits on counters; these are shared with the server thread
 * through mutex_ and changed_, and the wake byte lets a blocked poll see stop_ or dropRequested_.
 */
#include "FakeZofServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace att::zof::test {

namespace {

std::uint32_t le32(const std::uint8_t* p)
{
    // Assembles four bytes least significant first, so the bytes 01 02 03 04 give 0x04030201.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The server's rules for the payload that follows a request frame.
std::size_t payloadLength(std::uint8_t command, std::uint8_t subCode, std::uint32_t length)
{
    // Gives the number of bytes the server reads after the 13-byte head. Commands whose length
    // field holds arguments yield 0, so any value there is read without waiting for data.
    switch (command) {
    case 0x80:
        // For 0x80, sub-code 0 takes the whole length and sub-code 2 only its low byte, so a
        // length of 0x1234 means 0x34 bytes; any other sub-code has no payload.
        return subCode == 0 ? length : subCode == 2 ? (length & 0xFF) : 0;
    case 0x81:
        return subCode == 0 ? length : 0;
    case 0x82: case 0x83: case 0x84: case 0x85: case 0x8A: case 0x8C: case 0x93: case 0x94: case 0x96:
    case 0x98:
        return length;
    default:  // 0x86-0x89, 0x8D, 0x8E, 0x90-0x92, 0x99: the length field carries arguments
        return 0;
    }
}

// This is 16 MiB. A request announcing more is recorded but not read, and its connection is
// closed, so a corrupt length cannot make the server buffer without bound.
constexpr std::size_t kMaxRequestPayload = 16u << 20;

// Loops until all n bytes are out, retrying after EINTR and after partial sends. MSG_NOSIGNAL
// stops a closed peer from raising SIGPIPE, and any other failure just ends the write.
void sendAllBlocking(int fd, const std::uint8_t* data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;  // the client has gone; nothing more to say
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

}  // namespace

// The value sits in head bytes 2-5 and the length in bytes 6-9, both little-endian, where
// replyFrame also writes them.
std::uint32_t ReceivedFrame::value() const { return le32(&head[2]); }
std::uint32_t ReceivedFrame::length() const { return le32(&head[6]); }

// Rebuilds the request as it arrived on the wire, head first, so tests can compare whole byte
// sequences.
Bytes ReceivedFrame::bytes() const
{
    Bytes all(head.begin(), head.end());
    all.insert(all.end(), payload.begin(), payload.end());
    return all;
}

// Kind stays Reply and status keeps its default 0x40, so the answer is a reply frame followed by
// data.
Answer Answer::ok(std::uint32_t value, std::uint32_t length, Bytes data)
{
    Answer a;
    a.value = value;
    a.length = length;
    a.data = std::move(data);
    return a;
}

Answer Answer::error(std::uint8_t status, std::uint32_t value)
{
    Answer a;
    a.status = status;
    a.value = value;
    return a;
}

// Nothing is sent for the request, and the connection stays open.
Answer Answer::silence()
{
    Answer a;
    a.kind = Kind::Silence;
    return a;
}

// Raw bytes bypass replyFrame, so a test can send malformed frames or bytes that form no frame at
// all.
Answer Answer::rawBytes(Bytes bytes, bool closeAfter)
{
    Answer a;
    a.kind = Kind::Raw;
    a.raw = std::move(bytes);
    a.closeAfter = closeAfter;
    return a;
}

// answer() truncates the built bytes to sendLimit and then closes the connection, without counting
// it as closed by the client. For example, cutAfter(5) on a bare 13-byte reply sends 5 bytes and
// closes.
Answer Answer::cutAfter(std::size_t bytes) const
{
    Answer a = *this;
    a.sendLimit = bytes;
    a.closeAfter = true;
    return a;
}

// A fragment of 0 means one piece. A nonzero size sends chunks with pauseMs, 2 by default, between
// them.
Answer Answer::inPieces(std::size_t size) const
{
    Answer a = *this;
    a.fragment = size;
    return a;
}

Answer Answer::dripped(std::size_t size, int everyMs) const
{
    Answer a = *this;
    a.fragment = size;
    a.pauseMs = everyMs;
    return a;
}

// The delay is slept on the server thread, so it also holds back every other client and the
// reading of further requests.
Answer Answer::delayed(int ms) const
{
    Answer a = *this;
    a.delayMs = ms;
    return a;
}

std::array<std::uint8_t, 13> replyFrame(std::uint8_t command, std::uint32_t value, std::uint32_t length,
                                        std::uint8_t status)
{
    std::array<std::uint8_t, 13> f{0x40, command,
                                   std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 24),
                                   std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16),
                                   std::uint8_t(length >> 24),
                                   status, 0, 0x0D};
    // The sum is bytes 0-10 added modulo 256, the same sum handleInput checks on requests. f[11]
    // starts at 0, so it does not count itself.
    for (int i = 0; i < 11; ++i)
        f[11] = std::uint8_t(f[11] + f[i]);
    return f;
}

// Binding port 0 lets the kernel pick a free port, which getsockname reads back into port_. The
// pipe is nonblocking so run() can drain it without blocking.
FakeZofServer::FakeZofServer()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(listenFd_, 8) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0
        || ::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("fake server: cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    // The thread starts only once the socket and pipe exist, because run() polls them from its
    // first iteration.
    thread_ = std::thread([this] { run(); });
}

// stop_ is set under the lock before the wake byte is written, so the woken thread sees it. join
// must come before the descriptors are closed, because run() still uses them until it returns.
FakeZofServer::~FakeZofServer()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    const char c = 's';
    // The result is ignored. If the pipe were full, a wake byte would already be waiting in it.
    [[maybe_unused]] auto n = ::write(wakeFds_[1], &c, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
}

// Scripted answers are taken one per request, first in first out, across all connections.
void FakeZofServer::push(Answer answer)
{
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(answer));
}

void FakeZofServer::setDefault(Answer answer)
{
    std::lock_guard lock(mutex_);
    default_ = std::move(answer);
}

std::vector<ReceivedFrame> FakeZofServer::frames() const
{
    std::lock_guard lock(mutex_);
    return frames_;
}

void FakeZofServer::clearFrames()
{
    std::lock_guard lock(mutex_);
    frames_.clear();
}

// The predicate runs under mutex_ and is checked again on each notify of changed_. It returns
// false if the count is not reached in time.
bool FakeZofServer::waitForFrames(std::size_t n, std::chrono::milliseconds within)
{
    return waitUntil(within, [&] { return frames_.size() >= n; });
}

int FakeZofServer::acceptedConnections() const
{
    std::lock_guard lock(mutex_);
    return accepted_;
}

bool FakeZofServer::waitForAccepted(int n, std::chrono::milliseconds within)
{
    return waitUntil(within, [&] { return accepted_ >= n; });
}

int FakeZofServer::closedByClient() const
{
    std::lock_guard lock(mutex_);
    return closedByClient_;
}

bool FakeZofServer::waitForClosedByClient(int n, std::chrono::milliseconds within)
{
    return waitUntil(within, [&] { return closedByClient_ >= n; });
}

// Blocks the caller until the server thread has closed every client and cleared dropRequested_;
// the wait releases mutex_, which run() needs in order to see the request. Calling this from the
// server thread would wait on itself.
void FakeZofServer::dropConnections()
{
    std::unique_lock lock(mutex_);
    dropRequested_ = true;
    const char c = 'd';
    [[maybe_unused]] auto n = ::write(wakeFds_[1], &c, 1);
    changed_.wait(lock, [&] { return !dropRequested_; });
}

void FakeZofServer::closeClient(Client& client, bool byClient)
{
    ::close(client.fd);
    // An fd of -1 marks the client for removal by run() once its input handling is done.
    client.fd = -1;
    if (byClient) {
        std::lock_guard lock(mutex_);
        ++closedByClient_;
        changed_.notify_all();
    }
}

// The poll set is rebuilt on every pass because clients come and go. Index 0 is the pipe, index 1
// the listening socket, and from index 2 on the clients in clients_ order, which the i - 2 below
// relies on.
void FakeZofServer::run()
{
    for (;;) {
        std::vector<pollfd> fds{{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const Client& c : clients_)
            fds.push_back({c.fd, POLLIN, 0});
        // On EINTR every revents stays 0, so the loop simply polls again; any other poll error
        // ends the thread.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;

        if (fds[0].revents != 0) {
            char buf[16];
            // Drains every queued wake byte, so a single request does not make poll return again
            // and again.
            while (::read(wakeFds_[0], buf, sizeof buf) > 0) {
            }
            std::lock_guard lock(mutex_);
            if (stop_) {
                for (Client& c : clients_)
                    ::close(c.fd);
                return;
            }
            if (dropRequested_) {
                for (Client& c : clients_)
                    ::close(c.fd);
                clients_.clear();
                dropRequested_ = false;
                changed_.notify_all();
                continue;
            }
        }
        // Clients closed during handling are erased only after this loop, so the indices into
        // clients_ stay valid while the poll results are walked.
        for (std::size_t i = 2; i < fds.size(); ++i)
            if (fds[i].revents != 0)
                handleInput(clients_[i - 2]);
        clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.fd < 0; }),
                       clients_.end());

        // Accepting comes after input handling, so push_back cannot move the Client objects
        // handled above. TCP_NODELAY sends small replies and pieces at once.
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                std::lock_guard lock(mutex_);
                // The pre-increment numbers the first connection 1.
                clients_.push_back({fd, ++accepted_, {}});
                changed_.notify_all();
            }
        }
    }
}

// Does one recv per wake-up, and a return of 0 or an error counts as the client closing. The loop
// then cuts out as many whole requests as pending holds, so two requests in one read are both
// answered.
void FakeZofServer::handleInput(Client& client)
{
    std::uint8_t buf[65536];
    const ssize_t n = ::recv(client.fd, buf, sizeof buf, 0);
    if (n <= 0) {
        closeClient(client, true);
        return;
    }
    client.pending.insert(client.pending.end(), buf, buf + n);

    // The fd check matters because answer() may close the connection; any bytes still in pending
    // are then left unprocessed.
    while (client.fd >= 0 && client.pending.size() >= 13) {
        ReceivedFrame frame;
        frame.connection = client.number;
        std::copy_n(client.pending.begin(), 13, frame.head.begin());
        // The head is kept even when its start, end or sum is wrong. The flags only report this,
        // and the payload length is still taken from the head.
        std::uint8_t sum = 0;
        for (int i = 0; i < 11; ++i)
            sum = std::uint8_t(sum + frame.head[i]);
        frame.startOk = frame.head[0] == 0x40;
        frame.endOk = frame.head[12] == 0x0D;
        frame.sumOk = frame.head[11] == sum;
        const std::size_t payload = payloadLength(frame.command(), frame.subCode(), frame.length());
        // An oversized frame is recorded without its payload. The close is the server's and is not
        // counted as closed by the client.
        if (payload > kMaxRequestPayload) {
            std::lock_guard lock(mutex_);
            frames_.push_back(frame);
            changed_.notify_all();
            closeClient(client, false);
            return;
        }
        // Nothing is removed until the whole request is present, so the head is parsed again on
        // the next read.
        if (client.pending.size() < 13 + payload)
            return;  // the rest of the payload is still on its way
        frame.payload.assign(client.pending.begin() + 13, client.pending.begin() + 13 + std::ptrdiff_t(payload));
        client.pending.erase(client.pending.begin(), client.pending.begin() + 13 + std::ptrdiff_t(payload));
        {
            // Recording comes before answering, so a waiting test sees the request even when the
            // answer is delayed or silent.
            std::lock_guard lock(mutex_);
            frames_.push_back(frame);
            changed_.notify_all();
        }
        answer(client, frame);
    }
}

// Takes the script front under the lock, then sleeps and sends without it, so test code can still
// push answers and query counters meanwhile.
void FakeZofServer::answer(Client& client, const ReceivedFrame& frame)
{
    Answer a;
    {
        std::lock_guard lock(mutex_);
        if (script_.empty()) {
            a = default_;
        } else {
            a = std::move(script_.front());
            script_.pop_front();
        }
    }
    if (a.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
    if (a.kind == Answer::Kind::Silence)
        return;

    Bytes out;
    if (a.kind == Answer::Kind::Raw) {
        out = a.raw;
    } else {
        const auto head = replyFrame(frame.command(), a.value, a.length, a.status);
        out.assign(head.begin(), head.end());
        out.insert(out.end(), a.data.begin(), a.data.end());
    }
    // sendLimit defaults to SIZE_MAX, so only cutAfter shortens the bytes.
    if (out.size() > a.sendLimit)
        out.resize(a.sendLimit);
    // Here 20 bytes in pieces of 8 go out as 8, 8 and 4, with a pause before the second and before
    // the third.
    const std::size_t piece = a.fragment == 0 ? out.size() : a.fragment;
    for (std::size_t at = 0; at < out.size(); at += piece) {
        // A failed pause means the client closed or a stop or drop is pending. The rest is not
        // sent, and closeAfter is not acted on.
        if (at > 0 && !pauseBetweenPieces(client, a.pauseMs))
            return;
        sendAllBlocking(client.fd, out.data() + at, std::min(piece, out.size() - at));
    }
    if (a.closeAfter)
        closeClient(client, false);
}

bool FakeZofServer::pauseBetweenPieces(Client& client, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Rounding up keeps a sub-millisecond remainder from becoming a zero timeout that would
        // spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        // The wake byte is left in the pipe for the main loop to act on.
        pollfd fds[2] = {{client.fd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        const int n = ::poll(fds, 2, static_cast<int>(left.count()));
        if (n < 0 && errno != EINTR)
            return false;
        if (n <= 0)
            continue;
        if (fds[1].revents != 0)
            return false;
        // Incoming request bytes are not read here, so poll keeps reporting them. The short sleep
        // avoids a busy loop until the pause ends.
        if (fds[0].revents != 0) {
            std::uint8_t b = 0;
            // MSG_PEEK leaves the byte for handleInput. A return of 0 means the peer has shut down
            // its side, while EAGAIN or EINTR means nothing is readable yet.
            const ssize_t r = ::recv(client.fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) {
                closeClient(client, true);
                return false;
            }
            // A request while the answer is still on its way: it waits its turn.
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(2)));
        }
    }
}

}  // namespace att::zof::test
