#include "bench/engine/BenchData.h"

#include "engine/DayKeys.h"
#include "engine/RunStore.h"

#include <QVariantList>

#include <random>

namespace att::bench {

namespace {

const QString kWork = QStringLiteral("ทำงาน");
const QString kOff = QStringLiteral("วันหยุด");

struct PositionPlan {
    const char* id;
    const char* department;
    QStringList times;  // IN1, OUT1, IN2, OUT2
    bool weekends;      // works Saturday and Sunday too
};

const PositionPlan kPlans[] = {
    {"DAY2", "Office", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, false},
    {"SHOP", "Shop", {"09:00:00", "13:00:00", "14:00:00", "18:00:00"}, true},
    {"NIGHT", "Plant", {"18:00:00", "22:00:00", "23:00:00", "03:00:00"}, true},
    {"GRAVE", "Plant", {"22:00:00", "02:00:00", "02:30:00", "06:30:00"}, false},
};

// Rows of one table written in multi-row statements within the caller's transaction.
class RowWriter {
public:
    RowWriter(db::Connection& conn, QString table, QString columns, int width)
        : conn_(conn), table_(std::move(table)), columns_(std::move(columns)), width_(width)
    {
    }
    void add(const QVariantList& row)
    {
        values_ += row;
        if (++rows_ * width_ >= 900)
            flush();
    }
    void flush()
    {
        if (!rows_)
            return;
        QStringList tuples;
        for (int i = 0; i < rows_; ++i)
            tuples << QLatin1Char('(') + engine::placeholders(width_) + QLatin1Char(')');
        conn_.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table_, columns_, tuples.join(QLatin1Char(','))),
                   values_);
        values_.clear();
        rows_ = 0;
    }

private:
    db::Connection& conn_;
    QString table_, columns_;
    int width_;
    int rows_ = 0;
    QVariantList values_;
};

}  // namespace

BenchSize benchSize()
{
    if (qEnvironmentVariable("ATT_BENCH_SMOKE") == QLatin1String("1"))
        return {20, 7};
    return {1000, 31};
}

void fillBenchData(db::Connection& conn, const QDate& first, const BenchSize& size, unsigned seed)
{
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    db::Transaction t(conn);
    conn.exec(QStringLiteral("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES "
                             "('IN', '01:00', '00:30'), ('OUT', '01:00', '02:00')"));
    {
        RowWriter positions(conn, QStringLiteral("nPosition"), QStringLiteral("PosID, PositionName, DepartmentName, WorkID"), 4);
        RowWriter schedules(conn, QStringLiteral("wSetTimeEmp"),
                            QStringLiteral("wID, PosID, wDateType, wDateStatus, wRecordIN1, wRecordOUT1, wRecordIN2, "
                                           "wRecordOUT2, wRecordIN3, wRecordOUT3, wRecordIN4, wRecordOUT4, wRecordIN5, "
                                           "wRecordOUT5, wRecordIN6, wRecordOUT6, wTimeLate"),
                            17);
        for (const PositionPlan& p : kPlans) {
            positions.add({p.id, p.id, p.department, QStringLiteral("2")});
            for (int d = 1; d <= 7; ++d) {
                const bool weekend = d == 1 || d == 7;
                QVariantList row{1, p.id, engine::weekdayName(d), weekend && !p.weekends ? kOff : kWork};
                for (int i = 0; i < 12; ++i)
                    row << p.times.value(i, QStringLiteral(""));
                row << QStringLiteral("");
                schedules.add(row);
            }
        }
        positions.flush();
        schedules.flush();
    }
    conn.exec(QStringLiteral("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, ?, 'holiday'), (2, ?, 'holiday')"),
              {engine::dayKeyOf(first.addDays(size.days / 3)), engine::dayKeyOf(first.addDays(2 * size.days / 3))});

    RowWriter employees(conn, QStringLiteral("Employee"), QStringLiteral("HumanID, Name, PosID, WorkStatus"), 4);
    RowWriter punches(conn, QStringLiteral("tblTransaction"),
                      QStringLiteral("TerminalID, HumanID, StampDateTime, StampStat, Process, Upload"), 6);
    const int plans = int(std::size(kPlans));
    for (int e = 0; e < size.employees; ++e) {
        const QString id = QStringLiteral("E%1").arg(e + 1, 5, 10, QLatin1Char('0'));
        const PositionPlan& plan = kPlans[e % plans];
        employees.add({id, id, plan.id, QStringLiteral("1")});
        for (int day = 0; day < size.days; ++day) {
            const QDate date = first.addDays(day);
            const bool weekend = date.dayOfWeek() >= 6;
            if ((weekend && !plan.weekends) || pick(25) == 0)
                continue;  // a day off, or absent
            for (int k = 0; k < 4; ++k) {
                const int scheduled = *engine::readTimeOfDay(plan.times[k]);
                const bool in = k % 2 == 0;
                if (pick(40) == 0)
                    continue;  // a forgotten punch
                // IN a little early, OUT a little late, now and then the other way round.
                int at = scheduled + (in ? -1 : 1) * (pick(20) * 60 + pick(60));
                if (pick(15) == 0)
                    at = scheduled + (in ? 1 : -1) * pick(25) * 60;
                QDate stampDate = date;
                if (at < 0) {
                    at += 86400;
                    stampDate = date.addDays(-1);
                }
                // Times after midnight of an overnight schedule fall on the next day.
                if (at >= 86400 || (k > 0 && scheduled < *engine::readTimeOfDay(plan.times[0])))
                    stampDate = date.addDays(1);
                at %= 86400;
                const QString stamp = engine::dayKeyOf(stampDate) + QLatin1Char(' ') + engine::timeText(at);
                const QVariantList row{QStringLiteral("T1"), id, stamp, in ? QStringLiteral("IN") : QStringLiteral("OUT"),
                                       QStringLiteral("0"), QStringLiteral("1")};
                punches.add(row);
                if (pick(50) == 0)
                    punches.add(row);  // the terminal sent it twice
            }
        }
    }
    employees.flush();
    punches.flush();
    t.commit();
}

}  // namespace att::bench
