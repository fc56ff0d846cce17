// Era conversions, day keys, weekday names and minute counts, on both system calendars.

#include "engine/Calendar.h"
#include "engine/DayKeys.h"
#include "shared/settings/RegEdit.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace att::engine;

namespace {

std::string s(const std::optional<QString>& v)
{
    return v ? v->toStdString() : std::string("<failure>");
}

}  // namespace

TEST(DayKeys, BuddhistYearByTheEraRule)
{
    EXPECT_EQ(ToBuddhistYear(2023), "2566");
    EXPECT_EQ(ToBuddhistYear(2500), "3043");
    EXPECT_EQ(ToBuddhistYear(2501), "2501");
    EXPECT_EQ(ToBuddhistYear(2566), "2566");
}

struct CalendarCase {
    Calendar calendar;
    int year;
    const char* systemYear;
};

class SystemYear : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(SystemYear, FollowsTheCalendar)
{
    const auto& c = GetParam();
    EXPECT_EQ(ToSystemYear(c.year, c.calendar), c.systemYear);
    CalendarScope scope(c.calendar);
    EXPECT_EQ(ToSystemYear(c.year), c.systemYear);
}

INSTANTIATE_TEST_SUITE_P(Both, SystemYear,
                         ::testing::Values(CalendarCase{Calendar::Christian, 2566, "2023"},
                                           CalendarCase{Calendar::Christian, 2023, "2023"},
                                           CalendarCase{Calendar::Buddhist, 2023, "2566"},
                                           CalendarCase{Calendar::Buddhist, 2566, "2566"}));

TEST(DayKeys, PositionConversionsOnBothCalendars)
{
    EXPECT_EQ(s(YmdToSystemYmd("2566/01/05", Calendar::Christian)), "2023/01/05");
    EXPECT_EQ(s(YmdToSystemDmy("2566/01/05", Calendar::Christian)), "05/01/2023");
    EXPECT_EQ(s(DmyToSystemDmy("05/01/2566", Calendar::Christian)), "05/01/2023");
    EXPECT_EQ(s(YmdToSystemYmd("2566/01/05", Calendar::Buddhist)), "2566/01/05");
    EXPECT_EQ(s(YmdToSystemDmy("2566/01/05", Calendar::Buddhist)), "05/01/2566");
    EXPECT_EQ(s(DmyToSystemDmy("05/01/2566", Calendar::Buddhist)), "05/01/2566");
    // Cut by position: a year that is not a number fails only where it is computed with.
    EXPECT_FALSE(YmdToSystemYmd("abcd/01/05", Calendar::Christian));
    EXPECT_EQ(s(YmdToSystemYmd("abcd/01/05", Calendar::Buddhist)), "abcd/01/05");
}

TEST(DayKeys, FormatDateReadsDayKeysAndShownDates)
{
    EXPECT_EQ(s(FormatDateBE("2023/01/05")), "2566/01/05");
    EXPECT_EQ(s(FormatDateBE("05/01/2023")), "2566/01/05");
    EXPECT_EQ(s(FormatDateBE("2023-1-5")), "2566/01/05");
    EXPECT_EQ(s(FormatDateBE("2566/01/05")), "2566/01/05");
    EXPECT_EQ(s(FormatDateBE("")), "");
    EXPECT_EQ(s(FormatDateCE("2566/01/05")), "2023/01/05");
    EXPECT_EQ(s(FormatDateCE("2023/01/05")), "2023/01/05");
    EXPECT_EQ(s(FormatDateSys("2566/01/05", Calendar::Christian)), "2023/01/05");
    EXPECT_EQ(s(FormatDateSys("2023/01/05", Calendar::Buddhist)), "2566/01/05");
    EXPECT_EQ(s(FormatDateSys("", Calendar::Buddhist)), "");
    // A Buddhist leap day is read as the Christian date it stands for.
    EXPECT_EQ(s(FormatDateCE("29/02/2567")), "2024/02/29");
    for (const char* bad : {"31/02/2023", "2023/13/01", "yesterday", "05-01"})
        EXPECT_FALSE(FormatDateBE(bad)) << bad;
}

