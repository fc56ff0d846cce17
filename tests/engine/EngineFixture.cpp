/*
 * Fills the engine's input tables through one borrowed connection and reads back what a run wrote.
 * Each EngineData writer issues one parameterised statement. The exception is windows, which first
 * deletes every BetweenTime row, so calling it replaces the time windows rather than adding to
 * them. readDay, readMarks and readTable turn rows into plain values or sorted text, so tests can
 * compare them without caring about row order. RunTest builds a fresh TestDb for the backend
 * parameter in SetUp, hangs an EngineData on its connection, and runs the engine with the
 * store-kind parameter.
 */
#include "tests/engine/EngineFixture.h"

#include "engine/DayKeys.h"

#include <algorithm>

namespace att::test {

namespace {

// A null QString becomes an empty string, so these columns get '' rather than NULL. employee() is
// the one writer that binds NULL on purpose.
QVariant text(const QString& s)
{
    return QVariant(s.isNull() ? QStringLiteral("") : s);
}

}  // namespace

void EngineData::windows(const QString& inBefore, const QString& inAfter, const QString& outBefore,
                         const QString& outAfter)
{
    // Deleting first leaves exactly one IN and one OUT row. A test can therefore call windows
    // again to replace the rows its fixture's SetUp wrote.
    conn_.exec("DELETE FROM BetweenTime");
    conn_.exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('IN', ?, ?)",
               {text(inBefore), text(inAfter)});
    conn_.exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('OUT', ?, ?)",
               {text(outBefore), text(outAfter)});
}

void EngineData::position(const QString& posId, const QString& department)
{
    // The code doubles as the position's name; WorkID is the same fixed text for every position.
    conn_.exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName, WorkID) VALUES (?, ?, ?, '2')",
               {posId, posId, department});
}

void EngineData::employee(const QString& humanId, const QString& posId)
{
    // The name repeats the code. A null posId binds a null QVariant of string type, so the column
    // holds NULL rather than ''.
    conn_.exec("INSERT INTO Employee (HumanID, Name, PosID) VALUES (?, ?, ?)",
               {humanId, humanId, posId.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(posId)});
}

void EngineData::schedule(const QString& posId, const QString& dayName, const QString& status,
                          const QStringList& times)
{
    QVariantList v{posId, dayName, text(status)};
    // Always binds twelve slot values. times.value(i) gives a null QString past the list's end,
    // which text() stores as ''. So {"08:00:00", "17:00:00"} fills IN1/OUT1 and leaves slots 2 to
    // 6 empty.
    for (int i = 0; i < 12; ++i)
        v << text(times.value(i));
    // Every row gets wID 1 and an empty wTimeLate. The bound values follow v: position, day name,
    // status, then IN1, OUT1 … IN6, OUT6.
    conn_.exec("INSERT INTO wSetTimeEmp (wID, PosID, wDateType, wDateStatus, wRecordIN1, wRecordOUT1, "
               "wRecordIN2, wRecordOUT2, wRecordIN3, wRecordOUT3, wRecordIN4, wRecordOUT4, wRecordIN5, "
               "wRecordOUT5, wRecordIN6, wRecordOUT6, wTimeLate) "
               "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')",
               v);
}

void EngineData::weekSchedule(const QString& posId, const QString& status, const QStringList& times)
{
    // One row per weekday number 1 to 7. The tests use weekdayName(2) as the Monday row and
    // weekdayName(3) as the Tuesday one.
    for (int d = 1; d <= 7; ++d)
        schedule(posId, engine::weekdayName(d), status, times);
}

void EngineData::holiday(const QString& dayKey)
{
    // dayKey is a run key such as "2566/01/02", as the day records carry it in wDate.
    conn_.exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, ?, 'holiday')", {dayKey});
}

void EngineData::punch(const QString& humanId, const QString& stamp, const QString& stat, const QString& process)
{
    // Terminal T1 and Upload '1' are fixed. process is the mark the run sets, and the tests read
    // '0' as open and '1' as taken.
    conn_.exec("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, Upload) "
               "VALUES ('T1', ?, ?, ?, ?, '1')",
               {humanId, stamp, stat, process});
}

