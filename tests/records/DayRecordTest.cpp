// The day-record grid without a screen: loading from the raw and the processed table
// with schedules, holidays and lateness marks; typed times, the edit panel, dropped rows
// and overtime columns; the day and range totals; the save into wDravole.

#include "records/DayRecordModel.h"
#include "engine/DayKeys.h"
#include "engine/MultiPeriod.h"
#include "engine/QueryStore.h"
#include "platform/ScriptedPrompt.h"
#include "shared/db/ColumnWidths.h"
#include "shared/db/LockedSave.h"
#include "tests/records/DayRecordFixture.h"
#include "tests/support/StoredForms.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace att::records;
using att::platform::Button;
using att::test::dayKey;
using att::test::storedDay;
using att::test::weekRequest;

namespace {

const QColor kOrange{255, 238, 230};
const QColor kSky{223, 255, 255};
const QColor kRed{255, 185, 185};

std::string str(const QString& s)
{
    return s.toStdString();
}

}  // namespace

// ---------------------------------------------------------------- time texts

TEST(DayRecordTimes, TypedTimeIsNormalisedOrEmptied)
{
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"9.45", "09:45"},  {"9:5", "09:05"},    {"09:45", "09:45"}, {"9;45", "09:45"}, {"9,45", "09:45"},
        {"0930", "09:30"},  {"930", "09:30"},    {"0000", "00:00"},  {"23:59", "23:59"}, {"1:2:3", "01:02"},
        {"24:10", ""},      {"9:75", ""},        {"2400", ""},       {"0975", ""},       {"12:30:15", ""},
        {"12345", ""},      {"ab:cd", ""},       {"9", ""},          {"1", ""},          {"", ""},
        {":30", ""},        {"9:", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(normaliseTypedTime(QString::fromUtf8(c.typed))), c.kept) << c.typed;
}

TEST(DayRecordTimes, PanelTakesOnlyValidTimes)
{
    struct Case {
        const char* typed;
        std::optional<const char*> written;
    };
    const Case cases[] = {
        {"07:30", "07:30"},       {"07:30:00", "07:30:00"}, {" 07:30 ", "07:30"}, {"07.30", "07:30"},
        {"23:59:59", "23:59:59"}, {"00:00", "00:00"},       {"7:30", std::nullopt}, {"0730", std::nullopt},
        {"24:00", std::nullopt},  {"09:60", std::nullopt},  {"09:10:60", std::nullopt},
        {"ab:cd", std::nullopt},  {"7:30:00", std::nullopt}, {"07:30:0", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = panelTime(QString::fromUtf8(c.typed));
        ASSERT_EQ(got.has_value(), c.written.has_value()) << c.typed;
        if (got) {
            EXPECT_EQ(str(*got), *c.written) << c.typed;
        }
    }
}

TEST(DayRecordTimes, KeyFilterLetsDigitsSeparatorsAndControlKeysThrough)
{
    for (QChar c : QStringLiteral("0123456789.;:,"))
        EXPECT_TRUE(timeKeyAllowed(c)) << int(c.unicode());
    for (ushort code : {8, 9, 13, 25})
        EXPECT_TRUE(timeKeyAllowed(QChar(code))) << code;
    for (QChar c : QStringLiteral("aZ -/ก"))
        EXPECT_FALSE(timeKeyAllowed(c)) << int(c.unicode());
}

TEST(DayRecordTimes, SpanOfAPair)
{
    struct Case {
        const char* in;
        const char* out;
        std::optional<const char*> span;
    };
    const Case cases[] = {
        {"08:00", "12:00", "04:00"}, {"08:00", "17:30", "09:30"}, {"22:00", "06:00", "08:00"},
        {"08:00", "08:00", "00:00"}, {"23:00", "24:00", "01:00"}, {"23:59", "00:00", "00:01"},
        {"08:00:59", "08:01:00", "00:01"}, {"08:00", "x", std::nullopt}, {"", "12:00", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = SumINOUT(QString::fromUtf8(c.in), QString::fromUtf8(c.out));
        ASSERT_EQ(got.has_value(), c.span.has_value()) << c.in << "-" << c.out;
        if (got) {
            EXPECT_EQ(str(*got), *c.span) << c.in << "-" << c.out;
        }
    }
}

TEST(DayRecordTimes, DurationsDoNotWrapAtADay)
{
    EXPECT_EQ(str(durationText(0)), "00:00");
    EXPECT_EQ(str(durationText(26 * 60 + 15)), "26:15");
    EXPECT_EQ(str(durationText(80 * 60)), "80:00");
    EXPECT_EQ(str(durationText(123 * 60 + 5)), "123:05");
}

TEST(DayRecordTimes, ShortWeekdays)
{
    const char* expected[] = {"อา.", "จ.", "อ.", "พ.", "พฤ.", "ศ.", "ส."};
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(str(shortWeekdayName(d)), expected[d - 1]);
}

// ---------------------------------------------------------------- with a database

class DayRecordDb : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        att::test::insertDayWorkplace(conn());
        model = std::make_unique<DayRecordModel>(conn());
        prompt.setEmptyQueueAnswer(Button::Ok);
    }

    // The cells of a row by key: "info4|info5|IN1|OUT1|IN2|OUT2".
    QString firstPairs(int row)
    {
        QStringList v{model->value(row, "info4"), model->value(row, "info5")};
        for (int p = 1; p <= 2; ++p)
            v << model->value(row, DayRecordModel::inKey(p)) << model->value(row, DayRecordModel::outKey(p));
        return v.join('|');
    }

    // Every wDravole row as "wID|wDateType|wDate|wDateStatus|wWorkStatus|IN1..OUT6|wTotalTime|wOTstate|
    // wTotalOT|comLeave_Lose|wProcessed|wSumtime|wDateth", ordered by date.
    QStringList saved(const QString& human = "E100")
    {
        QStringList out;
        for (const auto& r : conn().rows(
                 "SELECT wID, wDateType, wDate, wDateStatus, wWorkStatus, wRecordIN1, wRecordOUT1, wRecordIN2, "
                 "wRecordOUT2, wRecordIN3, wRecordOUT3, wRecordIN4, wRecordOUT4, wRecordIN5, wRecordOUT5, "
                 "wRecordIN6, wRecordOUT6, wTotalTime, wOTstate, wTotalOT, comLeave_Lose, wProcessed, wSumtime, "
                 "wDateth FROM wDravole WHERE HumanID = ? ORDER BY wDate, wID",
                 {human})) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join('|');
        }
        return out;
    }

    // Every stored row of E100 in both day tables, as text, by day, as `c` reads them.
    static QHash<QString, QStringList> storedRows(att::db::Connection& c)
    {
        QHash<QString, QStringList> out;
        for (const char* table : {"wDravole", "wDravoleEmp"})
            for (const auto& r : c.rows(QString("SELECT wDate, %1.* FROM %1 WHERE HumanID = 'E100'").arg(table))) {
                QStringList cells{table};
                for (const QVariant& v : r)
                    cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                out[r[0].toString()] << cells.join('|');
            }
        for (QStringList& rows : out)
            rows.sort();
        return out;
    }
    QHash<QString, QStringList> storedRows() { return storedRows(conn()); }

    // Processed normal days of E100 in January 2024, 08:00-12:00 and 13:00-17:00.
    void storeNormalDays(std::initializer_list<int> days)
    {
        for (int day : days)
            storedDay(conn(), "wDravole", "E100", dayKey(day), "ปกติ", {"08:00", "12:00", "13:00", "17:00"}, "1",
                      "08:00", "00:00", day - 1);
    }

    // "IN1|OUT1|IN2|OUT2" of E100's wDravole row of a day.
    std::string storedTimes(const QString& key)
    {
        const auto r = conn().rows("SELECT wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2 FROM wDravole "
                                   "WHERE HumanID = 'E100' AND wDate = ?",
                                   {key});
        if (r.size() != 1)
            return std::to_string(r.size()) + " rows";
        return str(QStringList{r[0][0].toString(), r[0][1].toString(), r[0][2].toString(), r[0][3].toString()}.join('|'));
    }

    static QString decemberKey(int day) { return QString("2569/12/%1").arg(day, 2, 10, QChar('0')); }

    // E100's days first..last as a multi-period run leaves them in both day tables: working
    // days (Monday to Friday) normal with 08:00-12:00 and 13:00-17:15, days off empty, no
    // totals.
    void storeRunDays(const QDate& first, const QDate& last)
    {
        conn().begin();
        conn().exec("DELETE FROM wDravole");
        conn().exec("DELETE FROM wDravoleEmp");
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            const QString key = att::engine::dayKeyOf(d);
            const bool working = d.dayOfWeek() <= 5;
            const QStringList times = working ? QStringList{"08:00", "12:00", "13:00", "17:15"} : QStringList{};
            QStringList rawTimes;
            for (const QString& t : times)
                rawTimes << t + ":00";
            storedDay(conn(), "wDravoleEmp", "E100", key, "", rawTimes, "");
            storedDay(conn(), "wDravole", "E100", key, working ? "ปกติ" : "", times, "1");
            conn().exec("UPDATE wDravole SET wDateStatus = ? WHERE wDate = ?",
                        {working ? att::test::kWork : att::test::kOff, key});
        }
        conn().commit();
    }

    att::platform::ScriptedPrompt prompt;
    att::platform::PromptScope promptScope{prompt};
    std::unique_ptr<DayRecordModel> model;
};
ATT_INSTANTIATE_DB_TEST(DayRecordDb);

// ---- loading

TEST_P(DayRecordDb, WeekWithoutStoredRowsIsBuiltFromScheduleAndHolidays)
{
    QSignalSpy days(model.get(), &DayRecordModel::dayLoaded);
    ASSERT_TRUE(model->load(weekRequest()));
    struct Day {
        const char* weekday;
        const char* date;
        const char* dayStatus;
        const char* workStatus;
        QColor colour;
    };
    const Day expected[] = {
        {"จ.", "01/01/2024", "วันหยุด", "วันนักขัตฤกษ์", kRowGrey},  // holiday
        {"อ.", "02/01/2024", "ทำงาน", "ขาดงาน", kRowPink},
        {"พ.", "03/01/2024", "ทำงาน", "ขาดงาน", kRowPink},
        {"พฤ.", "04/01/2024", "ทำงาน", "ขาดงาน", kRowPink},
        {"ศ.", "05/01/2024", "ทำงาน", "ขาดงาน", kRowPink},
        {"ส.", "06/01/2024", "วันหยุด", "", kRowGrey},  // day off
        {"อา.", "07/01/2024", "วันหยุด", "", kRowGrey},  // no schedule row: Saturday's kind
    };
    ASSERT_EQ(model->rowCountOf(), 7);
    for (int r = 0; r < 7; ++r) {
        const Day& d = expected[r];
        EXPECT_EQ(str(model->value(r, "info2")), d.weekday) << r;
        EXPECT_EQ(str(model->value(r, "info3")), d.date) << r;
        EXPECT_EQ(str(model->value(r, "info4")), d.dayStatus) << r;
        EXPECT_EQ(str(model->value(r, "info5")), d.workStatus) << r;
        EXPECT_EQ(model->rowColour(r), d.colour) << r;
        EXPECT_FALSE(model->isChecked(r, "info1"));
        EXPECT_TRUE(model->isCheckBox(r, "info1"));
        for (int n = 6; n <= 20; ++n)
            EXPECT_EQ(str(model->value(r, DayRecordModel::infoKey(n))), "") << r << " info" << n;
        EXPECT_EQ(str(model->dayKey(r)), str(dayKey(r + 1)));
    }
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.at(0).at(0).toString(), "E100");
    EXPECT_EQ(str(days.at(6).at(1).toString()), str(dayKey(7)));
    EXPECT_FALSE(model->processedShown());
    EXPECT_EQ(model->statusWords().first(), "ปกติ");
    EXPECT_EQ(model->statusWords().size(), 14);
    EXPECT_TRUE(prompt.requests().isEmpty());
}