TEST(DayKeys, CalendarSettingIsReadFromTheRegistry)
{
    setSystemCalendarOverride(std::nullopt);
    att::settings::RegWritePath(kCalendarSetting, "buddhist");
    EXPECT_EQ(systemCalendar(), Calendar::Buddhist);
    att::settings::RegWritePath(kCalendarSetting, "Christian");
    EXPECT_EQ(systemCalendar(), Calendar::Christian);
    att::settings::RegWritePath(kCalendarSetting, "lunar");
    EXPECT_EQ(systemCalendar(), Calendar::Christian);
    att::settings::RegDeletePath(kCalendarSetting);
    EXPECT_EQ(systemCalendar(), Calendar::Christian);
    att::settings::RegWritePath(kCalendarSetting, "buddhist");
    {
        CalendarScope scope(Calendar::Christian);
        EXPECT_EQ(systemCalendar(), Calendar::Christian);
    }
    EXPECT_EQ(systemCalendar(), Calendar::Buddhist);
    att::settings::RegDeletePath(kCalendarSetting);
}

TEST(DayKeys, WeekdayNames)
{
    EXPECT_EQ(DayNameOf(QDate(2023, 1, 1)), "วันอาทิตย์");  // a Sunday
    EXPECT_EQ(DayNameOf(QDate(2023, 1, 5)), "วันพฤหัสบดี");
    EXPECT_EQ(DayNameOf(QDate(2023, 1, 7)), "วันเสาร์");
    EXPECT_EQ(DayNameOf(QDate(2023, 1, 2)), "วันจันทร์");
}

TEST(DayKeys, KeysStepOverMonthAndYearEnds)
{
    EXPECT_EQ(dayKeyOf(QDate(2023, 1, 5)), "2566/01/05");
    EXPECT_EQ(nextDayKey("2566/01/31"), "2566/02/01");
    EXPECT_EQ(nextDayKey("2566/12/31"), "2567/01/01");
    EXPECT_EQ(nextDayKey("2567/02/28"), "2567/02/29");  // 2024 is a leap year
    EXPECT_EQ(nextDayKey("2566/02/28"), "2566/03/01");
    EXPECT_EQ(dateOfDayKey("2566/01/05"), QDate(2023, 1, 5));
    // By the era rule a written year up to 2500 is a Christian year.
    EXPECT_EQ(dateOfDayKey("2500/01/05"), QDate(2500, 1, 5));
    EXPECT_EQ(dateOfDayKey("2501/01/05"), QDate(1958, 1, 5));
    EXPECT_FALSE(dateOfDayKey("2566/1/5"));
    EXPECT_EQ(nextDayKey("junk"), "");
}

