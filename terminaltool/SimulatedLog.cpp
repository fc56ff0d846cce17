/*
 * Builds the punch log a simulated terminal holds, either the bytes of a log file that readLogFile
 * accepts or generated sample records, and hands that log to a new simulated terminal. When a
 * named file is refused, a warning is logged and the samples are used instead.
 */
#include "terminaltool/SimulatedLog.h"

#include "terminaltool/LogConversion.h"

#include <QFileInfo>

#include <stdexcept>

namespace att::terminaltool {

namespace {

QByteArray samplePunches(const QDate& today)
{
    QByteArray log;
    // Two days times three users times four hours gives 24 records of kRecordBytes each, the older
    // day first.
    const int users[] = {1001, 1002, 123456789};
    const int hours[] = {7, 12, 13, 17};
    for (int d = 1; d >= 0; --d)
        for (int u : users)
            for (int h : hours) {
                const QDate day = today.addDays(-d);
                unsigned char r[kRecordBytes] = {};
                // Bytes 0-5 hold the user ID low byte first, so 123456789 (0x075BCD15) fills bytes
                // 0-3 with 15 CD 5B 07 and leaves bytes 4-5 at zero.
                for (int b = 0; b < 6; ++b)
                    r[b] = (quint64(u) >> (8 * b)) & 0xFF;
                r[6] = 1;
                r[7] = 1;
                // The year is stored low byte then high byte, and the month and day follow in one
                // byte each.
                r[8] = day.year() & 0xFF;
                r[9] = day.year() >> 8;
                r[10] = day.month();
                r[11] = day.day();
                r[12] = h;
                // The minute comes from the user and the hour so that punches differ; for example,
                // user 1001 at hour 7 gives (1001 + 7) % 60 = 48.
                r[13] = (u + h) % 60;
                r[14] = 0;
                r[15] = 0;
                log.append(reinterpret_cast<const char*>(r), kRecordBytes);
            }
    return log;
}

}  // namespace

QByteArray simulatedLog(const QString& logFile, const QDate& today, QString* problem)
{
    // An empty name or a missing file goes straight to the samples and leaves problem untouched.
    if (!logFile.isEmpty() && QFileInfo::exists(logFile)) {
        try {
            return readLogFile(logFile);
        } catch (const std::runtime_error& e) {
            // Only a runtime_error from readLogFile is caught; its text goes to problem when the
            // caller asked for it, and the samples stand in.
            if (problem)
                *problem = QString::fromStdString(e.what());
        }
    }
    return samplePunches(today);
}

std::unique_ptr<platform::SimulatedTerminal> simulatedTerminal(const QString& logFile, const QDate& today)
{
    auto terminal = std::make_unique<platform::SimulatedTerminal>();
    QString problem;
    terminal->setLog(simulatedLog(logFile, today, &problem));
    // problem is filled only when readLogFile threw, so an absent file causes no warning.
    if (!problem.isEmpty())
        qWarning("%s The simulated terminal holds sample punches instead.", qPrintable(problem));
    return terminal;
}

}  // namespace att::terminaltool