TEST_P(DayRecordDb, StoredRawRowsGiveStatusColourAndLatenessMarks)
{
    const QString t = "wDravoleEmp";
    // Tuesday: only an IN; Wednesday: late IN1, early OUT2; Thursday: a leave word;
    // Friday: a word LeaveState does not list, after the orange row.
    storedDay(conn(), t, "E100", dayKey(2), "", {"08:05:00"}, "");
    storedDay(conn(), t, "E100", dayKey(3), "", {"08:20:00", "12:00:00", "13:00:00", "16:30:00"}, "", "07:10", "");
    storedDay(conn(), t, "E100", dayKey(4), "ลาป่วย", {}, "");
    storedDay(conn(), t, "E100", dayKey(5), "ลาไปงานบวช", {"07:55:00", "17:00:00"}, "");
    // Saturday, a day off with times; Monday, the holiday with times; Sunday, nothing.
    storedDay(conn(), t, "E100", dayKey(6), "", {"09:00:00", "12:00:00"}, "");
    storedDay(conn(), t, "E100", dayKey(1), "", {"08:30:00", "12:00:00"}, "");
    // A processed row of the raw table is not shown from it.
    storedDay(conn(), t, "E100", dayKey(7), "ลาพักร้อน", {}, "1");
    ASSERT_TRUE(model->load(weekRequest()));

    struct Day {
        const char* cells;  // info4|info5|IN1|OUT1|IN2|OUT2
        QColor colour;
    };
    const Day expected[] = {
        {"วันหยุด|ปกติ|08:30|12:00||", kRowGrey},
        {"ทำงาน||08:05|||", kRowLightYellow},
        {"ทำงาน|ปกติ|08:20|12:00|13:00|16:30", kRowGreen},
        {"ทำงาน|ลาป่วย||||", kOrange},
        {"ทำงาน|ลาไปงานบวช|07:55|17:00||", kRowPlain},
        {"วันหยุด|ปกติ|09:00|12:00||", kRowGrey},
        {"วันหยุด|||||", kRowGrey},
    };
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(str(firstPairs(r)), expected[r].cells) << r;
        EXPECT_EQ(model->rowColour(r), expected[r].colour) << r;
    }
    EXPECT_EQ(str(model->value(2, "info18")), "07:10");

    // Lateness: Wednesday's IN1 came after 08:00, its OUT2 left before 17:00.
    EXPECT_EQ(model->textColour(2, "info6"), kLateText);
    EXPECT_EQ(model->textColour(2, "info7"), QColor(Qt::black));
    EXPECT_EQ(model->textColour(2, "info8"), QColor(Qt::black));
    EXPECT_EQ(model->textColour(2, "info9"), kLateText);
    EXPECT_EQ(model->textColour(1, "info6"), kLateText);  // 08:05 after 08:00
    EXPECT_EQ(model->textColour(4, "info6"), QColor(Qt::black));
    // The holiday's first pair is judged against its own weekday's first slot.
    EXPECT_EQ(model->textColour(0, "info6"), kLateText);
}

TEST_P(DayRecordDb, AWorkingRowWithoutAnyTimeIsAbsent)
{
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "", {}, "");
    ASSERT_TRUE(model->load(weekRequest("E100", false, {2024, 1, 2}, {2024, 1, 2})));
    EXPECT_EQ(str(firstPairs(0)), "ทำงาน|ขาดงาน||||");
    EXPECT_EQ(model->rowColour(0), kRowPink);
}

TEST_P(DayRecordDb, ProcessedRowsComeFromWDravole)
{
    storedDay(conn(), "wDravole", "E100", dayKey(2), "สัมมนา", {"08:00", "12:00"}, "1", "04:00", "00:00");
    storedDay(conn(), "wDravole", "E100", dayKey(3), "ปกติ", {"08:00", "12:00"}, "");  // not processed
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "", {"09:00:00", "10:00:00"}, "");
    ASSERT_TRUE(model->load(weekRequest("E100", true)));
    EXPECT_TRUE(model->processedShown());
    EXPECT_EQ(str(firstPairs(1)), "ทำงาน|สัมมนา|08:00|12:00||");
    EXPECT_EQ(model->rowColour(1), kSky);
    EXPECT_EQ(str(model->value(1, "info18")), "04:00");
    EXPECT_EQ(str(firstPairs(2)), "ทำงาน|ขาดงาน||||");
}

TEST_P(DayRecordDb, EachDayIsJudgedAgainstItsOwnScheduleOnly)
{
    // Wednesday 2567/01/10 is a holiday after a Tuesday with a second pair 13:00-17:00:
    // the holiday's second pair is not judged against it.
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (2, ?, ?)", {"2567/01/10", "หยุดพิเศษ"});
    storedDay(conn(), "wDravoleEmp", "E100", "2567/01/10", "", {"08:30:00", "12:00:00", "14:00:00", "15:00:00"}, "");
    ASSERT_TRUE(model->load(weekRequest("E100", false, {2024, 1, 9}, {2024, 1, 10})));
    EXPECT_EQ(str(firstPairs(1)), "วันหยุด|ปกติ|08:30|12:00|14:00|15:00");
    EXPECT_EQ(model->textColour(1, "info6"), kLateText);  // its own first slot: 08:00
    EXPECT_EQ(model->textColour(1, "info8"), QColor(Qt::black));
    EXPECT_EQ(model->textColour(1, "info9"), QColor(Qt::black));

    // E102 has only a Friday row: Saturday takes Friday's kind of day, not its times.
    storedDay(conn(), "wDravoleEmp", "E102", dayKey(6), "", {"09:00:00", "16:00:00"}, "");
    ASSERT_TRUE(model->load(weekRequest("E102", false, {2024, 1, 5}, {2024, 1, 6})));
    EXPECT_EQ(str(firstPairs(1)), "ทำงาน|ปกติ|09:00|16:00||");
    EXPECT_EQ(model->textColour(1, "info6"), QColor(Qt::black));
    EXPECT_EQ(model->textColour(1, "info7"), QColor(Qt::black));
}

TEST_P(DayRecordDb, AHolidayWithoutScheduleRowIsStillAHoliday)
{
    // E102 has no Monday row; Monday is the holiday.
    ASSERT_TRUE(model->load(weekRequest("E102", false, {2024, 1, 1}, {2024, 1, 2})));
    EXPECT_EQ(str(firstPairs(0)), "วันหยุด|วันนักขัตฤกษ์||||");
    // Tuesday has no row either: the first day's kind of a load is a working day.
    EXPECT_EQ(str(firstPairs(1)), "ทำงาน|ขาดงาน||||");
}

TEST_P(DayRecordDb, PairsFourToSixShowWhenAnyDayHasThem)
{
    // E101's Wednesday has four pairs; a range that ends on Friday keeps them shown.
    ASSERT_TRUE(model->load(weekRequest("E101")));
    EXPECT_TRUE(model->pairShown(4));
    EXPECT_FALSE(model->pairShown(5));
    EXPECT_EQ(model->columnWidth("info12"), 50);
    EXPECT_EQ(model->columnWidth("info13"), 50);
    EXPECT_EQ(model->columnWidth("info14"), 0);
    EXPECT_EQ(model->overtimeBoxesShown(), 4);

    // Without Wednesday they are hidden again.
    ASSERT_TRUE(model->load(weekRequest("E101", false, {2024, 1, 4}, {2024, 1, 5})));
    EXPECT_FALSE(model->pairShown(4));
    EXPECT_EQ(model->columnWidth("info12"), 0);
    EXPECT_EQ(model->overtimeBoxesShown(), 3);

    // A stored time in pair 5 shows pair 5 whatever the schedule says.
    storedDay(conn(), "wDravoleEmp", "E101", dayKey(4), "",
              {"", "", "", "", "", "", "", "", "18:00:00", "19:00:00"}, "");
    ASSERT_TRUE(model->load(weekRequest("E101", false, {2024, 1, 4}, {2024, 1, 5})));
    EXPECT_TRUE(model->pairShown(5));
    EXPECT_EQ(str(model->value(0, "info14")), "18:00");
}

TEST_P(DayRecordDb, DatesFollowTheSystemCalendar)
{
    auto request = weekRequest("E100", false, {2024, 1, 2}, {2024, 1, 2});
    request.calendar = att::engine::Calendar::Buddhist;
    ASSERT_TRUE(model->load(request));
    EXPECT_EQ(str(model->value(0, "info3")), "02/01/2567");
}

TEST_P(DayRecordDb, LoadGuards)
{
    ASSERT_TRUE(model->load(weekRequest()));
    ASSERT_EQ(model->rowCountOf(), 7);

    // Condition box clear: only the message; the rows stay.
    auto unchecked = weekRequest();
    unchecked.conditionChecked = false;
    EXPECT_FALSE(model->load(unchecked));
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(str(prompt.last().text), "กรุณาเลือกเงื่อนไข");
    EXPECT_EQ(model->rowCountOf(), 7);

    // No employee: the grid is emptied and nothing else happens.
    QSignalSpy started(model.get(), &DayRecordModel::loadStarted);
    QSignalSpy words(model.get(), &DayRecordModel::statusWordsChanged);
    EXPECT_TRUE(model->load(weekRequest("")));
    EXPECT_EQ(model->rowCountOf(), 0);
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(words.size(), 0);

    // End before beginning: the words are read, no row is added.
    EXPECT_TRUE(model->load(weekRequest("E100", false, att::test::kWeekEnd, att::test::kWeekBegin)));
    EXPECT_EQ(model->rowCountOf(), 0);
    EXPECT_EQ(words.size(), 1);
    EXPECT_EQ(prompt.requests().size(), 1);
}

TEST_P(DayRecordDb, ADatabaseFailureIsReportedAndLeavesNoRows)
{
    conn().exec("DROP TABLE wDravoleEmp");
    EXPECT_FALSE(model->load(weekRequest()));
    EXPECT_EQ(model->rowCountOf(), 0);
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(str(prompt.last().title), "ผิดพลาด");
}

// ---- editing

TEST_P(DayRecordDb, CommittedCellsAreNormalisedByKey)
{
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "", {"08:00:00", "12:00:00"}, "");
    ASSERT_TRUE(model->load(weekRequest()));
    const int tue = 1;
    EXPECT_TRUE(model->commitEdit(tue, "info7", "0930"));
    EXPECT_EQ(str(model->value(tue, "info7")), "09:30");
    EXPECT_TRUE(model->commitEdit(tue, "info17", "9.5"));
    EXPECT_EQ(str(model->value(tue, "info17")), "09:05");
    EXPECT_TRUE(model->commitEdit(tue, "info18", "abc"));
    EXPECT_EQ(str(model->value(tue, "info18")), "");
    // A time cell refuses what is no time and keeps its value.
    prompt.clear();
    for (const char* typed : {"1", "25:99", "ab"}) {
        EXPECT_FALSE(model->commitEdit(tue, "info6", typed)) << typed;
        EXPECT_EQ(str(model->value(tue, "info6")), "08:00") << typed;
    }
    ASSERT_EQ(prompt.requests().size(), 3);
    EXPECT_EQ(str(prompt.last().title), "Error Formatting");
    EXPECT_EQ(str(prompt.last().text), "กรุณากำหนดรูปแบบข้อมูลช่วงเวลาทำงาน  (HH:mm) ตัวอย่าง 09:10 ใหม่อีกครั้ง");
    // Emptying a time cell is an edit like any other.
    EXPECT_TRUE(model->commitEdit(tue, "info8", " "));
    EXPECT_EQ(str(model->value(tue, "info8")), "");

    // Weekday and date take no edit.
    EXPECT_FALSE(model->commitEdit(tue, "info2", "x"));
    EXPECT_FALSE(model->commitEdit(tue, "info3", "x"));
    EXPECT_EQ(str(model->value(tue, "info2")), "อ.");
    EXPECT_FALSE(model->flags(model->index(tue, model->columnOf("info3"))).testFlag(Qt::ItemIsEditable));

    // Day status and work status are taken as chosen; the row follows the word.
    EXPECT_TRUE(model->commitEdit(tue, "info5", "ลาพักร้อน"));
    EXPECT_EQ(str(model->value(tue, "info5")), "ลาพักร้อน");
    EXPECT_EQ(model->rowColour(tue), kOrange);
    EXPECT_TRUE(model->commitEdit(tue, "info5", "ไม่มีในรายการ"));
    EXPECT_EQ(model->rowColour(tue), kRowPlain);
    EXPECT_TRUE(model->commitEdit(tue, "info4", "วันหยุด"));
    EXPECT_EQ(str(model->value(tue, "info4")), "วันหยุด");

    // After an overtime column is inserted, the time columns are still found by key.
    model->setOvertime(0, true);
    EXPECT_EQ(model->columnOf("OT1"), 5);
    EXPECT_EQ(model->columnOf("info6"), 6);
    EXPECT_TRUE(model->setData(model->index(tue, model->columnOf("info6")), "7.5"));
    EXPECT_EQ(str(model->value(tue, "info6")), "07:05");
    EXPECT_TRUE(model->setData(model->index(tue, model->columnOf("info13")), "13:00"));
    EXPECT_EQ(str(model->value(tue, "info13")), "13:00");
}

TEST_P(DayRecordDb, RedIsKnownToTheEditsOnly)
{
    conn().exec("INSERT INTO LeaveState (LeaveID, LeaveType, setColor) VALUES (?, ?, ?)", {20, "ลากิจ", "แดง"});
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "ลากิจ", {}, "");
    ASSERT_TRUE(model->load(weekRequest()));
    EXPECT_EQ(model->rowColour(1), kRowPlain);
    EXPECT_TRUE(model->commitEdit(1, "info5", "ลากิจ"));
    EXPECT_EQ(model->rowColour(1), kRed);
}

TEST_P(DayRecordDb, EditPanelWritesTheTickedRows)
{
    ASSERT_TRUE(model->load(weekRequest()));
    model->setChecked(1, "info1", true);
    model->setChecked(3, "info1", true);

    EditPanel panel;
    panel.status = "ปฎิบัติงาน";
    panel.times[0] = "07:30:00";  // IN1
    panel.times[11] = "18:45";     // OUT6
    EXPECT_TRUE(model->applyPanel(panel));
    for (int r : {1, 3}) {
        EXPECT_EQ(str(model->value(r, "info5")), "ปฎิบัติงาน");
        EXPECT_EQ(str(model->value(r, "info6")), "07:30:00");
        EXPECT_EQ(str(model->value(r, "info17")), "18:45");
        EXPECT_EQ(str(model->value(r, "info7")), "");
        EXPECT_EQ(model->rowColour(r), kSky);
    }
    EXPECT_EQ(str(model->value(2, "info5")), "ขาดงาน");
    EXPECT_EQ(str(model->value(2, "info6")), "");
    EXPECT_TRUE(prompt.requests().isEmpty());
}

