// Both stores on the same seeded random data: every row and every Process mark must
// come out the same. The data mixes one-, two-, three- and six-period schedules,
// overnight slots (one and two a day, and one ending just after midnight), a night whose
// second period starts after midnight, weekdays
// without a schedule, repeated schedule rows, holidays, duplicate and stray punches,
// stamps that can't be read, hand-set and older day records, employees without a
// position row or a PosID, employee codes with quotes, backslashes and tabs.

#include "tests/engine/EngineFixture.h"

#include "engine/DayKeys.h"
#include "engine/OnePeriod.h"
#include "engine/TwoPeriod.h"

#include <algorithm>
#include <optional>
#include <random>

using namespace att;
using namespace att::engine;

namespace {

struct Template {
    QString status;
    QStringList times;
};

class RandomData {
public:
    // `employees` employees; with `busyEmployee`, the first of them punches all day long
    // (over a hundred punches a day).
    RandomData(db::Connection& conn, unsigned seed, int employees = 30, bool busyEmployee = false)
        : conn_(conn), data_(conn), rng_(seed), employees_(employees), busyEmployee_(busyEmployee)
    {
    }

    void fill(const QDate& first, const QDate& last)
    {
        db::Transaction t(conn_);
        const QStringList windowSets[] = {
            {"01:00", "00:30", "01:00", "01:00"},
            {"00:30", "00:15", "00:15", "02:00"},
            {"02:00", "01:00", "01:00", "00:30"},
        };
        const QStringList& w = windowSets[pick(3)];
        data_.windows(w[0], w[1], w[2], w[3]);

        const std::vector<Template> templates = {
            {"ทำงาน", {"08:00:00", "17:00:00"}},
            {"ทำงาน", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}},
            {"ทำงาน", {"22:00:00", "06:00:00"}},
            {"ทำงาน", {"08:00:00", "12:00:00", "13:00:00", "17:00:00", "18:00:00", "21:00:00"}},
            {"ทำงาน", {"20:00:00", "02:00:00", "23:00:00", "05:00:00"}},
            {"ทำงาน", {"16:30:00", "00:30:00"}},
            {"ทำงาน", {"22:00:00", "02:00:00", "02:30:00", "06:30:00"}},
            {"ทำงาน", {"06:00:00", "07:00:00", "08:00:00", "09:00:00", "10:00:00", "11:00:00", "12:00:00",
                       "13:00:00", "14:00:00", "15:00:00", "16:00:00", "17:00:00"}},
            {"ทำงาน", {"07:00:00", "11:00:00", "12:00:00", "16:00:00", "", "", "18:00:00", "20:00:00"}},
            {"ทำงาน", {"08:00", "17:00"}},
            {"วันหยุด", {"08:00:00", "17:00:00"}},
            {"", {"09:00:00", "18:00:00"}},
            {"ทำงาน", {"08:00:00", "bad"}},
        };
        const QStringList positions = {"P1", "P2", "P3", "P4", "P5", "P6", "P9"};
        for (const QString& p : positions) {
            if (p != "P9")
                data_.position(p, QStringLiteral("D%1").arg(pick(2) + 1));
            for (int d = 1; d <= 7; ++d) {
                if (pick(10) == 0)
                    continue;  // no schedule on this weekday
                size_t pickT = pick(10) < 8 ? size_t(pick(8)) : size_t(pick(int(templates.size())));
                data_.schedule(p, weekdayName(d), templates[pickT].status, templates[pickT].times);
                if (pick(15) == 0) {  // a second row for the weekday: the first one counts
                    const size_t t2 = size_t(pick(int(templates.size())));
                    data_.schedule(p, weekdayName(d), templates[t2].status, templates[t2].times);
                }
            }
        }
        for (QDate d = first; d <= last; d = d.addDays(1))
            if (pick(8) == 0)
                data_.holiday(dayKeyOf(d));

