// Two windows of the enrolment program save at once. Each race shows the rows to both
// windows, lets the first save run in another program up to a step inside its locked
// unit (where it holds its locks), starts the second save while it is held, sees the
// second wait, lets the first finish, and then checks what each save said and what the
// database holds: the second is judged against what the first stored (refused with the
// text it would get had it come later, or given the next number), never an error of the
// database, a lost change or a row twice.

#include "enrol/EmployeeRecords.h"
#include "enrol/FingerSession.h"
#include "enrol/FingerStore.h"
#include "enrol/Holidays.h"
#include "enrol/Positions.h"
#include "enrol/TemplateStore.h"
#include "enrol/WeekSchedule.h"
#include "engine/Calendar.h"
#include "platform/SimulatedScanner.h"
#include "shared/db/LockedSave.h"
#include "tests/support/SaveRace.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace att::enrol;
using att::db::LockedStep;

namespace {

// A window's save, on the connection it runs on; returns what the window says.
using Save = std::function<QString(att::db::Connection&)>;
// A window: shows its rows from the database and returns its save of them.
using Window = std::function<Save(att::db::Connection&)>;

const QDateTime kNow(QDate(2024, 6, 1), QTime(9, 30, 0));
const QString kSaved = QStringLiteral("saved");

QString staleEmployee(const QString& code)
{
    return QStringLiteral("ข้อมูลพนักงานรหัส %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                          "(เช่น ย้ายแผนกตำแหน่งหรือบันทึกจากหน้าต่างอื่น) จึงไม่ได้บันทึกข้อมูลใด ๆ "
                          "กรุณาเลือกพนักงานจากรายชื่ออีกครั้ง")
        .arg(code);
}

QString saidBy(const SaveResult& r) { return r.outcome == SaveOutcome::Saved ? kSaved : r.text; }

// The employee window on employee `code`, which the clerk changes by `edit`.
Window employee(const QString& code, std::function<void(EmployeeForm&)> edit)
{
    return [=](att::db::Connection& conn) -> Save {
        const std::optional<EmployeeForm> loaded = loadEmployee(conn, code);
        return [=](att::db::Connection& c) {
            if (!loaded)
                return QStringLiteral("not shown");
            TemplateStore store;
            FingerSession session(store);
            session.setReadWrite(true);
            SaveRequest r;
            r.form = *loaded;
            edit(r.form);
            r.isNew = false;
            r.loadedCode = code;
            r.loaded = loaded;
            return saidBy(saveEmployee(c, session, r, kNow));
        };
    };
}

// The employee window with a new employee typed in.
Window newEmployee(const QString& code, const QString& name)
{
    return [=](att::db::Connection&) -> Save {
        return [=](att::db::Connection& c) {
            TemplateStore store;
            FingerSession session(store);
            session.setReadWrite(true);
            SaveRequest r;
            r.form.code = code;
            r.form.name = name;
            r.form.department = QStringLiteral("ผลิต");
            r.form.position = QStringLiteral("ช่าง");
            r.isNew = true;
            return saidBy(saveEmployee(c, session, r, kNow));
        };
    };
}

// The employee window's finger panel: finger `finger` of `code` enrolled and stored.
Window finger(const QString& code, int finger)
{
    return [=](att::db::Connection&) -> Save {
        return [=](att::db::Connection& c) {
            att::platform::SimulatedScanner scanner;
            if (scanner.initialize() != 0)
                return QStringLiteral("no scanner");
            TemplateStore store;
            FingerSession session(store);
            session.setReadWrite(true);
            if (session.addEnrolledTemplate(scanner, finger, code, att::platform::SimulatedScanner::templateFor(finger + 1),
                                            kNow)
                    .outcome != FingerSession::AddOutcome::Filed)
                return QStringLiteral("not filed");
            return QStringLiteral("written %1").arg(session.storeFilled(c, code, {fingerName(finger)}));
        };
    };
}

// The program's start, which copies the older templates once.
Window startCopyingOldFingers()
{
    return [](att::db::Connection&) -> Save {
        return [](att::db::Connection& c) { return QStringLiteral("copied %1").arg(migrateOldTemplates(c)); };
    };
}

// The department and position window.
Window addPositionOf(const QString& department, const QString& position)
{
    return [=](att::db::Connection&) -> Save {
        return [=](att::db::Connection& c) { return addPosition(c, true, department, position, {}, {}).text; };
    };
}
Window deletePositionOf(const QString& department, const QString& position)
{
    return [=](att::db::Connection&) -> Save {
        return [=](att::db::Connection& c) {
            const PositionResult r = deletePosition(c, true, department, position);
            return r.done ? QStringLiteral("deleted") : r.text;
        };
    };
}

// The move window: `codes`, shown in the first list in the positions they are in, moved to
// the position shown on the right.
Window move(const QStringList& codes, const QString& department, const QString& position)
{
    return [=](att::db::Connection& conn) -> Save {
        QString target;
        for (const auto& [id, name] : positionsOf(conn, department, {}))
            if (name == position)
                target = id;
        std::vector<ShownEmployee> shown;
        for (const QString& code : codes)
            shown.push_back({code, conn.scalar("SELECT PosID FROM Employee WHERE HumanID = ?", {code}).toString()});
        return [=](att::db::Connection& c) {
            const MoveResult r = moveEmployees(c, true, target, shown);
            return r.text.isEmpty() ? QStringLiteral("moved %1").arg(r.moved) : r.text;
        };
    };
}

// The work-time tab: the week of a position shown, changed by `edit` and saved.
Window week(const QString& department, const QString& position, std::function<void(std::vector<ScheduleRow>&)> edit)
{
    return [=](att::db::Connection& conn) -> Save {
        const Schedule shown = loadSchedule(conn, department, position);
        return [=](att::db::Connection& c) {
            std::vector<ScheduleRow> rows = shown.rows;
            edit(rows);
            return saveScheduleOf(c, true, shown.posId, rows, shown.rows).text;
        };
    };
}
// Every IN1 set to `in1`.
Window week(const QString& department, const QString& position, const QString& in1)
{
    return week(department, position, [=](std::vector<ScheduleRow>& rows) {
        for (ScheduleRow& r : rows)
            r[4] = in1;
    });
}
// Cell `cell` of weekday `day` (0 Monday) of the week of ผลิต / ช่าง set to `value`.
Window weekCell(int day, int cell, const QString& value)
{
    return week("ผลิต", "ช่าง", [=](std::vector<ScheduleRow>& rows) { rows[size_t(day)][size_t(cell)] = value; });
}

// The holiday window listing every holiday, the description of the row of `key` (of the
// row numbered `id` too, when one is given) changed to `text`.
Window holidayText(const QString& key, const QString& text, int id = 0)
{
    return [=](att::db::Connection& conn) -> Save {
        const std::vector<Holiday> shown = listHolidays(conn, att::engine::Calendar::Christian);
        return [=](att::db::Connection& c) {
            std::vector<HolidayEdit> rows;
            for (const Holiday& h : shown) {
                const bool edited = h.key == key && (id == 0 || h.stored.value(0).toInt() == id);
                rows.push_back({h.shown, h.stored, edited ? text : h.description});
            }
            const HolidayResult r = updateHolidays(c, true, rows);
            return r.outcome == HolidayOutcome::Saved ? QStringLiteral("%1 %2").arg(kSaved).arg(r.changed) : r.text;
        };
    };
}

// The holiday window listing every holiday, the row of `key` (of the row numbered `id`
// too, when one is given) ticked and deleted.
Window holidayDeleted(const QString& key, int id = 0)
{
    return [=](att::db::Connection& conn) -> Save {
        const std::vector<Holiday> shown = listHolidays(conn, att::engine::Calendar::Christian);
        return [=](att::db::Connection& c) {
            std::vector<HolidayTick> rows;
            for (const Holiday& h : shown)
                rows.push_back({h.shown, h.stored, h.key == key && (id == 0 || h.stored.value(0).toInt() == id)});
            const HolidayResult r = deleteHolidays(c, true, rows);
            return r.outcome == HolidayOutcome::Saved ? QStringLiteral("deleted %1").arg(r.changed) : r.text;
        };
    };
}

// The holiday window.
Window holiday(const QDate& date, const QString& description)
{
    return [=](att::db::Connection&) -> Save {
        return [=](att::db::Connection& c) { return addHoliday(c, true, date, description).text; };
    };
}

struct Race {
    const char* name;
    LockedStep holdAt;  // where the first save stops
    Window first, second;
    QString firstSaid, secondSaid;
    const char* stored;  // what the race leaves in the database, a row a line, columns "|"
    QString expected;
    std::function<void(att::db::Connection&)> before = {};
};

const QString kNoPosition = QStringLiteral("ไม่พบตำแหน่งงานที่เลือกในแผนกนี้");
const QString kPositionInUse = QStringLiteral("ไม่สามารถลบข้อมูลตำแหน่งได้เนื่องจากมีการเชื่อมโยงกับพนักงานในฐานข้อมูล");
const QString kWeekAdded = QStringLiteral("บันทึกข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
const QString kWeekChanged = QStringLiteral("บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
const QString kHolidaySaved = QStringLiteral("บันทึกข้อมูลเรียบร้อยแล้ว");
const QString kHolidayTaken = QStringLiteral("ข้อมูลวันหยุดซ้ำกรุณาเลือกหรือแก้ไขข้อมูลอีกครั้ง");
const QString kPositionSaved = QStringLiteral("บันทึกข้อมูลเรียบร้อย");
QString weekdaysChanged(const QString& days)
{
    return QStringLiteral("ข้อมูลเวลาเข้าออกงานของ %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหลังจากเปิดขึ้นมาแสดง "
                          "(เช่น บันทึกจากหน้าต่างอื่น) จึงไม่ได้บันทึกข้อมูลใด ๆ กรุณาเลือกตำแหน่งงานเพื่อแสดงข้อมูลอีกครั้ง")
        .arg(days);
}
QString holidayChanged(const QString& dates)
{
    return QStringLiteral("ข้อมูลวันหยุดวันที่ %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                          "(เช่น แก้ไขจากหน้าต่างอื่น) จึงไม่ได้บันทึกรายการแก้ไขใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง")
        .arg(dates);
}
QString holidayNotDeleted(const QString& dates)
{
    return QStringLiteral("ข้อมูลวันหยุดวันที่ %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                          "(เช่น แก้ไขจากหน้าต่างอื่น) จึงไม่ได้ลบข้อมูลใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง")
        .arg(dates);
}
QString employeesMoved(const QString& codes)
{
    return QStringLiteral("พนักงานรหัส %1 ถูกย้ายตำแหน่งหรือลบไปหลังจากเปิดขึ้นมาแสดง (เช่น ย้ายจากหน้าต่างอื่น) "
                          "จึงไม่ได้ย้ายพนักงานใด ๆ กรุณาเลือกตำแหน่งงานเพื่อแสดงรายชื่อพนักงานอีกครั้ง")
        .arg(codes);
}
// The week of ผลิต / ช่าง stored: Monday to Sunday at work 08:00-17:00.
void storeWeek(att::db::Connection& conn)
{
    const Schedule empty = loadSchedule(conn, "ผลิต", "ช่าง");
    std::vector<ScheduleRow> rows = empty.rows;
    for (ScheduleRow& r : rows) {
        r[1] = "ทำงาน";
        r[4] = "08:00";
        r[5] = "17:00";
    }
    if (saveScheduleOf(conn, true, empty.posId, rows, empty.rows).outcome != ScheduleOutcome::Saved)
        throw att::db::DbError("the week was not stored");
}
void storeEmployee1004(att::db::Connection& conn)
{
    conn.exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, WorkStatus) VALUES ('1004', 'นาง', 'สมศรี', '101', '1')");
}
void storeHolidays(att::db::Connection& conn)
{
    conn.exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', 'สงกรานต์'), "
              "(2, '2569/04/14', 'สงกรานต์')");
}
// Those, and 13 April stored a second time (by hand).
void storeHolidaysWithADateTwice(att::db::Connection& conn)
{
    storeHolidays(conn);
    conn.exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (3, '2569/04/13', 'วันผู้สูงอายุ')");
}
const char* const kMondayAndTuesday = "SELECT wDateType, wRecordIN1, wRecordOUT1 FROM wSetTimeEmp WHERE PosID = '101' "
                                      "AND wDateType IN ('วันจันทร์', 'วันอังคาร') ORDER BY wID";
const char* const kNewWeek =
    "SELECT COUNT(*), COUNT(DISTINCT wDateType), MAX(CASE WHEN wDateType = 'วันจันทร์' THEN wRecordIN1 END), "
    "MAX(CASE WHEN wDateType = 'วันอังคาร' THEN wRecordIN1 END) FROM wSetTimeEmp WHERE PosID = '101'";
const char* const kEmployeePosition =
    "SELECT e.PosID, (SELECT COUNT(*) FROM nPosition WHERE PosID = '103') FROM Employee e WHERE e.HumanID = '1003'";

const std::vector<Race>& races()
{
    const auto tel = [](EmployeeForm& f) { f.tel = QStringLiteral("0822222222"); };
    const auto address = [](EmployeeForm& f) { f.address = QStringLiteral("2 ถนนใหม่"); };
    const auto toClerk = [](EmployeeForm& f) {
        f.department = QStringLiteral("บัญชี");
        f.position = QStringLiteral("เสมียน");
    };
    static const std::vector<Race> all = {
        {"AnEmployeeChangedByTheOtherWindow", LockedStep::Commit, employee("1003", tel), employee("1003", address),
         kSaved, staleEmployee("1003"), "SELECT Tel, Address FROM Employee WHERE HumanID = '1003'",
         "0822222222|1 ถนนเดิม"},
        {"ANewEmployeeOfTheSameCode", LockedStep::Commit, newEmployee("1004", "สมหญิง"), newEmployee("01004", "สมปอง"),
         kSaved, "รหัสพนักงานซ้ำกับข้อมูลเดิม",
         "SELECT HumanID, Name FROM Employee WHERE HumanID <> '1003' ORDER BY HumanID", "1004|สมหญิง"},
        {"ANewEmployeeOfTheSameName", LockedStep::Commit, newEmployee("1004", "สมหญิง"), newEmployee("1005", "สมหญิง"),
         kSaved, "ชื่อพนักงานนี้มีอยู่แล้วในฐานข้อมูลกรุณากำหนดใหม่อีกครั้ง",
         "SELECT HumanID, Name FROM Employee WHERE HumanID <> '1003' ORDER BY HumanID", "1004|สมหญิง"},
        {"AnEmployeeIntoAPositionBeingDeleted", LockedStep::Commit, deletePositionOf("บัญชี", "เสมียน"),
         employee("1003", toClerk), "deleted", kNoPosition, kEmployeePosition, "101|0"},
        {"APositionDeletedWhileAnEmployeeJoinsIt", LockedStep::Commit, employee("1003", toClerk),
         deletePositionOf("บัญชี", "เสมียน"), kSaved, kPositionInUse, kEmployeePosition, "103|1"},
        {"APositionDeletedWhileEmployeesMoveToIt", LockedStep::Commit, move({"1003"}, "บัญชี", "เสมียน"),
         deletePositionOf("บัญชี", "เสมียน"), "moved 1", kPositionInUse, kEmployeePosition, "103|1"},
        {"AMoveIntoAPositionBeingDeleted", LockedStep::Commit, deletePositionOf("บัญชี", "เสมียน"),
         move({"1003"}, "บัญชี", "เสมียน"), "deleted",
         "ไม่พบตำแหน่งงานที่เลือกในแผนกนี้ อาจถูกลบไปหลังจากเปิดขึ้นมาแสดง จึงไม่ได้ย้ายพนักงานใด ๆ",
         kEmployeePosition, "101|0"},
        {"APositionAddedTwice", LockedStep::Commit, addPositionOf("ผลิต", "ช่างไฟ"), addPositionOf("ผลิต", "ช่างไฟ"),
         kPositionSaved, "ตำแหน่ง ช่างไฟได้มีอยู่แล้วภายในแผนก ผลิต\n กรุณาใส่ชื่อตำแหน่งใหม่อีกครั้ง ",
         "SELECT PosID, DepartmentName, PositionName FROM nPosition WHERE PosID > '103' ORDER BY PosID",
         "104|ผลิต|ช่างไฟ"},
        {"TwoPositionsAdded", LockedStep::Commit, addPositionOf("ผลิต", "ช่างไฟ"), addPositionOf("บัญชี", "สมุห์บัญชี"),
         kPositionSaved, kPositionSaved,
         "SELECT PosID, DepartmentName, PositionName FROM nPosition WHERE PosID > '103' ORDER BY PosID",
         "104|ผลิต|ช่างไฟ\n105|บัญชี|สมุห์บัญชี"},
        // Both windows showed no week and set every weekday: the second is judged against the
        // week the first added.
        {"ANewWeekSavedTwice", LockedStep::Commit, week("ผลิต", "ช่าง", "08:00"), week("ผลิต", "ช่าง", "09:00"),
         kWeekAdded, weekdaysChanged(scheduleWeekdays().join(", ")),
         "SELECT COUNT(*), MIN(wRecordIN1), MAX(wRecordIN1) FROM wSetTimeEmp WHERE PosID = '101'",
         "7|08:00:00|08:00:00"},
        {"ANewWeekSavedTwiceBothSettingMonday", LockedStep::Commit, weekCell(0, 4, "08:00"), weekCell(0, 4, "09:00"),
         kWeekAdded, weekdaysChanged("วันจันทร์"), kNewWeek, "7|7|08:00:00|"},
        {"ANewWeekSavedTwiceOnTwoWeekdays", LockedStep::Commit, weekCell(0, 4, "08:00"), weekCell(1, 4, "09:00"),
         kWeekAdded, kWeekChanged, kNewWeek, "7|7|08:00:00|09:00:00"},
        {"OneWeekdayChangedInTwoCells", LockedStep::Commit, weekCell(0, 4, "08:13"), weekCell(0, 5, "12:13"),
         kWeekChanged, weekdaysChanged("วันจันทร์"), kMondayAndTuesday,
         "วันจันทร์|08:13:00|17:00:00\nวันอังคาร|08:00:00|17:00:00", storeWeek},
        {"OneCellOfAWeekdayFromTwoWindows", LockedStep::Commit, weekCell(0, 4, "08:13"), weekCell(0, 4, "08:20"),
         kWeekChanged, weekdaysChanged("วันจันทร์"), kMondayAndTuesday,
         "วันจันทร์|08:13:00|17:00:00\nวันอังคาร|08:00:00|17:00:00", storeWeek},
        {"TwoWeekdaysOfAWeek", LockedStep::Commit, weekCell(0, 4, "08:13"), weekCell(1, 5, "12:13"), kWeekChanged,
         kWeekChanged, kMondayAndTuesday, "วันจันทร์|08:13:00|17:00:00\nวันอังคาร|08:00:00|12:13:00", storeWeek},
        // A weekday stored in two rows, one changed by each window: each row is judged
        // against and written to its own stored row.
        {"TheTwoRowsOfOneWeekday", LockedStep::Commit, weekCell(0, 4, "07:00"), weekCell(1, 4, "09:30"), kWeekChanged,
         kWeekChanged,
         "SELECT wID, wRecordIN1, wRecordOUT1 FROM wSetTimeEmp WHERE PosID = '101' AND wDateType = 'วันจันทร์' ORDER BY wID",
         "1|07:00:00|17:00:00\n8|09:30:00|17:00:00",
         [](att::db::Connection& conn) {
             storeWeek(conn);
             conn.exec("INSERT INTO wSetTimeEmp (wID, PosID, wDateType, wDateStatus, wRecordIN1, wRecordOUT1) "
                       "VALUES (8, '101', 'วันจันทร์', 'ทำงาน', '09:00:00', '17:00:00')");
         }},
        // Monday stored twice alike in every column (its wID too): each window's row is
        // written to a row still as it was read, the second to the one the first left.
        {"TheTwoRowsOfOneWeekdayAlikeInEveryColumn", LockedStep::Commit, weekCell(0, 4, "07:00"),
         weekCell(1, 4, "09:30"), kWeekChanged, kWeekChanged,
         "SELECT wID, wRecordIN1, wRecordOUT1 FROM wSetTimeEmp WHERE PosID = '101' AND wDateType = 'วันจันทร์' "
         "ORDER BY wRecordIN1",
         "1|07:00:00|17:00:00\n1|09:30:00|17:00:00",
         [](att::db::Connection& conn) {
             storeWeek(conn);
             conn.exec("INSERT INTO wSetTimeEmp SELECT * FROM wSetTimeEmp WHERE PosID = '101' AND wDateType = 'วันจันทร์'");
         }},
        {"NewWeeksOfTwoPositions", LockedStep::Commit, week("ผลิต", "ช่าง", "08:00"), week("ผลิต", "หัวหน้า", "09:00"),
         kWeekAdded, kWeekAdded, "SELECT COUNT(*), COUNT(DISTINCT wID), MIN(wID), MAX(wID) FROM wSetTimeEmp",
         "14|14|1|14"},
        {"TheWeekOfAPositionBeingDeleted", LockedStep::Commit, deletePositionOf("บัญชี", "เสมียน"),
         week("บัญชี", "เสมียน", "08:00"), "deleted", kNoPosition, "SELECT COUNT(*) FROM wSetTimeEmp", "0"},
        {"AHolidayAddedTwice", LockedStep::Commit, holiday(QDate(2024, 12, 5), "วันพ่อ"),
         holiday(QDate(2024, 12, 5), "วันชาติ"), kHolidaySaved, kHolidayTaken,
         "SELECT hID, hDate, hType FROM HolidayType ORDER BY hID", "1|2567/12/05|วันพ่อ"},
        {"TwoHolidaysAdded", LockedStep::Commit, holiday(QDate(2024, 12, 5), "วันพ่อ"),
         holiday(QDate(2024, 12, 10), "วันรัฐธรรมนูญ"), kHolidaySaved, kHolidaySaved,
         "SELECT hID, hDate, hType FROM HolidayType ORDER BY hID", "1|2567/12/05|วันพ่อ\n2|2567/12/10|วันรัฐธรรมนูญ"},
        // Held once it found the table empty. On a server a check of an empty range locks
        // only the gap, and two such locks do not wait for each other: the second must wait
        // before it reads (the database's save lock), or the two inserts would deadlock.
        {"TheFirstHolidayAddedTwice", LockedStep::Read, holiday(QDate(2024, 12, 5), "วันพ่อ"),
         holiday(QDate(2024, 12, 5), "วันพ่อ"), kHolidaySaved, kHolidayTaken,
         "SELECT hID, hDate, hType FROM HolidayType ORDER BY hID", "1|2567/12/05|วันพ่อ"},
        {"TwoFirstHolidaysAdded", LockedStep::Read, holiday(QDate(2024, 12, 5), "วันพ่อ"),
         holiday(QDate(2024, 12, 10), "วันรัฐธรรมนูญ"), kHolidaySaved, kHolidaySaved,
         "SELECT hID, hDate, hType FROM HolidayType ORDER BY hID", "1|2567/12/05|วันพ่อ\n2|2567/12/10|วันรัฐธรรมนูญ"},
        {"TheFirstPositionAddedTwice", LockedStep::Read, addPositionOf("ผลิต", "ช่างไฟ"),
         addPositionOf("ผลิต", "ช่างไฟ"), kPositionSaved, "ตำแหน่ง ช่างไฟได้มีอยู่แล้วภายในแผนก ผลิต\n กรุณาใส่ชื่อตำแหน่งใหม่อีกครั้ง ",
         "SELECT PosID, DepartmentName, PositionName FROM nPosition ORDER BY PosID", "101|ผลิต|ช่างไฟ",
         [](att::db::Connection& conn) { conn.exec("DELETE FROM nPosition"); }},
        {"TwoNewEmployeesWhoseCodesFollowTheLast", LockedStep::Read, newEmployee("1004", "สมหญิง"),
         newEmployee("1005", "สมปอง"), kSaved, kSaved,
         "SELECT HumanID, Name FROM Employee WHERE HumanID <> '1003' ORDER BY HumanID", "1004|สมหญิง\n1005|สมปอง"},
        {"NewWeeksOfTwoPositionsIntoAnEmptyTable", LockedStep::Read, week("ผลิต", "ช่าง", "08:00"),
         week("ผลิต", "หัวหน้า", "09:00"), kWeekAdded, kWeekAdded,
         "SELECT COUNT(*), COUNT(DISTINCT wID), MIN(wID), MAX(wID) FROM wSetTimeEmp", "14|14|1|14"},
        {"AHolidayDescriptionFromTwoWindows", LockedStep::Commit, holidayText("2569/04/13", "วันสงกรานต์"),
         holidayText("2569/04/13", "สงกรานต์ (หยุดชดเชย)"), kSaved + " 1", holidayChanged("13/04/2026"),
         "SELECT hDate, hType FROM HolidayType ORDER BY hID",
         "2569/04/13|วันสงกรานต์\n2569/04/14|สงกรานต์", storeHolidays},
        {"TwoHolidayDescriptions", LockedStep::Commit, holidayText("2569/04/13", "วันสงกรานต์"),
         holidayText("2569/04/14", "วันครอบครัว"), kSaved + " 1", kSaved + " 1",
         "SELECT hDate, hType FROM HolidayType ORDER BY hID", "2569/04/13|วันสงกรานต์\n2569/04/14|วันครอบครัว",
         storeHolidays},
        // 13 April stored twice: each window row is its own stored row.
        {"TheTwoRowsOfADateStoredTwice", LockedStep::Commit, holidayText("2569/04/13", "วันสงกรานต์", 1),
         holidayText("2569/04/13", "วันครอบครัว", 3), kSaved + " 1", kSaved + " 1",
         "SELECT hID, hType FROM HolidayType ORDER BY hID", "1|วันสงกรานต์\n2|สงกรานต์\n3|วันครอบครัว",
         storeHolidaysWithADateTwice},
        {"OneRowOfADateStoredTwiceFromTwoWindows", LockedStep::Commit, holidayText("2569/04/13", "วันสงกรานต์", 3),
         holidayText("2569/04/13", "วันครอบครัว", 3), kSaved + " 1", holidayChanged("13/04/2026"),
         "SELECT hID, hType FROM HolidayType ORDER BY hID", "1|สงกรานต์\n2|สงกรานต์\n3|วันสงกรานต์",
         storeHolidaysWithADateTwice},
        // A delete waits for an edit of the row it deletes and is then refused, naming the
        // date: the row it showed is gone, and what the edit stored stays; two deletes of
        // the two rows of a date each delete their own.
        {"AHolidayDeletedWhileItsDescriptionIsEdited", LockedStep::Commit, holidayText("2569/04/13", "วันสงกรานต์"),
         holidayDeleted("2569/04/13"), kSaved + " 1", holidayNotDeleted("13/04/2026"),
         "SELECT hDate, hType FROM HolidayType ORDER BY hID", "2569/04/13|วันสงกรานต์\n2569/04/14|สงกรานต์",
         storeHolidays},
        {"TheTwoRowsOfADateStoredTwiceDeletedOneEach", LockedStep::Commit, holidayDeleted("2569/04/13", 1),
         holidayDeleted("2569/04/13", 3), "deleted 1", "deleted 1", "SELECT hID, hType FROM HolidayType ORDER BY hID",
         "2|สงกรานต์", storeHolidaysWithADateTwice},
        {"AnEmployeeMovedToTwoPositions", LockedStep::Commit, move({"1003"}, "ผลิต", "หัวหน้า"),
         move({"1003"}, "บัญชี", "เสมียน"), "moved 1", employeesMoved("1003"),
         "SELECT HumanID, PosID FROM Employee ORDER BY HumanID", "1003|102\n1004|101", storeEmployee1004},
        {"TwoEmployeesMovedApart", LockedStep::Commit, move({"1003"}, "ผลิต", "หัวหน้า"), move({"1004"}, "บัญชี", "เสมียน"),
         "moved 1", "moved 1", "SELECT HumanID, PosID FROM Employee ORDER BY HumanID", "1003|102\n1004|103",
         storeEmployee1004},
        {"AFingerStoredTwice", LockedStep::Commit, finger("1003", 0), finger("1003", 0), "written 1", "written 0",
         "SELECT FingerID, HumanID, FingerTypeName FROM DataFinger2 ORDER BY FingerID", "1|1003|นิ้วหัวแม่มือซ้าย"},
        {"TwoFingersStored", LockedStep::Commit, finger("1003", 0), finger("1003", 1), "written 1", "written 1",
         "SELECT FingerID, HumanID, FingerTypeName FROM DataFinger2 ORDER BY FingerID",
         "1|1003|นิ้วหัวแม่มือซ้าย\n2|1003|นิ้วชี้มือซ้าย"},
        {"OlderFingersCopiedByTwoStarts", LockedStep::Commit, startCopyingOldFingers(), startCopyingOldFingers(),
         "copied 2", "copied 0", "SELECT FingerID, HumanID FROM DataFinger2 ORDER BY FingerID", "7|1003\n8|1004",
         [](att::db::Connection& conn) {
             conn.exec("INSERT INTO DataFinger (HumanID, FingerID, FingerTypeName, DataFinger, Last_Update) VALUES "
                       "('1003', 7, 'a', '0A0B', ''), ('1004', 8, 'b', '0C0D', '')");
         }},
    };
    return all;
}

const Race* raceNamed(const QString& name)
{
    for (const Race& r : races())
        if (name == QLatin1String(r.name))
            return &r;
    return nullptr;
}

// The rows every race starts from.
void storeRows(att::db::Connection& conn)
{
    ensureFingerTable(conn);
    conn.exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('101', 'ช่าง', 'ผลิต'), "
              "('102', 'หัวหน้า', 'ผลิต'), ('103', 'เสมียน', 'บัญชี')");
    conn.exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, Address, Tel, WorkStatus) "
              "VALUES ('1003', 'นาย', 'สมชาย', '101', '1 ถนนเดิม', '0811111111', '1')");
}

