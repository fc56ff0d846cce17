/*
 * Checks how a punch is recorded: the stamp text with its Buddhist-era year, the IN/OUT
 * alternation taken from the day's last stored punch, the duplicate window in seconds, and
 * recordPunch against a test database. PunchDbTest adds two employees and calls recordPunch with a
 * TestClock that the tests move forward, so each punch gets a known stamp. The rows of
 * tblTransaction are then read back in stamp order.
 */
#include "tests/engine/EngineFixture.h"
#include "tests/support/TestDb.h"
#include "timeclock/PunchRecorder.h"

#include <gtest/gtest.h>

using namespace att;
using namespace att::timeclock;
using Kind = PunchResult::Kind;

namespace {

QDateTime at(const char* text)
{
    // Parses the test times; a text not in exactly this format gives an invalid QDateTime.
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

TEST(StampText, BuddhistYearTwoDigitFields)
{
    // The year is the Gregorian one plus 543, so 2026 gives 2569, and month, day and time fields
    // keep two digits each; the last row checks a leap day.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-03-05 07:04:09", "2569/03/05 07:04:09"},
        {"2026-12-31 23:59:59", "2569/12/31 23:59:59"},
        {"2027-01-01 00:00:00", "2570/01/01 00:00:00"},
        {"2024-02-29 12:00:00", "2567/02/29 12:00:00"},
    };
    for (const auto& [now, stamp] : cases)
        EXPECT_EQ(GetStampText(at(now)), stamp) << now;
    // Passing false keeps the Gregorian year.
    EXPECT_EQ(GetStampText(at("2026-03-05 07:04:09"), false), "2026/03/05 07:04:09");
}

TEST(PunchStatus, FollowsTheStoredValueOfTheDaysLastPunch)
{
    // With nothing stored today the status is IN. Only an exact IN gives OUT, so empty text,
    // lowercase or any other text also gives IN.
    EXPECT_EQ(statusAfter(std::nullopt), "IN");
    EXPECT_EQ(statusAfter(QString("IN")), "OUT");
    EXPECT_EQ(statusAfter(QString("OUT")), "IN");
    EXPECT_EQ(statusAfter(QString("")), "IN");
    EXPECT_EQ(statusAfter(QString("in")), "IN");
    EXPECT_EQ(statusAfter(QString("เข้า")), "IN");
}

TEST(DuplicateWindow, SecondsOfTheDayApart)
{
    struct Case {
        const char* last;
        const char* now;
        int delay;
        bool duplicate;
    };
    // A punch is a duplicate when the last stamp and now are at most delay seconds of the day
    // apart. 08:59:58 to 09:00:03 is 5 seconds, so it is a duplicate at delay 5 but not at delay
    // 4. A last stamp 10 seconds after now also counts at delay 10. A stamp that cannot be read
    // never counts.
    const Case cases[] = {
        {"2569/01/05 08:00:00", "08:00:00", 0, true},
        {"2569/01/05 08:00:00", "08:00:01", 0, false},
        {"2569/01/05 08:00:00", "08:00:05", 10, true},
        {"2569/01/05 08:00:52", "08:00:59", 10, true},
        {"2569/01/05 08:00:55", "08:01:03", 10, true},
        {"2569/01/05 08:00:05", "08:00:20", 10, false},
        {"2569/01/05 08:59:58", "09:00:03", 5, true},  // across the full hour
        {"2569/01/05 08:59:58", "09:00:03", 4, false},
        {"2569/01/05 08:00:10", "08:00:00", 10, true},  // the clock went back
        {"2569/01/05 08:00:00", "08:00:59", 59, true},
        {"2569/01/05 08:00:00", "08:01:00", 59, false},
        {"garbage", "08:00:00", 59, false},
        {"", "08:00:00", 59, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDuplicatePunch(c.last, QTime::fromString(c.now, "HH:mm:ss"), c.delay), c.duplicate)
            << c.last << " / " << c.now << " / " << c.delay;
}

class PunchDbTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Employee 0002 has a null title and name and a position whose name is empty;
        // EmployeeDetailsForTheDisplay relies on these for its fallbacks.
        conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('101', 'ช่าง', 'ผลิต')");
        conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('102', '', 'X')");
        conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, UseKeys) "
                    "VALUES ('0001', 'นาย', 'สมชาย', '101', 1)");
        conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, UseKeys) "
                    "VALUES ('0002', NULL, NULL, '102', 0)");
        opts_.terminalId = "GATE";
    }

    PunchResult punch(const QString& id, PressedButton pressed = PressedButton::None)
    {
        // Runs one punch with the fixture's options, captions and clock, so tests change opts_ or
        // move clock_ forward between calls.
        return recordPunch(conn(), id, pressed, opts_, captions_, clock_);
    }
    std::vector<db::Row> punches()
    {
        return conn().rows("SELECT TerminalID, HumanID, StampDateTime, StampStat, Process, Upload FROM tblTransaction "
                           "ORDER BY StampDateTime");
    }

    ClockOptions opts_ = ClockOptions::defaults("/c", "vorlu");
    StatusCaptions captions_{"เข้า", "ออก"};
    // Every punch is stamped from this clock, so the time stays at 08:00:00 until a test moves it
    // forward.
    platform::TestClock clock_{at("2026-03-05 08:00:00")};
};