        const int employees = employees_;
        for (int e = 1; e <= employees; ++e) {
            QString id = QStringLiteral("E%1").arg(e, 3, 10, QLatin1Char('0'));
            if (e % 10 == 5)
                id += QStringLiteral(" \"q\\\tข");  // characters a list of texts must escape
            data_.employee(id, e == employees ? QString() : positions[pick(int(positions.size()))]);
            for (QDate d = first.addDays(-1); d <= last.addDays(2); d = d.addDays(1))
                punchesOfDay(id, d, templates[size_t(pick(8))]);
            for (QDate d = first; d <= last; d = d.addDays(1)) {
                const int r = pick(12);
                if (r == 0)
                    data_.dravole(id, dayKeyOf(d), "ลาป่วย");
                else if (r == 1)
                    data_.dravole(id, dayKeyOf(d), "ปกติ", "01:00", "02:00");
                else if (r == 2) {
                    data_.dravole(id, dayKeyOf(d), "ขาดงาน");
                    data_.dravole(id, dayKeyOf(d), pick(2) ? "สัมมนา" : "");
                } else if (r == 3)
                    conn_.exec("INSERT INTO wDravoleEmp (wID, HumanID, wDate, wRecordIN1) VALUES (1, ?, ?, 'old')",
                               {id, dayKeyOf(d)});
            }
        }
        if (busyEmployee_) {
            for (QDate d = first; d <= last; d = d.addDays(1))
                for (int i = 0; i < 130; ++i)
                    data_.punch("E001", dayKeyOf(d) + QLatin1Char(' ') + timeText(i * 660 + pick(60)), i % 2 ? "OUT" : "IN");
        }
        t.commit();
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Punches around the scheduled times of a template: some late, some early, some
    // missing, some twice, some of the wrong direction, a few that can't be read.
    void punchesOfDay(const QString& id, const QDate& day, const Template& t)
    {
        const QString key = dayKeyOf(day);
        const QString nextKey = dayKeyOf(day.addDays(1));
        std::optional<int> latestIn;
        bool afterMidnight = false;  // the slots from here on start after midnight
        for (int i = 0; i + 1 < t.times.size(); i += 2) {
            const auto in = readTimeOfDay(t.times[i]);
            const auto out = readTimeOfDay(t.times[i + 1]);
            if (!in || !out)
                continue;
            afterMidnight = afterMidnight || (latestIn && *in < *latestIn);
            latestIn = std::max(latestIn.value_or(*in), *in);
            for (int side = 0; side < 2; ++side) {
                if (pick(6) == 0)
                    continue;
                const int base = side == 0 ? *in : *out;
                int at = base + (pick(181) - 90) * 60 + pick(60);
                QString k = afterMidnight ? nextKey : key;
                if (side == 1 && *out < *in)
                    k = nextKey;  // an overnight OUT lands on the next morning
                if (at < 0 || at >= 86400)
                    continue;
                QString stat = side == 0 ? QStringLiteral("IN") : QStringLiteral("OUT");
                if (pick(20) == 0)
                    stat = side == 0 ? QStringLiteral("OUT") : QStringLiteral("IN");
                QString stamp = k + QLatin1Char(' ') + timeText(at);
                if (pick(120) == 0)
                    stamp = k + QStringLiteral(" 7:") + timeText(at).mid(3);
                const QString process = pick(3) == 0 ? QStringLiteral("1") : QStringLiteral("0");
                data_.punch(id, stamp, stat, process);
                if (pick(10) == 0)
                    data_.punch(id, stamp, stat, process);  // a duplicate
                if (pick(8) == 0)  // a second punch a few minutes later
                    data_.punch(id, k + QLatin1Char(' ') + timeText(std::min(at + pick(300) + 1, 86399)), stat);
            }
        }
        if (pick(15) == 0)  // a stray punch at any time
            data_.punch(id, key + QLatin1Char(' ') + timeText(pick(86400)), pick(2) ? "IN" : "OUT");
    }

    db::Connection& conn_;
    test::EngineData data_;
    std::mt19937 rng_;
    int employees_;
    bool busyEmployee_;
};

class Differential : public ::testing::TestWithParam<test::Backend> {};

QStringList everything(db::Connection& conn)
{
    return test::readTable(conn, "wDravoleEmp") + QStringList{"--"} + test::readTable(conn, "wDravole") +
           QStringList{"--"} + test::readTable(conn, "tblTransaction");
}

// Every row of the two databases, compared one by one.
void expectSameRows(db::Connection& bulkConn, db::Connection& queryConn)
{
    const QStringList bulk = everything(bulkConn);
    const QStringList query = everything(queryConn);
    ASSERT_EQ(bulk.size(), query.size());
    for (qsizetype i = 0; i < bulk.size(); ++i)
        ASSERT_EQ(bulk[i], query[i]) << "row " << i;
}

}  // namespace