QString rowsOf(att::db::Connection& conn, const QString& sql)
{
    QStringList lines;
    for (const att::db::Row& r : conn.rows(sql)) {
        QStringList values;
        for (const QVariant& v : r)
            values << v.toString();
        lines << values.join('|');
    }
    return lines.join('\n');
}

class SaveRace : public att::test::DbTest {};
ATT_INSTANTIATE_DB_TEST(SaveRace);

TEST_P(SaveRace, TheSecondSaveWaitsForTheFirstAndIsJudgedAgainstIt)
{
    for (const Race& race : races()) {
        SCOPED_TRACE(race.name);
        db_ = std::make_unique<att::test::TestDb>(GetParam());
        storeRows(conn());
        if (race.before)
            race.before(conn());
        const Save second = race.second(conn());
        // The runs of the second's locked unit (the first runs in the other program): one,
        // never a run again after a deadlock with the first.
        std::atomic<int> runs{0};
        att::db::setLockedStepHook([&](LockedStep step) {
            if (step == LockedStep::Begin)
                ++runs;
        });
        const att::test::RaceResult r =
            att::test::runRace(testDb(), "SaveRaceFirst.Runs", QString::fromLatin1(race.name), second);
        att::db::setLockedStepHook({});
        ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
        EXPECT_TRUE(r.secondWaited) << "the second save did not wait for the first";
        EXPECT_EQ(runs, 1) << "the second save's unit ran " << runs << " times";
        EXPECT_EQ(r.first.toStdString(), race.firstSaid.toStdString());
        EXPECT_EQ(r.second.toStdString(), race.secondSaid.toStdString());
        EXPECT_EQ(rowsOf(conn(), race.stored).toStdString(), race.expected.toStdString());
    }
}

// The first save of a race, in the program the race starts (skipped otherwise).
TEST(SaveRaceFirst, Runs)
{
    const QString name = att::test::raceCase();
    if (name.isEmpty())
        GTEST_SKIP() << "runs as the first save of SaveRace's races";
    const Race* race = raceNamed(name);
    ASSERT_NE(race, nullptr) << name.toStdString();
    std::unique_ptr<att::db::Connection> conn = att::test::raceConnection();
    const Save save = race->first(*conn);
    bool held = false;
    att::db::setLockedStepHook([&](LockedStep step) {
        if (step == race->holdAt && !held) {
            held = true;
            att::test::holdUntilReleased();
        }
    });
    QString said;
    try {
        said = save(*conn);
    } catch (const att::db::DbError& e) {
        said = "DbError: " + e.text();
    }
    att::db::setLockedStepHook({});
    att::test::reportFirst(said);
}

}  // namespace
