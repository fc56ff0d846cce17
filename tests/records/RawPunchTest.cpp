// The raw-punch grid's data: punches of a day, status corrections and deletes that touch
// exactly the punch of their row, and the dates in both calendars.

#include "records/RawPunches.h"
#include "tests/records/RecordsFixture.h"
#include "tests/support/FoldedCodes.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

using namespace att::records;
using att::engine::Calendar;
using att::test::punch;

// Checks the raw-punch functions against a seeded punch table. punchesOfDay reads one employee's
// punches of a day in stamp order, optionally for one terminal. saveStatuses writes only the rows
// whose status changed, in upper case. deleteMarked removes the marked rows. Both touch exactly
// the stored punch each row was read from, even when equal or collation-folded punches sit beside
// it. A vanished punch raises PunchNotFound with its row index and undoes the batch. RawPunchModel
// shows the same rows with dates in either calendar and hands them back to be saved and deleted.
class RawPunchDb : public att::test::DbTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that conn() is ready before any punch is inserted.
        DbTest::SetUp();
        // E001 gets three punches on the first day, inserted out of stamp order, one of them from
        // terminal 2 with a lower-case status, and one on the next day; E002 gets one. Only the
        // 08:01 punch has process 1, so all() shows whether a save leaves the other columns alone.
        punch(conn(), "1", "E001", "2553/01/05 17:02:00", "OUT");
        punch(conn(), "1", "E001", "2553/01/05 08:01:00", "IN", "1");
        punch(conn(), "2", "E001", "2553/01/05 12:00:00", "in");
        punch(conn(), "1", "E001", "2553/01/06 08:00:00", "IN");
        punch(conn(), "1", "E002", "2553/01/05 08:00:00", "IN");
    }
    // Every punch as "terminal|human|stamp|status|process".
    QStringList all()
    {
        QStringList out;
        // Ordering by human, stamp, terminal and status makes the whole list comparable with
        // QStringList equality; a null terminal is written "null" so that it differs from an empty
        // one.
        for (const auto& r : conn().rows("SELECT TerminalID, HumanID, StampDateTime, StampStat, Process FROM tblTransaction "
                                         "ORDER BY HumanID, StampDateTime, TerminalID, StampStat"))
            out << QStringList{r[0].isNull() ? "null" : r[0].toString(), r[1].toString(), r[2].toString(),
                               r[3].toString(), r[4].toString()}
                       .join('|');
        return out;
    }
};
// The TEST_P cases below run only through this instantiation.
ATT_INSTANTIATE_DB_TEST(RawPunchDb);

TEST_P(RawPunchDb, PunchesOfADayInStampOrder)
{
    // The 17:02 punch was inserted first but comes last, so the result is sorted by stamp, not by
    // insertion.
    auto day = punchesOfDay(conn(), "E001", "2553/01/05");
    ASSERT_EQ(day.size(), 3u);
    EXPECT_EQ(day[0].stamp, "2553/01/05 08:01:00");
    EXPECT_EQ(day[1].stamp, "2553/01/05 12:00:00");
    EXPECT_EQ(day[1].status, "in");
    EXPECT_EQ(day[2].stamp, "2553/01/05 17:02:00");

    // The optional terminal argument narrows the day to that terminal; terminal 9 has no punches,
    // which gives an empty list rather than an error.
    day = punchesOfDay(conn(), "E001", "2553/01/05", QString("2"));
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].terminalId.toString(), "2");
    EXPECT_TRUE(punchesOfDay(conn(), "E001", "2553/01/05", QString("9")).empty());
    // The code is compared for equality, so % does not match E001 or E002 as a pattern.
    EXPECT_TRUE(punchesOfDay(conn(), "E00%", "2553/01/05").empty());

    // Terminal 1 appears in four punches but is listed once; the list is sorted here, so the order
    // terminalNames returns does not matter.
    QStringList terminals = terminalNames(conn());
    terminals.sort();
    EXPECT_EQ(terminals, (QStringList{"1", "2"}));
}

