// The one-period run with overtime: how punches fill the three slots and how the pairs
// and the overtime are resolved (without a database), then the run's rows on every
// backend with both stores.

#include "tests/engine/PeriodFixture.h"

#include "engine/DayKeys.h"

using namespace att;
using namespace att::engine;
using att::test::readDay;
using att::test::readMarks;
using att::test::readTable;
using namespace att::test;

namespace {

// Each test's default tolerances, one hour apiece, in the order the DayCase windows field uses: IN
// before, IN after, OUT before, OUT after.
const QStringList kHour = {"01:00", "01:00", "01:00", "01:00"};
// One working period, IN1 at 08:00:00 and OUT1 at 17:00:00, with no second period.
const QStringList kSlot1 = {"08:00:00", "17:00:00"};
// A first period and a second period from 17:30:00 to 20:00:00. The cases below resolve slot 2 of
// this schedule as the overtime period.
const QStringList kSlots12 = {"08:00:00", "17:00:00", "17:30:00", "20:00:00"};
// The second period ends at 23:30:00, so with a one-hour OUT tolerance its OUT can fall on the
// following day, up to 00:30:00.
const QStringList kLateSlot2 = {"08:00:00", "17:00:00", "17:30:00", "23:30:00"};

// Passes w[0] and w[1] as the IN row's before and after, and w[2] and w[3] as the OUT row's. It
// unwraps what LoadBetweenTime returns, so w must hold four entries.
TimeWindows windowsOf(const QStringList& w)
{
    return *LoadBetweenTime({{"IN", w[0], w[1]}, {"OUT", w[2], w[3]}});
}

// Joins the day key and each time with one space, for example kDay1 and "07:50:00" give "<kDay1>
// 07:50:00". An empty list of times gives no stamps.
QStringList stamps(const QString& dayKey, const QStringList& times)
{
    QStringList out;
    for (const QString& t : times)
        out << dayKey + QLatin1Char(' ') + t;
    return out;
}

// "IN1-OUT1 IN2-OUT2 IN3-OUT3", a pair without any time as "-".
QString pairsText(const std::array<QString, 6>& p)
{
    QStringList pairs;
    // Slot k has its IN at index 2k and its OUT at 2k+1. For {"07:50:00","16:40:00","","","",""}
    // the result is "07:50:00-16:40:00 - -".
    for (size_t k = 0; k < 3; ++k)
        pairs << p[2 * k] + QLatin1Char('-') + p[2 * k + 1];
    return pairs.join(QLatin1Char(' '));
}

// Describes one day for resolveOnePeriodDay: the schedule, the punches split by stat and by day,
// and the expected pairs text and overtime text.
struct DayCase {
    const char* name;
    QStringList schedule;  // IN1, OUT1, IN2, OUT2, IN3, OUT3; none: no schedule row
    // in and out are stamped with kDay1, and nextIn and nextOut with kDay2, the following day.
    QStringList in, out, nextIn, nextOut;
    const char* pairs;
    const char* overtime;
    QStringList windows = kHour;  // IN before, IN after, OUT before, OUT after
};

}  // namespace

