#pragma once
// A week of position 101 stored by hand for the work-time tests, and the stored rows of
// that position as texts.

#include "enrol/WeekSchedule.h"
#include "shared/db/Database.h"

#include <QStringList>

namespace att::test {

// Position 101's week: Monday to Sunday at work 08:00-17:00 (wID 1 to 7) and a second
// Monday row at 09:00 (wID 8); Thursday's status carries a trailing space, Friday's status
// and every column not named here are NULL.
inline void storeWeekWithTwoMondays(db::Connection& conn)
{
    int wId = 1;
    for (const QString& day : enrol::scheduleWeekdays() + QStringList{QStringLiteral("วันจันทร์")}) {
        conn.exec("INSERT INTO wSetTimeEmp (wID, PosID, wDateType, wDateStatus, wRecordIN1, wRecordOUT1) "
                  "VALUES (?, '101', ?, 'ทำงาน', ?, '17:00:00')",
                  {wId, day, QString::fromLatin1(wId == 8 ? "09:00:00" : "08:00:00")});
        ++wId;
    }
    conn.exec("UPDATE wSetTimeEmp SET wDateStatus = 'ทำงาน ' WHERE wID = 4");
    conn.exec("UPDATE wSetTimeEmp SET wDateStatus = NULL WHERE wID = 5");
}

// The stored rows of position 101 by wID, "wID|weekday|status|start|late|IN1|OUT1 .. OUT6",
// a NULL as "NULL"; the wID as stored (on an SQLite file a text or a fraction in it too,
// which a plain read gives back converted).
inline QStringList storedWeek(db::Connection& conn)
{
    const bool sqlite = conn.dialect() == db::Dialect::SQLite;
    QStringList out;
    for (const auto& r : conn.rows(QStringLiteral("SELECT CAST(wID AS %1), wDateType, wDateStatus, wTimeStart, wTimeLate, "
                                                  "wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2, wRecordIN3, "
                                                  "wRecordOUT3, wRecordIN4, wRecordOUT4, wRecordIN5, wRecordOUT5, "
                                                  "wRecordIN6, wRecordOUT6 FROM wSetTimeEmp WHERE PosID = '101' "
                                                  "ORDER BY wID, wRecordIN1")
                                       .arg(sqlite ? QStringLiteral("TEXT") : QStringLiteral("CHAR")))) {
        QStringList values;
        for (const QVariant& v : r)
            values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << values.join('|');
    }
    return out;
}

}  // namespace att::test