TEST_P(DayRecordDb, EditPanelRefusesABadTimeBeforeWritingAnything)
{
    const char* bad[] = {"7:30", "24:00", "09:75", "0930", "12:30:61", "   "};
    for (const char* text : bad) {
        ASSERT_TRUE(model->load(weekRequest()));
        model->selectAll(true);
        prompt.clear();
        EditPanel panel;
        panel.status = "ลางาน";
        panel.times[0] = "08:00";
        panel.times[5] = QString::fromUtf8(text);
        EXPECT_FALSE(model->applyPanel(panel)) << text;
        ASSERT_EQ(prompt.requests().size(), 1) << text;
        EXPECT_EQ(str(prompt.last().title), "Error Formatting");
        EXPECT_EQ(str(prompt.last().text), "กรุณากำหนดรูปแบบข้อมูลช่วงเวลาทำงาน  (HH:mm) ตัวอย่าง 09:10 ใหม่อีกครั้ง");
        EXPECT_EQ(prompt.last().icon, att::platform::Icon::Critical);
        for (int r = 0; r < model->rowCountOf(); ++r) {
            EXPECT_EQ(str(model->value(r, "info6")), "") << text;
            EXPECT_NE(str(model->value(r, "info5")), "ลางาน") << text;
        }
    }
}

TEST_P(DayRecordDb, EditPanelWithoutTickedRowsChangesNothing)
{
    ASSERT_TRUE(model->load(weekRequest()));
    EditPanel panel;
    panel.status = "ลางาน";
    panel.times[0] = "08:00";
    EXPECT_TRUE(model->applyPanel(panel));
    for (int r = 0; r < model->rowCountOf(); ++r)
        EXPECT_EQ(str(model->value(r, "info6")), "");
    EXPECT_TRUE(prompt.requests().isEmpty());
}

TEST_P(DayRecordDb, DroppedRowsLeaveTheGridOnly)
{
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "", {"08:00:00", "12:00:00"}, "");
    ASSERT_TRUE(model->load(weekRequest()));
    model->setChecked(1, "info1", true);
    model->setChecked(4, "info1", true);

    prompt.queueAnswer(Button::No);
    EXPECT_EQ(model->dropCheckedRows(), 0);
    EXPECT_EQ(model->rowCountOf(), 7);
    EXPECT_EQ(str(prompt.last().title), "ยืนยัน");
    EXPECT_EQ(str(prompt.last().text), "ต้องการลบข้อมูลตารางเวลาการทำงานนี้ใช่หรือไม่");
    EXPECT_EQ(prompt.last().buttons, Button::Yes | Button::No);

    prompt.queueAnswer(Button::Yes);
    EXPECT_EQ(model->dropCheckedRows(), 2);
    ASSERT_EQ(model->rowCountOf(), 5);
    EXPECT_EQ(str(model->dayKey(1)), str(dayKey(3)));
    EXPECT_EQ(str(model->dayKey(3)), str(dayKey(6)));

    model->selectAll(true);
    prompt.queueAnswer(Button::Yes);
    EXPECT_EQ(model->dropCheckedRows(), 5);
    EXPECT_EQ(model->rowCountOf(), 0);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wDravoleEmp").toInt(), 1);
}

TEST_P(DayRecordDb, OvertimeColumnsTickPairsWithinTheDay)
{
    const QString t = "wDravoleEmp";
    storedDay(conn(), t, "E100", dayKey(2), "", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, "");
    storedDay(conn(), t, "E100", dayKey(3), "", {"22:00:00", "06:00:00"}, "");
    storedDay(conn(), t, "E100", dayKey(4), "", {"08:00:00", "08:00:00"}, "");
    storedDay(conn(), t, "E100", dayKey(5), "", {"08:00:00"}, "");
    ASSERT_TRUE(model->load(weekRequest()));
    QSignalSpy changed(model.get(), &DayRecordModel::overtimeChanged);

    model->setOvertime(1, true);  // pair 2
    ASSERT_TRUE(model->hasColumn("OT2"));
    EXPECT_EQ(model->columnOf("OT2"), model->columnOf("info8") - 1);
    EXPECT_EQ(model->columnWidth("OT2"), 20);
    EXPECT_EQ(model->headerData(model->columnOf("OT2"), Qt::Horizontal).toString(), "X");
    model->setOvertime(0, true);  // pair 1
    EXPECT_EQ(model->columnOf("OT1"), 5);
    EXPECT_EQ(model->columnOf("OT2"), 8);

    struct Case {
        int row;
        bool ot1;
    };
    for (const Case c : {Case{1, true}, Case{2, false}, Case{3, false}, Case{4, false}, Case{0, false}}) {
        EXPECT_TRUE(model->isCheckBox(c.row, "OT1"));
        EXPECT_EQ(model->isChecked(c.row, "OT1"), c.ot1) << c.row;
    }
    EXPECT_TRUE(model->isChecked(1, "OT2"));
    EXPECT_EQ(changed.size(), 2);

    model->setOvertime(1, false);
    EXPECT_FALSE(model->hasColumn("OT2"));
    EXPECT_EQ(model->columnOf("info8"), 8);

    // A load unchecks the boxes of pairs 1 to 3 only; pair 4's column outlives it with
    // plain cells in the new rows.
    model->setOvertime(3, true);
    ASSERT_TRUE(model->load(weekRequest()));
    EXPECT_FALSE(model->overtime(0));
    EXPECT_FALSE(model->hasColumn("OT1"));
    EXPECT_TRUE(model->overtime(3));
    EXPECT_TRUE(model->hasColumn("OT4"));
    EXPECT_FALSE(model->isCheckBox(0, "OT4"));
}

// ---- summarising

TEST_P(DayRecordDb, SummaryOfDaysAndRange)
{
    const QString t = "wDravoleEmp";
    storedDay(conn(), t, "E100", dayKey(2), "", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, "");
    storedDay(conn(), t, "E100", dayKey(3), "", {"22:00:00", "06:00:00"}, "");
    storedDay(conn(), t, "E100", dayKey(4), "", {"08:00:00", "", "", "17:00:00"}, "");  // halves only
    storedDay(conn(), t, "E100", dayKey(5), "", {"08:00:00", "08:00:00", "18:00:00", "20:30:00"}, "");
    ASSERT_TRUE(model->load(weekRequest()));

    model->summarise();
    EXPECT_TRUE(model->FagSum());
    struct Day {
        int row;
        const char* worked;
        const char* overtime;
    };
    for (const Day d : {Day{0, "00:00", "00:00"}, Day{1, "08:00", "00:00"}, Day{2, "08:00", "00:00"},
                        Day{3, "00:00", "00:00"}, Day{4, "02:30", "00:00"}}) {
        EXPECT_EQ(str(model->value(d.row, "info18")), d.worked) << d.row;
        EXPECT_EQ(str(model->value(d.row, "info19")), d.overtime) << d.row;
    }
    EXPECT_EQ(str(model->rangeTotal()), "18:30");

    // Pair 2 as overtime on Tuesday and Friday.
    model->setOvertime(1, true);
    model->summarise();
    EXPECT_EQ(str(model->value(1, "info18")), "04:00");
    EXPECT_EQ(str(model->value(1, "info19")), "04:00");
    EXPECT_EQ(str(model->value(4, "info18")), "00:00");
    EXPECT_EQ(str(model->value(4, "info19")), "02:30");
    EXPECT_EQ(str(model->rangeTotal()), "18:30");
}

TEST_P(DayRecordDb, RangeTotalGoesBeyondADay)
{
    ASSERT_TRUE(model->load(weekRequest("E100", false, {2024, 1, 2}, {2024, 1, 11})));
    ASSERT_EQ(model->rowCountOf(), 10);
    for (int r = 0; r < 10; ++r) {
        model->setValue(r, "info6", "08:00");
        model->setValue(r, "info7", "16:00");
    }
    model->summarise();
    EXPECT_EQ(str(model->rangeTotal()), "80:00");
}

TEST_P(DayRecordDb, OvertimeBoxClearsTheSummaryOfRawRowsOnly)
{
    ASSERT_TRUE(model->load(weekRequest()));
    model->summarise();
    model->setOvertime(0, true);
    EXPECT_FALSE(model->FagSum());

    ASSERT_TRUE(model->load(weekRequest("E100", true)));
    model->summarise();
    model->setOvertime(0, true);
    EXPECT_TRUE(model->FagSum());
}

// ---- saving

// A database made before wSumtime and wDateth, while another connection keeps a row of
// another day locked: the save changes no table (on a server that would wait for every
// transaction on it and hold every later statement on it up), says in Thai what is
// missing and what to run, writes nothing and keeps the edit.
TEST_P(DayRecordDb, ASaveOnADatabaseMadeBeforeItsColumnsChangesNoTable)
{
    for (const char* column : {"wSumtime", "wDateth"})
        conn().exec(QString("ALTER TABLE wDravole DROP COLUMN %1").arg(column));
    if (conn().dialect() == att::db::Dialect::MariaDB)
        conn().exec("SET SESSION lock_wait_timeout = 5");  // a change of the table would fail, not hang
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "", {"08:00:00", "12:00:00"}, "");
    storedDay(conn(), "wDravole", "E100", dayKey(5), "ปกติ", {"08:00", "12:00"}, "1");
    std::unique_ptr<att::db::Connection> other = testDb().openAnother();
    other->begin();
    other->rows("SELECT wID FROM wDravole WHERE wDate = ?" + other->lockedRead(), {dayKey(5)});
    ASSERT_TRUE(model->load(weekRequest("E100", false, {2024, 1, 2}, {2024, 1, 2})));
    ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));

    EXPECT_FALSE(model->save());
    other->rollback();
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(str(prompt.last().title), "ผิดพลาด");
    EXPECT_TRUE(prompt.last().text.contains("wDravole.wSumtime, wDravole.wDateth")) << str(prompt.last().text);
    EXPECT_TRUE(prompt.last().text.contains("attdb init")) << str(prompt.last().text);
    EXPECT_FALSE(conn().columnExists("wDravole", "wSumtime"));
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wDravole WHERE wDate = ?", {dayKey(2)}).toInt(), 0);
    EXPECT_TRUE(model->modified());
    EXPECT_EQ(str(model->value(0, "info7")), "12:30");
}

TEST_P(DayRecordDb, SaveWritesEveryRowAsProcessed)
{
    const QString t = "wDravoleEmp";
    storedDay(conn(), t, "E100", dayKey(2), "", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, "");
    storedDay(conn(), t, "E100", dayKey(3), "", {"08:10:00", "12:00:00", "13:00:00", "18:30:00"}, "");
    // Wednesday already has a wDravole row, not processed, with its own wID and weekday.
    storedDay(conn(), "wDravole", "E100", dayKey(3), "ปกติ", {"08:10", "12:00"}, "0", "", "", 7);
    QSignalSpy savedSpy(model.get(), &DayRecordModel::saved);
    ASSERT_TRUE(model->load(weekRequest("E100", false, {2024, 1, 1}, {2024, 1, 3})));
    model->setOvertime(1, true);
    model->setChecked(0, "OT2", false);
    model->setChecked(1, "OT2", false);  // only Wednesday's pair 2 is overtime

    EXPECT_TRUE(model->save());
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(str(prompt.last().title), "ผลการทำงาน");
    EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(savedSpy.size(), 1);

    // wID|wDateType|wDate|wDateStatus|wWorkStatus|12 times|wTotalTime|wOTstate|wTotalOT|
    // comLeave_Lose|wProcessed|wSumtime|wDateth
    auto row = [](QStringList head, QStringList times, QStringList tail) {
        while (times.size() < 12)
            times << "";
        return (head + times + tail).join('|');
    };
    const QStringList got = this->saved();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(str(got[0]), str(row({"8", "วันจันทร์", dayKey(1), "วันหยุด", "วันนักขัตฤกษ์"}, {},
                                   {"00:00", "", "00:00", "", "1", "17:20", "จ.1"})));
    EXPECT_EQ(str(got[1]), str(row({"9", "วันอังคาร", dayKey(2), "ทำงาน", "ปกติ"}, {"08:00", "12:00", "13:00", "17:00"},
                                   {"08:00", "", "00:00", "", "1", "17:20", "อ.2"})));
    // The stored Wednesday row keeps its wID, weekday, wOTstate, remark and wDateth.
    EXPECT_EQ(str(got[2]), str(row({"7", "", dayKey(3), "ทำงาน", "ปกติ"}, {"08:10", "12:00"},
                                   {"03:50", "NULL", "05:30", "NULL", "1", "17:20", "NULL"})));

    // The grid shows what was saved: Wednesday's overtime pair is gone from it.
    EXPECT_EQ(str(model->value(2, "info8")), "");
    EXPECT_EQ(str(model->value(2, "info9")), "");
    EXPECT_FALSE(model->isChecked(2, "OT2"));
    EXPECT_EQ(str(model->value(2, "info19")), "05:30");
    EXPECT_FALSE(model->FagSum());
    EXPECT_TRUE(model->processedShown());

    // Saving again gives the same rows.
    EXPECT_TRUE(model->save());
    EXPECT_EQ(this->saved(), got);

    // The next processed load shows them.
    ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 1}, {2024, 1, 3})));
    EXPECT_EQ(str(model->value(2, "info19")), "05:30");
    EXPECT_EQ(str(model->value(1, "info9")), "17:00");
}