// Runs resolveOnePeriodDay alone, with no database, over schedules, punches and tolerances built
// in memory.
TEST(OnePeriodDay, PairsAndOvertime)
{
    // Period 1 by day and period 3 overnight, with period 2 left blank. The night list below
    // schedules period 3 alone.
    const QStringList dayAndNight = {"08:00:00", "17:00:00", "", "", "22:00:00", "06:00:00"};
    const QStringList night = {"", "", "", "", "22:00:00", "06:00:00"};
    // A worked case: with kSlot1 and an OUT at 17:45:00, which lies inside 17:00:00 plus one hour,
    // slot 1 closes at the scheduled end and slot 2 runs from 17:00:00 to 17:45:00. That gives
    // overtime "00:45".
    const std::vector<DayCase> cases = {
        // One working period.
        {"an OUT before the scheduled end closes the only pair", kSlot1, {"07:50:00"}, {"16:40:00"}, {}, {},
         "07:50:00-16:40:00 - -", ""},
        {"an OUT after the scheduled end is overtime from the end", kSlot1, {"07:50:00"}, {"17:45:00"}, {}, {},
         "07:50:00-17:00:00 17:00:00-17:45:00 -", "00:45"},
        {"an OUT alone after the end", kSlot1, {}, {"17:20:00"}, {}, {}, "-17:00:00 17:00:00-17:20:00 -", "00:20"},
        {"an OUT alone before the end", kSlot1, {}, {"16:30:00"}, {}, {}, "-16:30:00 - -", ""},
        {"an IN alone", kSlot1, {"07:30:00"}, {}, {}, {}, "07:30:00- - -", ""},
        {"earliest IN and latest OUT of a slot", kSlot1, {"07:10:00", "07:40:00"}, {"17:05:00", "17:20:00"}, {}, {},
         "07:10:00-17:00:00 17:00:00-17:20:00 -", "00:20"},
        {"punches outside every window", kSlot1, {"12:00:00"}, {"12:30:00"}, {}, {}, "- - -", ""},
        // Window bounds count, whatever the punch before them left.
        {"the early bound, after a punch outside the window", kSlot1, {"06:30:00", "07:00:00"}, {}, {}, {},
         "07:00:00- - -", "", {"01:00", "00:30", "01:00", "01:00"}},
        {"the late bound", kSlot1, {"08:30:00"}, {}, {}, {}, "08:30:00- - -", "", {"01:00", "00:30", "01:00", "01:00"}},
        {"a minute past the late bound", kSlot1, {"08:31:00"}, {}, {}, {}, "- - -", "",
         {"01:00", "00:30", "01:00", "01:00"}},
        {"the OUT bounds", kSlot1, {}, {"16:00:00"}, {}, {}, "-16:00:00 - -", ""},
        {"the OUT's late bound", kSlot1, {}, {"18:00:00"}, {}, {}, "-17:00:00 17:00:00-18:00:00 -", "01:00"},
        {"a minute past the OUT's late bound", kSlot1, {}, {"18:01:00"}, {}, {}, "- - -", ""},
        // Overtime period.
        {"IN1 only: the schedule closes slot 1 and the overtime period", kSlots12, {"07:55:00", "17:35:00"}, {}, {},
         {}, "07:55:00-17:00:00 17:35:00-20:00:00 -", "02:25"},
        {"OUT1 only: the schedule opens slot 1", kSlots12, {"17:31:00"}, {"17:05:00"}, {}, {},
         "08:00:00-17:05:00 17:31:00-20:00:00 -", "02:29"},
        {"no slot-1 punch: leaving before the overtime's end is no overtime", kSlots12, {"17:25:00"},
         {"19:50:00"}, {}, {}, "17:25:00-20:00:00 20:00:00-19:50:00 -", ""},
        {"a same-day OUT after the overtime's end counts for no slot", kSlots12, {"07:55:00", "17:29:00"},
         {"17:01:00", "20:40:00"}, {}, {}, "07:55:00-17:01:00 17:29:00-20:00:00 -", "02:31"},
        {"the overtime's later OUT comes from the following day", kSlots12, {"07:55:00", "17:29:00"}, {"17:01:00"},
         {}, {"20:40:00"}, "07:55:00-17:01:00 17:29:00-20:40:00 -", "03:11"},
        {"a same-day and a following-day OUT compare by time of day", kLateSlot2, {"07:55:00", "17:29:00"},
         {"17:01:00", "23:20:00"}, {}, {"00:20:00"}, "07:55:00-17:01:00 17:29:00-23:20:00 -", "05:51"},
        {"overtime that ends after midnight", kLateSlot2, {"07:55:00", "17:58:00"}, {"17:02:00"}, {},
         {"00:20:00"}, "07:55:00-17:02:00 17:58:00-00:20:00 -", "06:22"},
        {"a scheduled overtime period that ends after midnight", {"08:00:00", "17:00:00", "20:00:00", "02:00:00"},
         {"07:55:00", "19:58:00"}, {"17:02:00"}, {}, {}, "07:55:00-17:02:00 19:58:00-02:00:00 -", "06:02"},
        // The third period.
        {"a day period and a night period", dayAndNight, {"07:58:00", "21:50:00"}, {"17:03:00"}, {},
         {"06:10:00"}, "07:58:00-17:03:00 - 21:50:00-06:10:00", ""},
        {"a night period alone", night, {"21:55:00"}, {}, {}, {"06:05:00"},
         "21:55:00-06:00:00 06:00:00-06:05:00 -", "00:05"},
        {"a following-day IN before the night period's start", night, {}, {}, {"20:30:00"}, {},
         "- - -", ""},
        // Days that match nothing.
        {"no schedule row", {}, {"07:55:00"}, {"17:00:00"}, {}, {}, "- - -", ""},
        {"a punch time that can't be read is passed over", kSlot1, {"07:5x:00", "07:58:00"}, {}, {}, {},
         "07:58:00- - -", ""},
        {"a scheduled time that can't be read voids the punches compared with it",
         {"08h00", "17:00:00", "17:30:00", "20:00:00"}, {"17:25:00"}, {"16:55:00"}, {}, {}, "-16:55:00 - -", ""},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScheduleRow schedule;
        // Even indexes fill in[] and odd indexes fill out[], at slot i/2. For example, index 4
        // goes to in[2] and index 5 to out[2].
        for (qsizetype i = 0; i < c.schedule.size(); ++i)
            (i % 2 ? schedule.out : schedule.in)[size_t(i / 2)] = c.schedule[i];
        // The four lists must follow DayPunches' order: same-day IN, same-day OUT, following-day
        // IN, following-day OUT.
        const DayPunches punches{stamps(kDay1, c.in), stamps(kDay1, c.out), stamps(kDay2, c.nextIn),
                                 stamps(kDay2, c.nextOut)};
        // An empty schedule list stands for a day with no schedule row and is passed as nullptr.
        // The "no schedule row" case then expects "- - -".
        const OnePeriodDay day =
            resolveOnePeriodDay(windowsOf(c.windows), c.schedule.isEmpty() ? nullptr : &schedule, punches);
        EXPECT_EQ(pairsText(day.pairs).toStdString(), c.pairs);
        EXPECT_EQ(day.overtime.toStdString(), c.overtime);
        // overtimePair must be true exactly when slot 2's IN and OUT, pairs[2] and pairs[3], both
        // hold a time.
        EXPECT_EQ(day.overtimePair, !day.pairs[2].isEmpty() && !day.pairs[3].isEmpty());
    }
}

