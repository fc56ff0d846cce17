#pragma once
// Database tests of the one-period and the two-period runs: one employee E1 of position
// P1 (department D1), on every backend and with both stores.

#include "tests/engine/EngineFixture.h"

#include "engine/OnePeriod.h"
#include "engine/TwoPeriod.h"

#include <QRegularExpression>

#include <string>
#include <utility>
#include <vector>

namespace att::test {

inline const QString kWork = QStringLiteral("ทำงาน");
inline const QString kOff = QStringLiteral("วันหยุด");
inline const QString kNormal = QStringLiteral("ปกติ");
inline const QString kAbsent = QStringLiteral("ขาดงาน");
inline const QString kSick = QStringLiteral("ลาป่วย");

// Monday 2 January 2023 and the days after it.
inline const QDate kMonday(2023, 1, 2);
inline const QString kDay1 = QStringLiteral("2566/01/02");
inline const QString kDay2 = QStringLiteral("2566/01/03");
inline const QString kDay3 = QStringLiteral("2566/01/04");
inline const QString kDay4 = QStringLiteral("2566/01/05");

// The slot times of a day-record row as text, "hh:mm:ss" cut to "hh:mm".
inline std::string shortSlots(const char* times)
{
    static const QRegularExpression seconds(QStringLiteral(R"((\d\d:\d\d):\d\d)"));
    return QString::fromUtf8(times).replace(seconds, QStringLiteral("\\1")).toStdString();
}

using Punches = std::vector<std::pair<const char*, const char*>>;  // stamp, status

class PeriodRunTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        data_->position("P1", "D1");
        data_->employee("E1", "P1");
    }
    // Punches of E1, every second one already marked '1'.
    void addPunches(const Punches& punches)
    {
        int n = 0;
        for (const auto& [stamp, stat] : punches)
            data_->punch("E1", stamp, stat, n++ % 2 ? "1" : "0");
    }
    engine::RunResult runOneOT(const QDate& first, const QDate& last)
    {
        return engine::ProcessOnePeriodOT(conn(), engine::Selection::all(), first, last, {}, store());
    }
    engine::RunResult runTwo(const QDate& first, const QDate& last)
    {
        return engine::ProcessTwoPeriods(conn(), engine::Selection::all(), first, last, {}, store());
    }
    // wTotalOT of the employee's wDravole rows of the day.
    QStringList totalOT(const QString& humanId, const QString& dayKey)
    {
        QStringList out;
        for (const auto& r : conn().rows("SELECT wTotalOT FROM wDravole WHERE HumanID = ? AND wDate = ?",
                                         {humanId, dayKey}))
            out << r[0].toString();
        return out;
    }
};

}  // namespace att::test