TEST_P(DayRecordDb, NewRowsOnAnEmptyTableNumberFromOne)
{
    ASSERT_TRUE(model->load(weekRequest("E100", false, {2024, 1, 3}, {2024, 1, 4})));
    EXPECT_TRUE(model->save());
    const QStringList got = saved();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(str(got[0].section('|', 0, 1)), "1|วันพุธ");
    EXPECT_EQ(str(got[0].section('|', 23)), "พ.3");
    EXPECT_EQ(str(got[1].section('|', 0, 1)), "2|วันพฤหัสบดี");
    EXPECT_EQ(str(got[1].section('|', 23)), "พฤ.4");
    // Rows loaded raw and saved without a summary get their totals from the save.
    EXPECT_EQ(str(got[0].section('|', 17, 17)), "00:00");
    EXPECT_EQ(str(got[0].section('|', 22, 22)), "00:00");
}

TEST_P(DayRecordDb, AFailedSaveWritesNothingAndSaysSo)
{
    if (GetParam() == att::test::Backend::SQLite)
        conn().exec("CREATE TRIGGER refuse_thursday BEFORE INSERT ON wDravole WHEN NEW.wDate = '2567/01/04' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    else
        conn().exec("CREATE TRIGGER refuse_thursday BEFORE INSERT ON wDravole FOR EACH ROW BEGIN "
                    "IF NEW.wDate = '2567/01/04' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; "
                    "END IF; END");
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "", {"08:00:00", "12:00:00"}, "");
    ASSERT_TRUE(model->load(weekRequest("E100", false, {2024, 1, 2}, {2024, 1, 5})));
    model->setOvertime(0, true);
    prompt.clear();
    QSignalSpy savedSpy(model.get(), &DayRecordModel::saved);

    EXPECT_FALSE(model->save());
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wDravole").toInt(), 0);
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(str(prompt.last().title), "ผิดพลาด");
    EXPECT_EQ(prompt.last().icon, att::platform::Icon::Critical);
    EXPECT_EQ(savedSpy.size(), 0);
    // The grid keeps the overtime pair, so nothing is lost for the next attempt.
    EXPECT_EQ(str(model->value(0, "info6")), "08:00");
    EXPECT_TRUE(model->isChecked(0, "OT1"));
    EXPECT_EQ(str(model->value(0, "info19")), "04:00");

    conn().exec("DROP TRIGGER refuse_thursday");
    prompt.clear();
    EXPECT_TRUE(model->save());
    EXPECT_EQ(str(prompt.last().title), "ผลการทำงาน");
    const QStringList got = saved();
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(str(got[0].section('|', 5, 6)), "|");
    EXPECT_EQ(str(got[0].section('|', 19, 19)), "04:00");
}

// ---- saving against what was stored since the load

TEST_P(DayRecordDb, TimesChangedSinceTheLastSummaryAreSummarisedBeforeTheSave)
{
    // Tuesday and Wednesday shown as processed; Wednesday's stored total is not the sum of
    // its times, and it is not edited: it is saved as shown.
    storedDay(conn(), "wDravole", "E100", dayKey(2), "ปกติ", {"07:30", "12:16", "12:47", "17:08"}, "1", "09:07",
              "00:00", 1);
    storedDay(conn(), "wDravole", "E100", dayKey(3), "ปกติ", {"08:00", "12:00", "13:00", "17:00"}, "1", "07:59",
              "00:00", 2);
    ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 3})));
    ASSERT_TRUE(model->commitEdit(0, "info6", "10:00"));

    EXPECT_TRUE(model->save());
    const QStringList got = saved();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(str(got[0].section('|', 5, 8)), "10:00|12:16|12:47|17:08");
    EXPECT_EQ(str(got[0].section('|', 17, 17)), "06:37");
    EXPECT_EQ(str(got[1].section('|', 17, 17)), "07:59");

    // After a summary only later changes count again; an overtime mark counts as a change.
    model->summarise();
    ASSERT_TRUE(model->commitEdit(1, "info9", "18:00"));
    model->setOvertime(1, true);
    model->setChecked(0, "OT2", false);
    EXPECT_TRUE(model->save());
    EXPECT_EQ(str(saved()[1].section('|', 7, 8)), "|");  // the overtime pair left the record
    EXPECT_EQ(str(saved()[1].section('|', 17, 19)), "04:00|NULL|05:00");
}

TEST_P(DayRecordDb, EditedDaysStoredSinceTheLoadAreNotWrittenButNamed)
{
    storeNormalDays({2, 3});
    ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 5})));
    ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
    ASSERT_TRUE(model->commitEdit(1, "info7", "12:40"));
    ASSERT_TRUE(model->commitEdit(2, "info7", "12:20"));
    ASSERT_TRUE(model->commitEdit(3, "info7", "12:10"));

    // Meanwhile: Tuesday changed, Wednesday lost its row, Thursday gained one.
    conn().exec("UPDATE wDravole SET wRecordIN1 = '09:00' WHERE wDate = ?", {dayKey(2)});
    conn().exec("DELETE FROM wDravole WHERE wDate = ?", {dayKey(3)});
    storedDay(conn(), "wDravole", "E100", dayKey(4), "ลาป่วย", {}, "1", "", "", 3);
    prompt.clear();
    QSignalSpy savedSpy(model.get(), &DayRecordModel::saved);

    EXPECT_FALSE(model->save());
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(str(prompt.last().title), "คำเตือน");
    const QString told = prompt.last().text;
    EXPECT_TRUE(told.startsWith("บันทึกวันอื่นลงฐานข้อมูลเรียบร้อยแล้ว")) << str(told);
    for (const char* day : {"02/01/2024", "03/01/2024", "04/01/2024"})
        EXPECT_TRUE(told.contains(day)) << day;
    EXPECT_FALSE(told.contains("05/01/2024"));
    EXPECT_EQ(savedSpy.size(), 1);  // Friday was written

    const QStringList got = saved();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(str(got[0].section('|', 5, 6)), "09:00|12:00");  // as the other writer left it
    EXPECT_EQ(str(got[1].section('|', 2, 4)), str(dayKey(4) + "||ลาป่วย"));
    EXPECT_EQ(str(got[2].section('|', 2, 2)), str(dayKey(5)));
    EXPECT_EQ(str(got[2].section('|', 6, 6)), "12:10");

    // The grid keeps the edits that were not written; saving again still refuses those
    // days, and Friday, saved as shown, needs no second write.
    EXPECT_EQ(str(model->value(0, "info7")), "12:30");
    EXPECT_TRUE(model->modified());
    prompt.clear();
    EXPECT_FALSE(model->save());
    EXPECT_EQ(str(prompt.last().title), "คำเตือน");
    EXPECT_EQ(saved(), got);

    // Shown again, the days save as usual.
    ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 5})));
    ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
    prompt.clear();
    EXPECT_TRUE(model->save());
    EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(str(saved()[0].section('|', 5, 6)), "09:00|12:30");
}

TEST_P(DayRecordDb, RawRowsRewrittenSinceTheLoadAreLeftAsStored)
{
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, "");
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(3), "", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, "");
    ASSERT_TRUE(model->load(weekRequest("E100", false, {2024, 1, 2}, {2024, 1, 3})));
    // A run rewrote Tuesday's raw row only; nobody edited it here.
    conn().exec("UPDATE wDravoleEmp SET wRecordIN1 = '08:20:00' WHERE wDate = ?", {dayKey(2)});
    prompt.clear();

    EXPECT_TRUE(model->save());
    EXPECT_EQ(str(prompt.last().title), "คำเตือน");
    EXPECT_EQ(str(prompt.last().text),
              "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว\nวันที่ไม่ได้แก้ไข 1 วัน ถูกเปลี่ยนในฐานข้อมูลหลังจากแสดงข้อมูล "
              "จึงคงไว้ตามที่บันทึกในฐานข้อมูล กด \"แสดงข้อมูลเวลา\" เพื่อแสดงข้อมูลล่าสุดของวันเหล่านั้น");
    EXPECT_FALSE(model->modified());
    const QStringList got = saved();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(str(got[0].section('|', 2, 2)), str(dayKey(3)));
}

// A processing run that writes the days on screen again as they were, while the grid
// holds an edit: nothing it wrote counts as a change, for rows shown raw and processed,
// and the edit is written; the day the run did change is refused or left as stored.
TEST_P(DayRecordDb, ARunThatWritesTheDaysAgainAsTheyWereIsNoChange)
{
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '01:00', '01:00'), ('OUT', '01:00', '01:00')");
    const QDate first(2024, 1, 2), last(2024, 1, 4);
    const auto run = [&] {
        const auto r = att::engine::runMultiPeriod(conn(), att::engine::Selection::employees({"E100"}), first,
                                                   last, att::engine::Calendar::Christian);
        ASSERT_TRUE(r.ok) << str(r.failure);
        ASSERT_EQ(r.daysWritten, 3);
    };
    for (bool processed : {true, false}) {
        SCOPED_TRACE(processed ? "processed grid" : "raw grid");
        conn().exec("DELETE FROM wDravole");
        conn().exec("DELETE FROM wDravoleEmp");
        conn().exec("DELETE FROM tblTransaction");
        for (int day : {2, 3, 4})
            for (const auto& [time, stat] : {std::pair{"07:58:00", "IN"}, {"12:01:00", "OUT"}, {"12:59:00", "IN"},
                                             {"17:02:00", "OUT"}})
                conn().exec("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, "
                            "Upload) VALUES ('T1', 'E100', ?, ?, '0', '1')",
                            {dayKey(day) + " " + time, stat});
        run();
        ASSERT_TRUE(model->load(weekRequest("E100", processed, first, last)));
        ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
        ASSERT_TRUE(model->commitEdit(2, "info9", "16:45"));
        // Thursday's punches go: the run makes the day absent; Tuesday and Wednesday it
        // writes again as they were.
        conn().exec("DELETE FROM tblTransaction WHERE StampDateTime LIKE ?", {dayKey(4) + "%"});
        run();
        ASSERT_EQ(storedTimes(dayKey(4)), "|||");
        prompt.clear();

        EXPECT_FALSE(model->save());
        ASSERT_EQ(prompt.requests().size(), 1);
        const QString told = prompt.last().text;
        EXPECT_EQ(str(prompt.last().title), "คำเตือน");
        EXPECT_TRUE(told.contains("04/01/2024")) << str(told);
        EXPECT_FALSE(told.contains("02/01/2024")) << str(told);
        EXPECT_FALSE(told.contains("03/01/2024")) << str(told);
        EXPECT_FALSE(told.contains("วันที่ไม่ได้แก้ไข")) << str(told);
        EXPECT_EQ(storedTimes(dayKey(2)), "07:58|12:30|12:59|17:02");
        EXPECT_EQ(storedTimes(dayKey(4)), "|||");
        // The raw grid writes the day it did not edit with its totals; the processed one
        // has nothing to write there.
        EXPECT_EQ(str(conn().scalar("SELECT wTotalTime FROM wDravole WHERE wDate = ?", {dayKey(3)}).toString()),
                  processed ? "" : "08:06");
    }
}