// A table made by another program may compare codes without case, trailing spaces or
// tone marks: a day's punches are still those of the employee and terminal as stored.
TEST_P(RawPunchDb, ADayShowsOnlyThePunchesOfTheCodesAsStored)
{
    // For each pair, the table is re-collated so that the two codes compare as equal, emptied, and
    // then given one punch stored under each code.
    for (const att::test::FoldedPair& pair : att::test::kFoldedPairs) {
        SCOPED_TRACE(pair.trace());
        att::test::recollate(conn(), "tblTransaction", pair.collation);
        conn().exec("DELETE FROM tblTransaction");
        punch(conn(), pair.stored, pair.stored, "2553/01/05 08:00:00", "IN");
        punch(conn(), pair.other, pair.other, "2553/01/05 09:00:00", "IN");
        // Both lookups, by employee and by employee plus terminal, must return only the punch
        // stored under that very code, never its folded twin.
        for (const QString& code : {pair.stored, pair.other}) {
            auto day = punchesOfDay(conn(), code, "2553/01/05");
            ASSERT_EQ(day.size(), 1u);
            EXPECT_EQ(day[0].humanId, code);
            day = punchesOfDay(conn(), code, "2553/01/05", code);
            ASSERT_EQ(day.size(), 1u);
            EXPECT_EQ(day[0].terminalId.toString(), code);
        }
    }
}

TEST_P(RawPunchDb, StatusSaveWritesChangedRowsOnlyAndUpperCase)
{
    auto rows = punchesOfDay(conn(), "E001", "2553/01/05");
    rows[1].status = "in";   // stored "in": saved as "IN"
    rows[2].status = "oUt";  // unchanged but for the case: nothing to write
    // Only row 1 is written. Row 2 differs from the stored OUT by case alone, and row 0 is
    // untouched, so the count is 1.
    EXPECT_EQ(saveStatuses(conn(), rows), 1);
    // The save updates the row in memory as well: status becomes upper case, and storedStatus,
    // which the next save uses to find the punch, takes the written value.
    EXPECT_EQ(rows[1].status, "IN");
    EXPECT_EQ(rows[1].storedStatus.toString(), "IN");
    // Every other column, including the process 1 of the first punch, is as it was seeded.
    EXPECT_EQ(all(), (QStringList{"1|E001|2553/01/05 08:01:00|IN|1", "2|E001|2553/01/05 12:00:00|IN|0",
                                  "1|E001|2553/01/05 17:02:00|OUT|0", "1|E001|2553/01/06 08:00:00|IN|0",
                                  "1|E002|2553/01/05 08:00:00|IN|0"}));

    // The rows now carry the new key: a second change finds the punch.
    rows[1].status = "OUT";
    EXPECT_EQ(saveStatuses(conn(), rows), 1);
    EXPECT_EQ(all()[1], "2|E001|2553/01/05 12:00:00|OUT|0");
}

TEST_P(RawPunchDb, EqualPunchesAreChangedAndDeletedOneAtATime)
{
    // Three punches equal in employee, stamp and status, two from terminal 1 and one with a null
    // terminal.
    punch(conn(), "1", "E003", "2553/01/05 08:00:00", "IN");
    punch(conn(), "1", "E003", "2553/01/05 08:00:00", "IN");
    punch(conn(), QVariant(), "E003", "2553/01/05 08:00:00", "IN");
    auto rows = punchesOfDay(conn(), "E003", "2553/01/05");
    ASSERT_EQ(rows.size(), 3u);
    // Only one row has a null terminal, so whichever of index 0 or 1 is picked here is a
    // terminal-1 row.
    int first = rows[0].terminalId.isNull() ? 1 : 0;  // one of the two from terminal 1

    rows[size_t(first)].status = "OUT";
    EXPECT_EQ(saveStatuses(conn(), rows), 1);
    // Of the two identical terminal-1 punches, exactly one became OUT.
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction WHERE HumanID = 'E003' AND StampStat = 'OUT'").toInt(), 1);

    // The rows are re-read so that their stored statuses are current. The marks fall on the
    // null-terminal punch and on the terminal-1 punch still IN, which spares the one just set to
    // OUT.
    rows = punchesOfDay(conn(), "E003", "2553/01/05");
    for (auto& r : rows)
        r.marked = r.terminalId.isNull() || (r.storedStatus.toString() == "IN" && !r.terminalId.isNull());
    // deleteMarked returns how many punches it removed and also drops those rows from the vector,
    // so the single OUT row is left.
    EXPECT_EQ(deleteMarked(conn(), rows), 2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "OUT");
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction WHERE HumanID = 'E003'").toInt(), 1);
}

