#pragma once
// A networked terminal in memory, for tests and for running the terminal tool without a
// terminal. Tests script its state (the punch log, whether it asks for the key exchange,
// the result of a routine's next call) and read what was asked of it (every call in
// order, door openings, calls made with a handle that is not open).

#include "platform/TerminalApi.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace att::platform {

class SimulatedTerminal : public TerminalApi {
public:
    // The punch log the terminal hands out, in 16-byte records.
    void setLog(const QByteArray& log) { log_ = log; }
    QByteArray log() const { return log_; }
    // While set, the log size is answered with qm44::kKeyNotSet until a key exchange.
    void setKeyRequired(bool required) { keyRequired_ = required; }
    bool keyRequired() const { return keyRequired_; }
    // The call of `routine` (e.g. "Qm44Initialize") after `afterCalls` ordinary ones answers
    // `result` without doing anything; several scripts for one routine are taken in turn.
    void failNext(const QString& routine, int result, int afterCalls = 0)
    {
        for (int i = 0; i < afterCalls; ++i)
            scripted_[routine].append(std::nullopt);
        scripted_[routine].append(result);
    }

    // Fingers. Each poll of Qm44CheckFinger takes the next scripted presence (true: a
    // finger lies on the sensor); with none left it answers `defaultPresence`.
    void queuePresence(const QList<bool>& presence) { presence_ += presence; }
    void setDefaultPresence(bool present) { defaultPresence_ = present; }
    bool defaultPresence() const { return defaultPresence_; }
    // The simulated finger on the sensor (any number; equal numbers are the same finger).
    void setFinger(int finger) { finger_ = finger; }
    int finger() const { return finger_; }
    // The results of the next captures in turn (qm44::kNoImage, errors); 0 when none left.
    void queueCaptureResults(const QList<int>& results) { captureResults_ += results; }
    // The frame of a simulated finger: 320 x 480 grey bytes, the same for the same finger.
    static QByteArray frameOf(int finger);

    // A stored template: five samples of one simulated finger under a user, group, finger
    // number and flags.
    struct Template {
        QByteArray userId;
        int group = 0, finger = 0, flags = 0;
        int simulatedFinger = 0;
        bool operator==(const Template&) const = default;
    };
    const QList<Template>& templates() const { return templates_; }
    void addTemplate(const Template& t) { templates_.append(t); }

    // Every call so far, oldest first: the routine's name and its arguments, e.g.
    // "Qm44Initialize 10.0.0.7 5001", "Qm44GetLogSize 1".
    const QStringList& calls() const { return calls_; }
    // Calls made with a handle that was not open (they answer qm44::kBadArgument).
    const QStringList& staleCalls() const { return staleCalls_; }
    int doorOpenings() const { return doorOpenings_; }
    int openConnections() const { return int(open_.size()); }
    void clearCalls() { calls_.clear(); staleCalls_.clear(); }

    int Qm44Initialize(std::uint32_t& handle, const QByteArray& address, int port) override;
    int Qm44Terminate(std::uint32_t handle) override;
    int Qm44GetLogSize(std::uint32_t handle, std::uint32_t& size) override;
    int Qm44GetLogData(std::uint32_t handle, std::uint32_t size, unsigned char* buffer) override;
    int Qm44EraseLogData(std::uint32_t handle) override;
    int Qm44ExchangeKey(std::uint32_t handle) override;
    int Qm44OpenDoor(std::uint32_t handle) override;
    int Qm44CheckFinger(std::uint32_t handle) override;
    int Qm44CaptureImage(std::uint32_t handle) override;
    int Qm44DownloadRawImage(std::uint32_t handle, unsigned char* buffer) override;
    int Qm44ProcessImage(std::uint32_t handle) override;
    int Qm44StoreSample(std::uint32_t handle, int sample) override;
    int Qm44StoreTemplate(std::uint32_t handle, const QByteArray& userId, std::uint8_t group, std::uint8_t finger,
                          std::uint8_t flags) override;
    int Qm44Verify(std::uint32_t handle, const QByteArray& userId, std::uint8_t group, std::uint8_t finger) override;
    int Qm44Identify(std::uint32_t handle, unsigned char* buffer) override;

private:
    // Records the call; false (with the result in `result`) when the call must not go on:
    // a scripted result, or a handle that is not open.
    bool enter(const QString& routine, std::uint32_t handle, const QString& arguments, int& result);

    QByteArray log_;
    QList<bool> presence_;
    bool defaultPresence_ = false;
    int finger_ = 1;
    QList<int> captureResults_;
    int captured_ = -1;   // the simulated finger of the last capture; -1: none
    int processed_ = -1;  // of the last processed capture
    int samples_[qm44::kSamples] = {-1, -1, -1, -1, -1};
    QList<Template> templates_;
    bool keyRequired_ = false;
    QHash<QString, QList<std::optional<int>>> scripted_;
    QStringList calls_;
    QStringList staleCalls_;
    QSet<std::uint32_t> open_;
    std::uint32_t nextHandle_ = 1;
    int doorOpenings_ = 0;
};

}  // namespace att::platform