// The columns a change made elsewhere is judged by, for rows loaded processed and raw: a
// change to a status or a time refuses the day edited here, a change to a total lets it be
// written with its totals worked out again; any change leaves a day not edited here as
// stored, and the save says how many such days it left.
TEST_P(DayRecordDb, AChangeElsewhereRefusesAnEditedDayOnlyForItsStatusesAndTimes)
{
    struct Case {
        bool raw;
        QString table, column;
        bool refuses;
    };
    std::vector<Case> cases;
    for (bool raw : {false, true})
        for (const QString table : {"wDravole", "wDravoleEmp"}) {
            const bool processedTable = table == "wDravole";
            if (!raw && !processedTable)
                continue;  // the processed grid reads no raw row
            QStringList shown{"wWorkStatus"};
            if (processedTable)
                shown.prepend("wDateStatus");
            for (int p = 1; p <= 6; ++p)
                shown << QString("wRecordIN%1").arg(p) << QString("wRecordOUT%1").arg(p);
            QStringList totals{"wTotalTime", "wTotalOT"};
            if (processedTable)
                totals << "wSumtime";
            // For the raw grid's processed rows a few columns stand for the rest.
            if (raw && processedTable) {
                shown = QStringList{"wDateStatus", "wRecordOUT6"};
                totals = QStringList{"wSumtime"};
            }
            for (const QString& c : shown)
                cases.push_back({raw, table, c, true});
            for (const QString& c : totals)
                cases.push_back({raw, table, c, false});
        }

    for (const Case& c : cases) {
        SCOPED_TRACE(str((c.raw ? "raw grid, " : "processed grid, ") + c.table + "." + c.column));
        conn().begin();
        conn().exec("DELETE FROM wDravole");
        conn().exec("DELETE FROM wDravoleEmp");
        // Tuesday and Wednesday as a run and an earlier save left them; the stored day
        // totals are not those of the times.
        for (int day : {2, 3}) {
            storedDay(conn(), "wDravoleEmp", "E100", dayKey(day), "", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"},
                      "");
            storedDay(conn(), "wDravole", "E100", dayKey(day), "ปกติ", {"08:00", "12:00", "13:00", "17:00"}, "1",
                      "07:00", "00:00", day);
        }
        conn().exec("UPDATE wDravole SET wDateStatus = ?, wSumtime = '14:00'", {att::test::kWork});
        conn().commit();
        ASSERT_TRUE(model->load(weekRequest("E100", !c.raw, {2024, 1, 2}, {2024, 1, 3})));
        ASSERT_TRUE(model->commitEdit(0, "info5", "ลากิจ"));  // Tuesday is edited, Wednesday is not

        // The same change elsewhere to both days.
        const QString value = c.column.startsWith("wRecord") ? (c.table == "wDravoleEmp" ? "09:09:00" : "09:09")
                              : c.column == "wDateStatus"    ? "วันหยุด"
                              : c.column == "wWorkStatus"    ? "ลาป่วย"
                                                             : "99:00";
        conn().exec(QString("UPDATE %1 SET %2 = ?").arg(c.table, c.column), {value});
        const QHash<QString, QStringList> before = storedRows();
        prompt.clear();

        EXPECT_EQ(model->save(), !c.refuses);
        ASSERT_EQ(prompt.requests().size(), 1);
        EXPECT_EQ(str(prompt.last().title), "คำเตือน");
        const QString told = prompt.last().text;
        const QHash<QString, QStringList> after = storedRows();
        EXPECT_EQ(after.value(dayKey(3)), before.value(dayKey(3)));
        EXPECT_FALSE(told.contains("03/01/2024")) << str(told);
        EXPECT_TRUE(told.contains("วันที่ไม่ได้แก้ไข 1 วัน")) << str(told);
        EXPECT_EQ(told.contains("02/01/2024"), c.refuses) << str(told);
        EXPECT_EQ(model->modified(), c.refuses);
        if (c.refuses) {
            EXPECT_EQ(after.value(dayKey(2)), before.value(dayKey(2)));
            continue;
        }
        const auto r = conn().rows("SELECT wWorkStatus, wTotalTime, wTotalOT, wSumtime FROM wDravole "
                                   "WHERE HumanID = 'E100' AND wDate = ?",
                                   {dayKey(2)});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(str(r[0][0].toString()), "ลากิจ");
        EXPECT_EQ(str(r[0][1].toString()), "08:00");  // worked out from its times
        EXPECT_EQ(str(r[0][2].toString()), "00:00");
        // The raw grid is summarised by the save; the processed one keeps Wednesday's
        // total as loaded.
        EXPECT_EQ(str(r[0][3].toString()), c.raw ? "16:00" : "15:00");
    }
}

// Two windows on two connections showing the same processed days: the save of one makes
// the other refuse only the days it edited and the first one really changed.
TEST_P(DayRecordDb, TwoWindowsRefuseOnlyTheDaysTheOtherChanged)
{
    const QDate first(2026, 12, 1), last(2026, 12, 15);
    std::unique_ptr<att::db::Connection> second = testDb().openAnother();
    for (bool summariseFirst : {false, true}) {
        SCOPED_TRACE(summariseFirst ? "B summarises before its save" : "B saves without a summary");
        storeRunDays(first, last);
        const auto calendar = summariseFirst ? att::engine::Calendar::Buddhist : att::engine::Calendar::Christian;
        const QString year = summariseFirst ? "2569" : "2026";
        DayLoadRequest request = weekRequest("E100", true, first, last);
        request.calendar = calendar;
        DayRecordModel a(conn()), b(*second);
        ASSERT_TRUE(a.load(request));
        ASSERT_TRUE(b.load(request));
        ASSERT_EQ(a.rowCountOf(), 15);

        // B sets 02/12 IN1 and saves.
        ASSERT_TRUE(b.commitEdit(1, "info6", "09:00"));
        if (summariseFirst)
            b.summarise();
        prompt.clear();
        EXPECT_TRUE(b.save());
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        const QHash<QString, QStringList> afterB = storedRows();

        // A, not shown again, sets 02/12 OUT1 and 14/12 OUT2 and saves.
        ASSERT_TRUE(a.commitEdit(1, "info7", "13:00"));
        ASSERT_TRUE(a.commitEdit(13, "info9", "18:00"));
        prompt.clear();
        EXPECT_FALSE(a.save());
        ASSERT_EQ(prompt.requests().size(), 1);
        const QString told = prompt.last().text;
        EXPECT_EQ(str(prompt.last().title), "คำเตือน");
        for (int d = 1; d <= 15; ++d)
            EXPECT_EQ(told.contains(QString("%1/12/%2").arg(d, 2, 10, QChar('0')).arg(year)), d == 2)
                << d << " " << str(told);
        // B wrote only the day it changed unless it summarised every day.
        EXPECT_EQ(told.contains("วันที่ไม่ได้แก้ไข 13 วัน"), summariseFirst) << str(told);
        EXPECT_FALSE(!summariseFirst && told.contains("วันที่ไม่ได้แก้ไข")) << str(told);

        EXPECT_EQ(storedTimes(decemberKey(2)), "09:00|12:00|13:00|17:15");  // as B saved it
        EXPECT_EQ(storedTimes(decemberKey(14)), "08:00|12:00|13:00|18:00");
        EXPECT_EQ(str(conn().scalar("SELECT wTotalTime FROM wDravole WHERE wDate = ?", {decemberKey(14)}).toString()),
                  "09:00");
        const QHash<QString, QStringList> afterA = storedRows();
        for (int d = 1; d <= 15; ++d) {
            if (d == 14)
                continue;
            EXPECT_EQ(afterA.value(decemberKey(d)), afterB.value(decemberKey(d))) << d;
        }
        EXPECT_EQ(str(a.value(1, "info7")), "13:00");  // kept for the supervisor to redo
        EXPECT_TRUE(a.modified());
    }
}

// A save from a grid without a range total (rows shown processed, not summarised) writes
// the total of the days into wSumtime, never an empty one over a stored total, so that
// the other window's next save is not refused for it.
TEST_P(DayRecordDb, ASaveWithoutARangeTotalWritesTheTotalOfTheDays)
{
    const QDate first(2026, 12, 1), last(2026, 12, 15);
    storeRunDays(first, last);
    std::unique_ptr<att::db::Connection> second = testDb().openAnother();
    DayRecordModel a(conn()), b(*second);
    ASSERT_TRUE(a.load(weekRequest("E100", false, first, last)));
    a.summarise();
    EXPECT_TRUE(a.save());
    // Eleven working days of 08:00 and 08:15.
    const QString allDays = "SELECT COUNT(*) FROM wDravole WHERE HumanID = 'E100' AND wSumtime = ?";
    ASSERT_EQ(conn().scalar(allDays, {"90:45"}).toInt(), 15);

    ASSERT_TRUE(b.load(weekRequest("E100", true, first, last)));
    ASSERT_TRUE(b.rangeTotal().isEmpty());
    ASSERT_TRUE(b.commitEdit(1, "info6", "09:00"));
    prompt.clear();
    EXPECT_TRUE(b.save());
    EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(str(conn().scalar("SELECT wSumtime FROM wDravole WHERE wDate = ?", {decemberKey(2)}).toString()),
              "89:45");
    EXPECT_EQ(conn()
                  .scalar("SELECT COUNT(*) FROM wDravole WHERE HumanID = 'E100' "
                          "AND (wSumtime IS NULL OR wSumtime = '')")
                  .toInt(),
              0);

    // A's next save of another day is not refused.
    ASSERT_TRUE(a.commitEdit(13, "info9", "18:00"));
    prompt.clear();
    EXPECT_TRUE(a.save());
    EXPECT_FALSE(prompt.last().text.contains("14/12/2026")) << str(prompt.last().text);
    EXPECT_EQ(storedTimes(decemberKey(14)), "08:00|12:00|13:00|18:00");
}

// What a save from a grid without a range total (rows shown processed as a run left
// them, without totals, and not summarised) writes into wSumtime of each day it writes,
// an updated day or a new one: the total of the grid's days, those not summarised yet
// counted by their times (eleven working days of 08:15 from 01/12 to 15/12).
TEST_P(DayRecordDb, EveryDayASaveWritesGetsTheTotalOfTheGridsDays)
{
    const QDate first(2026, 12, 1), last(2026, 12, 15);
    struct Case {
        const char* name;
        int unstoredDay;  // a working day without stored rows, inserted by the save (0: none)
        int editedDay;    // a day whose IN1 is set to 09:00, an hour late (0: none)
        QString total;
    };
    const Case cases[] = {
        {"an edited day, the others by their times", 0, 2, "89:45"},
        {"a new day", 14, 0, "82:30"},
        {"an edited day and a new day", 14, 2, "81:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeRunDays(first, last);
        if (c.unstoredDay) {
            conn().exec("DELETE FROM wDravole WHERE wDate = ?", {decemberKey(c.unstoredDay)});
            conn().exec("DELETE FROM wDravoleEmp WHERE wDate = ?", {decemberKey(c.unstoredDay)});
        }
        ASSERT_TRUE(model->load(weekRequest("E100", true, first, last)));
        ASSERT_TRUE(model->rangeTotal().isEmpty());
        if (c.editedDay) {
            ASSERT_TRUE(model->commitEdit(c.editedDay - 1, "info6", "09:00"));
        }
        prompt.clear();
        EXPECT_TRUE(model->save());
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");

        QStringList written;
        for (const auto& r : conn().rows("SELECT wDate, wSumtime FROM wDravole WHERE HumanID = 'E100' "
                                         "AND wSumtime IS NOT NULL ORDER BY wDate"))
            written << r[0].toString() + " " + r[1].toString();
        QStringList expected;
        for (int day : {c.editedDay, c.unstoredDay})
            if (day)
                expected << decemberKey(day) + " " + c.total;
        expected.sort();
        EXPECT_EQ(written, expected);
    }
}

// Times written by the edit panel count as changed times: the save works out the day's
// totals from them.
TEST_P(DayRecordDb, TimesOfTheEditPanelAreSummarisedBeforeTheSave)
{
    storeNormalDays({2});
    ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 3})));
    model->setChecked(0, "info1", true);
    EditPanel panel;
    panel.times[0] = "07:00";  // IN1
    panel.times[3] = "18:30";  // OUT2
    ASSERT_TRUE(model->applyPanel(panel));
    EXPECT_TRUE(model->save());
    const QStringList got = saved();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(str(got[0].section('|', 5, 8)), "07:00|12:00|13:00|18:30");
    EXPECT_EQ(str(got[0].section('|', 17, 17)), "10:30");
    EXPECT_EQ(str(got[0].section('|', 19, 19)), "00:00");
}

// The grid's save on a server while another connection holds what the save must wait for:
// `work` runs on a connection of its own on another thread and calls `holding()` once it
// holds that; the model then saves, and holding() returns once the save's connection waits
// (`waiting` counts rows for the connection's id: a pause between two looks, as the server
// refreshes its lists only after 0.1 s without a read; bounded, and ended when the save
// returns), and `work` goes on.
namespace {

using HeldWork = std::function<void(att::db::Connection& c, const std::function<void()>& holding)>;

struct SaveWhileHeld {
    bool result = false;
    bool sawWait = false;
    QString otherError;
};
SaveWhileHeld saveWhileHeld(att::test::TestDb& db, att::records::DayRecordModel& model, const HeldWork& work,
                            const QString& waiting)
{
    SaveWhileHeld out;
    const qlonglong saver = db.conn().scalar("SELECT CONNECTION_ID()").toLongLong();
    std::mutex m;
    std::condition_variable cv;
    bool holding = false;
    std::atomic<bool> saveEnded{false};
    const auto tell = [&] {
        std::lock_guard lock(m);
        holding = true;
        cv.notify_all();
    };
    std::thread other([&] {
        try {
            std::unique_ptr<att::db::Connection> c = db.openAnother();
            work(*c, [&] {
                tell();
                for (int i = 0; i < 240 && !saveEnded && !out.sawWait; ++i) {
                    out.sawWait = c->scalar(waiting, {saver}).toInt() > 0;
                    if (!out.sawWait)
                        std::this_thread::sleep_for(std::chrono::milliseconds(250));
                }
            });
        } catch (const att::db::DbError& e) {
            out.otherError = e.text();
        }
        tell();  // the save need not wait for work that failed before it held anything
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return holding; });
    }
    out.result = model.save();
    saveEnded = true;
    other.join();
    return out;
}

// The database's save lock, as the server names it.
const QString kSaveLock = "CONCAT('att_save_', MD5(COALESCE(DATABASE(), '')))";
const QString kWaitsForARow =
    "SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_mysql_thread_id = ? AND trx_state = 'LOCK WAIT'";

// The locked units' step hook while this object lives.
struct StepHook {
    explicit StepHook(std::function<void(att::db::LockedStep)> hook) { att::db::setLockedStepHook(std::move(hook)); }
    ~StepHook() { att::db::setLockedStepHook({}); }
    StepHook(const StepHook&) = delete;
    StepHook& operator=(const StepHook&) = delete;
};

}  // namespace