// The years whose days the keys hold: written 1958-2499 (Christian) or 2501-3042
// (Buddhist); 2500 and the rest are not, so a run or a report never starts on them.
TEST(DayKeys, KeyedYearsAndDates)
{
    struct Case {
        int written;
        std::optional<int> christian;
    };
    const Case cases[] = {
        {1, std::nullopt},    {1957, std::nullopt}, {1958, 1958},         {2026, 2026},
        {2499, 2499},         {2500, std::nullopt}, {2501, 1958},         {2569, 2026},
        {3042, 2499},         {3043, std::nullopt}, {4000, std::nullopt}, {9999, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(keyedYear(c.written), c.christian);
        const auto date = keyedDate(c.written, 12, 31);
        EXPECT_EQ(date, c.christian ? std::optional<QDate>(QDate(*c.christian, 12, 31)) : std::nullopt);
        if (c.written <= 9999)
            EXPECT_EQ(keyedDate(QDate(c.written, 12, 31)), date);
        if (date)  // the key stands for the day and no other
            EXPECT_EQ(dateOfDayKey(dayKeyOf(*date)), date);
    }
    // The day is checked in the Christian year: 2567 is 2024, a leap year; 2566 is not.
    EXPECT_EQ(keyedDate(2567, 2, 29), QDate(2024, 2, 29));
    EXPECT_FALSE(keyedDate(2566, 2, 29));
    EXPECT_FALSE(keyedDate(2026, 13, 1));
    EXPECT_FALSE(keyedDate(QDate()));
}

// A punch stamp is let into the attendance database only when a run can read its day.
TEST(DayKeys, KeyedStampsAreTheStampsOfDaysTheKeysHold)
{
    struct Case {
        const char* stamp;
        std::optional<QDate> day;
    };
    const Case cases[] = {
        {"2501/01/01 00:00:00", QDate(1958, 1, 1)},   {"3042/12/31 23:59:59", QDate(2499, 12, 31)},
        {"2569/02/29 08:00:00", std::nullopt},        {"2567/02/29 08:00:00", QDate(2024, 2, 29)},
        {"2500/12/31 08:00:00", std::nullopt},        {"3043/01/01 08:00:00", std::nullopt},
        {"3043/12/31 08:00:00", std::nullopt},        {"0544/01/01 08:00:00", std::nullopt},  // the year 1
        {"2026/01/01 08:00:00", std::nullopt},        {"2443/01/01 08:00:00", std::nullopt},  // 1900
        {"2569/1/1 08:00:00", std::nullopt},          {"", std::nullopt},
        {"junk", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(isKeyedStamp(c.stamp), c.day.has_value());
        EXPECT_EQ(keyedDayOfKey(QString(c.stamp).left(10)), c.day);
    }
}

// Walks over keys end whatever their ends, and give the days between them.
TEST(DayKeys, WalksBetweenKeysAlwaysEnd)
{
    struct Case {
        const char* first;
        const char* last;
        QStringList keys;
    };
    const Case cases[] = {
        {"2566/12/30", "2567/01/02", {"2566/12/30", "2566/12/31", "2567/01/01", "2567/01/02"}},
        {"2567/02/28", "2567/03/01", {"2567/02/28", "2567/02/29", "2567/03/01"}},
        {"2566/01/05", "2566/01/05", {"2566/01/05"}},  // equal ends: one day
        {"2566/01/05", "2566/01/04", {}},              // reversed
        {"2501/01/01", "2501/01/02", {"2501/01/01", "2501/01/02"}},  // the first days held
        {"3042/12/30", "3042/12/31", {"3042/12/30", "3042/12/31"}},  // the last days held
        // Out of range: the days after 3042/12/31 (2499) and keys read as Christian years.
        {"3042/12/31", "3043/01/01", {}},
        {"3043/12/31", "3043/12/31", {}},
        {"3043/12/31", "9999/12/31", {}},
        {"2500/12/30", "2501/01/02", {}},
        {"2000/01/01", "2000/01/03", {}},
        {"1957/12/31", "2566/01/01", {}},
        // Malformed.
        {"", "2566/01/01", {}},
        {"2566/01/01", "", {}},
        {"junk", "2566/01/01", {}},
        {"2566/1/5", "2566/01/06", {}},
        {"2566/02/30", "2566/03/01", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " .. " + c.last);
        EXPECT_EQ(dayKeysBetween(c.first, c.last), c.keys);
    }
    // The whole of the days held, in order.
    const QStringList all = dayKeysBetween("2501/01/01", "3042/12/31");
    EXPECT_EQ(all.size(), QDate(1958, 1, 1).daysTo(QDate(2499, 12, 31)) + 1);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

struct MinutesCase {
    const char* a;
    const char* b;
    int between;
    int diff;
};

class Minutes : public ::testing::TestWithParam<MinutesCase> {};

TEST_P(Minutes, CountForwardOverMidnight)
{
    const auto& c = GetParam();
    EXPECT_EQ(MinutesBetween(c.a, c.b).value_or(-1), c.between) << c.a << " " << c.b;
    EXPECT_EQ(TimeDiffMinutes(c.a, c.b).value_or(-1), c.diff) << c.a << " " << c.b;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Minutes,
    ::testing::Values(MinutesCase{"22:00", "06:00", 480, 480}, MinutesCase{"08:00", "17:30", 570, 570},
                      MinutesCase{"08:00", "08:00", 1440, 1440},
                      // "24" is read as "00": for B only in MinutesBetween, for both in TimeDiffMinutes.
                      MinutesCase{"24:00", "00:30", -1, 30}, MinutesCase{"23:00", "24:00", 60, 60},
                      // Seconds are dropped from the count but decide the order.
                      MinutesCase{"08:00:59", "08:01:00", 1, 1}, MinutesCase{"08:00:10", "08:00:50", 0, 0},
                      MinutesCase{"08:00:50", "08:00:10", 1440, 1440}, MinutesCase{"x", "08:00", -1, -1}));

TEST(DayKeys, TimeReading)
{
    EXPECT_EQ(readTimeOfDay("08:00").value_or(-1), 8 * 3600);
    EXPECT_EQ(readTimeOfDay(" 8:05:09 ").value_or(-1), 8 * 3600 + 5 * 60 + 9);
    for (const char* bad : {"", "99:99", "24:00", "__:__", "08:60", "8", "08:00:00:00"})
        EXPECT_FALSE(readTimeOfDay(bad)) << bad;
    EXPECT_TRUE(readPunchTime("23:59:59"));
    for (const char* bad : {" 8:00:00", "8:00:00", "08:00", "24:00:00", "08:0a:00"})
        EXPECT_FALSE(readPunchTime(bad)) << bad;
    EXPECT_EQ(punchTimeOf(" 2566/01/05 08:00:00 "), "08:00:00");
    EXPECT_TRUE(isWellFormedStamp("2566/01/05 08:00:00"));
    EXPECT_FALSE(isWellFormedStamp("2566/01/05 8:00:00"));
    EXPECT_FALSE(isWellFormedStamp("05/01/2566 08:00:00"));
}
