#pragma once
// The terminal's punch log: 16-byte records (user ID in 6 bytes, terminal number, group,
// year in 2 bytes, month, day, hour, minute, second, status; little-endian) and their
// conversion into the work database's table tblExport, one row per punch, never twice.

#include "shared/db/Database.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace att::terminaltool {

constexpr int kRecordBytes = 16;
// The largest log the tool takes from a terminal or a file.
constexpr qint64 kMaxLogBytes = qint64(64) * 1024 * 1024;
// The years a punch may carry: the work database keeps four-digit Christian years, and the
// exports tell the Christian from the Buddhist era by the year itself.
constexpr int kFirstLogYear = 1900;
constexpr int kLastLogYear = 2100;

// One punch as the six texts of a tblExport row.
struct LogRow {
    QString HID, FID, GID, wDate, wTime, Status;
    bool operator==(const LogRow&) const = default;
};

// The row of one record; nullopt when its date or time is impossible (a year outside
// kFirstLogYear..kLastLogYear included).
std::optional<LogRow> parseRecord(const unsigned char* record);

struct ParsedLog {
    std::vector<LogRow> rows;     // file order, repeats kept
    qsizetype records = 0;        // whole records in the log
    qsizetype refused = 0;        // records with an impossible date or time
    qsizetype trailingBytes = 0;  // a last part that is no whole record
};

// Parses the log bytes (without the byte 0 that the file adds after them).
ParsedLog parseLog(const QByteArray& log);

// "33.3333333333333" for 1 of 3: i x 100 / count in general form (at most 15 significant
// digits, a fraction only where there is one).
QString progressText(qsizetype i, qsizetype count);

struct ConversionResult {
    qsizetype converted = 0;  // records written (or already there)
    qsizetype added = 0;      // rows that were not in tblExport before
    qsizetype refused = 0;
    qsizetype trailingBytes = 0;
};

// The bytes of a log file as the download writes it (the log and one byte 0), without
// that last byte. Only a regular file is read (a device, a pipe or a folder is refused
// before any byte is read), and reading stops as soon as the file proves larger than a
// log the tool takes, whatever size the file reports. Throws std::runtime_error naming
// the file and the reason.
QByteArray readLogFile(const QString& logFile);

// Reads a log file (readLogFile) and converts it into tblExport in one transaction,
// leaving out rows that are already there. `progress` gets the percent text (without
// " %") each time the whole percent changes and at the end. Throws db::DbError when the
// database fails (nothing is written then) and std::runtime_error when the file cannot be
// read or is too large.
ConversionResult convertLogFile(db::Connection& work, const QString& logFile,
                                const std::function<void(const QString&)>& progress = {});
// As convertLogFile, on the log bytes themselves.
ConversionResult convertLog(db::Connection& work, const QByteArray& log,
                            const std::function<void(const QString&)>& progress = {});

// Writes a downloaded log to `logFile` as its whole new content (the log and one byte
// 0), replacing the old file only once the new one is complete; the error text when it
// cannot.
std::optional<QString> writeLogFile(const QString& logFile, const QByteArray& log);

// What the user is told about the parts of a log that were not converted; "" when all was.
QString refusedText(const ConversionResult& result);

// How a conversion ended, the same for the window and attlog: every record converted;
// some converted and some parts refused; or nothing converted (an empty log, or one whose
// every record was refused), which is a failure.
enum class ConversionOutcome { Complete, Partial, Nothing };
ConversionOutcome outcomeOf(const ConversionResult& result);

// The failure text of a conversion that gave no record.
QString nothingConvertedText(const ConversionResult& result);

}  // namespace att::terminaltool
