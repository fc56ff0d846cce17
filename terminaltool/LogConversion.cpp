/*
 * Decodes a terminal's 16-byte punch records and stores them in tblExport. parseRecord turns one
 * record into six texts; parseLog and convertLog both walk only whole records. convertLog inserts
 * through BatchInsert in one transaction and counts the rows really added from the connection's
 * total_changes. readLogFile reads a regular file under a size cap and drops the trailing byte 0
 * that writeLogFile adds. The last helpers turn a ConversionResult into an outcome and the user's
 * message.
 */
#include "terminaltool/LogConversion.h"

#include "platform/OutputFile.h"
#include "terminaltool/BatchInsert.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace att::terminaltool {

namespace {

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Throws, so callers such as the lambda in readLogFile never go on after it.
[[noreturn]] void refuseFile(const QString& text) { throw std::runtime_error(text.toStdString()); }

QString tooLargeText(const QString& what, qint64 bytes)
{
    return QStringLiteral("%1 is larger than the %2 bytes the tool takes.").arg(what).arg(bytes);
}

}  // namespace

// The ID is bytes 0-5, built from byte 5 down so byte 0 is lowest: bytes 01 02 00 00 00 00 give
// 513. The year in bytes 8-9 is read the same way, so E8 07 gives 2024.
std::optional<LogRow> parseRecord(const unsigned char* r)
{
    quint64 id = 0;
    for (int b = 5; b >= 0; --b)
        id = (id << 8) | r[b];
    const int year = r[8] | (r[9] << 8);
    const int month = r[10], day = r[11], hour = r[12], minute = r[13], second = r[14];
    // The year is checked before the calendar, so an out-of-range year is refused even when the
    // date exists; QDate and QTime refuse e.g. 30 February or hour 24.
    if (year < kFirstLogYear || year > kLastLogYear || !QDate::isValid(year, month, day) ||
        !QTime::isValid(hour, minute, second))
        return std::nullopt;
    LogRow row;
    row.HID = QString::number(id);
    row.FID = QString::number(r[6]);
    row.GID = QString::number(r[7]);
    // A punch on 7 March 2024 at 8:05:09 gives "2024/03/07" and "08:05:09".
    row.wDate = QString::number(year) + QLatin1Char('/') + twoDigits(month) + QLatin1Char('/') + twoDigits(day);
    row.wTime = twoDigits(hour) + QLatin1Char(':') + twoDigits(minute) + QLatin1Char(':') + twoDigits(second);
    row.Status = QString::number(r[15]);
    return row;
}

ParsedLog parseLog(const QByteArray& log)
{
    ParsedLog out;
    // A 35-byte log gives 2 records and 3 trailing bytes, which are never parsed.
    out.records = log.size() / kRecordBytes;
    out.trailingBytes = log.size() % kRecordBytes;
    out.rows.reserve(size_t(out.records));
    const auto* p = reinterpret_cast<const unsigned char*>(log.constData());
    for (qsizetype i = 0; i < out.records; ++i) {
        if (auto row = parseRecord(p + i * kRecordBytes))
            out.rows.push_back(std::move(*row));
        else
            ++out.refused;
    }
    return out;
}

