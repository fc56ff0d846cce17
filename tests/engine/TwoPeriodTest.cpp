// The two-period run: the day's pairs from its punches and the following day's, and the
// rows it writes, on every backend with both stores.

#include "tests/engine/PeriodFixture.h"

#include "engine/DayKeys.h"

using namespace att;
using namespace att::engine;
using att::test::readDay;
using att::test::readMarks;
using namespace att::test;

namespace {

// emp is the expected slot text of the first day's wDravoleEmp row, as "period:start-end" pairs
// joined by spaces, with an empty side where no punch fills it. work is the expected wDravole work
// status, and cases without any IN set it to kAbsent.
struct Case {
    const char* name;
    Punches punches;
    const char* emp;  // slots of the first day's wDravoleEmp row
    QString work = QStringLiteral("ปกติ");
};

}  // namespace

// Instantiated by ATT_INSTANTIATE_RUN_TEST, so every scenario runs on each backend the fixture
// provides.
class TwoPeriodScenarios : public att::test::PeriodRunTest {};

TEST_P(TwoPeriodScenarios, RowsOfTheDay)
{
    // Punches dated 2566/01/03 belong to the following day. Trace of the case where the following
    // day's OUT replaces the day's own: the 17:00 OUT would close period 2, but the next morning's
    // OUTs at 06:00 and 07:00 come before that day's 08:00 IN. The later of them, 07:00, becomes
    // period 2's end, and the 12:00 OUT after 08:00 is not taken.
    const std::vector<Case> cases = {
        {"two periods",
         {{"2566/01/02 08:00:00", "IN"}, {"2566/01/02 12:00:00", "OUT"}, {"2566/01/02 13:00:00", "IN"},
          {"2566/01/02 17:05:00", "OUT"}},
         "1:08:00:00-12:00:00 2:13:00:00-17:05:00"},
        {"two IN punches in the same second open one period",
         {{"2566/01/02 08:00:00", "IN"}, {"2566/01/02 08:00:00", "IN"}, {"2566/01/02 17:00:00", "OUT"}},
         "1:08:00:00-17:00:00"},
        {"the second period opens at the last IN",
         {{"2566/01/02 08:00:00", "IN"}, {"2566/01/02 12:00:00", "OUT"}, {"2566/01/02 12:55:00", "IN"},
          {"2566/01/02 13:00:00", "IN"}, {"2566/01/02 17:00:00", "OUT"}},
         "1:08:00:00-12:00:00 2:13:00:00-17:00:00"},
        {"both OUT punches before the second IN: the later closes the first period",
         {{"2566/01/02 08:00:00", "IN"}, {"2566/01/02 12:00:00", "OUT"}, {"2566/01/02 12:30:00", "OUT"},
          {"2566/01/02 13:00:00", "IN"}},
         "1:08:00:00-12:30:00 2:13:00:00-"},
        {"OUT punches before the first IN are passed over",
         {{"2566/01/02 06:00:00", "OUT"}, {"2566/01/02 08:00:00", "IN"}, {"2566/01/02 17:00:00", "OUT"}},
         "1:08:00:00-17:00:00"},
        {"a day without IN takes no OUT", {{"2566/01/02 17:00:00", "OUT"}}, "", kAbsent},
        {"a night: the following morning's OUT before that day's first IN closes it",
         {{"2566/01/02 06:00:00", "OUT"}, {"2566/01/02 22:00:00", "IN"}, {"2566/01/03 06:05:00", "OUT"},
          {"2566/01/03 21:55:00", "IN"}},
         "1:22:00:00- 2:-06:05:00"},
        {"a following day without IN: its OUT closes the day",
         {{"2566/01/02 08:00:00", "IN"}, {"2566/01/03 10:00:00", "OUT"}}, "1:08:00:00- 2:-10:00:00"},
        {"the following day's OUT replaces the day's own second OUT",
         {{"2566/01/02 08:00:00", "IN"}, {"2566/01/02 12:00:00", "OUT"}, {"2566/01/02 13:00:00", "IN"},
          {"2566/01/02 17:00:00", "OUT"}, {"2566/01/03 06:00:00", "OUT"}, {"2566/01/03 07:00:00", "OUT"},
          {"2566/01/03 08:00:00", "IN"}, {"2566/01/03 12:00:00", "OUT"}},
         "1:08:00:00-12:00:00 2:13:00:00-07:00:00"},
        {"punch times that can't be read are passed over",
         {{"2566/01/02 08:0x:00", "IN"}, {"2566/01/02 09:00:00", "IN"}, {"2566/01/02 1x:00:00", "OUT"},
          {"2566/01/02 17:00:00", "OUT"}},
         "1:09:00:00-17:00:00"},
        {"a working day without punches", {}, "", kAbsent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh database for each case
        // A two-period week schedule, 08:00-12:00 and 13:00-17:00, under the working-day status
        // kWork.
        data_->weekSchedule("P1", kWork, {"08:00:00", "12:00:00", "13:00:00", "17:00:00"});
        addPunches(c.punches);
        // Read before the run so the last check can show the run leaves these marks exactly as
        // they were.
        const QStringList marks = readMarks(conn());

        const RunResult r = runTwo(kMonday, kMonday);
        ASSERT_TRUE(r.ok) << r.failure.toStdString();
        // Both tables must hold exactly one row for E1 on the first day, including the cases with
        // no punches or no IN.
        const auto emp = readDay(conn(), "wDravoleEmp", "E1", kDay1);
        const auto day = readDay(conn(), "wDravole", "E1", kDay1);
        ASSERT_EQ(emp.size(), 1u);
        ASSERT_EQ(day.size(), 1u);
        EXPECT_EQ(emp[0].slotText().toStdString(), c.emp);
        EXPECT_EQ(emp[0].workStatus, "");
        EXPECT_EQ(emp[0].processed, "");
        // wDravole holds the same periods in the shorter form shortSlots makes from the expected
        // text, e.g. 07:55:00 becomes 07:55, as the other test's "1:07:55-17:05" shows.
        EXPECT_EQ(day[0].slotText().toStdString(), shortSlots(c.emp));
        EXPECT_EQ(day[0].dayStatus, kWork);
        EXPECT_EQ(day[0].workStatus, c.work);
        EXPECT_EQ(day[0].processed, "1");
        // A single empty entry: the two-period run writes no overtime total for the day.
        EXPECT_EQ(totalOT("E1", kDay1), QStringList{""});
        EXPECT_EQ(readMarks(conn()), marks);
    }
}

ATT_INSTANTIATE_RUN_TEST(TwoPeriodScenarios);

class TwoPeriodRun : public att::test::PeriodRunTest {};

// Across the two days the run writes only Monday. The hand-set sick row and the older normal row
// are replaced by one normal row built from the 07:55 and 17:05 punches. Tuesday is counted as a
// day without a schedule, so its sick row stands and its 08:10 IN writes nothing.
TEST_P(TwoPeriodRun, ReplacesTheDaysRowsWhateverTheirStatus)
{
    // Monday has a row set by hand and an older duplicate; Tuesday's weekday has no
    // schedule row, so its row stays; no time windows are needed.
    data_->schedule("P1", weekdayName(2), kWork, {"08:00:00", "17:00:00"});
    conn().exec("DELETE FROM BetweenTime");
    data_->dravole("E1", kDay1, kSick);
    data_->dravole("E1", kDay1, kNormal, "01:00", "02:00");
    data_->punch("E1", kDay1 + " 07:55:00", "IN");
    data_->punch("E1", kDay1 + " 17:05:00", "OUT");
    data_->punch("E1", kDay2 + " 08:10:00", "IN");
    data_->dravole("E1", kDay2, kSick);

    // A two-day range: Monday gives the one written day, Tuesday the one day without a schedule.
    const RunResult r = runTwo(kMonday, kMonday.addDays(1));
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(r.daysWritten, 1);
    EXPECT_EQ(r.daysWithoutSchedule, 1);
    auto day = readDay(conn(), "wDravole", "E1", kDay1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].workStatus, kNormal);
    EXPECT_EQ(day[0].slotText(), "1:07:55-17:05");
    day = readDay(conn(), "wDravole", "E1", kDay2);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].dayStatus, kWork);
    EXPECT_EQ(day[0].workStatus, kSick);
    // The unscheduled day gets no wDravoleEmp row either, even though it has an IN punch.
    EXPECT_TRUE(readDay(conn(), "wDravoleEmp", "E1", kDay2).empty());
}

ATT_INSTANTIATE_RUN_TEST(TwoPeriodRun);