// On a server, a save that adds a day not stored yet first waits for the database's save
// lock, which another save holds, before it reads anything: the day that other save added
// meanwhile is then refused, never added twice and never met in a deadlock (two saves that
// both find the day missing would lock only the gap where it goes).
TEST_P(DayRecordDb, ASaveWaitsForAnotherSaveBeforeItReads)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file's write lock does the same";
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "", {"08:00:00", "12:00:00"}, "");
    ASSERT_TRUE(model->load(weekRequest("E100", false, {2024, 1, 2}, {2024, 1, 2})));
    ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
    prompt.clear();
    const SaveWhileHeld r = saveWhileHeld(
        testDb(), *model,
        [&](att::db::Connection& c, const std::function<void()>& holding) {
            if (c.scalar("SELECT GET_LOCK(" + kSaveLock + ", 0)").toInt() != 1)
                throw att::db::DbError("the save lock was taken");
            holding();
            storedDay(c, "wDravole", "E100", dayKey(2), "ปกติ", {"08:00", "12:00"}, "1", "04:00", "00:00");
            c.scalar("SELECT RELEASE_LOCK(" + kSaveLock + ")");
        },
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ? AND STATE = 'User lock'");
    ASSERT_TRUE(r.otherError.isEmpty()) << str(r.otherError);

    EXPECT_TRUE(r.sawWait) << "the save did not wait for the other save";
    EXPECT_FALSE(r.result);
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_TRUE(prompt.last().text.contains("02/01/2024")) << str(prompt.last().text);
    EXPECT_EQ(storedTimes(dayKey(2)), "08:00|12:00||");
}

// On a server, a save while another connection holds an uncommitted change to a shown day
// waits for that change and then refuses the day instead of writing over it.
TEST_P(DayRecordDb, ASaveWaitsForAnotherConnectionsChangeAndRefusesThatDay)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "row locks of a server";
    storeNormalDays({2, 3});
    ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 3})));
    ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
    ASSERT_TRUE(model->commitEdit(1, "info7", "12:40"));
    prompt.clear();
    // The other connection changes Tuesday and commits once the save waits for the row.
    const SaveWhileHeld r = saveWhileHeld(
        testDb(), *model,
        [&](att::db::Connection& c, const std::function<void()>& holding) {
            c.begin();
            c.exec("UPDATE wDravole SET wRecordIN1 = '09:00' WHERE HumanID = 'E100' AND wDate = ?", {dayKey(2)});
            holding();
            c.commit();
        },
        kWaitsForARow);
    ASSERT_TRUE(r.otherError.isEmpty()) << str(r.otherError);

    EXPECT_TRUE(r.sawWait) << "the save did not wait for the other connection's change";
    EXPECT_FALSE(r.result);
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_TRUE(prompt.last().text.contains("02/01/2024")) << str(prompt.last().text);
    EXPECT_FALSE(prompt.last().text.contains("03/01/2024")) << str(prompt.last().text);
    EXPECT_EQ(storedTimes(dayKey(2)), "09:00|12:00|13:00|17:00");
    EXPECT_EQ(storedTimes(dayKey(3)), "08:00|12:40|13:00|17:00");
}

// The refusal of edited days, as the grid words it.
namespace {

QString refusedText(bool othersWritten, const QStringList& dates)
{
    return QString(othersWritten ? "บันทึกวันอื่นลงฐานข้อมูลเรียบร้อยแล้ว แต่" : "") +
           "ไม่ได้บันทึกวันที่ต่อไปนี้ เพราะข้อมูลของวันนั้นในฐานข้อมูลถูกเปลี่ยนไปหลังจากแสดงข้อมูล "
           "(บันทึกจากหน้าต่างอื่น การประมวลผล หรือการลบข้อมูล):\n" +
           dates.join('\n') + "\nกรุณากด \"แสดงข้อมูลเวลา\" เพื่อแสดงข้อมูลล่าสุด แล้วแก้ไขวันเหล่านั้นอีกครั้ง";
}

// The engine's own statements of a run, held once the run has rewritten the raw row of
// one day (`held` is called there), and looked at just before the employee's work commits.
class HeldRun : public att::engine::QueryStore {
public:
    HeldRun(att::db::Connection& conn, QString day, std::function<void()> held, std::function<void()> committing)
        : QueryStore(conn), day_(std::move(day)), held_(std::move(held)), committing_(std::move(committing))
    {
    }
    void replaceDravoleEmp(const att::engine::DayRecord& record) override
    {
        QueryStore::replaceDravoleEmp(record);
        if (record.dayKey == day_)
            held_();
    }
    bool commitEmployee() override
    {
        committing_();
        return QueryStore::commitEmployee();
    }

private:
    QString day_;
    std::function<void()> held_, committing_;
};

}  // namespace

// A processing run and a save of the same employee's days shown raw, at once on a server.
// The run has rewritten the raw row of 02/01 and holds it; the save has locked the
// processed rows of the days and waits for that raw row; the run's next step, the
// processed row of 02/01, closes the cycle. The server ends the save, which has changed
// far less than the run, and the save runs again, waits for the run and is judged against
// what it stored: 04/01, edited here and made absent by the run, is refused and named;
// 03/01, which the run changed and nobody edited, is left as stored; 02/01, which the run
// wrote again as it was, takes the edit. The user sees the grid's own message only.
TEST_P(DayRecordDb, ASaveTheServerEndsForADeadlockWithARunRunsAgainAgainstWhatTheRunStored)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "only a server ends a transaction for a deadlock";
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '01:00', '01:00'), ('OUT', '01:00', '01:00')");
    const QString punchSql = "INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, "
                             "Upload) VALUES ('T1', 'E100', ?, ?, ?, '1')";
    for (int day : {2, 3, 4})
        for (const auto& [time, stat] :
             {std::pair{"07:58:00", "IN"}, {"12:01:00", "OUT"}, {"12:59:00", "IN"}, {"17:02:00", "OUT"}})
            conn().exec(punchSql, {dayKey(day) + " " + time, stat, "0"});
    // Punches of February, taken by an earlier run: the run marks them open again first.
    for (int i = 0; i < 40; ++i)
        conn().exec(punchSql, {QString("2567/02/%1 08:%2:00").arg(1 + i % 20, 2, 10, QChar('0')).arg(i, 2, 10, QChar('0')),
                               i < 20 ? "IN" : "OUT", "1"});
    const QDate first(2024, 1, 2), last(2024, 1, 4);
    const auto employee = att::engine::Selection::employees({"E100"});
    const auto earlier = att::engine::runMultiPeriod(conn(), employee, first, last, att::engine::Calendar::Christian);
    ASSERT_TRUE(earlier.ok) << str(earlier.failure);
    conn().exec("UPDATE tblTransaction SET Process = '1' WHERE StampDateTime LIKE '2567/02/%'");

    ASSERT_TRUE(model->load(weekRequest("E100", false, first, last)));
    ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
    ASSERT_TRUE(model->commitEdit(2, "info9", "16:45"));
    conn().exec("DELETE FROM tblTransaction WHERE StampDateTime = ?", {dayKey(3) + " 17:02:00"});
    conn().exec("DELETE FROM tblTransaction WHERE StampDateTime LIKE ?", {dayKey(4) + "%"});

    int runs = 0;
    const StepHook counting([&](att::db::LockedStep step) { runs += step == att::db::LockedStep::Begin; });
    att::engine::RunResult run;
    QHash<QString, QStringList> runRows;  // as the run commits them
    prompt.clear();
    const SaveWhileHeld r = saveWhileHeld(
        testDb(), *model,
        [&](att::db::Connection& c, const std::function<void()>& holding) {
            HeldRun store(c, dayKey(2), holding, [&] { runRows = storedRows(c); });
            run = att::engine::runMultiPeriod(store, employee, first, last, att::engine::Calendar::Christian);
        },
        kWaitsForARow);
    ASSERT_TRUE(r.otherError.isEmpty()) << str(r.otherError);
    ASSERT_TRUE(run.ok) << str(run.failure);
    EXPECT_EQ(run.daysWritten, 3);

    EXPECT_TRUE(r.sawWait) << "the save did not wait for the run";
    EXPECT_EQ(runs, 2) << "the save did not run again";
    EXPECT_FALSE(r.result);
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(str(prompt.last().title), "คำเตือน");
    EXPECT_EQ(str(prompt.last().text),
              str(refusedText(true, {"04/01/2024"}) +
                  "\nวันที่ไม่ได้แก้ไข 1 วัน ถูกเปลี่ยนในฐานข้อมูลหลังจากแสดงข้อมูล จึงคงไว้ตามที่บันทึกในฐานข้อมูล "
                  "กด \"แสดงข้อมูลเวลา\" เพื่อแสดงข้อมูลล่าสุดของวันเหล่านั้น"));

    const QHash<QString, QStringList> stored = storedRows();
    for (int day : {3, 4})
        EXPECT_EQ(stored.value(dayKey(day)), runRows.value(dayKey(day))) << day;
    EXPECT_EQ(storedTimes(dayKey(4)), "|||");
    EXPECT_EQ(storedTimes(dayKey(2)), "07:58|12:30|12:59|17:02");
    EXPECT_EQ(str(model->value(2, "info9")), "16:45");  // kept for the supervisor to redo
    EXPECT_TRUE(model->modified());
}

// The server may end the save's unit at any step; the unit then runs again from its start,
// and the grid takes over only what the run that committed found. Here the first run is
// ended just before its commit, having worked out again the totals of an edited Tuesday
// whose stored total changed since the load; before the second run reads, another
// connection changes Tuesday's status, so that the second run refuses it: the grid keeps
// Tuesday's total as shown. A save the server ends at every run tells so in Thai after
// three runs, with nothing written.
TEST_P(DayRecordDb, ASaveTheServerEndedRunsAgainAndTheGridTakesOnlyWhatTheLastRunFound)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "only a server ends a transaction for a deadlock";
    const auto other = testDb().openAnother();
    const att::db::DbError deadlock("Statement failed: Deadlock found when trying to get lock; try restarting transaction",
                                    "40001", "1213");
    struct Case {
        const char* name;
        int endedRuns;
        int runs;
        const char* title;
        QString text;
        const char* wednesday;  // its stored work status
    };
    const Case cases[] = {
        {"the first run ended", 1, 2, "คำเตือน", refusedText(true, {"02/01/2024"}), "ลาป่วย"},
        {"every run ended", 3, 3, "ผิดพลาด",
         "บันทึกลงฐานข้อมูลไม่สำเร็จ\nฐานข้อมูลยกเลิกการบันทึก เพราะมีงานอื่น เช่น การประมวลผล เขียนข้อมูลเดียวกันอยู่ใน"
         "เวลาเดียวกัน จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลองบันทึกอีกครั้ง",
         "ปกติ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM wDravole");
        for (int day : {2, 3})
            storedDay(conn(), "wDravole", "E100", dayKey(day), "ปกติ", {"08:00", "12:00", "13:00", "17:00"}, "1",
                      "07:59", "00:00", day);
        ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 3})));
        ASSERT_TRUE(model->commitEdit(0, "info5", "ลากิจ"));
        ASSERT_TRUE(model->commitEdit(1, "info5", "ลาป่วย"));
        conn().exec("UPDATE wDravole SET wTotalTime = '07:00' WHERE wDate = ?", {dayKey(2)});

        int runs = 0;
        const StepHook hook([&](att::db::LockedStep step) {
            if (step == att::db::LockedStep::Begin && ++runs == 2)
                other->exec("UPDATE wDravole SET wWorkStatus = 'ขาดงาน' WHERE wDate = ?", {dayKey(2)});
            if (step == att::db::LockedStep::Commit && runs <= c.endedRuns)
                throw deadlock;
        });
        prompt.clear();
        EXPECT_FALSE(model->save());
        EXPECT_EQ(runs, c.runs);
        ASSERT_EQ(prompt.requests().size(), 1);
        EXPECT_EQ(str(prompt.last().title), c.title);
        EXPECT_EQ(str(prompt.last().text), str(c.text));
        EXPECT_EQ(str(model->value(0, "info18")), "07:59");
        EXPECT_EQ(str(model->value(0, "info5")), "ลากิจ");
        EXPECT_TRUE(model->modified());
        EXPECT_EQ(str(conn().scalar("SELECT wWorkStatus FROM wDravole WHERE wDate = ?", {dayKey(3)}).toString()),
                  c.wednesday);
    }
}

// On a server the save holds the database's save lock from before its first read until
// its commit: a save that comes meanwhile waits for it, and is then judged against it.
TEST_P(DayRecordDb, TheSaveHoldsTheSaveLockFromItsReadUntilItsCommit)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file's write lock is the save's transaction itself";
    storeNormalDays({2});
    ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 3})));
    ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
    const auto other = testDb().openAnother();
    const QVariant saver = conn().scalar("SELECT CONNECTION_ID()");
    QStringList seen;  // each step of the unit, with who held the save lock then
    const StepHook hook([&](att::db::LockedStep step) {
        const QVariant holder = other->scalar("SELECT IS_USED_LOCK(" + kSaveLock + ")");
        const char* name = step == att::db::LockedStep::Begin ? "begin" : step == att::db::LockedStep::Read ? "read" : "commit";
        seen << QString("%1: %2").arg(name, holder.isNull() ? "free" : holder == saver ? "the save" : "another");
    });
    prompt.clear();
    EXPECT_TRUE(model->save());
    EXPECT_EQ(str(seen.join(", ")), "begin: the save, read: the save, commit: the save");
    EXPECT_EQ(storedTimes(dayKey(2)), "08:00|12:30|13:00|17:00");
    EXPECT_TRUE(other->scalar("SELECT IS_USED_LOCK(" + kSaveLock + ")").isNull());
}