QString progressText(qsizetype i, qsizetype count)
{
    if (count <= 0)
        return QStringLiteral("0");
    // Fifteen significant digits in general form: 1 of 3 gives "33.3333333333333" and 3 of 3 gives
    // "100"; an exponent, where one appears, is shown with a capital E.
    QString s = QString::number(double(i) * 100.0 / double(count), 'g', 15);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

ConversionResult convertLog(db::Connection& work, const QByteArray& log,
                            const std::function<void(const QString&)>& progress)
{
    // Checked before the transaction, so a log that is too large writes nothing.
    if (log.size() > kMaxLogBytes)
        refuseFile(tooLargeText(QStringLiteral("The log of %1 bytes").arg(log.size()), kMaxLogBytes));
    ConversionResult result;
    result.trailingBytes = log.size() % kRecordBytes;

    db::Transaction tx(work);
    // The table keeps each punch once (its unique index); the rows a run really adds are
    // the connection's changes, which leave out the rows the index turned away.
    const auto changes = [&work] { return work.scalar(QStringLiteral("SELECT total_changes()")).toLongLong(); };
    // total_changes counts every change since the connection opened, so only the difference around
    // the inserts belongs to this run.
    const qint64 changesBefore = changes();
    BatchInsert insert(work, QStringLiteral("INSERT OR IGNORE INTO tblExport (HID, FID, GID, wDate, wTime, Status)"), 6);
    // The percent moves by records of the log, refused ones included.
    const qsizetype count = log.size() / kRecordBytes;
    qint64 shownPercent = -1;
    const auto* p = reinterpret_cast<const unsigned char*>(log.constData());
    for (qsizetype i = 0; i < count; ++i) {
        if (auto row = parseRecord(p + i * kRecordBytes)) {
            insert.add({row->HID, row->FID, row->GID, row->wDate, row->wTime, row->Status});
            ++result.converted;
        } else {
            ++result.refused;
        }
        // The whole percent decides when to call. With 300 records the first call comes at record
        // 1 (shownPercent starts at -1) and the next at record 3, and record 300 always reports
        // "100".
        const qint64 percent = qint64(i + 1) * 100 / count;
        if (progress && percent != shownPercent) {
            progress(progressText(i + 1, count));
            shownPercent = percent;
        }
    }
    insert.finish();
    result.added = qsizetype(changes() - changesBefore);
    // Committed only after finish, so a throw from any insert leaves the commit unreached.
    tx.commit();
    return result;
}

QByteArray readLogFile(const QString& logFile)
{
    const auto cannotRead = [&](const QString& why) {
        refuseFile(QStringLiteral("The log file \"%1\" cannot be read: %2").arg(logFile, why));
    };
    // Opened without waiting, so that a pipe cannot block; what it is, is asked of the
    // open file itself.
    const int fd = ::open(QFile::encodeName(logFile).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        cannotRead(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    // fstat asks the opened descriptor, not the path, so the check is of the very file that will
    // be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refuseFile(QStringLiteral("\"%1\" is not a log file: only a regular file is read, not a folder, a device "
                                  "or a pipe.")
                       .arg(logFile));
    }
    // The log and its byte 0 at the most; one byte more proves the file too large.
    constexpr qint64 kMaxFileBytes = kMaxLogBytes + 1;
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // errno is saved before close, which may change it.
            const int error = errno;
            ::close(fd);
            cannotRead(QString::fromLocal8Bit(std::strerror(error)));
        }
        if (n == 0)
            break;
        // Checked before appending, so the buffer never exceeds kMaxFileBytes, whatever size the
        // file claims.
        if (bytes.size() + n > kMaxFileBytes) {
            ::close(fd);
            refuseFile(tooLargeText(QStringLiteral("The log file \"%1\"").arg(logFile), kMaxFileBytes));
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    // The last byte is the 0 the download adds after the log.
    if (!bytes.isEmpty())
        bytes.chop(1);
    return bytes;
}

ConversionResult convertLogFile(db::Connection& work, const QString& logFile,
                                const std::function<void(const QString&)>& progress)
{
    return convertLog(work, readLogFile(logFile), progress);
}

// The byte 0 appended here is the one readLogFile chops, so a written log reads back unchanged.
std::optional<QString> writeLogFile(const QString& logFile, const QByteArray& log)
{
    QByteArray content = log;
    content.append('\0');
    return platform::writeOutputFile(logFile, content);
}

QString refusedText(const ConversionResult& result)
{
    QStringList parts;
    if (result.refused > 0)
        parts << QStringLiteral("%1 record(s) with an impossible date or time were not converted.").arg(result.refused);
    if (result.trailingBytes > 0)
        parts << QStringLiteral("The last %1 byte(s) of the log are no whole record and were not converted.")
                     .arg(result.trailingBytes);
    return parts.join(QLatin1Char('\n'));
}

ConversionOutcome outcomeOf(const ConversionResult& result)
{
    // An empty log also counts as Nothing; e.g. 10 records converted with 3 trailing bytes is
    // Partial.
    if (result.converted == 0)
        return ConversionOutcome::Nothing;
    return result.refused > 0 || result.trailingBytes > 0 ? ConversionOutcome::Partial : ConversionOutcome::Complete;
}

QString nothingConvertedText(const ConversionResult& result)
{
    QString text = QStringLiteral("The log holds no punch that can be converted; nothing was stored.");
    if (const QString refused = refusedText(result); !refused.isEmpty())
        text += QLatin1Char('\n') + refused;
    return text;
}

}  // namespace att::terminaltool
