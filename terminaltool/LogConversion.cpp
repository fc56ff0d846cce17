#include "terminaltool/LogConversion.h"

#include "terminaltool/BatchInsert.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QTime>

#include <cmath>
#include <stdexcept>

namespace att::terminaltool {

namespace {

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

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
        const qint64 percent = qint64(i + 1) * 100 / count;
        if (progress && percent != shownPercent) {
            progress(progressText(i + 1, count));
            shownPercent = percent;
        }
    }
    insert.finish();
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