// ---- days stored twice: wDravole keeps no key

namespace {

// Every stored row of E100's day as "IN1|OUT1|IN2|OUT2", sorted.
QStringList dayTimes(att::db::Connection& c, const QString& key)
{
    QStringList out;
    for (const auto& r : c.rows("SELECT wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2 FROM wDravole "
                                "WHERE HumanID = 'E100' AND wDate = ?",
                                {key}))
        out << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join('|');
    out.sort();
    return out;
}

// How many of `rows` are in `among`, each counted once.
int keptOf(const QStringList& rows, QStringList among)
{
    int kept = 0;
    for (const QString& r : rows)
        kept += among.removeOne(r) ? 1 : 0;
    return kept;
}

const QString kNothingSaved = "ไม่ได้บันทึกข้อมูลใด ๆ ลงฐานข้อมูล เพราะบันทึกวันต่อไปนี้ตามที่แสดงไม่ได้:\n";
const QString kEditsKept = "\nการแก้ไขในตารางยังอยู่ครบ ยังไม่ได้บันทึก";

}  // namespace

// A day stored twice (by hand, or by another program) shows one of its rows; the save
// writes exactly that row, whichever of the two was stored first (a processed view shows
// the processed one, after a row not processed), and of two rows alike in every column
// only one. The other row keeps its times. The grid then knows the row as it is stored
// now: its next save writes the same row again.
TEST_P(DayRecordDb, ADayStoredTwiceIsWrittenOnlyInTheRowTheGridShows)
{
    const QStringList early{"08:00", "12:00", "13:00", "17:00"}, late{"09:00", "12:00", "13:00", "18:00"};
    struct Case {
        const char* name;
        QStringList first, second;  // the times of the rows, in the order they were stored
        const char* firstProcessed;
    };
    const Case cases[] = {
        {"the later row differs", early, late, "1"},
        {"the earlier row differs", late, early, "1"},
        {"the earlier row not processed", early, late, "0"},
        {"rows alike in every column", early, early, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM wDravole");
        storedDay(conn(), "wDravole", "E100", dayKey(2), "ปกติ", c.first, c.firstProcessed, "08:00", "00:00", 2);
        storedDay(conn(), "wDravole", "E100", dayKey(2), "ปกติ", c.second, "1", "08:00", "00:00", 2);
        const QStringList before = storedRows().value(dayKey(2));
        ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 2})));
        const QString shownIn = model->value(0, "info6");
        const QStringList other = shownIn == c.first[0] ? c.second : c.first;
        if (QString(c.firstProcessed) == "0") {
            ASSERT_EQ(shownIn, c.second[0]);
        }

        ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
        prompt.clear();
        EXPECT_TRUE(model->save());
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        QStringList expected{other.join('|'), QStringList{shownIn, "12:30", "13:00", other == early ? "18:00" : "17:00"}
                                                  .join('|')};
        if (c.first == c.second)
            expected[1] = "08:00|12:30|13:00|17:00";
        expected.sort();
        EXPECT_EQ(dayTimes(conn(), dayKey(2)), expected);
        EXPECT_EQ(keptOf(storedRows().value(dayKey(2)), before), 1);

        // The same grid again: the row it showed and wrote, found as it is stored now.
        ASSERT_TRUE(model->commitEdit(0, "info9", "17:45"));
        prompt.clear();
        EXPECT_TRUE(model->save());
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        expected = QStringList{other.join('|'), QStringList{shownIn, "12:30", "13:00", "17:45"}.join('|')};
        expected.sort();
        EXPECT_EQ(dayTimes(conn(), dayKey(2)), expected);
        EXPECT_EQ(keptOf(storedRows().value(dayKey(2)), before), 1);
    }
}

// A day the grid shows without a stored row of it (rows loaded raw from wDravoleEmp, or a
// processed load that found no processed row) while wDravole holds two rows of it: the grid
// cannot tell which of them it would write, so nothing of the save is written (not the
// other days either), the day is named and the grid keeps its edits. With one row left,
// shown again, the day saves into it.
TEST_P(DayRecordDb, ADayThatShowsNoneOfItsSeveralRowsRefusesTheWholeSave)
{
    for (bool processed : {false, true}) {
        SCOPED_TRACE(processed ? "processed grid, no processed row" : "raw grid");
        conn().exec("DELETE FROM wDravole");
        conn().exec("DELETE FROM wDravoleEmp");
        storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, "");
        for (const QString in : {"08:00", "09:00"})
            storedDay(conn(), "wDravole", "E100", dayKey(2), "ปกติ", {in, "12:00", "13:00", "17:00"},
                      processed ? "0" : "1", "", "", 2);
        const QHash<QString, QStringList> before = storedRows();
        ASSERT_TRUE(model->load(weekRequest("E100", processed, {2024, 1, 2}, {2024, 1, 3})));
        ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
        ASSERT_TRUE(model->commitEdit(1, "info7", "12:40"));
        prompt.clear();
        QSignalSpy savedSpy(model.get(), &DayRecordModel::saved);

        EXPECT_FALSE(model->save());
        ASSERT_EQ(prompt.requests().size(), 1);
        EXPECT_EQ(str(prompt.last().title), "ผิดพลาด");
        EXPECT_EQ(str(prompt.last().text),
                  str(kNothingSaved +
                      "02/01/2024: วันนี้มีข้อมูลในฐานข้อมูล 2 รายการ และตารางไม่ได้แสดงรายการใดของวันนี้ "
                      "จึงบอกไม่ได้ว่าจะบันทึกลงรายการใด" +
                      kEditsKept));
        EXPECT_EQ(storedRows(), before);  // 03/01 was not added either
        EXPECT_EQ(savedSpy.size(), 0);
        EXPECT_EQ(str(model->value(0, "info7")), "12:30");
        EXPECT_EQ(str(model->value(1, "info7")), "12:40");
        EXPECT_TRUE(model->modified());

        conn().exec("DELETE FROM wDravole WHERE wRecordIN1 = '09:00'");
        ASSERT_TRUE(model->load(weekRequest("E100", processed, {2024, 1, 2}, {2024, 1, 3})));
        ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
        prompt.clear();
        EXPECT_TRUE(model->save());
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        // A processed load without a processed row shows the day from its schedule.
        EXPECT_EQ(dayTimes(conn(), dayKey(2)),
                  QStringList{processed ? "|12:30||" : "08:00|12:30|13:00|17:00"});
    }
}

// A code that a table's collation takes as the grid's employee's ("e100" beside "E100"; a
// server's table made before the suite) is another employee's: the raw grid's save of a
// day neither writes that employee's row of the day nor takes it for the day's own row.
TEST_P(DayRecordDb, AnotherEmployeesRowIsNotWrittenWhateverTheTablesCollation)
{
    att::test::recollate(conn(), "wDravole", "utf8mb4_general_ci");
    conn().exec("DELETE FROM wDravole");
    conn().exec("DELETE FROM wDravoleEmp");
    storedDay(conn(), "wDravoleEmp", "E100", dayKey(2), "", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, "");
    storedDay(conn(), "wDravole", "e100", dayKey(2), "ปกติ", {"09:00", "12:00", "13:00", "18:00"}, "1", "", "", 2);
    ASSERT_TRUE(model->load(weekRequest("E100", false, {2024, 1, 2}, {2024, 1, 2})));
    ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
    prompt.clear();
    EXPECT_TRUE(model->save());
    EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    QStringList stored;
    for (const auto& r : conn().rows("SELECT HumanID, wRecordIN1, wRecordOUT1 FROM wDravole"))
        stored << QStringList{r[0].toString(), r[1].toString(), r[2].toString()}.join('|');
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"E100|08:00|12:30", "e100|09:00|12:00"}));
}

// A write the database does not carry out on exactly one row (a trigger keeps the row as
// it was, or an SQLite file's trigger skips an added row) refuses the whole save: the day
// written before it in the save is not kept either, the day is named and the grid keeps
// its edits.
TEST_P(DayRecordDb, AWriteTheDatabaseDoesNotMakeRefusesTheWholeSave)
{
    const bool sqlite = GetParam() == att::test::Backend::SQLite;
    QStringList keepAll;  // a server's trigger keeps the row by setting back every column the save sets
    for (const QString c : {"wDateStatus", "wWorkStatus", "wTotalTime", "wTotalOT", "wProcessed", "wSumtime"})
        keepAll << QString("NEW.%1 = OLD.%1").arg(c);
    for (int p = 1; p <= 6; ++p)
        keepAll << QString("NEW.wRecordIN%1 = OLD.wRecordIN%1, NEW.wRecordOUT%1 = OLD.wRecordOUT%1").arg(p);
    struct Case {
        const char* name;
        QString trigger;
        int refusedDay;
    };
    std::vector<Case> cases = {
        {"an update kept as it was",
         sqlite ? "CREATE TRIGGER day_kept BEFORE UPDATE ON wDravole WHEN NEW.wRecordOUT1 = '12:34' "
                  "BEGIN SELECT RAISE(IGNORE); END"
                : "CREATE TRIGGER day_kept BEFORE UPDATE ON wDravole FOR EACH ROW BEGIN "
                  "IF NEW.wRecordOUT1 = '12:34' THEN SET " + keepAll.join(", ") + "; END IF; END",
         3},
    };
    if (sqlite)
        cases.push_back({"an added row skipped",
                         "CREATE TRIGGER day_kept BEFORE INSERT ON wDravole WHEN NEW.wDate = '2567/01/04' "
                         "BEGIN SELECT RAISE(IGNORE); END",
                         4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM wDravole");
        storeNormalDays({2, 3});
        conn().exec(c.trigger);
        const QHash<QString, QStringList> before = storedRows();
        ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 4})));
        ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
        ASSERT_TRUE(model->commitEdit(1, "info7", "12:34"));
        prompt.clear();

        EXPECT_FALSE(model->save());
        ASSERT_EQ(prompt.requests().size(), 1);
        EXPECT_EQ(str(prompt.last().title), "ผิดพลาด");
        EXPECT_EQ(str(prompt.last().text),
                  str(kNothingSaved + QString("0%1/01/2024: ").arg(c.refusedDay) +
                      "ฐานข้อมูลไม่ได้บันทึกข้อมูลของวันนี้ตามที่แสดง" + kEditsKept));
        EXPECT_EQ(storedRows(), before);
        EXPECT_EQ(str(model->value(0, "info7")), "12:30");
        EXPECT_TRUE(model->modified());

        conn().exec("DROP TRIGGER day_kept");
        prompt.clear();
        EXPECT_TRUE(model->save());
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        EXPECT_EQ(storedTimes(dayKey(2)), "08:00|12:30|13:00|17:00");
        EXPECT_EQ(storedTimes(dayKey(3)), "08:00|12:34|13:00|17:00");
    }
}

// After a save the grid shows what is stored: an edited day whose stored total another
// connection changed since the load gets its totals worked out again by the save, and the
// grid shows them as they were written, not as it showed them before.
TEST_P(DayRecordDb, AfterASaveTheGridShowsTheTotalsAsStored)
{
    // The stored total is not that of the times (08:00).
    storedDay(conn(), "wDravole", "E100", dayKey(2), "ปกติ", {"08:00", "12:00", "13:00", "17:00"}, "1", "07:59",
              "01:00", 2);
    ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 2})));
    ASSERT_TRUE(model->commitEdit(0, "info5", "ลากิจ"));  // no time changes: no summary before the save
    testDb().openAnother()->exec("UPDATE wDravole SET wTotalTime = '07:00' WHERE wDate = ?", {dayKey(2)});

    EXPECT_TRUE(model->save());
    const auto r = conn().rows("SELECT wTotalTime, wTotalOT FROM wDravole WHERE HumanID = 'E100'");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(str(r[0][0].toString()), "08:00");
    EXPECT_EQ(str(model->value(0, "info18")), str(r[0][0].toString()));
    EXPECT_EQ(str(model->value(0, "info19")), str(r[0][1].toString()));
}

// ---- failures told in Thai

