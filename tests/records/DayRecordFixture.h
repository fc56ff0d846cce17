#pragma once
// A small workplace for the day-record grid: schedules with up to four pairs, a holiday
// and stored day records in wDravoleEmp ("hh:mm:ss") and wDravole ("hh:mm").
//
// The week of 1 to 7 January 2024 (2567/01/01 Monday .. 2567/01/07 Sunday):
//   P10 (E100): Monday to Friday working 08:00-12:00 and 13:00-17:00 (late limit 08:15),
//               Saturday a day off, no Sunday row.
//   P11 (E101): Wednesday working with four pairs, every other weekday one pair.
//   P12 (E102): only a Friday row, working 08:00-17:00.
// Holiday: Monday 2567/01/01.

#include "records/DayRecordModel.h"
#include "shared/db/Database.h"
#include "tests/records/RecordsFixture.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace att::test {

inline const QDate kWeekBegin{2024, 1, 1};
inline const QDate kWeekEnd{2024, 1, 7};

inline QString dayKey(int dayOfJanuary)
{
    return QStringLiteral("2567/01/%1").arg(dayOfJanuary, 2, 10, QLatin1Char('0'));
}

// A schedule row with up to six pairs ("hh:mm:ss" texts; fewer pairs stay empty).
inline void schedule(db::Connection& conn, const QString& pos, const QString& day, const QString& status,
                     const QStringList& times, const QString& late = QStringLiteral(""))
{
    QVariantList params{pos, day, status, late};
    for (int i = 0; i < 12; ++i)
        params << (i < times.size() ? times[i] : QStringLiteral(""));
    conn.exec("INSERT INTO wSetTimeEmp (PosID, wDateType, wDateStatus, wTimeLate, "
              "wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2, wRecordIN3, wRecordOUT3, "
              "wRecordIN4, wRecordOUT4, wRecordIN5, wRecordOUT5, wRecordIN6, wRecordOUT6) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              params);
}

inline void insertDayWorkplace(db::Connection& conn)
{
    position(conn, "P10", "พนักงานขาย", "ขาย");
    position(conn, "P11", "ช่าง", "ผลิต");
    position(conn, "P12", "ธุรการ", "บัญชี");
    const QStringList days = {"วันอาทิตย์", "วันจันทร์", "วันอังคาร", "วันพุธ", "วันพฤหัสบดี", "วันศุกร์", "วันเสาร์"};
    for (int d = 1; d <= 5; ++d)
        schedule(conn, "P10", days[d], kWork, {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, "08:15:00");
    schedule(conn, "P10", days[6], kOff, {});
    for (int d = 0; d < 7; ++d)
        schedule(conn, "P11", days[d], d == 0 || d == 6 ? kOff : kWork,
                 d == 3 ? QStringList{"06:00:00", "08:00:00", "08:30:00", "10:00:00", "10:30:00", "12:00:00",
                                      "13:00:00", "17:00:00"}
                        : QStringList{"08:00:00", "17:00:00"});
    schedule(conn, "P12", days[5], kWork, {"08:00:00", "17:00:00"});
    employee(conn, "E100", "สมศรี", "Somsri", "P10");
    employee(conn, "E101", "ประยุทธ", "Prayut", "P11");
    employee(conn, "E102", "บุญมี", "Boonmee", "P12");
    conn.exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, ?, ?)", {dayKey(1), "วันขึ้นปีใหม่"});
}

// A stored day record; `times` are IN1, OUT1, IN2, ... (fewer pairs stay empty).
inline void storedDay(db::Connection& conn, const QString& table, const QString& human, const QString& key,
                      const QString& workStatus, const QStringList& times, const QString& processed,
                      const QString& total = QStringLiteral(""), const QString& totalOT = QStringLiteral(""),
                      int wId = 1)
{
    QVariantList params{wId, human, "", key, "", workStatus};
    for (int i = 0; i < 12; ++i)
        params << (i < times.size() ? times[i] : QStringLiteral(""));
    params << total << totalOT << processed;
    conn.exec(QStringLiteral("INSERT INTO %1 (wID, HumanID, wDateType, wDate, wDateStatus, wWorkStatus, "
                             "wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2, wRecordIN3, wRecordOUT3, "
                             "wRecordIN4, wRecordOUT4, wRecordIN5, wRecordOUT5, wRecordIN6, wRecordOUT6, "
                             "wTotalTime, wTotalOT, wProcessed) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(table),
              params);
}

// A load of E100's week (or another employee's) from the raw or the processed table.
inline records::DayLoadRequest weekRequest(const QString& human = QStringLiteral("E100"), bool processed = false,
                                           QDate begin = kWeekBegin, QDate end = kWeekEnd)
{
    records::DayLoadRequest r;
    r.humanId = human;
    r.processed = processed;
    r.begin = begin;
    r.end = end;
    r.calendar = engine::Calendar::Christian;
    return r;
}

}  // namespace att::test
