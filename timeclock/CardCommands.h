#pragma once
// Reading and formatting the employee card: the command records sent to the card and the
// card's layout (data file 00 01 with 13 records of 32 bytes: a 400-byte template in the
// first records, the employee ID in bytes 16 to 31 of record 12). Nothing in the clock
// reads cards; these routines are kept for a reader that the clock does not open.

#include "platform/CardLibrary.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace att::timeclock::card {

inline constexpr quint16 kDataFile = 0x0001;
inline constexpr int kRecordCount = 13;
inline constexpr int kRecordLength = 32;
inline constexpr int kTemplateBytes = 400;
inline constexpr int kIssuerCodeLength = 8;

platform::ApduCommand selectFile(quint16 fileId);
platform::ApduCommand readRecord(quint8 record, quint32 length);
platform::ApduCommand writeRecord(quint8 record, const QByteArray& data);
platform::ApduCommand submitCode(const QByteArray& issuerCode);
// The two personalisation records: FF02 record 0 and FF04 record 0.
QByteArray personalisationFF02();
QByteArray personalisationFF04();

// The employee ID in record 12: bytes 16 to 31 up to the first zero byte.
QString idFromRecord(const QByteArray& record12);
// The template: the first 400 bytes of the records in order.
QByteArray templateFromRecords(const QList<QByteArray>& records);

// The issuer code from the setting CardIssuerCode (eight characters); empty when unset
// or not eight characters long.
QByteArray issuerCodeSetting();

// Each routine starts and ends its own session; nullopt or false when the reader or the
// card refuses a step.
std::optional<QString> ReadCardId(platform::CardLibrary& lib, int reader);
std::optional<QByteArray> ReadCardTemplate(platform::CardLibrary& lib, int reader);
bool FormatCard(platform::CardLibrary& lib, int reader, const QByteArray& issuerCode);

}  // namespace att::timeclock::card
