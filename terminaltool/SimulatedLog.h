#pragma once
// The simulated terminal that the tool drives when no terminal library is used, and its
// punch log: the log of a file in the form of a downloaded log, or a few sample punches.

#include "platform/SimulatedTerminal.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>

namespace att::terminaltool {

// The log the simulated terminal holds. When `logFile` names a file, its log as the
// conversion reads a downloaded log (readLogFile: 16-byte records and one byte 0 after
// them, which is the end of the file and no part of the log). When it names no file, or a
// file that readLogFile refuses (`problem` then says why), sample punches: three users,
// four unlabelled punches each on `today` and the day before, terminal 1, group 1.
QByteArray simulatedLog(const QString& logFile, const QDate& today, QString* problem = nullptr);

// A simulated terminal holding simulatedLog(logFile, today). A file that readLogFile
// refuses is told as a warning (qWarning) that names it and says that sample punches
// stand in.
std::unique_ptr<platform::SimulatedTerminal> simulatedTerminal(const QString& logFile, const QDate& today);

}  // namespace att::terminaltool
