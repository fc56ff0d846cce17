#include "terminaltool/LogConversion.h"

#include "shared/db/TextStatement.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QTime>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace att::terminaltool {

namespace {

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Rows of one statement: the SQLite driver prepares a statement again for each run (and
// for each row of an array of values), so one statement carries many rows.
constexpr qsizetype kBatch = 150;

QString insertSql(qsizetype rows)
{
    QStringList tuples;
    for (qsizetype i = 0; i < rows; ++i)
        tuples << QStringLiteral("(?, ?, ?, ?, ?, ?)");
    return QStringLiteral("INSERT OR IGNORE INTO tblExport (HID, FID, GID, wDate, wTime, Status) VALUES ") +
           tuples.join(QLatin1Char(','));
}

}  // namespace

std::optional<LogRow> parseRecord(const unsigned char* r)
{
    quint64 id = 0;
    for (int b = 5; b >= 0; --b)
        id = (id << 8) | r[b];
    const int year = r[8] | (r[9] << 8);
    const int month = r[10], day = r[11], hour = r[12], minute = r[13], second = r[14];
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    LogRow row;
    row.HID = QString::number(id);
    row.FID = QString::number(r[6]);
    row.GID = QString::number(r[7]);
    row.wDate = QString::number(year) + QLatin1Char('/') + twoDigits(month) + QLatin1Char('/') + twoDigits(day);
    row.wTime = twoDigits(hour) + QLatin1Char(':') + twoDigits(minute) + QLatin1Char(':') + twoDigits(second);
    row.Status = QString::number(r[15]);
    return row;
}

ParsedLog parseLog(const QByteArray& log)
{
    ParsedLog out;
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
    QString s = QString::number(double(i) * 100.0 / double(count), 'g', 15);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

ConversionResult convertLog(db::Connection& work, const QByteArray& log,
                            const std::function<void(const QString&)>& progress)
{
    if (log.size() > kMaxLogBytes)
        throw std::runtime_error(QStringLiteral("The log of %1 bytes is larger than the %2 bytes the tool takes.")
                                     .arg(log.size())
                                     .arg(kMaxLogBytes)
                                     .toStdString());
    ConversionResult result;
    result.trailingBytes = log.size() % kRecordBytes;

    db::Transaction tx(work);
    std::unique_ptr<db::TextStatement> full;
    QStringList batch;
    batch.reserve(kBatch * 6);
    auto flush = [&] {
        if (batch.isEmpty())
            return;
        if (batch.size() == kBatch * 6) {
            if (!full)
                full = std::make_unique<db::TextStatement>(work, insertSql(kBatch));
            full->run(batch);
        } else {
            db::TextStatement(work, insertSql(batch.size() / 6)).run(batch);
        }
        batch.clear();
    };
    // The percent moves by records of the log, refused ones included.
    const qsizetype count = log.size() / kRecordBytes;
    qint64 shownPercent = -1;
    const auto* p = reinterpret_cast<const unsigned char*>(log.constData());
    for (qsizetype i = 0; i < count; ++i) {
        if (auto row = parseRecord(p + i * kRecordBytes)) {
            batch << row->HID << row->FID << row->GID << row->wDate << row->wTime << row->Status;
            ++result.converted;
            if (batch.size() >= kBatch * 6)
                flush();
        } else {
            ++result.refused;
        }
        const qint64 percent = qint64(i + 1) * 100 / count;
        if (progress && percent != shownPercent) {
            progress(progressText(i + 1, count));
            shownPercent = percent;
        }
    }
    flush();
    tx.commit();
    return result;
}

ConversionResult convertLogFile(db::Connection& work, const QString& logFile,
                                const std::function<void(const QString&)>& progress)
{
    QFile f(logFile);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("The log file \"%1\" cannot be read: %2").arg(logFile, f.errorString()).toStdString());
    if (f.size() > kMaxLogBytes + 1)
        throw std::runtime_error(QStringLiteral("The log file \"%1\" of %2 bytes is larger than the %3 bytes the tool takes.")
                                     .arg(logFile)
                                     .arg(f.size())
                                     .arg(kMaxLogBytes)
                                     .toStdString());
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw std::runtime_error(
            QStringLiteral("The log file \"%1\" cannot be read: %2").arg(logFile, f.errorString()).toStdString());
    // The last byte is the 0 the download adds after the log.
    if (!bytes.isEmpty())
        bytes.chop(1);
    return convertLog(work, bytes, progress);
}

std::optional<QString> writeLogFile(const QString& logFile, const QByteArray& log)
{
    QSaveFile f(logFile);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("The log file \"%1\" cannot be written: %2").arg(logFile, f.errorString());
    QByteArray content = log;
    content.append('\0');
    if (f.write(content) != content.size() || !f.commit())
        return QStringLiteral("The log file \"%1\" cannot be written: %2").arg(logFile, f.errorString());
    return std::nullopt;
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

}  // namespace att::terminaltool