// Tests overtimeOf on slot 2's pair alone. It returns nullopt when a time can't be read, and an
// empty string when there is no overtime.
TEST(OnePeriodDay, OvertimeOfTheSecondPair)
{
    // The second PairTime field is set to true only in cases that the comments describe as after
    // midnight.
    struct Case {
        PairTime in2, out2;
        std::optional<QString> overtime;
    };
    // Worked values: 17:25:40 to 19:50:10 is 2:24:30, which keeps whole minutes as "02:24". Equal
    // times give "", while a 30-second gap gives "00:00". 17:58:00 to a following-day 00:20:00 is
    // 6 hours 22 minutes, and HH:MM input is read as well.
    const Case cases[] = {
        {{"17:25:00"}, {"19:50:00"}, "02:25"},
        {{"17:25:40"}, {"19:50:10"}, "02:24"},  // whole minutes of the difference
        {{"17:00:00"}, {"17:00:00"}, ""},
        {{"17:00:00"}, {"17:00:30"}, "00:00"},
        {{"20:00:00"}, {"19:50:00"}, ""},  // left before the end on the same day
        {{"17:58:00"}, {"00:20:00", true}, "06:22"},
        {{"06:00:00", true}, {"05:50:00", true}, ""},  // both after midnight: left early
        {{"17:00:00"}, {"17:30:00", true}, "00:30"},
        {{"17:00:00"}, {"17:00:00", true}, ""},
        {{"17:00"}, {"18:15"}, "01:15"},
        {{"17h00"}, {"18:00:00"}, std::nullopt},
        {{""}, {"18:00:00"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.in2.text + " -> " + c.out2.text).toStdString());
        EXPECT_EQ(overtimeOf(c.in2, c.out2), c.overtime);
    }
}

// ---------------------------------------------------------------- the run

namespace {

// Holds the expected rows after a run. emp holds wDravoleEmp slot text with seconds, and day holds
// wDravole slot text without them. overtime is totalOT joined with '|'.
struct RunCase {
    const char* name;
    QStringList schedule;
    Punches punches;
    const char* emp;  // slots of the day's wDravoleEmp row
    const char* day;  // slots of the day's wDravole row
    const char* overtime;
    QString work = QStringLiteral("ปกติ");
    QStringList windows = kHour;
};

}  // namespace

class OnePeriodScenarios : public att::test::PeriodRunTest {};

