/*
 * Runs the simulated reader as a session gate in front of a small command interpreter over a map
 * of fixed-size record files. startSession must come before any exchange. Each exchange runs the
 * command, stores the card's status in the command and logs it. Writes to files whose high byte is
 * 0xFF need the issuer code accepted earlier in the same session, and writing record 0 of FF04
 * creates a data file.
 */
#include "platform/CardLibrary.h"

#include <algorithm>

namespace att::platform {

SimulatedCard::SimulatedCard()
{
    // A blank card knows only its configuration files.
    addFile(0xFF02, 1, 4);
    addFile(0xFF04, 1, 6);
}

int SimulatedCard::startSession(int, CardSession& session)
{
    if (!present_)
        return kReaderNoCard;
    // Each new session clears the accepted code and the selection, so a caller must select a file
    // and submit the code again.
    session_ = true;
    codeOk_ = false;
    selected_ = -1;
    session.cardType = 1;
    session.history = QByteArrayLiteral("SIM");
    return kReaderOk;
}

int SimulatedCard::endSession(int)
{
    if (!session_)
        return kReaderNoSession;
    session_ = false;
    codeOk_ = false;
    return kReaderOk;
}

int SimulatedCard::exchangeApdu(int, ApduCommand& command)
{
    if (!session_)
        return kReaderNoSession;
    // The card's verdict goes only into command.status; the reader result reports just a missing
    // session.
    command.status = run(command);
    log_.append(command);
    return kReaderOk;
}

void SimulatedCard::addFile(quint16 fileId, int recordCount, int recordLength)
{
    files_[fileId] = QList<QByteArray>(recordCount, QByteArray(recordLength, '\0'));
}

QByteArray SimulatedCard::record(quint16 fileId, int number) const
{
    const auto it = files_.constFind(fileId);
    if (it == files_.cend() || number < 0 || number >= it->size())
        return {};
    return it->at(number);
}

void SimulatedCard::setRecord(quint16 fileId, int number, const QByteArray& bytes)
{
    auto it = files_.find(fileId);
    if (it != files_.end() && number >= 0 && number < it->size())
        (*it)[number] = bytes.leftJustified(it->at(number).size(), '\0', true);
}

quint32 SimulatedCard::run(ApduCommand& c)
{
    switch (c.ins) {
    case 0xA4: {  // select file
        if (c.lc != 2)
            return kCardWrongLength;
        // The two id bytes are read big-endian: {0xFF, 0x04} selects 0xFF04.
        const quint16 id = quint16(c.dataIn[0] << 8 | c.dataIn[1]);
        if (!files_.contains(id))
            return kCardFileNotFound;
        selected_ = id;
        return kCardOk;
    }
    case 0xB2: {  // read record
        if (selected_ < 0)
            return kCardNoFileSelected;
        const QList<QByteArray>& recs = files_[quint16(selected_)];
        if (c.p1 >= recs.size())
            return kCardRecordNotFound;
        const QByteArray& r = recs[c.p1];
        // A read may ask for fewer bytes than the record holds and gets the first le bytes.
        if (c.le > quint32(r.size()))
            return kCardWrongLength;
        std::copy_n(r.constData(), c.le, c.dataOut.begin());
        return kCardOk;
    }
    case 0xD2: {  // write record
        if (selected_ < 0)
            return kCardNoFileSelected;
        const quint16 id = quint16(selected_);
        if ((id >> 8) == 0xFF && !codeOk_)
            return kCardSecurity;
        QList<QByteArray>& recs = files_[id];
        if (c.p1 >= recs.size())
            return kCardRecordNotFound;
        if (c.lc > quint32(recs[c.p1].size()))
            return kCardWrongLength;
        recs[c.p1].replace(0, int(c.lc), QByteArray(reinterpret_cast<const char*>(c.dataIn.data()), int(c.lc)));
        // The bytes {8, 3, 0, 0, 0x10, 0x01} create file 0x1001 with three zeroed 8-byte records.
        if (id == 0xFF04 && c.p1 == 0 && c.lc >= 6)
            addFile(quint16(c.dataIn[4] << 8 | c.dataIn[5]), c.dataIn[1], c.dataIn[0]);
        return kCardOk;
    }
    case 0x20: {  // submit code
        const QByteArray code(reinterpret_cast<const char*>(c.dataIn.data()), int(std::min<quint32>(c.lc, 256)));
        // An empty issuer code refuses every code, and a refused code cancels an earlier
        // acceptance.
        codeOk_ = c.p1 == 7 && !issuerCode_.isEmpty() && code == issuerCode_;
        return codeOk_ ? kCardOk : kCardWrongCode;
    }
    default:
        return kCardBadInstruction;
    }
}

}  // namespace att::platform