TEST_P(RawPunchDb, APunchGoneMeanwhileWritesNothing)
{
    auto rows = punchesOfDay(conn(), "E001", "2553/01/05");
    const QStringList before = all();
    // Two pending changes: the first to a punch that still exists, the second to the 17:02 punch,
    // which is deleted from the table underneath the rows.
    rows[0].status = "OUT";
    rows[2].status = "IN";
    conn().exec("DELETE FROM tblTransaction WHERE StampDateTime = '2553/01/05 17:02:00'");
    try {
        saveStatuses(conn(), rows);
        FAIL() << "saved over a missing punch";
    } catch (const PunchNotFound& gone) {
        // PunchNotFound carries the index of the row whose punch could not be found, here 2.
        EXPECT_EQ(gone.row, 2);
    }
    QStringList expected = before;
    expected.removeAt(2);
    EXPECT_EQ(all(), expected);  // the first change was rolled back
    // After the failure, row 0 keeps its read value IN as storedStatus, so its in-memory key still
    // matches the table.
    EXPECT_EQ(rows[0].storedStatus.toString(), "IN");

    // A delete that includes the vanished row also throws, removes neither punch, and leaves all
    // three rows in the vector.
    rows[0].marked = rows[2].marked = true;
    EXPECT_THROW(deleteMarked(conn(), rows), PunchNotFound);
    EXPECT_EQ(all(), expected);
    EXPECT_EQ(rows.size(), 3u);
}

TEST_P(RawPunchDb, DeleteTakesThePunchTheRowWasReadWith)
{
    // The row shows an unsaved status change; the punch it stands for is deleted.
    auto rows = punchesOfDay(conn(), "E001", "2553/01/05");
    // The edited status is not saved; the delete still finds the punch by its stored status IN.
    rows[0].status = "OUT";
    rows[0].marked = true;
    EXPECT_EQ(deleteMarked(conn(), rows), 1);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_FALSE(all().contains("1|E001|2553/01/05 08:01:00|IN|1"));

    for (auto& r : rows)
        r.marked = false;
    // With nothing marked, nothing is deleted and the count is 0; four of the five seeded punches
    // remain.
    EXPECT_EQ(deleteMarked(conn(), rows), 0);
    EXPECT_EQ(all().size(), 4);
}

// Two punches of one stamp that a table's collation takes as one (a status "in" beside
// "IN", a code with a trailing space; a server's table made before the suite): a delete or
// a status change of one row writes that punch only, whichever of the two is stored first.
TEST_P(RawPunchDb, AChangeOrDeleteTakesThePunchShownWhateverTheTablesCollation)
{
    // Each case stores two punches of one stamp that utf8mb4_general_ci takes as one, differing
    // either by status case or by a trailing space in the code. It then deletes one of them or
    // sets it to OUT; after lists what must remain, sorted.
    const struct {
        QString humanA, statA, humanB, statB;
        int target;      // 0: the punch of A, 1: of B
        bool deleting;   // else its status becomes OUT
        QStringList after;  // "human|status"
    } cases[] = {
        {"E005", "in", "E005", "IN", 0, true, {"E005|IN"}},
        {"E005", "in", "E005", "IN", 1, true, {"E005|in"}},
        {"E005", "IN", "E005 ", "IN", 0, true, {"E005 |IN"}},
        {"E005", "IN", "E005 ", "IN", 1, true, {"E005|IN"}},
        {"E005", "IN", "E005 ", "IN", 0, false, {"E005 |IN", "E005|OUT"}},
        {"E005", "IN", "E005 ", "IN", 1, false, {"E005 |OUT", "E005|IN"}},
    };
    for (const auto& c : cases) {
        const QStringList trace{c.humanA, c.statA, c.humanB, c.statB, QString::number(c.target),
                                c.deleting ? "delete" : "OUT"};
        SCOPED_TRACE(trace.join(", ").toStdString());
        // The case-insensitive collation makes "in" equal "IN" and "E005" equal "E005 ", which is
        // what the two punches rely on.
        att::test::recollate(conn(), "tblTransaction", "utf8mb4_general_ci");
        conn().exec("DELETE FROM tblTransaction");
        punch(conn(), "1", c.humanA, "2553/01/05 08:00:00", c.statA);
        punch(conn(), "1", c.humanB, "2553/01/05 08:00:00", c.statB);
        // Each code's own punches, as its grid shows them.
        QStringList humans{c.humanA};
        if (c.humanB != c.humanA)
            humans << c.humanB;
        std::vector<RawPunch> rows;
        for (const QString& human : humans)
            for (const RawPunch& p : punchesOfDay(conn(), human, "2553/01/05"))
                if (p.humanId == human)
                    rows.push_back(p);
        ASSERT_EQ(rows.size(), 2u);
        for (RawPunch& r : rows)
            if (r.humanId == (c.target ? c.humanB : c.humanA) && r.storedStatus == (c.target ? c.statB : c.statA)) {
                r.marked = c.deleting;
                r.status = c.deleting ? r.status : "OUT";
            }
        // Whichever call runs must report exactly one punch written.
        EXPECT_EQ(c.deleting ? deleteMarked(conn(), rows) : saveStatuses(conn(), rows), 1);
        QStringList stored;
        for (const auto& r : conn().rows("SELECT HumanID, StampStat FROM tblTransaction"))
            stored << r[0].toString() + '|' + r[1].toString();
        stored.sort();
        EXPECT_EQ(stored, c.after);
    }
}

