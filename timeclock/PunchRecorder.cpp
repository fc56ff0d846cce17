/*
 * Builds and stores one punch. GetPunchInfoLocal reads the employee, position and photo rows and
 * picks the status. recordPunch then rejects a repeat of the day's last punch, judged by time of
 * day, and writes the row through InsertPunchLocal. The stamp text doubles as the day key, so the
 * day's punches are found by a text range over StampDateTime. A database error anywhere in a punch
 * ends as a Failed result.
 */
#include "timeclock/PunchRecorder.h"

namespace att::timeclock {

QString GetStampText(const QDateTime& now, bool buddhistYear)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // With buddhistYear the year is raised by 543. The default is on, so the stamps written and
    // the day keys searched both use the same era.
    const int year = d.year() + (buddhistYear ? 543 : 0);
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

QString statusAfter(const std::optional<QString>& lastStoredStatus)
{
    // Only an exact "IN" leads to "OUT"; "OUT", any other text, or no punch today gives "IN".
    return lastStoredStatus && *lastStoredStatus == QLatin1String("IN") ? QStringLiteral("OUT")
                                                                        : QStringLiteral("IN");
}

bool isDuplicatePunch(const QString& lastStamp, const QTime& now, int delaySecs)
{
    // right(8) takes the "hh:mm:ss" tail of the stamp; a short or malformed stamp gives an invalid
    // time, which never counts as a repeat.
    const QTime last = QTime::fromString(lastStamp.right(8), QStringLiteral("HH:mm:ss"));
    if (!last.isValid() || !now.isValid())
        return false;
    // Milliseconds are dropped and the distance counts either way. Example: last 08:00:05, now
    // 08:00:30 and a delay of 30 give 25 seconds, a repeat; a now of 08:00:40 gives 35 seconds,
    // not a repeat.
    const int apart = std::abs(last.secsTo(QTime(now.hour(), now.minute(), now.second())));
    return apart <= delaySecs;
}

bool GetPunchInfoLocal(db::Connection& conn, const QString& humanId, PressedButton pressed,
                       const ClockOptions& options, const StatusCaptions& captions, const QDateTime& now,
                       PunchInfo& info)
{
    // Reset first so that no field of an earlier punch survives an early return.
    info = PunchInfo{};
    info.humanId = humanId;
    const auto emp = conn.rows(QStringLiteral("SELECT InidialTH, Name, PosID FROM Employee WHERE HumanID = ?"),
                               {humanId});
    if (emp.empty())
        return false;
    info.title = emp[0][0].toString();
    info.name = emp[0][1].toString();
    info.position = QStringLiteral("-");
    info.department = QStringLiteral("-");
    if (!emp[0][2].isNull()) {
        const auto pos = conn.rows(
            QStringLiteral("SELECT PositionName, DepartmentName FROM nPosition WHERE PosID = ?"), {emp[0][2]});
        // An empty position name keeps both fields at "-", even when a department is stored.
        if (!pos.empty() && !pos[0][0].toString().isEmpty()) {
            info.position = pos[0][0].toString();
            if (!pos[0][1].isNull())
                info.department = pos[0][1].toString();
        }
    }

    const auto photo = conn.rows(
        QStringLiteral("SELECT USR_Image, Image_Size FROM tbl_Userimage WHERE HumanID = ?"), {humanId});
    if (!photo.empty()) {
        info.hasPhotoRow = true;
        info.photo = photo[0][0].toByteArray();
        info.photoSize = photo[0][1].toLongLong();
    }

    // A pressed button decides the status unless a fixed status text is set. statusFromLast stays
    // false, so recordPunch runs no duplicate check for such a punch.
    if (pressed != PressedButton::None && !options.stampStat) {
        const bool out = pressed == PressedButton::Out;
        info.statusValue = out ? QStringLiteral("OUT") : QStringLiteral("IN");
        info.statusText = out ? captions.out : captions.in;
        return true;
    }

    // Today's punches of this employee, newest first, by the stamp's day-key range.
    const QString dayKey = GetStampText(now).left(10);
    // The day's stamps all begin with dayKey followed by a space, and '~' sorts after every
    // character a stamp uses, so this range holds exactly the day's stamps. Their text order is
    // their time order.
    const auto last = conn.rows(QStringLiteral("SELECT StampDateTime, StampStat FROM tblTransaction "
                                               "WHERE HumanID = ? AND StampDateTime >= ? AND StampDateTime < ? "
                                               "ORDER BY StampDateTime DESC LIMIT 1"),
                                {humanId, dayKey, dayKey + QLatin1Char('~')});
    std::optional<QString> lastStatus;
    if (!last.empty()) {
        info.lastStamp = last[0][0].toString();
        lastStatus = last[0][1].toString();
    }
    info.statusFromLast = true;
    info.statusValue = statusAfter(lastStatus);
    if (options.stampStat)
        info.statusText = options.txtStampStat;
    else
        info.statusText = info.statusValue == QLatin1String("IN") ? captions.in : captions.out;
    return true;
}

void InsertPunchLocal(db::Connection& conn, const QString& terminalId, const QString& humanId,
                      const QString& stamp, const QString& status)
{
    // Each new row gets Process and Upload set to '0'.
    conn.exec(QStringLiteral("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, "
                             "Upload) VALUES (?, ?, ?, ?, '0', '0')"),
              {terminalId, humanId, stamp, status});
}

PunchResult recordPunch(db::Connection& conn, const QString& humanId, PressedButton pressed,
                        const ClockOptions& options, const StatusCaptions& captions,
                        const platform::Clock& clock)
{
    PunchResult r;
    try {
        const QDateTime now = clock.now();
        // False only for a missing employee; a database error throws and is caught below.
        if (!GetPunchInfoLocal(conn, humanId, pressed, options, captions, now, r.info)) {
            r.kind = PunchResult::Kind::NoEmployee;
            return r;
        }
        if (r.info.statusFromLast && !r.info.lastStamp.isEmpty()
            && isDuplicatePunch(r.info.lastStamp, now.time(), options.tmrDelay)) {
            r.kind = PunchResult::Kind::Duplicate;
            return r;
        }
        r.stamp = GetStampText(now);
        // The insert comes before Recorded is set, so an insert that throws reports Failed, with
        // the fields read so far left in r.info.
        InsertPunchLocal(conn, options.terminalId, humanId, r.stamp, r.info.statusValue);
        r.kind = PunchResult::Kind::Recorded;
    } catch (const db::DbError& e) {
        r.kind = PunchResult::Kind::Failed;
        r.error = e.text();
    }
    return r;
}

std::vector<StampStatEntry> LoadStampStatTable(db::Connection& conn)
{
    std::vector<StampStatEntry> out;
    for (const auto& r : conn.rows(QStringLiteral("SELECT StampID, StampTime, StampStat FROM tblStampStat "
                                                  "ORDER BY StampTime")))
        out.push_back({r[0].toString(), r[1].toString(), r[2].toString()});
    return out;
}

std::optional<TypedEmployee> findTypedEmployee(db::Connection& conn, const QString& typed)
{
    // The match is on the exact text; a UseKeys that is null or not a number becomes 0.
    const auto rows = conn.rows(QStringLiteral("SELECT HumanID, UseKeys FROM Employee WHERE HumanID = ?"), {typed});
    if (rows.empty())
        return std::nullopt;
    return TypedEmployee{rows[0][0].toString(), rows[0][1].toInt()};
}

}  // namespace att::timeclock
