#pragma once
// A stand-in for the terminal system's server, on 127.0.0.1 and a free port, in a thread
// of the test process. It checks every request frame (start byte, end byte, sum), reads
// its payload by the server's length rules, records it, and answers from a script.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace att::zof::test {

using Bytes = std::vector<std::uint8_t>;

// One request as the server received it.
struct ReceivedFrame {
    int connection = 0;  // 1 for the first accepted connection, 2 for the next...
    std::array<std::uint8_t, 13> head{};
    Bytes payload;
    bool startOk = false, endOk = false, sumOk = false;

    std::uint8_t command() const { return head[1]; }
    std::uint32_t value() const;
    std::uint32_t length() const;
    std::uint8_t subCode() const { return head[10]; }
    Bytes bytes() const;  // head and payload as sent
};

// What the server does with one request.
struct Answer {
    enum class Kind { Reply, Silence, Raw };
    Kind kind = Kind::Reply;
    std::uint8_t status = 0x40;
    std::uint32_t value = 0;
    std::uint32_t length = 0;
    Bytes data;                   // sent right after the reply frame
    Bytes raw;                    // Raw: exactly these bytes, no frame
    std::size_t sendLimit = SIZE_MAX;  // send at most this many bytes of the answer...
    bool closeAfter = false;      // ...and/or close the connection afterwards
    std::size_t fragment = 0;     // write in pieces of this many bytes...
    int pauseMs = 2;              // ...with this pause between them (cut short when the client closes)
    int delayMs = 0;              // pause before answering

    static Answer ok(std::uint32_t value = 0, std::uint32_t length = 0, Bytes data = {});
    static Answer error(std::uint8_t status, std::uint32_t value);
    static Answer silence();
    static Answer rawBytes(Bytes bytes, bool closeAfter = false);
    // The reply and its data cut after `bytes` bytes, then the connection closed.
    Answer cutAfter(std::size_t bytes) const;
    Answer inPieces(std::size_t size) const;
    // In pieces of `size` bytes, one every `everyMs`: a slow server. The server stops when
    // the client closes the connection meanwhile.
    Answer dripped(std::size_t size, int everyMs) const;
    Answer delayed(int ms) const;
};

// The 13-byte reply frame the server sends.
std::array<std::uint8_t, 13> replyFrame(std::uint8_t command, std::uint32_t value, std::uint32_t length,
                                        std::uint8_t status);

class FakeZofServer {
public:
    FakeZofServer();
    ~FakeZofServer();
    FakeZofServer(const FakeZofServer&) = delete;
    FakeZofServer& operator=(const FakeZofServer&) = delete;

    int port() const { return port_; }

    // Answers for the coming requests, in order; after them the default answer.
    void push(Answer answer);
    void setDefault(Answer answer);

    std::vector<ReceivedFrame> frames() const;
    void clearFrames();
    // Waits until `n` frames have been recorded; false when they did not come in time.
    bool waitForFrames(std::size_t n, std::chrono::milliseconds within = std::chrono::seconds(30));
    int acceptedConnections() const;
    bool waitForAccepted(int n, std::chrono::milliseconds within = std::chrono::seconds(30));
    int closedByClient() const;
    bool waitForClosedByClient(int n, std::chrono::milliseconds within = std::chrono::seconds(30));
    // Closes the server's side of every open connection.
    void dropConnections();

private:
    template <typename Pred>
    bool waitUntil(std::chrono::milliseconds within, Pred pred)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, within, pred);
    }
    struct Client {
        int fd = -1;
        int number = 0;
        Bytes pending;
    };
    void run();
    void handleInput(Client& client);
    void answer(Client& client, const ReceivedFrame& frame);
    void closeClient(Client& client, bool byClient);
    // Waits `ms` between two pieces of an answer; false when the client closed its side
    // (the client is closed here) or the server is asked to stop or drop meanwhile.
    bool pauseBetweenPieces(Client& client, int ms);

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedFrame> frames_;
    std::deque<Answer> script_;
    Answer default_ = Answer::ok();
    int accepted_ = 0;
    int closedByClient_ = 0;
    bool dropRequested_ = false;
    bool stop_ = false;
    std::vector<Client> clients_;  // touched by the server thread only
};

}  // namespace att::zof::test
