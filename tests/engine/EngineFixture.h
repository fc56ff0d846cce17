#pragma once
// Test data for the processing runs: positions, schedules, punches and day records in a
// fresh database, and readers for what a run leaves behind.

#include "engine/MultiPeriod.h"
#include "tests/support/TestDb.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace att::test {

// Writes the engine's input tables.
class EngineData {
public:
    explicit EngineData(db::Connection& conn) : conn_(conn) {}

    void windows(const QString& inBefore, const QString& inAfter, const QString& outBefore, const QString& outAfter);
    void position(const QString& posId, const QString& department);
    // PosID as given; a null QString stores NULL.
    void employee(const QString& humanId, const QString& posId);
    // `times`: wRecordIN1, wRecordOUT1, wRecordIN2, ... (up to twelve, the rest empty).
    void schedule(const QString& posId, const QString& dayName, const QString& status, const QStringList& times);
    // The same schedule on all seven weekdays.
    void weekSchedule(const QString& posId, const QString& status, const QStringList& times);
    void holiday(const QString& dayKey);
    void punch(const QString& humanId, const QString& stamp, const QString& stat, const QString& process = "0");
    // A wDravole row as the records window may have left it.
    void dravole(const QString& humanId, const QString& dayKey, const QString& workStatus,
                 const QString& in1 = "", const QString& out1 = "");

private:
    db::Connection& conn_;
};

// Makes the database refuse the writes `event` ("INSERT" or "UPDATE") to `table` of the
// rows for which `condition` (an expression on NEW, e.g. "NEW.HumanID = 'E2'") holds, to
// test how failures are met. The trigger is att_refuse for inserts, att_refuse_update for
// updates.
inline void refuseWrites(db::Connection& conn, const QString& table, const QString& condition,
                         const QString& event)
{
    const QString name = event == QLatin1String("INSERT") ? QStringLiteral("att_refuse") : QStringLiteral("att_refuse_update");
    if (conn.dialect() == db::Dialect::MariaDB)
        conn.exec(QStringLiteral("CREATE TRIGGER %4 BEFORE %3 ON %1 FOR EACH ROW BEGIN IF %2 THEN "
                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END")
                      .arg(table, condition, event, name));
    else
        conn.exec(QStringLiteral("CREATE TRIGGER %4 BEFORE %3 ON %1 WHEN %2 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                      .arg(table, condition, event, name));
}

inline void refuseInserts(db::Connection& conn, const QString& table, const QString& condition)
{
    refuseWrites(conn, table, condition, QStringLiteral("INSERT"));
}

// One day record read back: statuses and the twelve slot times.
struct DayRow {
    QString dayName, dayStatus, workStatus, processed;
    QStringList times;
    // "1:07:55-12:02 2:12:58-17:05": the slots that hold a time.
    QString slotText() const;
};

std::vector<DayRow> readDay(db::Connection& conn, const QString& table, const QString& humanId, const QString& dayKey);
// Process of every punch, "stamp stat=process", sorted.
QStringList readMarks(db::Connection& conn);
// Every row of a table as text (columns in table order, sorted rows), for comparing.
QStringList readTable(db::Connection& conn, const QString& table);

// Database tests that run on every backend with both stores.
class RunTest : public ::testing::TestWithParam<std::tuple<Backend, engine::StoreKind>> {
protected:
    void SetUp() override;
    db::Connection& conn() { return db_->conn(); }
    engine::StoreKind store() const { return std::get<1>(GetParam()); }
    engine::RunResult run(const engine::Selection& selection, const QDate& first, const QDate& last,
                          engine::Calendar calendar = engine::Calendar::Christian);
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<EngineData> data_;
};

std::string runTestName(const ::testing::TestParamInfo<std::tuple<Backend, engine::StoreKind>>& info);

}  // namespace att::test

#define ATT_INSTANTIATE_RUN_TEST(Fixture)                                                           \
    INSTANTIATE_TEST_SUITE_P(Run, Fixture,                                                           \
                             ::testing::Combine(::testing::ValuesIn(att::test::backends()),          \
                                                ::testing::Values(att::engine::StoreKind::Bulk,     \
                                                                  att::engine::StoreKind::Query)), \
                             att::test::runTestName)