TEST_P(OnePeriodScenarios, RowsOfTheDay)
{
    // For "an OUT after the end of the only period", the OUT tolerance after is 02:00. The
    // 18:30:00 OUT splits into 17:00:00 and 17:00:00-18:30:00 in wDravoleEmp, wDravole keeps only
    // slot 1, and overtime is 01:30.
    const std::vector<RunCase> cases = {
        {"an OUT in no window of slot 1 or of the overtime's same-day side", kSlots12,
         {{"2566/01/02 07:45:00", "IN"}, {"2566/01/02 20:05:00", "OUT"}}, "1:07:45:00-", "1:07:45-", ""},
        {"a day with a second pair: it becomes the overtime", kSlots12,
         {{"2566/01/02 07:45:00", "IN"}, {"2566/01/02 16:58:00", "OUT"}, {"2566/01/02 17:25:00", "IN"},
          {"2566/01/02 19:50:00", "OUT"}},
         "1:07:45:00-16:58:00 2:17:25:00-19:50:00", "1:07:45-16:58", "02:25"},
        {"an OUT after the end of the only period", kSlot1,
         {{"2566/01/02 07:50:00", "IN"}, {"2566/01/02 18:30:00", "OUT"}},
         "1:07:50:00-17:00:00 2:17:00:00-18:30:00", "1:07:50-17:00", "01:30", kNormal,
         {"01:00", "01:00", "01:00", "02:00"}},
        {"punches exactly on time with no tolerance", kSlot1,
         {{"2566/01/02 08:00:00", "IN"}, {"2566/01/02 17:00:00", "OUT"}},
         "1:08:00:00-17:00:00 2:17:00:00-17:00:00", "1:08:00-17:00", "", kNormal,
         {"00:00", "00:00", "00:00", "00:00"}},
        {"a following-day IN inside the night period's window", {"", "", "", "", "23:50:00", "08:00:00"},
         {{"2566/01/03 00:10:00", "IN"}}, "1:00:10:00-08:00:00 2:08:00:00-08:00:00", "1:00:10-08:00", "",
         kNormal, {"01:00", "00:30", "01:00", "01:00"}},
        {"a following-day IN outside it", {"", "", "", "", "23:00:00", "08:00:00"},
         {{"2566/01/03 00:10:00", "IN"}}, "", "", "", kAbsent, {"01:00", "00:30", "01:00", "01:00"}},
        {"overtime that ends after midnight", kLateSlot2,
         {{"2566/01/02 07:55:00", "IN"}, {"2566/01/02 17:02:00", "OUT"}, {"2566/01/02 17:58:00", "IN"},
          {"2566/01/03 00:20:00", "OUT"}},
         "1:07:55:00-17:02:00 2:17:58:00-00:20:00", "1:07:55-17:02", "06:22"},
        {"a working day without punches", kSlot1, {}, "", "", "", kAbsent},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh database, so no rows or marks carry over from the previous case.
        SetUp();  // a fresh database for each case
        data_->windows(c.windows[0], c.windows[1], c.windows[2], c.windows[3]);
        data_->weekSchedule("P1", kWork, c.schedule);
        // A wDravole row with the normal status already exists, which the run replaces with the
        // day's result.
        data_->dravole("E1", kDay1, kNormal, "01:00", "02:00");
        addPunches(c.punches);
        // Marks are read before the run. The check at the end requires the run to leave them
        // unchanged.
        const QStringList marks = readMarks(conn());

        const RunResult r = runOneOT(kMonday, kMonday);
        ASSERT_TRUE(r.ok) << r.failure.toStdString();
        EXPECT_EQ(r.daysWritten, 1);
        const auto emp = readDay(conn(), "wDravoleEmp", "E1", kDay1);
        const auto day = readDay(conn(), "wDravole", "E1", kDay1);
        ASSERT_EQ(emp.size(), 1u);
        ASSERT_EQ(day.size(), 1u);
        // The wDravoleEmp row carries only slots, with empty day status, work status and processed
        // flag. The wDravole row gets the day name, kWork and processed "1".
        EXPECT_EQ(emp[0].slotText().toStdString(), c.emp);
        EXPECT_EQ(emp[0].dayStatus, "");
        EXPECT_EQ(emp[0].workStatus, "");
        EXPECT_EQ(emp[0].processed, "");
        EXPECT_EQ(day[0].slotText().toStdString(), c.day);
        EXPECT_EQ(day[0].dayName, "วันจันทร์");
        EXPECT_EQ(day[0].dayStatus, kWork);
        EXPECT_EQ(day[0].workStatus, c.work);
        EXPECT_EQ(day[0].processed, "1");
        EXPECT_EQ(totalOT("E1", kDay1).join(QLatin1Char('|')).toStdString(), c.overtime);
        EXPECT_EQ(readMarks(conn()), marks);
    }
}

ATT_INSTANTIATE_RUN_TEST(OnePeriodScenarios);

// Every test of this fixture runs with one-hour tolerances on all four bounds.
class OnePeriodRun : public att::test::PeriodRunTest {
protected:
    void SetUp() override
    {
        PeriodRunTest::SetUp();
        data_->windows("01:00", "01:00", "01:00", "01:00");
    }
};