TEST_P(RawPunchDb, ChristianCalendarShowsTheChristianYearAndStillFindsTheStamp)
{
    // Row 0 is E001's 08:01 punch of the first day and row 3 is the punch of the next day.
    RawPunchModel model;
    model.append(punchesOfDay(conn(), "E001", "2553/01/05"));
    model.append(punchesOfDay(conn(), "E001", "2553/01/06"));
    ASSERT_EQ(model.rowCount(), 4);

    struct Case {
        Calendar calendar;
        QString date;
    } cases[] = {{Calendar::Christian, "05/01/2010"}, {Calendar::Buddhist, "05/01/2553"}};
    for (const Case& c : cases) {
        // Switching the calendar changes only the shown year; the time column is the same in both,
        // and the stamps still match when saved below.
        model.setCalendar(c.calendar);
        EXPECT_EQ(model.index(0, RawPunchModel::Date).data().toString(), c.date);
        EXPECT_EQ(model.index(0, RawPunchModel::Time).data().toString(), "08:01:00");
        EXPECT_EQ(model.index(3, RawPunchModel::Date).data().toString(), c.date == "05/01/2010" ? "06/01/2010" : "06/01/2553");
    }
    model.setCalendar(Calendar::Christian);
    // Status is edited through setData. The Mark column takes a check state, but HiddenMark
    // refuses it and stays unchecked.
    EXPECT_TRUE(model.setData(model.index(0, RawPunchModel::Status), "out"));
    EXPECT_TRUE(model.setData(model.index(1, RawPunchModel::Mark), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.index(1, RawPunchModel::HiddenMark), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.index(1, RawPunchModel::HiddenMark).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.index(1, RawPunchModel::Remark).data().toString(), "");
    // Two rows are saved: row 0 edited to "out", and row 1, whose stored lower-case "in" is
    // rewritten as IN.
    EXPECT_EQ(saveStatuses(conn(), model.punches()), 2);  // "out" and the stored "in"
    EXPECT_TRUE(all().contains("1|E001|2553/01/05 08:01:00|OUT|1"));
    // Row 1, the 12:00 punch from terminal 2, was marked, and it is the one deleted.
    EXPECT_EQ(deleteMarked(conn(), model.punches()), 1);
    EXPECT_FALSE(all().contains("2|E001|2553/01/05 12:00:00|IN|0"));
}

TEST(RawPunchStatus, InAndOutInAnyCase)
{
    // Only IN and OUT count as statuses, in any letter case; empty, padded, longer, combined or
    // other-script text does not.
    for (const char* s : {"IN", "in", "In", "OUT", "out", "oUT"})
        EXPECT_TRUE(isPunchStatus(s)) << s;
    for (const char* s : {"", "In/Out", " IN", "INN", "ออก"})
        EXPECT_FALSE(isPunchStatus(s)) << s;
}

TEST(RawPunchModelLayout, ColumnsKeysHeadersAndWidths)
{
    RawPunchModel model;
    model.append({RawPunch{}});
    // Each column has a fixed key, width and header; column 4 has width 0.
    const char* keys[] = {"info21", "info22", "info23", "info24", "info25", "info26"};
    const int widths[] = {100, 80, 150, 20, 0, 290};
    const char* headers[] = {"  วันที่", "เวลาเข้า/ออก", "สถานะเข้า/ออก", "x", "x", "             หมายเหตุ"};
    ASSERT_EQ(model.columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_STREQ(RawPunchModel::columnKey(c), keys[c]);
        EXPECT_EQ(RawPunchModel::columnWidth(c), widths[c]);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c]));
    }
    // The status column is editable, which the setData call in the calendar test depends on.
    EXPECT_TRUE(model.flags(model.index(0, RawPunchModel::Status)) & Qt::ItemIsEditable);
}