TEST_P(PunchDbTest, InOutInThroughTheDay)
{
    const char* expected[] = {"IN", "OUT", "IN"};
    for (const char* status : expected) {
        const PunchResult r = punch("0001");
        ASSERT_EQ(r.kind, Kind::Recorded) << r.error.toStdString();
        EXPECT_EQ(r.info.statusValue, status);
        EXPECT_EQ(r.info.statusText, QString(status) == "IN" ? "เข้า" : "ออก");
        // An hour between punches keeps them outside the duplicate window.
        clock_.advanceSecs(3600);
    }
    const auto rows = punches();
    ASSERT_EQ(rows.size(), 3u);
    // The columns are terminal, employee, stamp in Buddhist-era text and status, then Process and
    // Upload, both written as 0.
    EXPECT_EQ(rows[0], (db::Row{"GATE", "0001", "2569/03/05 08:00:00", "IN", "0", "0"}));
    EXPECT_EQ(rows[2][2], "2569/03/05 10:00:00");
    EXPECT_EQ(rows[2][3], "IN");
}

TEST_P(PunchDbTest, EmployeeDetailsForTheDisplay)
{
    conn().exec("INSERT INTO tbl_Userimage (HumanID, USR_Image, Image_Size) VALUES ('0001', ?, 3)",
                {QByteArray("abc")});
    PunchResult r = punch("0001");
    EXPECT_EQ(r.info.title, "นาย");
    EXPECT_EQ(r.info.name, "สมชาย");
    EXPECT_EQ(r.info.position, "ช่าง");
    EXPECT_EQ(r.info.department, "ผลิต");
    EXPECT_TRUE(r.info.hasPhotoRow);
    EXPECT_EQ(r.info.photo, "abc");
    EXPECT_EQ(r.info.photoSize, 3);
    // An empty position name gives "-" for both; no photo row gives none.
    r = punch("0002");
    EXPECT_EQ(r.info.position, "-");
    EXPECT_EQ(r.info.department, "-");
    EXPECT_FALSE(r.info.hasPhotoRow);
    EXPECT_EQ(r.info.title + r.info.name, "");
}

TEST_P(PunchDbTest, OnlyTodaysPunchesDecideTheStatus)
{
    // Yesterday's IN, a stamp of another employee and one that only contains today's key.
    conn().exec("INSERT INTO tblTransaction VALUES ('T', '0001', '2569/03/04 23:59:59', 'IN', '0', '0')");
    conn().exec("INSERT INTO tblTransaction VALUES ('T', '0002', '2569/03/05 07:00:00', 'IN', '0', '0')");
    conn().exec("INSERT INTO tblTransaction VALUES ('T', '0001', 'x2569/03/05 07:00:00', 'IN', '0', '0')");
    // None of the three rows counts: the first is from yesterday, the second belongs to another
    // employee, and the third's stamp holds today's text only after a leading x. The punch is
    // therefore the day's first and is IN.
    EXPECT_EQ(punch("0001").info.statusValue, "IN");
    // A stored "OUT" or any other text gives IN.
    conn().exec("DELETE FROM tblTransaction");
    conn().exec("INSERT INTO tblTransaction VALUES ('T', '0001', '2569/03/05 07:00:00', 'เข้า', '0', '0')");
    clock_.advanceSecs(60);
    EXPECT_EQ(punch("0001").info.statusValue, "IN");
}

