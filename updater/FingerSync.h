#pragma once
// The clock's fingerprint templates: refreshed from the attendance database's DataFinger
// (hex text) when its change stamp says they changed. A refresh replaces the clock's
// DataFinger whole in one transaction and saves the stamp last.

#include "updater/UpdateErrors.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace att::updater {

// Two hex characters a byte; a character that is no hex digit counts 0; an odd last
// character is a byte of its own.
QByteArray hexTemplateBytes(const QString& hex);

// A stamp "yyyy/mm/dd hh:mm:ss" as a point in time, the year read by the era rule;
// nullopt when it names none.
std::optional<QDateTime> stampPoint(const QString& stamp);

// What the check sees of both sides.
struct FingerState {
    qint64 serverRows = 0;
    qint64 localRows = 0;
    std::optional<QString> serverStamp;  // nullopt: no Finger_Update row
    std::optional<QString> localStamp;
};
// True when the templates must be refreshed.
bool needsFingerRefresh(const FingerState& s);

// The whole template step: checks and, when needed, refreshes. Throws UpdateFailure.
// Returns true when a refresh ran.
bool CheckFingerUpdate(const UpdateConnections& connections, RunFlags& flags, UpdaterHost& host);

}  // namespace att::updater
