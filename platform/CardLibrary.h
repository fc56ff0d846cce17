#pragma once
// Smart-card reader library: start and end a session with the card in a reader and
// exchange one command record with it. SimulatedCard stands in for a reader with a
// memory card of record files behind an issuer code.

#include <QByteArray>
#include <QList>
#include <QMap>

#include <array>

namespace att::platform {

// One command to the card and its answer. Success is status 0x9000.
struct ApduCommand {
    quint8 cla = 0;
    quint8 ins = 0;
    quint8 p1 = 0;
    quint8 p2 = 0;
    quint32 lc = 0;  // bytes sent from dataIn
    quint32 le = 0;  // bytes expected in dataOut
    std::array<quint8, 256> dataIn{};
    std::array<quint8, 256> dataOut{};
    quint32 status = 0;
};

inline constexpr quint32 kCardOk = 0x9000;
inline constexpr quint32 kCardFileNotFound = 0x6A82;
inline constexpr quint32 kCardRecordNotFound = 0x6A83;
inline constexpr quint32 kCardWrongLength = 0x6700;
inline constexpr quint32 kCardSecurity = 0x6982;   // issuer code not submitted
inline constexpr quint32 kCardWrongCode = 0x63C0;  // issuer code refused
inline constexpr quint32 kCardNoFileSelected = 0x6986;
inline constexpr quint32 kCardBadInstruction = 0x6D00;

// Library result codes: 0 success, otherwise an error of the reader.
inline constexpr int kReaderOk = 0;
inline constexpr int kReaderNoCard = -1;
inline constexpr int kReaderNoSession = -2;

// What a started session reports about the card.
struct CardSession {
    quint8 cardType = 0;
    QByteArray history;
};

class CardLibrary {
public:
    virtual ~CardLibrary() = default;
    virtual int startSession(int reader, CardSession& session) = 0;
    virtual int endSession(int reader) = 0;
    // Sends the command; the card's answer lands in dataOut and status.
    virtual int exchangeApdu(int reader, ApduCommand& command) = 0;
};

// A reader with one card in it. Files are numbered by two bytes; each holds fixed-size
// records. Files whose high byte is 0xFF are the card's own: writing them needs the
// issuer code submitted in the same session. Writing record 0 of file FF04 as
// (record length, record count, 0, 0, file id high, file id low) makes that data file.
class SimulatedCard : public CardLibrary {
public:
    SimulatedCard();
    int startSession(int reader, CardSession& session) override;
    int endSession(int reader) override;
    int exchangeApdu(int reader, ApduCommand& command) override;

    void setCardPresent(bool present) { present_ = present; }
    void setIssuerCode(const QByteArray& code) { issuerCode_ = code; }
    void addFile(quint16 fileId, int recordCount, int recordLength);
    bool hasFile(quint16 fileId) const { return files_.contains(fileId); }
    QByteArray record(quint16 fileId, int number) const;
    void setRecord(quint16 fileId, int number, const QByteArray& bytes);
    // Every command exchanged, in order.
    const QList<ApduCommand>& log() const { return log_; }
    bool inSession() const { return session_; }

private:
    quint32 run(ApduCommand& c);

    bool present_ = true;
    bool session_ = false;
    bool codeOk_ = false;
    int selected_ = -1;
    QByteArray issuerCode_;
    QMap<quint16, QList<QByteArray>> files_;
    QList<ApduCommand> log_;
};

}  // namespace att::platform