TEST_P(OnePeriodRun, ReplacesOnlyRowsWithTheEnginesStatus)
{
    data_->weekSchedule("P1", kWork, kSlot1);
    data_->dravole("E1", kDay1, kNormal, "01:00", "02:00");  // replaced
    // kDay2: no wDravole row, none is written
    data_->dravole("E1", kDay3, kSick);                      // set by hand: stays
    data_->dravole("E1", kDay4, kAbsent);                    // beside a row set by hand...
    data_->dravole("E1", kDay4, kSick);                      // ...both stay
    // Each of the four days gets an IN at 07:55:00 and an OUT at 16:50:00, with a different fourth
    // argument to punch for the IN and the OUT.
    for (const QString& k : {kDay1, kDay2, kDay3, kDay4}) {
        data_->punch("E1", k + " 07:55:00", "IN", "1");
        data_->punch("E1", k + " 16:50:00", "OUT", "0");
    }
    // Older per-employee rows: those in the range go, the one after it stays.
    conn().exec("INSERT INTO wDravoleEmp (wID, HumanID, wDate) VALUES (1, 'E1', ?), (1, 'E1', ?), (1, 'E1', ?)",
                {kDay1, kDay1, "2566/01/06"});
    // Taken after all inserts, so the comparison at the end covers only what the run itself
    // changes.
    const QStringList marks = readMarks(conn());

    // Runs Monday to Thursday. Four days are written even though kDay2 has no wDravole row.
    const RunResult r = runOneOT(kMonday, kMonday.addDays(3));
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(r.daysWritten, 4);
    // Exactly one wDravoleEmp row per day means the two older kDay1 rows were replaced, not added
    // to.
    for (const QString& k : {kDay1, kDay2, kDay3, kDay4}) {
        const auto emp = readDay(conn(), "wDravoleEmp", "E1", k);
        ASSERT_EQ(emp.size(), 1u) << k.toStdString();
        EXPECT_EQ(emp[0].slotText(), "1:07:55:00-16:50:00");
    }
    // The older row dated after the run's range is left in place.
    EXPECT_EQ(readDay(conn(), "wDravoleEmp", "E1", "2566/01/06").size(), 1u);

    auto day = readDay(conn(), "wDravole", "E1", kDay1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].slotText(), "1:07:55-16:50");
    // A day with no wDravole row beforehand still has none after the run.
    EXPECT_TRUE(readDay(conn(), "wDravole", "E1", kDay2).empty());
    day = readDay(conn(), "wDravole", "E1", kDay3);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].workStatus, kSick);
    // Both kDay4 rows stay: the kAbsent row sits beside one set by hand, and neither is replaced.
    EXPECT_EQ(readDay(conn(), "wDravole", "E1", kDay4).size(), 2u);
    EXPECT_EQ(readMarks(conn()), marks);
}

TEST_P(OnePeriodRun, DayStatuses)
{
    // Monday a holiday, Tuesday a scheduled day off.
    data_->weekSchedule("P1", kWork, kSlot1);
    // The row for weekdayName(3), the Tuesday per the comment above, becomes a scheduled day off.
    conn().exec("UPDATE wSetTimeEmp SET wDateStatus = ? WHERE wDateType = ?", {kOff, weekdayName(3)});
    // Monday, kDay1, is made a holiday.
    data_->holiday(kDay1);
    // Each of the two days gets a wDravole row with an empty status for the run to fill.
    for (const QString& k : {kDay1, kDay2})
        data_->dravole("E1", k, QString());
    data_->punch("E1", kDay1 + " 07:55:00", "IN");

    ASSERT_TRUE(runOneOT(kMonday, kMonday.addDays(1)).ok);
    struct Expect {
        QString key, dayStatus, workStatus, expected;
    };
    // Both days end with kOff and an empty work status. Monday still shows its lone IN as
    // "1:07:55-", and each day gets one wDravoleEmp row.
    for (const Expect& e : {Expect{kDay1, kOff, "", "1:07:55-"}, Expect{kDay2, kOff, "", ""}}) {
        SCOPED_TRACE(e.key.toStdString());
        const auto day = readDay(conn(), "wDravole", "E1", e.key);
        ASSERT_EQ(day.size(), 1u);
        EXPECT_EQ(day[0].dayStatus, e.dayStatus);
        EXPECT_EQ(day[0].workStatus, e.workStatus);
        EXPECT_EQ(day[0].slotText(), e.expected);
        EXPECT_EQ(readDay(conn(), "wDravoleEmp", "E1", e.key).size(), 1u);
    }
}

// Repeats every OnePeriodRun test across the parameters ATT_INSTANTIATE_RUN_TEST supplies.
ATT_INSTANTIATE_RUN_TEST(OnePeriodRun);