// A save that waits for a row another connection holds (a server's row lock past the
// session's lock wait of a second; an SQLite file another connection keeps writing past a
// busy wait of a second) is told in Thai, never in the driver's English: nothing was
// written, the grid keeps its edits, and a save once the other let go writes them.
TEST_P(DayRecordDb, ASaveWhoseLockWaitRunsOutIsToldInThaiAndKeepsTheEdits)
{
    storeNormalDays({2});
    std::unique_ptr<att::db::Connection> saver;
    if (GetParam() == att::test::Backend::MariaDB) {
        saver = testDb().openAnother();
        saver->exec("SET SESSION innodb_lock_wait_timeout = 1");
    } else {
        saver = att::db::Connection::open(testDb().connectionString() + ";Timeout=1000");
    }
    DayRecordModel grid(*saver);
    ASSERT_TRUE(grid.load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 2})));
    ASSERT_TRUE(grid.commitEdit(0, "info7", "12:30"));
    const auto holder = testDb().openAnother();
    holder->beginWrite();
    holder->exec("UPDATE wDravole SET comLeave_Lose = 'held' WHERE HumanID = 'E100'");
    prompt.clear();

    EXPECT_FALSE(grid.save());
    holder->rollback();
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(str(prompt.last().title), "ผิดพลาด");
    EXPECT_EQ(str(prompt.last().text),
              "บันทึกลงฐานข้อมูลไม่สำเร็จ\nข้อมูลที่จะบันทึกถูกงานอื่นบนฐานข้อมูล เช่น การประมวลผลหรือโปรแกรมอื่น "
              "ล็อกไว้นานเกินเวลาที่รอได้ จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลองบันทึกอีกครั้งเมื่องานนั้นเสร็จแล้ว");
    EXPECT_EQ(storedTimes(dayKey(2)), "08:00|12:00|13:00|17:00");
    EXPECT_EQ(str(grid.value(0, "info7")), "12:30");
    EXPECT_TRUE(grid.modified());

    prompt.clear();
    EXPECT_TRUE(grid.save());
    EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(storedTimes(dayKey(2)), "08:00|12:30|13:00|17:00");
}

// ---- texts longer than their columns

// A text the user put into a cell or through the edit panel that is longer than the column
// the save writes it into refuses the save before anything is written, on every database
// alike, naming the day, the field as the grid's header names it and its limit; shortened
// to the limit, it saves.
TEST_P(DayRecordDb, ATextLongerThanItsColumnIsRefusedBeforeAnythingIsWritten)
{
    storeNormalDays({2, 3});
    const QString tooLong(256, QChar(u'ก'));
    struct Case {
        const char* name;
        std::function<void()> edit;  // puts `tooLong` into 03/01's status
    };
    const Case cases[] = {
        {"typed into the cell", [&] { ASSERT_TRUE(model->commitEdit(1, "info5", tooLong)); }},
        {"through the edit panel",
         [&] {
             model->setChecked(1, "info1", true);
             EditPanel panel;
             panel.status = tooLong;
             ASSERT_TRUE(model->applyPanel(panel));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 4})));
        ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
        c.edit();
        const QHash<QString, QStringList> before = storedRows();
        prompt.clear();

        EXPECT_FALSE(model->save());
        ASSERT_EQ(prompt.requests().size(), 1);
        EXPECT_EQ(str(prompt.last().title), "ผิดพลาด");
        EXPECT_EQ(str(prompt.last().text),
                  "03/01/2024: ข้อมูล \"การปฎิบัติ\" ยาวเกินกว่าที่ฐานข้อมูลเก็บได้ (ไม่เกิน 255 ตัวอักษร) "
                  "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาแก้ไขให้สั้นลงแล้วบันทึกอีกครั้ง");
        EXPECT_EQ(storedRows(), before);
        EXPECT_EQ(model->value(1, "info5"), tooLong);
        EXPECT_TRUE(model->modified());

        ASSERT_TRUE(model->commitEdit(1, "info5", tooLong.left(255)));
        prompt.clear();
        EXPECT_TRUE(model->save());
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        EXPECT_EQ(conn().scalar("SELECT wWorkStatus FROM wDravole WHERE wDate = ?", {dayKey(3)}).toString(),
                  tooLong.left(255));
        EXPECT_EQ(storedTimes(dayKey(2)), "08:00|12:30|13:00|17:00");
    }
}

// Half a character (a surrogate without its other half) put into a day's status past the
// grid's boxes refuses the save before anything is written, naming the day and the field:
// no database would keep it as the grid shows it.
TEST_P(DayRecordDb, HalfACharacterIsRefusedBeforeAnythingIsWritten)
{
    storeNormalDays({2, 3});
    ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 4})));
    ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
    ASSERT_TRUE(model->commitEdit(1, "info5", QString::fromUtf8("ลา\U0001F600").chopped(1)));
    const QHash<QString, QStringList> before = storedRows();
    prompt.clear();
    EXPECT_FALSE(model->save());
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().text, "03/01/2024: " + att::db::halfCharacterText("การปฎิบัติ"));
    EXPECT_EQ(storedRows(), before);
    EXPECT_TRUE(model->modified());
}

// A day that shows a text as long as the database keeps (an SQLite file keeps one longer
// than its column; a server at most its width), in its status and in a time cell, is saved
// like any other: the text is written back as shown, the day's edits, totals and the
// other days' edits are written and the save says so. A text the user put in that is
// longer than its column still refuses the save, naming the day.
TEST_P(DayRecordDb, ALongerTextTheDayShowsStopsNoSave)
{
    const bool file = GetParam() == att::test::Backend::SQLite;
    const QString longStatus(file ? 300 : 255, QChar(u'ข'));
    const QString longTime(file ? 60 : 50, QChar(u'9'));
    struct Case {
        const char* name;
        bool processed;
        std::function<void()> edit;  // of 02/01, which holds the long texts, and 03/01
        QString out1, total;         // what 02/01 then holds; empty when the save is refused
    };
    const Case cases[] = {
        {"raw, the long day and the next edited", false,
         [&] {
             ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
             ASSERT_TRUE(model->commitEdit(1, "info7", "12:40"));
         },
         "12:30", "04:30"},
        {"raw, only the next day edited", false, [&] { ASSERT_TRUE(model->commitEdit(1, "info7", "12:40")); },
         "12:00", "04:00"},
        {"processed, the long day summarised only", true,
         [&] {
             model->summarise();
             ASSERT_TRUE(model->commitEdit(1, "info7", "12:40"));
         },
         "12:00", "04:00"},
        {"processed, the long day and the next edited", true,
         [&] {
             ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
             ASSERT_TRUE(model->commitEdit(1, "info7", "12:40"));
         },
         "12:30", "04:30"},
        {"raw, the long status made longer", false,
         [&] {
             ASSERT_TRUE(model->commitEdit(0, "info5", longStatus + "x"));
             ASSERT_TRUE(model->commitEdit(1, "info7", "12:40"));
         },
         {}, {}},
        {"processed, the long status made longer", true,
         [&] {
             ASSERT_TRUE(model->commitEdit(0, "info5", longStatus + "x"));
             ASSERT_TRUE(model->commitEdit(1, "info7", "12:40"));
         },
         {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM wDravole");
        conn().exec("DELETE FROM wDravoleEmp");
        storedDay(conn(), c.processed ? "wDravole" : "wDravoleEmp", "E100", dayKey(2), longStatus,
                  c.processed ? QStringList{"08:00", "12:00", "", "", longTime}
                              : QStringList{"08:00:00", "12:00:00", "", "", longTime},
                  c.processed ? "1" : "", "99:00", "00:00", 2);
        const QHash<QString, QStringList> before = storedRows();
        ASSERT_TRUE(model->load(weekRequest("E100", c.processed, {2024, 1, 2}, {2024, 1, 3})));
        ASSERT_TRUE(model->value(0, "info5") == longStatus);
        ASSERT_EQ(str(model->value(0, "info10")), str(longTime));
        c.edit();
        prompt.clear();

        const bool saved = model->save();
        ASSERT_EQ(prompt.requests().size(), 1);
        if (c.out1.isEmpty()) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(str(prompt.last().text),
                      "02/01/2024: ข้อมูล \"การปฎิบัติ\" ยาวเกินกว่าที่ฐานข้อมูลเก็บได้ (ไม่เกิน 255 ตัวอักษร) "
                      "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาแก้ไขให้สั้นลงแล้วบันทึกอีกครั้ง");
            EXPECT_EQ(storedRows(), before);
            EXPECT_TRUE(model->modified());
            continue;
        }
        EXPECT_TRUE(saved);
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        const auto long2 = conn().rows("SELECT wWorkStatus, wRecordIN1, wRecordOUT1, wRecordIN3, wTotalTime "
                                       "FROM wDravole WHERE HumanID = 'E100' AND wDate = ?",
                                       {dayKey(2)});
        if (long2.size() != 1) {
            ADD_FAILURE() << long2.size() << " rows of 02/01";
            continue;
        }
        EXPECT_TRUE(long2[0][0].toString() == longStatus) << long2[0][0].toString().size() << " characters";
        EXPECT_EQ(str(long2[0][1].toString()), "08:00");
        EXPECT_EQ(str(long2[0][2].toString()), str(c.out1));
        EXPECT_EQ(str(long2[0][3].toString()), str(longTime));
        EXPECT_EQ(str(long2[0][4].toString()), str(c.total));
        EXPECT_EQ(str(model->value(0, "info18")), str(c.total));  // the grid shows what is stored
        EXPECT_EQ(storedTimes(dayKey(3)), "|12:40||");
        EXPECT_FALSE(model->modified());

        // Saved again unchanged, the day stays as it is and nothing is refused.
        const QHash<QString, QStringList> after = storedRows();
        prompt.clear();
        EXPECT_TRUE(model->save());
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        EXPECT_EQ(storedRows().value(dayKey(2)), after.value(dayKey(2)));
    }
}

// A value another program stored in a form the grid does not write (a blob, NULL, a time
// with seconds, on an SQLite file any type in any column) is shown as well as the grid can
// and stays as stored, bytes and type, while nobody changes it: an edit of another cell of
// its day, or of another day, writes that edit only, and no form counts as a change of the
// day since the load.
TEST_P(DayRecordDb, AValueNobodyChangedKeepsTheFormItIsStoredIn)
{
    const bool file = GetParam() == att::test::Backend::SQLite;
    // The column's stored form in E100's day.
    const auto form = [&](const QString& column, int day) {
        return att::test::storedForm(conn(), "wDravole", column, "HumanID = 'E100' AND wDate = ?", {dayKey(day)});
    };
    struct Case {
        const char* name;
        const char* column;
        const char* stored;  // an SQL literal
        const char* key;     // the cell that shows it
        QString shown;
        bool fileOnly;  // a server keeps no such value in a text column
    };
    const Case cases[] = {
        {"a blob of a status word", "wWorkStatus", "X'E0B89BE0B881E0B895E0B8B4'", "info5", "ปกติ", false},
        {"a blob that is no text", "wWorkStatus", "X'FF00E0'", "info5", "X'FF00E0'", true},
        {"a text that spells a blob", "wWorkStatus", "'X''E0B89BE0B881E0B895E0B8B4'''", "info5",
         "X'E0B89BE0B881E0B895E0B8B4'", false},
        {"a blob of the day's kind", "wDateStatus", "X'E0B897E0B8B3E0B887E0B8B2E0B899'", "info4", "ทำงาน", false},
        {"a time with seconds", "wRecordIN1", "'08:00:00'", "info6", "08:00", false},
        {"a blob of a time", "wRecordIN2", "X'31333A3030'", "info8", "13:00", false},
        {"a time that is NULL", "wRecordIN3", "NULL", "info10", "", false},
    };
    for (const Case& c : cases) {
        if (c.fileOnly && !file)
            continue;
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM wDravole");
        storeNormalDays({2, 3});
        for (int day : {2, 3})
            conn().exec(QString("UPDATE wDravole SET %1 = %2 WHERE wDate = ?").arg(c.column, c.stored), {dayKey(day)});
        const std::string before = form(c.column, 2);
        ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 3})));
        EXPECT_EQ(str(model->value(0, c.key)), str(c.shown));
        EXPECT_EQ(str(model->value(1, c.key)), str(c.shown));

        // Only OUT1 of the first day changes: the value stays as stored in both days.
        ASSERT_TRUE(model->commitEdit(0, "info7", "12:30"));
        prompt.clear();
        EXPECT_TRUE(model->save());
        ASSERT_EQ(prompt.requests().size(), 1);
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        EXPECT_EQ(form("wRecordOUT1", 2), (file ? "text " : " ") + str(QString("12:30").toUtf8().toHex().toUpper()));
        EXPECT_EQ(form(c.column, 2), before);
        EXPECT_EQ(form(c.column, 3), before);
        EXPECT_EQ(str(model->value(0, c.key)), str(c.shown));

        // Saved again: the day is as the grid knows it, a new edit is no conflict either.
        ASSERT_TRUE(model->commitEdit(0, "info7", "12:45"));
        prompt.clear();
        EXPECT_TRUE(model->save());
        EXPECT_EQ(str(prompt.last().text), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        EXPECT_EQ(form(c.column, 2), before);
        EXPECT_EQ(conn().scalar("SELECT wRecordOUT1 FROM wDravole WHERE wDate = ?", {dayKey(2)}).toString(), "12:45");
    }

    // Changed by the user, the value is written as the text the user gave.
    conn().exec("DELETE FROM wDravole");
    storeNormalDays({2});
    conn().exec("UPDATE wDravole SET wWorkStatus = X'E0B89BE0B881E0B895E0B8B4', wRecordIN3 = NULL");
    ASSERT_TRUE(model->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 2})));
    ASSERT_TRUE(model->commitEdit(0, "info5", "ลาป่วย"));
    ASSERT_TRUE(model->commitEdit(0, "info10", "18:00"));
    EXPECT_TRUE(model->save());
    EXPECT_EQ(form("wWorkStatus", 2), (file ? "text " : " ") + str(QString("ลาป่วย").toUtf8().toHex().toUpper()));
    EXPECT_EQ(conn().scalar("SELECT wRecordIN3 FROM wDravole").toString(), "18:00");
}