void EngineData::dravole(const QString& humanId, const QString& dayKey, const QString& workStatus,
                         const QString& in1, const QString& out1)
{
    engine::DayRecord r;
    r.humanId = humanId;
    // dayKey must be a key dateOfDayKey can read, since its result is dereferenced directly to get
    // the weekday name.
    r.dayName = engine::DayNameOf(*engine::dateOfDayKey(dayKey));
    r.dayKey = dayKey;
    // The row is written as a processed working day; only the work status and the first slot vary.
    r.dayStatus = QStringLiteral("ทำงาน");
    r.workStatus = workStatus;
    r.times[0] = in1;
    r.times[1] = out1;
    r.processed = QStringLiteral("1");
    QVariantList v;
    // appendDayRecordValues fills v in the column order of dayRecordColumns. Its value count has
    // to equal the 23 placeholders, or the insert cannot bind.
    engine::appendDayRecordValues(v, r);
    conn_.exec(QStringLiteral("INSERT INTO wDravole (%1) VALUES (%2)")
                   .arg(engine::dayRecordColumns(), engine::placeholders(23)),
               v);
}

QString DayRow::slotText() const
{
    QStringList parts;
    // Slot k pairs times[2k] and times[2k+1], numbered from 1, and shows if either side holds
    // text. For example, {07:55, 12:02, "", "", 12:58, 17:05} gives "1:07:55-12:02 3:12:58-17:05".
    // value() returns an empty string past the end, so short lists are fine.
    for (int k = 0; k < 6; ++k) {
        const QString in = times.value(2 * k);
        const QString out = times.value(2 * k + 1);
        if (!in.isEmpty() || !out.isEmpty())
            parts << QStringLiteral("%1:%2-%3").arg(k + 1).arg(in, out);
    }
    return parts.join(QLatin1Char(' '));
}

std::vector<DayRow> readDay(db::Connection& conn, const QString& table, const QString& humanId,
                            const QString& dayKey)
{
    std::vector<DayRow> out;
    // The employee's own rows, whatever the table's collation takes as the same code.
    QVariantList params;
    // sameAsStored builds the HumanID condition and appends its own parameters to params. dayKey
    // must be appended after them, because "wDate = ?" follows that condition in the SQL.
    const QString employee = conn.sameAsStored(QStringLiteral("HumanID"), humanId, params);
    params << dayKey;
    // The table name is spliced into the SQL as text.
    const auto rows = conn.rows(
        QStringLiteral("SELECT wDateType, wDateStatus, wWorkStatus, wProcessed, wRecordIN1, wRecordOUT1, "
                       "wRecordIN2, wRecordOUT2, wRecordIN3, wRecordOUT3, wRecordIN4, wRecordOUT4, wRecordIN5, "
                       "wRecordOUT5, wRecordIN6, wRecordOUT6 FROM %1 WHERE %2 AND wDate = ?")
            .arg(table, employee),
        params);
    for (const auto& r : rows) {
        // Columns 0–3 are the statuses in DayRow's field order, and 4–15 are the twelve slot
        // times. NULL cells read as empty strings.
        DayRow d{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), {}};
        for (int i = 4; i < 16; ++i)
            d.times << r[i].toString();
        out.push_back(d);
    }
    return out;
}

QStringList readMarks(db::Connection& conn)
{
    QStringList out;
    // Read in arrays, as readTable reads: Qt's reading of one value at a time gives each
    // text of an SQLite file a buffer of 64K characters, which under the sanitizers costs
    // far more than the read itself.
    for (const QStringList& r :
         conn.readText(QStringLiteral("SELECT HumanID, StampDateTime, StampStat, Process FROM tblTransaction")))
        out << QStringLiteral("%1 %2 %3=%4").arg(r[0], r[1], r[2], r[3]);
    // Sorted so the order in which the database returns punches never matters; each line is
    // "HumanID stamp stat=process".
    out.sort();
    return out;
}

QStringList readTable(db::Connection& conn, const QString& table)
{
    QStringList out;
    for (const QStringList& r : conn.readText(QStringLiteral("SELECT * FROM %1").arg(table))) {
        QStringList cells;
        for (const QString& v : r)
            cells << (v.isNull() ? QStringLiteral("<null>") : v);
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

void RunTest::SetUp()
{
    // Replaces any earlier database. Matching calls SetUp once per case, and data_ is rebuilt
    // because it holds a reference to the old connection.
    db_ = std::make_unique<TestDb>(std::get<0>(GetParam()));
    data_ = std::make_unique<EngineData>(db_->conn());
}

engine::RunResult RunTest::run(const engine::Selection& selection, const QDate& first, const QDate& last,
                               engine::Calendar calendar)
{
    // The store kind comes from the second test parameter, so every test body runs once with each
    // store.
    return engine::runMultiPeriod(conn(), selection, first, last, calendar, {}, store());
}

std::string runTestName(const ::testing::TestParamInfo<std::tuple<Backend, engine::StoreKind>>& info)
{
    // Appends _Bulk or _Query to the backend's name; any store other than Bulk is named _Query.
    return backendName(std::get<0>(info.param)) +
           (std::get<1>(info.param) == engine::StoreKind::Bulk ? "_Bulk" : "_Query");
}

}  // namespace att::test
