#pragma once
// The punch log of the simulated terminal that the tool drives when no terminal library
// is used: the log of a file in the form of a downloaded log, or a few sample punches.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace att::terminaltool {

// The log the simulated terminal holds. When `logFile` names a file, its log as the
// conversion reads a downloaded log (readLogFile: 16-byte records and one byte 0 after
// them, which is the end of the file and no part of the log). When it names no file, or a
// file that readLogFile refuses (`problem` then says why), sample punches: three users,
// four unlabelled punches each on `today` and the day before, terminal 1, group 1.
QByteArray simulatedLog(const QString& logFile, const QDate& today, QString* problem = nullptr);

}  // namespace att::terminaltool
