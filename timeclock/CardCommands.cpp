/*
 * Builds command records for the employee card and runs them through a CardLibrary reader inside
 * sessions. Each command helper sets class 0x80, an instruction and P1, and stores no more data
 * than the command's buffer holds. send exchanges one command and fails on anything but a reader
 * OK together with a card OK status. The public routines wrap their steps in inSession and stop at
 * the first step that is refused.
 */
#include "timeclock/CardCommands.h"

#include "shared/app/modRegistry.h"
#include "timeclock/ClockOptions.h"

#include <algorithm>

namespace att::timeclock::card {

using platform::ApduCommand;

namespace {

ApduCommand command(quint8 ins, quint8 p1 = 0)
{
    ApduCommand c;
    c.cla = 0x80;
    c.ins = ins;
    c.p1 = p1;
    return c;
}

void putData(ApduCommand& c, const QByteArray& data)
{
    // lc is clamped to dataIn's capacity so copy_n never writes past it; longer data is cut
    // without any error.
    c.lc = quint32(std::min<qsizetype>(data.size(), qsizetype(c.dataIn.size())));
    std::copy_n(reinterpret_cast<const quint8*>(data.constData()), c.lc, c.dataIn.begin());
}

bool send(platform::CardLibrary& lib, int reader, ApduCommand c, QByteArray* out = nullptr)
{
    if (lib.exchangeApdu(reader, c) != platform::kReaderOk || c.status != platform::kCardOk)
        return false;
    if (out)
        *out = QByteArray(reinterpret_cast<const char*>(c.dataOut.data()), int(c.le));
    return true;
}

// Runs `steps` inside a session, which is ended whatever the steps did.
template <typename Steps>
bool inSession(platform::CardLibrary& lib, int reader, Steps steps)
{
    platform::CardSession session;
    if (lib.startSession(reader, session) != platform::kReaderOk)
        return false;
    const bool ok = steps();
    // endSession runs whether the steps succeed or fail; only a failed start skips it, because no
    // session was opened.
    lib.endSession(reader);
    return ok;
}

bool readRecords(platform::CardLibrary& lib, int reader, int first, int last, QList<QByteArray>& out)
{
    // The data file is selected once, then records first to last are read in order; on a failure
    // out keeps the records read so far.
    if (!send(lib, reader, selectFile(kDataFile)))
        return false;
    for (int r = first; r <= last; ++r) {
        QByteArray bytes;
        if (!send(lib, reader, readRecord(quint8(r), kRecordLength), &bytes))
            return false;
        out.append(bytes);
    }
    return true;
}

}  // namespace

ApduCommand selectFile(quint16 fileId)
{
    ApduCommand c = command(0xA4);
    QByteArray id;
    // The file ID is stored high byte first, so 0xFF02 becomes FF 02.
    id.append(char(fileId >> 8)).append(char(fileId & 0xFF));
    putData(c, id);
    return c;
}

ApduCommand readRecord(quint8 record, quint32 length)
{
    ApduCommand c = command(0xB2, record);
    // Lengths above 256 are capped at 256.
    c.le = std::min<quint32>(length, 256);
    return c;
}

ApduCommand writeRecord(quint8 record, const QByteArray& data)
{
    ApduCommand c = command(0xD2, record);
    putData(c, data);
    return c;
}

ApduCommand submitCode(const QByteArray& issuerCode)
{
    ApduCommand c = command(0x20, 7);
    putData(c, issuerCode.left(kIssuerCodeLength));
    return c;
}

QByteArray personalisationFF02()
{
    return QByteArray::fromHex("04000100");
}

QByteArray personalisationFF04()
{
    return QByteArray::fromHex("200D00000001");
}

QString idFromRecord(const QByteArray& record12)
{
    // A record shorter than 32 bytes gives fewer ID bytes, and an empty record, which
    // recs.value(0) returns when nothing was read, gives an empty ID.
    QByteArray id = record12.mid(16, 16);
    const int zero = id.indexOf('\0');
    if (zero >= 0)
        id.truncate(zero);
    return QString::fromLatin1(id);
}

QByteArray templateFromRecords(const QList<QByteArray>& records)
{
    QByteArray all;
    for (const QByteArray& r : records)
        all += r;
    // 13 records of 32 bytes make 416 bytes, of which the first 400 are kept.
    return all.left(kTemplateBytes);
}

QByteArray issuerCodeSetting()
{
    const QString text = shared::GetSettingString(kClockKey, QStringLiteral("CardIssuerCode"));
    // Any length other than 8 gives an empty array, which FormatCard refuses before opening a
    // session.
    return text.size() == kIssuerCodeLength ? text.toLatin1() : QByteArray();
}

std::optional<QString> ReadCardId(platform::CardLibrary& lib, int reader)
{
    QList<QByteArray> recs;
    if (!inSession(lib, reader, [&] { return readRecords(lib, reader, 12, 12, recs); }))
        return std::nullopt;
    return idFromRecord(recs.value(0));
}

std::optional<QByteArray> ReadCardTemplate(platform::CardLibrary& lib, int reader)
{
    QList<QByteArray> recs;
    if (!inSession(lib, reader, [&] { return readRecords(lib, reader, 0, kRecordCount - 1, recs); }))
        return std::nullopt;
    return templateFromRecords(recs);
}

bool FormatCard(platform::CardLibrary& lib, int reader, const QByteArray& issuerCode)
{
    if (issuerCode.size() != kIssuerCodeLength)
        return false;
    return inSession(lib, reader, [&] {
        QByteArray probe;
        // Record 0 of FF02 is read before any write, but only the card's answer counts; the
        // probe's bytes are not checked.
        if (!send(lib, reader, selectFile(0xFF02)) || !send(lib, reader, readRecord(0, 4), &probe))
            return false;
        if (!send(lib, reader, submitCode(issuerCode)) || !send(lib, reader, selectFile(0xFF02))
            || !send(lib, reader, writeRecord(0, personalisationFF02())))
            return false;
        // The issuer code is submitted again before FF04 is selected and written, as it was before
        // FF02.
        if (!send(lib, reader, submitCode(issuerCode)) || !send(lib, reader, selectFile(0xFF04))
            || !send(lib, reader, writeRecord(0, personalisationFF04())))
            return false;
        if (!send(lib, reader, selectFile(kDataFile)))
            return false;
        // Each data record from 0 to 12 is then overwritten with 32 zero bytes; a failure part way
        // leaves the earlier records already cleared.
        for (int r = 0; r < kRecordCount; ++r)
            if (!send(lib, reader, writeRecord(quint8(r), QByteArray(kRecordLength, '\0'))))
                return false;
        return true;
    });
}

}  // namespace att::timeclock::card