TEST_P(PunchDbTest, ButtonsSetTheStatusAndSkipTheGuard)
{
    // A 30-second window would catch these immediate repeats, yet each pressed button is recorded
    // with the status it names.
    opts_.tmrDelay = 30;
    ASSERT_EQ(punch("0001").kind, Kind::Recorded);  // IN
    PunchResult r = punch("0001", PressedButton::Out);
    ASSERT_EQ(r.kind, Kind::Recorded);
    EXPECT_EQ(r.info.statusValue, "OUT");
    EXPECT_EQ(r.info.statusText, "ออก");
    r = punch("0001", PressedButton::In);
    EXPECT_EQ(r.kind, Kind::Recorded);
    EXPECT_EQ(r.info.statusValue, "IN");
    EXPECT_EQ(punches().size(), 3u);
}

TEST_P(PunchDbTest, RepeatWithinTheWindowWritesNothing)
{
    opts_.tmrDelay = 10;
    ASSERT_EQ(punch("0001").kind, Kind::Recorded);
    // Five seconds after the first punch is inside the 10-second window, so nothing is written;
    // fifteen seconds after it is outside, and the punch records OUT.
    clock_.advanceSecs(5);
    PunchResult r = punch("0001");
    EXPECT_EQ(r.kind, Kind::Duplicate);
    clock_.advanceSecs(10);
    r = punch("0001");
    EXPECT_EQ(r.kind, Kind::Recorded);
    EXPECT_EQ(r.info.statusValue, "OUT");
    EXPECT_EQ(punches().size(), 2u);
}

TEST_P(PunchDbTest, FixedStatusShowsItsTextAndWritesTheFollowingValue)
{
    // With a fixed status the display shows txtStampStat, while the stored value keeps alternating
    // from the day's punches, even when the Out button is pressed.
    opts_.stampStat = true;
    opts_.txtStampStat = "พัก";
    PunchResult r = punch("0001", PressedButton::Out);
    EXPECT_EQ(r.info.statusText, "พัก");
    EXPECT_EQ(r.info.statusValue, "IN");
    clock_.advanceSecs(60);
    r = punch("0001");
    EXPECT_EQ(r.info.statusText, "พัก");
    EXPECT_EQ(r.info.statusValue, "OUT");
    EXPECT_EQ(punches()[1][3], "OUT");
}

TEST_P(PunchDbTest, UnknownCodeAndFailedInsertWriteNothing)
{
    EXPECT_EQ(punch("9999").kind, Kind::NoEmployee);
    EXPECT_EQ(punch("").kind, Kind::NoEmployee);
    // A trailing blank is not trimmed, so 0001 followed by a space finds no one.
    EXPECT_EQ(punch("0001 ").kind, Kind::NoEmployee);  // exact text
    // Makes the database refuse inserts for 0001 only, so the lookup still succeeds and the
    // failure comes from the write.
    test::refuseInserts(conn(), "tblTransaction", "NEW.HumanID = '0001'");
    const PunchResult r = punch("0001");
    EXPECT_EQ(r.kind, Kind::Failed);
    EXPECT_TRUE(r.error.contains("refused")) << r.error.toStdString();
    EXPECT_TRUE(punches().empty());
}

TEST_P(PunchDbTest, TypedCodeIsLookedUpByExactText)
{
    const auto e = findTypedEmployee(conn(), "0001");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->useKeys, 1);
    EXPECT_EQ(findTypedEmployee(conn(), "0002")->useKeys, 0);
    EXPECT_FALSE(findTypedEmployee(conn(), "1"));
    // A text containing quotes is looked up as one whole code, so the OR clause matches no row.
    EXPECT_FALSE(findTypedEmployee(conn(), "0001' OR '1'='1"));
}

// Runs every TEST_P above once for each parameter the macro supplies.
ATT_INSTANTIATE_DB_TEST(PunchDbTest);

}  // namespace