TEST_P(Differential, BothStoresWriteTheSameRowsAndMarks)
{
    const QDate first(2023, 1, 25);  // across a month end
    const QDate last(2023, 2, 7);
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        test::TestDb bulkDb(GetParam());
        test::TestDb queryDb(GetParam());
        RandomData(bulkDb.conn(), seed).fill(first.addDays(-3), last.addDays(3));
        RandomData(queryDb.conn(), seed).fill(first.addDays(-3), last.addDays(3));
        ASSERT_EQ(everything(bulkDb.conn()), everything(queryDb.conn()));

        // A run, then a second one over an overlapping range that starts earlier.
        const std::pair<QDate, QDate> ranges[] = {{first, last}, {first.addDays(-2), first.addDays(5)}};
        int employeeDays = 0;
        for (const auto& [from, to] : ranges) {
            const RunResult b = runMultiPeriod(bulkDb.conn(), Selection::all(), from, to, Calendar::Christian, {},
                                               StoreKind::Bulk);
            const RunResult q = runMultiPeriod(queryDb.conn(), Selection::all(), from, to, Calendar::Christian,
                                               {}, StoreKind::Query);
            ASSERT_TRUE(b.ok) << b.failure.toStdString();
            ASSERT_TRUE(q.ok) << q.failure.toStdString();
            EXPECT_EQ(b.daysWritten, q.daysWritten);
            EXPECT_EQ(b.daysWithoutSchedule, q.daysWithoutSchedule);
            EXPECT_EQ(b.skipped, q.skipped);
            EXPECT_LT(b.statements, q.statements);
            employeeDays += b.daysWritten;
            ASSERT_NO_FATAL_FAILURE(expectSameRows(bulkDb.conn(), queryDb.conn()));
        }
        EXPECT_GT(employeeDays, 300);
    }
}

// More employees than the bulk store reads at a time, and one whose punches are more
// than one statement can mark.
TEST_P(Differential, AcrossTheBulkStoresBlocksAndChunks)
{
    const QDate first(2023, 1, 30);
    const QDate last(2023, 2, 5);
    test::TestDb bulkDb(GetParam());
    test::TestDb queryDb(GetParam());
    RandomData(bulkDb.conn(), 6, 110, true).fill(first.addDays(-1), last.addDays(1));
    RandomData(queryDb.conn(), 6, 110, true).fill(first.addDays(-1), last.addDays(1));
    ASSERT_GT(bulkDb.conn().scalar("SELECT COUNT(*) FROM tblTransaction WHERE HumanID = 'E001'").toInt(), 1000);
    const RunResult b =
        runMultiPeriod(bulkDb.conn(), Selection::all(), first, last, Calendar::Christian, {}, StoreKind::Bulk);
    const RunResult q =
        runMultiPeriod(queryDb.conn(), Selection::all(), first, last, Calendar::Christian, {}, StoreKind::Query);
    ASSERT_TRUE(b.ok) << b.failure.toStdString();
    ASSERT_TRUE(q.ok) << q.failure.toStdString();
    EXPECT_EQ(b.employees, 110);
    EXPECT_EQ(b.daysWritten, q.daysWritten);
    ASSERT_NO_FATAL_FAILURE(expectSameRows(bulkDb.conn(), queryDb.conn()));
}

// The one-period run with overtime and the two-period run: the same rows with both
// stores, and not one Process mark changed.
TEST_P(Differential, OneAndTwoPeriodRunsWriteTheSameRowsWithBothStores)
{
    const QDate first(2023, 1, 25);
    const QDate last(2023, 2, 7);
    using Run = RunResult (*)(db::Connection&, const Selection&, const QDate&, const QDate&, const RunProgress&,
                              StoreKind);
    const std::pair<const char*, Run> runs[] = {{"one period with overtime", ProcessOnePeriodOT},
                                                {"two periods", ProcessTwoPeriods}};
    for (const auto& [name, process] : runs) {
        for (unsigned seed : {4u, 5u}) {
            SCOPED_TRACE(std::string(name) + ", seed " + std::to_string(seed));
            test::TestDb bulkDb(GetParam());
            test::TestDb queryDb(GetParam());
            RandomData(bulkDb.conn(), seed).fill(first.addDays(-3), last.addDays(3));
            RandomData(queryDb.conn(), seed).fill(first.addDays(-3), last.addDays(3));
            const QStringList marks = test::readMarks(bulkDb.conn());
            const std::pair<QDate, QDate> ranges[] = {{first, last}, {first.addDays(-2), first.addDays(5)}};
            for (const auto& [from, to] : ranges) {
                const RunResult b = process(bulkDb.conn(), Selection::all(), from, to, {}, StoreKind::Bulk);
                const RunResult q = process(queryDb.conn(), Selection::all(), from, to, {}, StoreKind::Query);
                ASSERT_TRUE(b.ok) << b.failure.toStdString();
                ASSERT_TRUE(q.ok) << q.failure.toStdString();
                EXPECT_EQ(b.daysWritten, q.daysWritten);
                EXPECT_GT(b.daysWritten, 0);
                EXPECT_LT(b.statements, q.statements);
                ASSERT_NO_FATAL_FAILURE(expectSameRows(bulkDb.conn(), queryDb.conn()));
            }
            EXPECT_EQ(test::readMarks(bulkDb.conn()), marks);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Db, Differential, ::testing::ValuesIn(test::backends()),
                         [](const auto& p) { return test::backendName(p.param); });
