// Employee records: the new-code rule, the hours and pay rules, and saving and deleting
// an employee with the rows of the code.

#include "enrol/EmployeeRecords.h"
#include "enrol/FingerStore.h"
#include "enrol/WeekSchedule.h"
#include "platform/SimulatedScanner.h"
#include "shared/db/ColumnWidths.h"
#include "tests/enrol/StoredWeek.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/FoldedCodes.h"
#include "tests/support/StoredForms.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace att::enrol;
using att::platform::SimulatedScanner;

TEST(EmployeeRules, NewCodesHoursPayAndStatus)
{
    const struct {
        std::optional<QString> greatest;
        const char* next;
    } codes[] = {{std::nullopt, "001"}, {"0", "001"},    {"008", "009"},   {"009", "010"},  {"098", "099"},
                 {"099", "100"},        {"999", "1000"}, {"1000", "1001"}, {"7", "008"},    {"123456789012345678901", "123456789012345678902"}};
    for (const auto& c : codes)
        EXPECT_EQ(codeAfter(c.greatest), QString::fromLatin1(c.next)) << c.greatest.value_or("none").toStdString();

    EXPECT_TRUE(sameNumber("7", "007"));
    EXPECT_FALSE(sameNumber("7", "070"));
    EXPECT_FALSE(sameNumber("A7", "7"));

    const struct {
        const char* in;
        std::optional<QString> out;
    } hours[] = {{"", QString()},      {"  ", QString()},       {"8", "08:00"},          {"23", "23:00"},
                 {"24", std::nullopt}, {"8:30", "08:30"},       {"0830", "08:30"},       {"08:30", "08:30"},
                 {"08:30:15", "08:30:15"}, {"123", std::nullopt}, {"08:60", std::nullopt}, {"25:00", std::nullopt},
                 {"08:30:60", std::nullopt}, {"8.30", std::nullopt}, {"08:3", std::nullopt}};
    for (const auto& h : hours)
        EXPECT_EQ(NormaliseHours(QString::fromUtf8(h.in)), h.out) << h.in;

    EXPECT_EQ(payTypeCode(0, ""), "1");
    EXPECT_EQ(payTypeCode(-1, "รายวัน"), "2");
    EXPECT_EQ(payTypeCode(2, ""), "3");
    EXPECT_EQ(payTypeCode(-1, "อื่น"), "");
    EXPECT_EQ(amountText(""), "0");
    EXPECT_EQ(amountText("15000.50"), "15000.5");
    EXPECT_EQ(amountText("abc"), std::nullopt);

    EXPECT_EQ(workStatusText(WorkStatus::Resigned, QDate(2024, 3, 5)), "3-05/03/2024");
    EXPECT_EQ(readWorkStatus("3-05/03/2567"), (std::pair<WorkStatus, QString>{WorkStatus::Resigned, "05/03/2567"}));
    EXPECT_EQ(readWorkStatus("2").first, WorkStatus::Suspended);
    EXPECT_EQ(readWorkStatus("").first, WorkStatus::None);
}

namespace {

QByteArray pngPicture(Qt::GlobalColor colour = Qt::red)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

class Records : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ensureFingerTable(conn());
        conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('101', 'ช่าง', 'ผลิต')");
        conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('102', 'ธุรการ', 'สำนักงาน')");
        session_.setReadWrite(true);
    }
    SaveRequest newEmployee(const QString& code, const QString& name)
    {
        SaveRequest r;
        r.form.code = code;
        r.form.titleTh = "นาย";
        r.form.name = name;
        r.form.department = "ผลิต";
        r.form.position = "ช่าง";
        r.form.amount = "15000";
        r.form.payType = "1";
        r.form.hours = "8";
        r.form.vacationDays = "6";
        r.form.workStatus = "1";
        return r;
    }
    QStringList rowsOf(const QString& code)
    {
        QStringList out;
        for (const char* t : {"Employee", "Salary", "DateRelax", "tbl_Userimage", "DataFinger2"})
            out << QStringLiteral("%1:%2").arg(t).arg(
                conn().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE HumanID = ?").arg(t), {code}).toInt());
        return out;
    }
    QString stamp() { return conn().scalar("SELECT Last_Update FROM Finger_Update").toString(); }

    TemplateStore store_;
    FingerSession session_{store_};
    SimulatedScanner scanner_;
    QDateTime now_{QDate(2024, 6, 1), QTime(9, 30, 0)};
};
ATT_INSTANTIATE_DB_TEST(Records);

// The week of the position named by its department and name, saved by a window that shows
// the week as stored now.
ScheduleResult saveWeekOf(att::db::Connection& conn, bool readWrite, const QString& department, const QString& position,
                          std::vector<ScheduleRow>& rows)
{
    const Schedule shown = loadSchedule(conn, department, position);
    return saveScheduleOf(conn, readWrite, shown.posId, rows, shown.rows);
}

}  // namespace

TEST_P(Records, NewCodeByNumberIgnoringOtherCodes)
{
    EXPECT_EQ(nextEmployeeCode(conn()), "001");
    for (const char* code : {"999", "1000", "A99999", "0050"})
        conn().exec("INSERT INTO Employee (HumanID) VALUES (?)", {QString::fromLatin1(code)});
    EXPECT_EQ(nextEmployeeCode(conn()), "1001");
}

// A database made before Employee.NumBank and Salary.ValueTime: an employee shows with
// both empty, and a save changes no table (that would wait for every transaction on it):
// it says in Thai what is missing and what to run, and writes nothing.
TEST_P(Records, ADatabaseMadeBeforeTheBankAndHoursColumnsIsShownButNotChanged)
{
    ASSERT_EQ(saveEmployee(conn(), session_, newEmployee("001", "สมชาย"), now_).outcome, SaveOutcome::Saved);
    conn().exec("ALTER TABLE Employee DROP COLUMN NumBank");
    conn().exec("ALTER TABLE Salary DROP COLUMN ValueTime");
    if (conn().dialect() == att::db::Dialect::MariaDB)
        conn().exec("SET SESSION lock_wait_timeout = 5");  // a change of a table would fail, not hang
    std::unique_ptr<att::db::Connection> other = testDb().openAnother();
    other->begin();
    other->rows("SELECT COUNT(*) FROM Salary");  // keeps the table in use
    const std::optional<EmployeeForm> shown = loadEmployee(conn(), "001");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "สมชาย");
    EXPECT_EQ(shown->bank, "");
    EXPECT_EQ(shown->hours, "");
    SaveRequest r = newEmployee("002", "สมหญิง");
    const SaveResult saved = saveEmployee(conn(), session_, r, now_);
    other->rollback();
    EXPECT_EQ(saved.outcome, SaveOutcome::MissingColumns);
    EXPECT_TRUE(saved.text.contains("Employee.NumBank, Salary.ValueTime")) << saved.text.toStdString();
    EXPECT_TRUE(saved.text.contains("attdb init")) << saved.text.toStdString();
    EXPECT_EQ(rowsOf("002"), (QStringList{"Employee:0", "Salary:0", "DateRelax:0", "tbl_Userimage:0", "DataFinger2:0"}));
    EXPECT_FALSE(conn().columnExists("Employee", "NumBank"));
    EXPECT_FALSE(conn().columnExists("Salary", "ValueTime"));
}

TEST_P(Records, SaveWritesEveryRowOfTheCodeInOneGoAndRefusalsWriteNothing)
{
    ASSERT_TRUE(scanner_.initialize() == 0);
    SaveRequest r = newEmployee("001", "สมชาย");
    r.photo = pngPicture();
    r.fingerNames = {fingerName(1)};
    ASSERT_EQ(session_.addEnrolledTemplate(scanner_, 1, "001", SimulatedScanner::templateFor(4), now_).outcome,
              FingerSession::AddOutcome::Filed);
    const SaveResult saved = saveEmployee(conn(), session_, r, now_);
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved) << saved.text.toStdString();
    EXPECT_EQ(saved.hours, "08:00");
    EXPECT_EQ(saved.fingersWritten, 1);
    EXPECT_EQ(rowsOf("001"), (QStringList{"Employee:1", "Salary:1", "DateRelax:1", "tbl_Userimage:1", "DataFinger2:1"}));
    EXPECT_EQ(stamp(), "2567/06/01 09:30:00");
    EXPECT_EQ(store_.pendingCount(), 0);
    const auto loaded = loadEmployee(conn(), "001");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->posId, "101");
    EXPECT_EQ(loaded->hours, "08:00");
    EXPECT_EQ(loaded->amount, "15000");
    EXPECT_EQ(loadPhoto(conn(), "001"), r.photo);

    const struct {
        const char* what;
        std::function<void(SaveRequest&)> change;
        SaveOutcome outcome;
        const char* text;
    } refusals[] = {
        {"same number", [](SaveRequest& q) { q.form.code = "1"; }, SaveOutcome::DuplicateCode, "รหัสพนักงานซ้ำกับข้อมูลเดิม"},
        {"same name", [](SaveRequest& q) { q.form.name = "สมชาย"; }, SaveOutcome::DuplicateName,
         "ชื่อพนักงานนี้มีอยู่แล้วในฐานข้อมูลกรุณากำหนดใหม่อีกครั้ง"},
        {"no name", [](SaveRequest& q) { q.form.name = " "; }, SaveOutcome::MissingCodeOrName, "ไม่ได้กำหนดชื่อหรือรหัสพนักงาน"},
        {"no code", [](SaveRequest& q) { q.form.code = ""; }, SaveOutcome::MissingCodeOrName, "ไม่ได้กำหนดชื่อหรือรหัสพนักงาน"},
        {"bad hours", [](SaveRequest& q) { q.form.hours = "123"; }, SaveOutcome::BadHours,
         "กรุณากำหนดรูปแบบข้อมูลช่วงเวลาทำงาน  (HH:mm) ตัวอย่าง 08:00 ใหม่อีกครั้ง"},
        {"position elsewhere", [](SaveRequest& q) { q.form.position = "ธุรการ"; }, SaveOutcome::PositionNotFound,
         "ไม่พบตำแหน่งงานที่เลือกในแผนกนี้"},
        {"amount", [](SaveRequest& q) { q.form.amount = "12a"; }, SaveOutcome::BadAmount, "จำนวนเงินต้องเป็นตัวเลข"},
        {"no picture", [](SaveRequest& q) { q.photo = QByteArray("not a picture"); }, SaveOutcome::BadPhoto, nullptr},
        {"picture too big", [](SaveRequest& q) { q.photo = pngPicture() + QByteArray(kMaxPhotoBytes, '\0'); },
         SaveOutcome::BadPhoto, nullptr},
    };
    const QString before = stamp();
    for (const auto& c : refusals) {
        SaveRequest q = newEmployee("002", "สมศรี");
        c.change(q);
        const SaveResult res = saveEmployee(conn(), session_, q, now_.addSecs(60));
        EXPECT_EQ(res.outcome, c.outcome) << c.what;
        if (c.text)
            EXPECT_EQ(res.text, QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM Employee").toInt(), 1) << c.what;
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM Salary").toInt(), 1) << c.what;
        EXPECT_EQ(stamp(), before) << c.what;
    }

    // A read-only login writes nothing either.
    session_.setReadWrite(false);
    EXPECT_EQ(saveEmployee(conn(), session_, newEmployee("003", "สมใจ"), now_).outcome, SaveOutcome::ReadOnly);
    EXPECT_FALSE(deleteEmployee(conn(), session_, "001"));
    EXPECT_EQ(rowsOf("003"), (QStringList{"Employee:0", "Salary:0", "DateRelax:0", "tbl_Userimage:0", "DataFinger2:0"}));
}

// A write that fails after the Employee row of a new employee takes every row of the save
// back with it; the enrolled finger stays pending, so the same save goes through once the
// database takes it.
TEST_P(Records, ANewEmployeeIsSavedWholeOrNotAtAll)
{
    const struct {
        const char* what;
        const char* table;
        const char* event;
        bool stamped;  // a change stamp is there before the save
    } failures[] = {
        {"finger rows", "DataFinger2", "INSERT", false},
        {"photo", "tbl_Userimage", "INSERT", false},
        {"vacation days", "DateRelax", "INSERT", false},
        {"first change stamp", "Finger_Update", "INSERT", false},
        {"change stamp over an earlier one", "Finger_Update", "UPDATE", true},
    };
    ASSERT_TRUE(scanner_.initialize() == 0);
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        SetUp();  // a fresh database for each case
        TemplateStore store;
        FingerSession session(store);
        session.setReadWrite(true);
        ASSERT_EQ(session.addEnrolledTemplate(scanner_, 1, "001", SimulatedScanner::templateFor(4), now_).outcome,
                  FingerSession::AddOutcome::Filed);
        if (f.stamped)
            StampFingerUpdate(conn(), QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        const QString before = stamp();
        SaveRequest r = newEmployee("001", "สมชาย");
        r.photo = pngPicture();
        r.fingerNames = {fingerName(1)};
        att::test::refuseWrites(conn(), f.table, "1 = 1", f.event);

        EXPECT_THROW(saveEmployee(conn(), session, r, now_), att::db::DbError);
        EXPECT_EQ(rowsOf("001"),
                  (QStringList{"Employee:0", "Salary:0", "DateRelax:0", "tbl_Userimage:0", "DataFinger2:0"}));
        EXPECT_EQ(stamp(), before);
        EXPECT_EQ(store.pendingCount(), 1);

        conn().exec(f.event == QLatin1String("INSERT") ? "DROP TRIGGER att_refuse" : "DROP TRIGGER att_refuse_update");
        const SaveResult saved = saveEmployee(conn(), session, r, now_);
        ASSERT_EQ(saved.outcome, SaveOutcome::Saved) << saved.text.toStdString();
        EXPECT_EQ(saved.fingersWritten, 1);
        EXPECT_EQ(rowsOf("001"),
                  (QStringList{"Employee:1", "Salary:1", "DateRelax:1", "tbl_Userimage:1", "DataFinger2:1"}));
        EXPECT_EQ(stamp(), "2567/06/01 09:30:00");
        EXPECT_EQ(store.pendingCount(), 0);
    }
}

// A finger delete the database refuses leaves every finger as it was: one enrolled since
// the employee was shown and not yet written is still written by the next save.
TEST_P(Records, AFingerDeleteTheDatabaseRefusesKeepsTheFingersEnrolled)
{
    ASSERT_TRUE(scanner_.initialize() == 0);
    storeFingerTemplates(conn(), "001", {{fingerName(0), SimulatedScanner::templateFor(9), "x"}});
    store_.load(conn());
    session_.setLoadedFingers();
    ASSERT_EQ(session_.addEnrolledTemplate(scanner_, 1, "001", SimulatedScanner::templateFor(4), now_).outcome,
              FingerSession::AddOutcome::Filed);
    att::test::refuseWrites(conn(), "DataFinger2", "1 = 1", "DELETE");
    EXPECT_THROW(session_.deleteFingers(conn(), "001", {fingerName(0), fingerName(1)}), att::db::DbError);
    EXPECT_EQ(storedFingerNames(conn(), "001"), QList<QString>{fingerName(0)});
    conn().exec("DROP TRIGGER att_refuse_update");
    EXPECT_EQ(session_.storeFilled(conn(), "001", {fingerName(1)}), 1);
    EXPECT_EQ(storedFingerNames(conn(), "001"), (QList<QString>{fingerName(0), fingerName(1)}));
}

TEST_P(Records, AChangedCodeCarriesTheRowsAlongAndDeleteRemovesThemAll)
{
    SaveRequest r = newEmployee("001", "สมชาย");
    r.photo = pngPicture();
    ASSERT_EQ(saveEmployee(conn(), session_, r, now_).outcome, SaveOutcome::Saved);
    storeFingerTemplates(conn(), "001", {{fingerName(0), SimulatedScanner::templateFor(9), "x"}});
    store_.load(conn());
    conn().exec("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, Upload) "
                "VALUES ('T', '001', '2567/06/01 08:00:00', 'IN', '0', '0')");

    SaveRequest change = newEmployee("050", "สมชาย");
    change.isNew = false;
    change.loadedCode = "001";
    change.form.hours = "0830";
    ASSERT_EQ(saveEmployee(conn(), session_, change, now_).outcome, SaveOutcome::Saved);
    EXPECT_EQ(rowsOf("001"), (QStringList{"Employee:0", "Salary:0", "DateRelax:0", "tbl_Userimage:0", "DataFinger2:0"}));
    EXPECT_EQ(rowsOf("050"), (QStringList{"Employee:1", "Salary:1", "DateRelax:1", "tbl_Userimage:1", "DataFinger2:1"}));
    EXPECT_EQ(conn().scalar("SELECT ValueTime FROM Salary WHERE HumanID = '050'").toString(), "08:30");
    EXPECT_EQ(store_.at(0).code, "050");
    // Punches keep the old code.
    EXPECT_EQ(conn().scalar("SELECT HumanID FROM tblTransaction").toString(), "001");

    ASSERT_TRUE(deleteEmployee(conn(), session_, "050"));
    EXPECT_EQ(rowsOf("050"), (QStringList{"Employee:0", "Salary:0", "DateRelax:0", "tbl_Userimage:0", "DataFinger2:0"}));
    EXPECT_TRUE(store_.at(0).blank());
    // A later employee given the same code starts without the old photo.
    ASSERT_EQ(saveEmployee(conn(), session_, newEmployee("050", "สมหญิง"), now_).outcome, SaveOutcome::Saved);
    EXPECT_FALSE(loadPhoto(conn(), "050"));
}

// A picture chosen in a form is not written over a photo another window stored since the
// form showed the employee: the save is refused and the other's photo stays; without a
// chosen picture the form saves and leaves the photo as stored.
TEST_P(Records, AChosenPhotoIsNotWrittenOverOneStoredSinceTheFormShowedIt)
{
    SaveRequest r = newEmployee("001", "สมชาย");
    r.photo = pngPicture();
    ASSERT_EQ(saveEmployee(conn(), session_, r, now_).outcome, SaveOutcome::Saved);
    const auto shownBy = [&](std::optional<QByteArray> photo) {
        SaveRequest q = newEmployee("001", "สมชาย");
        q.isNew = false;
        q.loadedCode = "001";
        q.loaded = loadEmployee(conn(), "001");
        q.form = *q.loaded;
        q.loadedPhoto = loadPhoto(conn(), "001");
        q.photo = std::move(photo);
        return q;
    };
    SaveRequest mine = shownBy(pngPicture(Qt::green));
    ASSERT_EQ(saveEmployee(conn(), session_, shownBy(pngPicture(Qt::blue)), now_).outcome, SaveOutcome::Saved);
    EXPECT_EQ(saveEmployee(conn(), session_, mine, now_).outcome, SaveOutcome::ChangedSinceLoad);
    EXPECT_EQ(loadPhoto(conn(), "001"), pngPicture(Qt::blue));
    mine.photo.reset();
    mine.form.tel = "0812345678";
    EXPECT_EQ(saveEmployee(conn(), session_, mine, now_).outcome, SaveOutcome::Saved);
    EXPECT_EQ(loadPhoto(conn(), "001"), pngPicture(Qt::blue));
    EXPECT_EQ(conn().scalar("SELECT Tel FROM Employee WHERE HumanID = '001'").toString(), "0812345678");
}

// Two positions of one department may share a name: a save that leaves the department
// and the position as loaded keeps the employee's own PosID, whichever of the twins the
// names would find first.
TEST_P(Records, AnUntouchedPositionKeepsItsIdWhenTwinsShareItsName)
{
    conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('100', 'ช่าง', 'ผลิต')");
    for (const char* posId : {"100", "101"}) {
        SCOPED_TRACE(posId);
        const QString code = QStringLiteral("7%1").arg(posId);
        conn().exec("INSERT INTO Employee (HumanID, Name, PosID) VALUES (?, ?, ?)",
                    {code, "ช่างคน" + code, QString::fromLatin1(posId)});
        SaveRequest r;
        r.isNew = false;
        r.loadedCode = code;
        r.loaded = loadEmployee(conn(), code);
        ASSERT_TRUE(r.loaded);
        ASSERT_EQ(r.loaded->position, "ช่าง");
        r.form = *r.loaded;
        r.form.tel = "081-234-5678";
        const SaveResult saved = saveEmployee(conn(), session_, r, now_);
        ASSERT_EQ(saved.outcome, SaveOutcome::Saved) << saved.text.toStdString();
        const auto stored = loadEmployee(conn(), code);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->tel, "081-234-5678");
        EXPECT_EQ(stored->posId, QString::fromLatin1(posId));
    }
}

// The pixel limit of a chosen photo reads the picture's size from its header: a small
// JPEG whose frame header claims the size stands for a huge picture, and the accepted
// one is stored scaled down.
// Fields of a stored employee that the form shows as it loaded them keep the form they are
// stored in when another field is saved: NULL, a blob another program left in a text column,
// a word in the number column UseKeys, pay and hours in forms the form would not write; they
// are neither checked nor rewritten. A field the user changes is written as before.
TEST_P(Records, FieldsNobodyChangedKeepTheFormTheyAreStoredIn)
{
    ASSERT_EQ(saveEmployee(conn(), session_, newEmployee("001", "สมชาย"), now_).outcome, SaveOutcome::Saved);
    const std::vector<att::test::StoredValue> fields = {
        {"Employee", "Address", "X'E0B881E0B8A3E0B8B8E0B887E0B980E0B897E0B89E'", false},
        {"Employee", "Tel", "NULL", false},
        {"Employee", "UseKeys", "'yes'", true},
        {"Employee", "NumBank", "X'FF01'", true},
        {"Salary", "Salary", "'15,000'", false},
        {"Salary", "ValueTime", "'8'", false},
        {"Salary", "Type_Work", "X'31'", true},
        {"DateRelax", "dRelax", "NULL", false},
    };
    const std::vector<std::string> before = att::test::storeForms(conn(), fields, "HumanID = '001'");
    const std::optional<EmployeeForm> loaded = loadEmployee(conn(), "001");
    ASSERT_TRUE(loaded);
    SaveRequest r;
    r.form = *loaded;
    r.form.name = "สมชาย ใจดี";
    r.isNew = false;
    r.loadedCode = "001";
    r.loaded = loaded;
    const SaveResult saved = saveEmployee(conn(), session_, r, now_);
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved) << saved.text.toStdString();
    EXPECT_EQ(conn().scalar("SELECT Name FROM Employee WHERE HumanID = '001'").toString(), "สมชาย ใจดี");
    EXPECT_EQ(att::test::storedForms(conn(), fields, "HumanID = '001'"), before);

    // Changed, pay and hours are checked and written in the system's own forms.
    r.loaded = loadEmployee(conn(), "001");
    ASSERT_TRUE(r.loaded);
    r.form = *r.loaded;
    r.form.hours = "9";
    r.form.amount = "16000";
    r.form.tel = "0812345678";
    ASSERT_EQ(saveEmployee(conn(), session_, r, now_).outcome, SaveOutcome::Saved);
    EXPECT_EQ(conn().scalar("SELECT ValueTime FROM Salary WHERE HumanID = '001'").toString(), *NormaliseHours("9"));
    EXPECT_EQ(conn().scalar("SELECT Salary FROM Salary WHERE HumanID = '001'").toString(), "16000");
    EXPECT_EQ(conn().scalar("SELECT Tel FROM Employee WHERE HumanID = '001'").toString(), "0812345678");
    EXPECT_EQ(att::test::storedForms(conn(), {fields[0]}, "HumanID = '001'"), std::vector{before[0]});
    r.loaded = loadEmployee(conn(), "001");
    r.form = *r.loaded;
    r.form.hours = "x";
    EXPECT_EQ(saveEmployee(conn(), session_, r, now_).outcome, SaveOutcome::BadHours);
}

TEST(Photos, APictureOfAHundredMillionPixelsIsTakenAndOneMoreRowIsNot)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "JPG"));
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));  // baseline frame header
    ASSERT_GT(frame, 0);
    const auto claiming = [&](int width, int height) {
        QByteArray bytes = jpeg;
        // After the marker: length (2 bytes), precision (1), height (2), width (2), big-endian.
        bytes[frame + 5] = char(height >> 8);
        bytes[frame + 6] = char(height & 0xFF);
        bytes[frame + 7] = char(width >> 8);
        bytes[frame + 8] = char(width & 0xFF);
        return bytes;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        int width, height;
        bool taken;
    } sizes[] = {{10000, 10000, true}, {10001, 10000, false}, {10000, 10001, false}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const QString path = dir.filePath(QStringLiteral("photo-%1x%2.jpg").arg(c.width).arg(c.height));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(claiming(c.width, c.height)), jpeg.size());
        file.close();

        const PhotoChoice choice = preparePhoto(path);
        if (c.taken) {
            ASSERT_TRUE(choice.bytes) << choice.refusal.toStdString();
            EXPECT_EQ(choice.refusal, "");
            const QImage stored = QImage::fromData(*choice.bytes);
            EXPECT_EQ(stored.size(), QSize(kStoredPhotoSide, kStoredPhotoSide));
        } else {
            EXPECT_FALSE(choice.bytes);
            EXPECT_EQ(choice.refusal, QStringLiteral("รูปภาพมีขนาด %1 x %2 จุด เกิน 100 ล้านจุด กรุณาเลือกรูปภาพใหม่")
                                          .arg(c.width)
                                          .arg(c.height));
        }
    }
}

// ---- Departments and positions, weekly work times, holidays

#include "enrol/Holidays.h"
#include "enrol/Positions.h"

TEST_P(Records, PositionsTakeTheNextIdAndDeleteWithTheirSchedule)
{
    conn().exec("DELETE FROM nPosition");
    EXPECT_EQ(nextPosId(conn()), "101");
    const struct {
        const char* department;
        const char* position;
        bool done;
        const char* text;
    } adds[] = {
        {"ผลิต", "ช่าง", true, "บันทึกข้อมูลเรียบร้อย"},
        {"ผลิต", " ช่าง ", false, "ตำแหน่ง  ช่าง ได้มีอยู่แล้วภายในแผนก ผลิต\n กรุณาใส่ชื่อตำแหน่งใหม่อีกครั้ง "},
        {"บัญชี", "ช่าง", true, "บันทึกข้อมูลเรียบร้อย"},  // the same name in another department
        {"ผลิต", "", false, "ยังไม่ระบุข้อมูลตำแหน่งของแผนก 'ผลิต' "},
        {"  ", "หัวหน้า", false, "ยังไม่ระบุข้อมูลแผนกของตำแหน่ง 'หัวหน้า' "},
    };
    for (const auto& a : adds) {
        const PositionResult r = addPosition(conn(), true, QString::fromUtf8(a.department), QString::fromUtf8(a.position),
                                             "a", "b");
        EXPECT_EQ(r.done, a.done) << a.position;
        EXPECT_EQ(r.text, QString::fromUtf8(a.text)) << a.position;
    }
    EXPECT_EQ(conn().scalar("SELECT PosID FROM nPosition WHERE DepartmentName = 'บัญชี'").toString(), "102");
    EXPECT_EQ(conn().scalar("SELECT pComment FROM nPosition WHERE PosID = '101'").toString(), "a/voravor/b");
    EXPECT_EQ(positionComment("", ""), "/voravor/");
    conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('999', 'x', 'y')");
    conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('P1', 'x', 'z')");
    EXPECT_EQ(nextPosId(conn()), "1000");
    EXPECT_FALSE(addPosition(conn(), false, "ผลิต", "หัวหน้า", "", "").done);

    // Delete: refused while an employee belongs to it; its schedule goes with it.
    std::vector<ScheduleRow> rows = loadSchedule(conn(), "ผลิต", "ช่าง").rows;
    ASSERT_EQ(saveWeekOf(conn(), true, "ผลิต", "ช่าง", rows).outcome, ScheduleOutcome::Saved);
    conn().exec("INSERT INTO Employee (HumanID, Name, PosID) VALUES ('001', 'ก', '101')");
    EXPECT_EQ(deletePosition(conn(), true, "ผลิต", "ช่าง").text,
              "ไม่สามารถลบข้อมูลตำแหน่งได้เนื่องจากมีการเชื่อมโยงกับพนักงานในฐานข้อมูล");
    EXPECT_EQ(moveEmployees(conn(), true, "102", {{"001", "101"}}).moved, 1);
    EXPECT_EQ(employeesOf(conn(), {"102"}), (std::vector<std::pair<QString, QString>>{{"001", "ก"}}));
    EXPECT_EQ(moveEmployees(conn(), false, "101", {{"001", "102"}}).moved, 0);
    // A target position deleted since the move window showed it takes nobody.
    const MoveResult gone = moveEmployees(conn(), true, "998", {{"001", "102"}});
    EXPECT_EQ(gone.moved, 0);
    EXPECT_TRUE(gone.text.startsWith("ไม่พบตำแหน่งงานที่เลือกในแผนกนี้")) << gone.text.toStdString();
    EXPECT_EQ(employeesOf(conn(), {"102"}), (std::vector<std::pair<QString, QString>>{{"001", "ก"}}));
    // Employees no longer in the positions the window listed them in (moved since, or
    // deleted) refuse the whole move, named by their codes.
    conn().exec("INSERT INTO Employee (HumanID, Name, PosID) VALUES ('002', 'ข', '102')");
    const MoveResult stale = moveEmployees(conn(), true, "101", {{"002", "102"}, {"001", "101"}, {"003", "102"}});
    EXPECT_EQ(stale.outcome, MoveOutcome::EmployeesChanged);
    EXPECT_EQ(stale.moved, 0);
    EXPECT_EQ(stale.text, "พนักงานรหัส 001, 003 ถูกย้ายตำแหน่งหรือลบไปหลังจากเปิดขึ้นมาแสดง (เช่น ย้ายจากหน้าต่างอื่น) "
                          "จึงไม่ได้ย้ายพนักงานใด ๆ กรุณาเลือกตำแหน่งงานเพื่อแสดงรายชื่อพนักงานอีกครั้ง");
    EXPECT_EQ(employeesOf(conn(), {"102"}), (std::vector<std::pair<QString, QString>>{{"001", "ก"}, {"002", "ข"}}));
    EXPECT_TRUE(deletePosition(conn(), true, "ผลิต", "ช่าง").done);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wSetTimeEmp WHERE PosID = '101'").toInt(), 0);
    EXPECT_EQ(departmentNames(conn(), {}), (QStringList{"y", "z", "บัญชี"}));
    att::records::UserScope scoped;
    scoped.department = "บัญชี";
    EXPECT_EQ(departmentNames(conn(), scoped), QStringList{"บัญชี"});
    EXPECT_EQ(positionsOf(conn(), "บัญชี", scoped), (std::vector<std::pair<QString, QString>>{{"102", "ช่าง"}}));
}

// Codes and names that a table's collation takes as one ("e01" and "E01", "Sales" and
// "sales"; a server's tables made before the suite, whose keys still keep the employees'
// codes apart) stand for two employees and two positions: a week, an employee's position,
// a delete of either go to their own rows only.
TEST_P(Records, CodesATablesCollationTakesAsOneKeepTheirOwnRows)
{
    for (const char* t : {"Salary", "DateRelax", "tbl_Userimage", "DataFinger2", "nPosition", "wSetTimeEmp"})
        att::test::recollate(conn(), t, "utf8mb4_general_ci");
    conn().exec("DELETE FROM nPosition");
    conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('201', 'Clerk', 'Sales'), "
                "('202', 'clerk', 'sales')");
    // Each row of `table` as "first column|second column", sorted.
    const auto stored = [&](const QString& table, const QString& columns) {
        QStringList out;
        for (const auto& r : conn().rows(QStringLiteral("SELECT %1 FROM %2").arg(columns, table)))
            out << r[0].toString() + '|' + r.value(1).toString();
        out.sort();
        return out;
    };
    for (const auto& [department, position] : {std::pair{"Sales", "Clerk"}, std::pair{"sales", "clerk"}}) {
        std::vector<ScheduleRow> week = loadSchedule(conn(), department, position).rows;
        EXPECT_TRUE(week.front().stored.isEmpty()) << department;
        ASSERT_EQ(saveWeekOf(conn(), true, department, position, week).outcome, ScheduleOutcome::Saved);
    }
    QStringList weeks;
    for (const char* id : {"201", "202"})
        for (int day = 0; day < 7; ++day)
            weeks << QStringLiteral("%1|").arg(id);
    EXPECT_EQ(stored("wSetTimeEmp", "PosID, ''"), weeks);

    for (const auto& [code, name, department, position] :
         {std::tuple{"e01", "สมชาย", "Sales", "Clerk"}, std::tuple{"E01", "สมศรี", "sales", "clerk"}}) {
        SaveRequest r = newEmployee(code, name);
        r.form.department = department;
        r.form.position = position;
        ASSERT_EQ(saveEmployee(conn(), session_, r, now_).outcome, SaveOutcome::Saved) << code;
    }
    EXPECT_EQ(stored("Employee", "HumanID, PosID"), (QStringList{"E01|202", "e01|201"}));
    ASSERT_TRUE(deleteEmployee(conn(), session_, "e01"));
    for (const char* t : {"Employee", "Salary", "DateRelax"})
        EXPECT_EQ(stored(t, "HumanID, ''"), QStringList{"E01|"}) << t;

    // The position of "Sales" has no employee left: it goes with its week, the other stays.
    EXPECT_TRUE(deletePosition(conn(), true, "Sales", "Clerk").done);
    EXPECT_EQ(stored("nPosition", "PosID, PositionName"), QStringList{"202|clerk"});
    EXPECT_EQ(stored("wSetTimeEmp", "PosID, ''"), weeks.mid(7));
}

// Of two codes a table's collation takes as one, each employee shows its own pay,
// vacation days, photo and fingers, never the other's.
TEST_P(Records, AnEmployeeShowsItsOwnRowsBesideACodeTheTablesCollationTakesAsIts)
{
    for (const char* t : {"Salary", "DateRelax", "tbl_Userimage", "DataFinger2"})
        att::test::recollate(conn(), t, "utf8mb4_general_ci");
    const struct {
        const char* code;
        const char* amount;
        const char* days;
        Qt::GlobalColor colour;
        int finger;
    } employees[] = {{"e01", "15000", "6", Qt::red, 0}, {"E01", "20000", "9", Qt::blue, 1}};
    for (const auto& e : employees) {
        SaveRequest r = newEmployee(e.code, QString("คน ") + e.code);
        r.form.amount = e.amount;
        r.form.vacationDays = e.days;
        r.photo = pngPicture(e.colour);
        ASSERT_EQ(saveEmployee(conn(), session_, r, now_).outcome, SaveOutcome::Saved) << e.code;
        storeFingerTemplates(conn(), e.code, {{fingerName(e.finger), SimulatedScanner::templateFor(e.finger + 4), "x"}});
    }
    for (const auto& e : employees) {
        SCOPED_TRACE(e.code);
        const std::optional<EmployeeForm> f = loadEmployee(conn(), e.code);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->code, e.code);
        EXPECT_EQ(f->amount, e.amount);
        EXPECT_EQ(f->vacationDays, e.days);
        EXPECT_EQ(loadPhoto(conn(), e.code), pngPicture(e.colour));
        EXPECT_EQ(storedFingerNames(conn(), e.code), QList<QString>{fingerName(e.finger)});
    }
}

// A new employee's name is taken only by the same name as stored: a table's collation
// may take names that differ in case or Thai tone marks for one.
TEST_P(Records, ANameIsTakenOnlyByTheSameStoredName)
{
    for (const att::test::FoldedPair& c : att::test::kFoldedPairs) {
        SCOPED_TRACE(c.trace());
        for (const char* t : {"Employee", "Salary", "DateRelax", "tbl_Userimage", "DataFinger2"}) {
            att::test::recollate(conn(), t, c.collation);
            conn().exec(QStringLiteral("DELETE FROM %1").arg(t));
        }
        ASSERT_EQ(saveEmployee(conn(), session_, newEmployee("301", c.stored), now_).outcome, SaveOutcome::Saved);
        EXPECT_EQ(saveEmployee(conn(), session_, newEmployee("302", c.other), now_).outcome, SaveOutcome::Saved);
        EXPECT_EQ(saveEmployee(conn(), session_, newEmployee("303", c.stored), now_).outcome, SaveOutcome::DuplicateName);
        QStringList names;
        for (const QStringList& r : conn().readText("SELECT HumanID, Name FROM Employee"))
            names << r.join('|');
        names.sort();
        EXPECT_EQ(names, (QStringList{"301|" + c.stored, "302|" + c.other}));
    }
}

// A position whose code a table's collation takes as another's ("a1" beside "A1"): the
// other's employees do not keep it from being deleted, and once it is gone employees are
// not moved into it.
TEST_P(Records, APositionIsNotTakenForOneWhoseCodeTheTablesCollationTakesAsIts)
{
    att::test::recollate(conn(), "Employee", "utf8mb4_general_ci");
    conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('A1', 'Clerk', 'Sales'), "
                "('a1', 'Typist', 'Sales')");
    conn().exec("INSERT INTO Employee (HumanID, Name, PosID) VALUES ('001', 'ก', 'A1')");
    EXPECT_EQ(deletePosition(conn(), true, "Sales", "Clerk").text,
              "ไม่สามารถลบข้อมูลตำแหน่งได้เนื่องจากมีการเชื่อมโยงกับพนักงานในฐานข้อมูล");
    ASSERT_TRUE(deletePosition(conn(), true, "Sales", "Typist").done);

    att::test::recollate(conn(), "nPosition", "utf8mb4_general_ci");
    conn().exec("DELETE FROM nPosition");
    conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('A1', 'Clerk', 'Sales')");
    const MoveResult gone = moveEmployees(conn(), true, "a1", {{"001", "A1"}});
    EXPECT_EQ(gone.outcome, MoveOutcome::TargetGone);
    EXPECT_EQ(gone.moved, 0);
    EXPECT_EQ(conn().readText("SELECT HumanID, PosID FROM Employee"), (std::vector<QStringList>{{"001", "A1"}}));
}

TEST_P(Records, SchedulesAreCheckedWholeThenAddedOrEdited)
{
    const struct {
        const char* in;
        std::optional<QString> out;
    } times[] = {{"", QString()},       {"9:10", "09:10:00"},     {"09:10", "09:10:00"}, {"9:10:00", "09:10:00"},
                 {"09:10:05", "09:10:05"}, {"24:00", std::nullopt}, {"09:60", std::nullopt}, {"0910", std::nullopt},
                 {"9", std::nullopt}};
    for (const auto& t : times)
        EXPECT_EQ(normaliseScheduleTime(QString::fromLatin1(t.in)), t.out) << t.in;

    Schedule s = loadSchedule(conn(), "ผลิต", "ช่าง");
    EXPECT_FALSE(s.stored);
    ASSERT_EQ(s.rows.size(), 7u);
    EXPECT_EQ(s.rows.front()[0], "วันจันทร์");
    EXPECT_EQ(s.rows.back()[0], "วันอาทิตย์");
    s.rows[0][1] = "ทำงาน";
    s.rows[0][4] = "8:00";
    s.rows[0][5] = "17:00";
    s.rows[6][1] = "วันหยุด";
    copyFirstRow(s.rows);
    EXPECT_EQ(s.rows[3][5], "17:00");
    EXPECT_EQ(s.rows[6][1], "ทำงาน");
    s.rows[6][1] = "วันหยุด";
    s.rows[6][4].clear();
    s.rows[6][5].clear();

    // One bad cell refuses the whole save.
    std::vector<ScheduleRow> bad = s.rows;
    bad[5][7] = "25:00";
    EXPECT_EQ(saveWeekOf(conn(), true, "ผลิต", "ช่าง", bad).outcome, ScheduleOutcome::BadTime);
    EXPECT_EQ(saveWeekOf(conn(), true, "ผลิต", "ไม่มี", s.rows).outcome, ScheduleOutcome::PositionNotFound);
    EXPECT_EQ(saveWeekOf(conn(), false, "ผลิต", "ช่าง", s.rows).outcome, ScheduleOutcome::ReadOnly);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wSetTimeEmp").toInt(), 0);

    conn().exec("INSERT INTO wSetTimeEmp (wID, PosID, wDateType) VALUES (40000, 'X', 'วันจันทร์')");
    const ScheduleResult added = saveWeekOf(conn(), true, "ผลิต", "ช่าง", s.rows);
    EXPECT_EQ(added.text, "บันทึกข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
    const auto ids = conn().rows("SELECT wID, wDateStatus, wRecordIN1, wRecordOUT1, wRecordCount FROM wSetTimeEmp "
                                 "WHERE PosID = '101' ORDER BY wID");
    ASSERT_EQ(ids.size(), 7u);
    EXPECT_EQ(ids[0][0].toLongLong(), 40001);
    EXPECT_EQ(ids[6][0].toLongLong(), 40007);
    EXPECT_EQ(ids[0][2].toString(), "08:00:00");
    EXPECT_EQ(ids[6][1].toString(), "วันหยุด");
    EXPECT_TRUE(ids[6][2].toString().isEmpty());
    EXPECT_EQ(ids[0][4].toString(), "1");

    Schedule again = loadSchedule(conn(), "ผลิต", "ช่าง");
    EXPECT_TRUE(again.stored);
    EXPECT_EQ(again.posId, "101");
    again.rows[2][3] = "8:15";
    clearRows(again.rows);
    again.rows[2][3] = "8:15";
    const ScheduleResult edited = saveWeekOf(conn(), true, "ผลิต", "ช่าง", again.rows);
    EXPECT_EQ(edited.text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wSetTimeEmp WHERE PosID = '101'").toInt(), 7);
    EXPECT_EQ(conn().scalar("SELECT wTimeLate FROM wSetTimeEmp WHERE PosID = '101' AND wDateType = 'วันพุธ'").toString(),
              "08:15:00");
    EXPECT_TRUE(conn().scalar("SELECT wRecordIN1 FROM wSetTimeEmp WHERE PosID = '101' AND wDateType = 'วันจันทร์'")
                    .toString()
                    .isEmpty());
}

// A stored week is written only in the weekdays the window changed, each judged against
// what is stored now: a weekday another window changed since refuses the whole save,
// naming it; the weekdays the other changed that this window did not touch keep what the
// other stored; a weekday the window shows as it was shown (a stored "8:00" included) is
// never written, and a changed one is written the program's way.
TEST_P(Records, AStoredWeekIsWrittenOnlyInTheRowsTheWindowChanged)
{
    Schedule s = loadSchedule(conn(), "ผลิต", "ช่าง");
    for (ScheduleRow& r : s.rows)
        r[4] = "08:00";
    ASSERT_EQ(saveScheduleOf(conn(), true, s.posId, s.rows, loadSchedule(conn(), "ผลิต", "ช่าง").rows).outcome,
              ScheduleOutcome::Saved);
    conn().exec("UPDATE wSetTimeEmp SET wRecordIN1 = '8:00' WHERE PosID = '101' AND wDateType IN ('วันศุกร์', 'วันเสาร์')");
    const Schedule shown = loadSchedule(conn(), "ผลิต", "ช่าง");
    // Another window changes Tuesday's IN1 and Wednesday's OUT1.
    conn().exec("UPDATE wSetTimeEmp SET wRecordIN1 = '07:30:00' WHERE PosID = '101' AND wDateType = 'วันอังคาร'");
    conn().exec("UPDATE wSetTimeEmp SET wRecordOUT1 = '12:00:00' WHERE PosID = '101' AND wDateType = 'วันพุธ'");
    const auto stored = [&](int cell) {
        QStringList out;
        for (const ScheduleRow& r : loadSchedule(conn(), "ผลิต", "ช่าง").rows)
            out << r[size_t(cell)];
        return out;
    };
    const QStringList in1Before = stored(4), out1Before = stored(5);

    // This one: Monday, Saturday's OUT1 (its IN1 "8:00" as shown), and Wednesday's IN1.
    std::vector<ScheduleRow> rows = shown.rows;
    rows[0][4] = "09:00";
    rows[5][5] = "17:00";
    rows[2][4] = "07:00";
    const ScheduleResult refused = saveScheduleOf(conn(), true, shown.posId, rows, shown.rows);
    EXPECT_EQ(refused.outcome, ScheduleOutcome::ChangedSinceShown);
    EXPECT_EQ(refused.text, "ข้อมูลเวลาเข้าออกงานของ วันพุธ ในฐานข้อมูลถูกเปลี่ยนแปลงหลังจากเปิดขึ้นมาแสดง "
                            "(เช่น บันทึกจากหน้าต่างอื่น) จึงไม่ได้บันทึกข้อมูลใด ๆ กรุณาเลือกตำแหน่งงานเพื่อแสดงข้อมูลอีกครั้ง");
    EXPECT_EQ(rows[0][4], "09:00");  // the rows stay as typed
    EXPECT_EQ(stored(4), in1Before);
    EXPECT_EQ(stored(5), out1Before);

    // Changed on Tuesday as well: both named, in weekday order.
    rows[1][4] = "07:45";
    EXPECT_TRUE(saveScheduleOf(conn(), true, shown.posId, rows, shown.rows).text.startsWith(
        "ข้อมูลเวลาเข้าออกงานของ วันอังคาร, วันพุธ ในฐานข้อมูล"));

    // Without the weekdays the other window changed, the save goes through.
    rows[1] = shown.rows[1];
    rows[2] = shown.rows[2];
    ASSERT_EQ(saveScheduleOf(conn(), true, shown.posId, rows, shown.rows).outcome, ScheduleOutcome::Saved);
    EXPECT_EQ(stored(4), (QStringList{"09:00:00", "07:30:00", "08:00:00", "08:00:00", "8:00", "08:00:00", "08:00:00"}));
    EXPECT_EQ(stored(5), (QStringList{"", "", "12:00:00", "", "", "17:00:00", ""}));
}

// A cell of a changed week row that shows what is stored keeps the form it is stored in: a
// blob another program left (on an SQLite file), NULL under an empty cell.
TEST_P(Records, AnUntouchedCellOfAChangedWeekRowKeepsItsStoredForm)
{
    const bool file = GetParam() == att::test::Backend::SQLite;
    Schedule s = loadSchedule(conn(), "ผลิต", "ช่าง");
    for (ScheduleRow& r : s.rows)
        r[4] = "08:00";
    ASSERT_EQ(saveScheduleOf(conn(), true, s.posId, s.rows, loadSchedule(conn(), "ผลิต", "ช่าง").rows).outcome,
              ScheduleOutcome::Saved);
    conn().exec(QString("UPDATE wSetTimeEmp SET wRecordIN2 = %1, wRecordOUT2 = NULL WHERE PosID = '101'")
                    .arg(file ? "X'31333A30303A3030'" : "'13:00:00'"));
    const auto form = [&](const char* column) {
        QStringList out;
        for (const auto& r : conn().rows(QString("SELECT %1, CASE WHEN %2 IS NULL THEN 'NULL' ELSE HEX(%2) END "
                                                 "FROM wSetTimeEmp WHERE PosID = '101' ORDER BY wID")
                                             .arg(file ? QString("typeof(%1)").arg(column) : QString("''"), column)))
            out << r[0].toString() + " " + r[1].toString();
        return out.join(',').toStdString();
    };
    const std::string in2 = form("wRecordIN2"), out2 = form("wRecordOUT2");
    ASSERT_NE(in2.find(file ? "blob 31333A30303A3030" : " 31333A30303A3030"), std::string::npos);

    const Schedule shown = loadSchedule(conn(), "ผลิต", "ช่าง");
    std::vector<ScheduleRow> rows = shown.rows;
    rows[0][4] = "07:30";
    ASSERT_EQ(saveScheduleOf(conn(), true, shown.posId, rows, shown.rows).outcome, ScheduleOutcome::Saved);
    EXPECT_EQ(loadSchedule(conn(), "ผลิต", "ช่าง").rows[0][4], "07:30:00");
    EXPECT_EQ(form("wRecordIN2"), in2);
    EXPECT_EQ(form("wRecordOUT2"), out2);
}

// The week reads Monday to Sunday whatever order the database returns the rows in: after
// a save (SQLite's index on the weekday returns the Thai names' order) and for rows that
// another program wrote Sunday first.
TEST_P(Records, TheWeekReadsMondayToSundayWhateverTheRowOrder)
{
    auto names = [](const Schedule& s) {
        QStringList out;
        for (const ScheduleRow& r : s.rows)
            out << r[0];
        return out;
    };
    Schedule s = loadSchedule(conn(), "ผลิต", "ช่าง");
    s.rows[1][3] = "08:10";  // Tuesday's lateness time
    ASSERT_EQ(saveWeekOf(conn(), true, "ผลิต", "ช่าง", s.rows).outcome, ScheduleOutcome::Saved);
    Schedule saved = loadSchedule(conn(), "ผลิต", "ช่าง");
    EXPECT_EQ(names(saved), scheduleWeekdays());
    EXPECT_EQ(saved.rows[1][3], "08:10:00");

    // The second row is Tuesday when it is edited.
    saved.rows[1][3] = "08:20";
    ASSERT_EQ(saveWeekOf(conn(), true, "ผลิต", "ช่าง", saved.rows).outcome, ScheduleOutcome::Saved);
    EXPECT_EQ(conn().scalar("SELECT wTimeLate FROM wSetTimeEmp WHERE PosID = '101' AND wDateType = 'วันอังคาร'").toString(),
              "08:20:00");
    EXPECT_TRUE(conn().scalar("SELECT wTimeLate FROM wSetTimeEmp WHERE PosID = '101' AND wDateType = 'วันพฤหัสบดี'")
                    .toString()
                    .isEmpty());

    // Rows written Sunday first, and one whose day is no weekday name, which goes last.
    conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('301', 'ยาม', 'ผลิต')");
    QStringList scrambled = scheduleWeekdays();
    std::reverse(scrambled.begin(), scrambled.end());
    scrambled.insert(3, "วันหยุดพิเศษ");
    int wId = 500;
    for (const QString& day : scrambled)
        conn().exec("INSERT INTO wSetTimeEmp (wID, PosID, wDateType, wRecordCount) VALUES (?, '301', ?, '1')", {wId++, day});
    EXPECT_EQ(names(loadSchedule(conn(), "ผลิต", "ยาม")), scheduleWeekdays() + QStringList{"วันหยุดพิเศษ"});
}

// The first save of a week (add mode) writes the start time and the lateness time each to
// its own column, as an edit does. Rows are found by their weekday.
TEST_P(Records, AFirstScheduleSaveWritesTheStartAndTheLateTimeToTheirColumns)
{
    const struct {
        const char* day;
        const char* start;
        const char* late;
        const char* storedStart;
        const char* storedLate;
    } days[] = {
        {"วันจันทร์", "07:30", "08:15", "07:30:00", "08:15:00"},
        {"วันอังคาร", "", "8:15", "", "08:15:00"},
        {"วันพุธ", "07:45:00", "", "07:45:00", ""},
        {"วันอาทิตย์", "06:00", "06:10:30", "06:00:00", "06:10:30"},
    };
    Schedule s = loadSchedule(conn(), "ผลิต", "ช่าง");
    ASSERT_FALSE(s.stored);
    for (const auto& d : days) {
        const auto it = std::find_if(s.rows.begin(), s.rows.end(),
                                     [&](const ScheduleRow& r) { return r[0] == QString::fromUtf8(d.day); });
        ASSERT_NE(it, s.rows.end()) << d.day;
        ScheduleRow& r = *it;
        r[1] = "ทำงาน";
        r[2] = QString::fromUtf8(d.start);
        r[3] = QString::fromUtf8(d.late);
        r[4] = "08:00";
        r[5] = "17:00";
    }
    ASSERT_EQ(saveWeekOf(conn(), true, "ผลิต", "ช่าง", s.rows).text, "บันทึกข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
    for (const auto& d : days) {
        const auto stored = conn().rows("SELECT wTimeStart, wTimeLate, wRecordIN1, wRecordOUT1, wDateStatus FROM wSetTimeEmp "
                                        "WHERE PosID = '101' AND wDateType = ?",
                                        {QString::fromUtf8(d.day)});
        ASSERT_EQ(stored.size(), 1u) << d.day;
        EXPECT_EQ(stored[0][0].toString(), d.storedStart) << d.day;
        EXPECT_EQ(stored[0][1].toString(), d.storedLate) << d.day;
        EXPECT_EQ(stored[0][2].toString(), "08:00:00") << d.day;
        EXPECT_EQ(stored[0][3].toString(), "17:00:00") << d.day;
        EXPECT_EQ(stored[0][4].toString(), "ทำงาน") << d.day;
    }
}

TEST_P(Records, HolidaysOnBothCalendars)
{
    using att::engine::Calendar;
    const QStringList christian = holidayYears(QDate(2024, 6, 1), Calendar::Christian);
    ASSERT_EQ(christian.size(), 16);
    EXPECT_EQ(christian.front(), "2014");
    EXPECT_EQ(christian.back(), "2029");
    EXPECT_EQ(holidayYears(QDate(2024, 6, 1), Calendar::Buddhist).front(), "2557");

    EXPECT_EQ(addHoliday(conn(), true, QDate(2010, 1, 1), "ปีใหม่").outcome, HolidayOutcome::Saved);
    EXPECT_EQ(addHoliday(conn(), true, QDate(2010, 1, 1), "ซ้ำ").text, "ข้อมูลวันหยุดซ้ำกรุณาเลือกหรือแก้ไขข้อมูลอีกครั้ง");
    EXPECT_EQ(addHoliday(conn(), true, QDate(2010, 8, 12), "").outcome, HolidayOutcome::NoDescription);
    EXPECT_EQ(addHoliday(conn(), false, QDate(2010, 8, 12), "วันแม่").outcome, HolidayOutcome::ReadOnly);
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (70000, '2552/12/05', 'วันพ่อ')");
    EXPECT_EQ(addHoliday(conn(), true, QDate(2010, 8, 12), "วันแม่").outcome, HolidayOutcome::Saved);
    EXPECT_EQ(conn().scalar("SELECT hID FROM HolidayType WHERE hDate = '2553/08/12'").toLongLong(), 70001);

    const auto y2010 = listHolidays(conn(), Calendar::Christian, "2010");
    ASSERT_EQ(y2010.size(), 2u);
    EXPECT_EQ(y2010[0].key, "2553/01/01");
    EXPECT_EQ(y2010[0].shown, "01/01/2010");
    const auto b2553 = listHolidays(conn(), Calendar::Buddhist, "2553");
    ASSERT_EQ(b2553.size(), 2u);
    EXPECT_EQ(b2553[1].shown, "12/08/2553");
    EXPECT_EQ(listHolidays(conn(), Calendar::Christian).size(), 3u);

    // Only a changed description is written, and only while the stored one is still the
    // one shown: a row another window changed or deleted since refuses the whole edit,
    // named by its date as the window shows it; a row shown as it was keeps what another
    // window stored since.
    const auto shown = [&](const Holiday& h, const QString& text) { return HolidayEdit{h.shown, h.stored, text}; };
    const HolidayEdit newYearAsShown = shown(y2010[0], "ปีใหม่");
    const HolidayEdit newYearChanged = shown(y2010[0], "วันขึ้นปีใหม่");
    const HolidayEdit mother = shown(y2010[1], "วันแม่แห่งชาติ");
    const HolidayEdit gone{"31/12/2010", {3, "2553/12/31", "สิ้นปี"}, "วันสิ้นปี"};
    conn().exec("UPDATE HolidayType SET hType = 'ปีใหม่ (อีกหน้าต่าง)' WHERE hDate = '2553/01/01'");
    const auto refusal = [](const QString& dates) {
        return QStringLiteral("ข้อมูลวันหยุดวันที่ %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                              "(เช่น แก้ไขจากหน้าต่างอื่น) จึงไม่ได้บันทึกรายการแก้ไขใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง")
            .arg(dates);
    };
    const struct {
        const char* name;
        std::vector<HolidayEdit> rows;
        QString text;
    } refusals[] = {
        {"changed since", {mother, newYearChanged}, refusal("01/01/2010")},
        {"deleted since", {newYearAsShown, mother, gone}, refusal("31/12/2010")},
        {"both, in the order shown", {gone, mother, newYearChanged}, refusal("31/12/2010, 01/01/2010")},
    };
    for (const auto& r : refusals) {
        const HolidayResult result = updateHolidays(conn(), true, r.rows);
        EXPECT_EQ(result.outcome, HolidayOutcome::ChangedSinceShown) << r.name;
        EXPECT_EQ(result.text, r.text) << r.name;
        EXPECT_EQ(conn().scalar("SELECT hType FROM HolidayType WHERE hDate = '2553/08/12'").toString(), "วันแม่") << r.name;
    }
    EXPECT_EQ(updateHolidays(conn(), false, {mother}).outcome, HolidayOutcome::ReadOnly);
    const HolidayResult edited = updateHolidays(conn(), true, {newYearAsShown, mother});
    EXPECT_EQ(edited.outcome, HolidayOutcome::Saved);
    EXPECT_EQ(edited.changed, 1);
    EXPECT_EQ(conn().scalar("SELECT hType FROM HolidayType WHERE hDate = '2553/01/01'").toString(), "ปีใหม่ (อีกหน้าต่าง)");
    std::vector<HolidayTick> ticks;
    for (const Holiday& h : listHolidays(conn(), Calendar::Christian))
        ticks.push_back({h.shown, h.stored, h.key != "2553/08/12"});
    const HolidayResult readOnly = deleteHolidays(conn(), false, ticks);
    EXPECT_EQ(readOnly.outcome, HolidayOutcome::ReadOnly);
    EXPECT_EQ(readOnly.text, kReadOnlyText);
    const HolidayResult deleted = deleteHolidays(conn(), true, ticks);
    EXPECT_EQ(deleted.outcome, HolidayOutcome::Saved);
    EXPECT_EQ(deleted.changed, 2);
    ASSERT_EQ(listHolidays(conn(), Calendar::Christian).size(), 1u);
    EXPECT_EQ(listHolidays(conn(), Calendar::Christian).front().description, "วันแม่แห่งชาติ");
}

namespace {

// A holiday row as the tests below write it: "hID|hDate|hType", NULL as NULL.
QString holidayRowText(const QVariantList& values)
{
    QStringList texts;
    for (const QVariant& v : values)
        texts << (v.isNull() ? "NULL" : v.toString());
    return texts.join('|');
}

// Stores `rows` (as holidayRowText writes them; an empty hID is an empty text) in place of
// every holiday.
void storeHolidayRows(att::db::Connection& conn, const QStringList& rows)
{
    conn.exec("DELETE FROM HolidayType");
    for (const QString& row : rows) {
        QVariantList values;
        for (const QString& v : row.split('|'))
            values << (v == "NULL" ? QVariant(QMetaType::fromType<QString>()) : QVariant(v));
        conn.exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (?, ?, ?)", values);
    }
}

// The holidays as the window lists them (holidayRowText), sorted.
QStringList listedHolidays(att::db::Connection& conn)
{
    QStringList out;
    for (const Holiday& h : listHolidays(conn, att::engine::Calendar::Christian))
        out << holidayRowText(h.stored);
    out.sort();
    return out;
}

}  // namespace

// Holiday rows written by hand or by another program: a date stored twice, a row without a
// number or description, two rows alike, two rows that differ only in NULL against an
// empty description. An edit of one window row is compared with, and written to, the row
// it shows (of two rows alike, one of its own); it is refused, naming another window, only
// when that row changed or is gone.
TEST_P(Records, AHolidayEditIsOfTheRowShownAmongRowsOfItsDate)
{
    const QStringList kRows = {
        "1|2569/04/13|สงกรานต์",  "2|2569/04/13|วันผู้สูงอายุ", "NULL|2569/04/14|NULL", "4|2569/04/15|ครอบครัว",
        "4|2569/04/15|ครอบครัว", "5|2569/04/16|NULL",         "5|2569/04/16|",
    };
    const auto stored = [&] {
        QStringList out;
        for (const auto& r : conn().rows("SELECT COALESCE(CAST(hID AS CHAR), 'NULL'), hDate, COALESCE(hType, 'NULL') "
                                         "FROM HolidayType ORDER BY hDate, hID, hType"))
            out << r[0].toString() + '|' + r[1].toString() + '|' + r[2].toString();
        return out;
    };
    const QString changed = "ข้อมูลวันหยุดวันที่ %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                            "(เช่น แก้ไขจากหน้าต่างอื่น) จึงไม่ได้บันทึกรายการแก้ไขใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง";
    const struct {
        const char* name;
        QStringList picks;      // the rows edited, as `stored` shows them
        const char* meanwhile;  // what another window did after the list was shown
        QString refusal;        // empty: saved
    } cases[] = {
        {"the first row of a date stored twice", {"1|2569/04/13|สงกรานต์"}, "", ""},
        {"the second row of a date stored twice", {"2|2569/04/13|วันผู้สูงอายุ"}, "", ""},
        {"both rows of a date stored twice", {"1|2569/04/13|สงกรานต์", "2|2569/04/13|วันผู้สูงอายุ"}, "", ""},
        {"a row without number and description", {"NULL|2569/04/14|NULL"}, "", ""},
        {"the empty description beside a NULL one", {"5|2569/04/16|"}, "", ""},
        {"the NULL description beside an empty one", {"5|2569/04/16|NULL"}, "", ""},
        {"the other row of its date changed", {"1|2569/04/13|สงกรานต์"},
         "UPDATE HolidayType SET hType = 'อื่น' WHERE hID = 2", ""},
        {"the other row of its date deleted", {"1|2569/04/13|สงกรานต์"}, "DELETE FROM HolidayType WHERE hID = 2", ""},
        {"changed", {"2|2569/04/13|วันผู้สูงอายุ"}, "UPDATE HolidayType SET hType = 'อื่น' WHERE hID = 2",
         changed.arg("13/04/2026")},
        {"deleted", {"2|2569/04/13|วันผู้สูงอายุ"}, "DELETE FROM HolidayType WHERE hID = 2", changed.arg("13/04/2026")},
        {"its NULL description written empty", {"NULL|2569/04/14|NULL"},
         "UPDATE HolidayType SET hType = '' WHERE hID IS NULL", changed.arg("14/04/2026")},
        {"one of two alike", {"4|2569/04/15|ครอบครัว"}, "", ""},
        {"both of two alike", {"4|2569/04/15|ครอบครัว", "4|2569/04/15|ครอบครัว"}, "", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        storeHolidayRows(conn(), kRows);
        // The window's rows, each picked one (one of two alike) given a new description.
        std::vector<HolidayEdit> rows;
        QStringList toEdit = k.picks;
        for (const Holiday& h : listHolidays(conn(), att::engine::Calendar::Christian))
            rows.push_back({h.shown, h.stored, toEdit.removeOne(holidayRowText(h.stored)) ? "ใหม่" : h.description});
        ASSERT_EQ(rows.size(), size_t(kRows.size()));
        if (*k.meanwhile)
            conn().exec(k.meanwhile);
        const QStringList before = stored();
        const HolidayResult r = updateHolidays(conn(), true, rows);
        if (!k.refusal.isEmpty()) {
            EXPECT_EQ(r.text, k.refusal);
            EXPECT_EQ(stored(), before);
            continue;
        }
        EXPECT_EQ(r.outcome, HolidayOutcome::Saved) << r.text.toStdString();
        EXPECT_EQ(r.changed, k.picks.size());
        // Those rows and no other.
        QStringList expected = before;
        for (const QString& pick : k.picks)
            expected.replace(expected.indexOf(pick), pick.section('|', 0, 1) + "|ใหม่");
        QStringList after = stored();
        expected.sort();
        after.sort();
        EXPECT_EQ(after, expected);
    }
}

// A delete writes exactly the rows the window showed ticked: of a date stored twice the
// ticked row, of two rows alike one, a row without a number too. A ticked row another
// window changed or deleted since refuses the whole delete, naming its date, whatever is
// stored of its date now: a row the window never showed is never deleted.
TEST_P(Records, AHolidayDeleteDeletesTheRowsTicked)
{
    const bool sqlite = GetParam() == att::test::Backend::SQLite;
    // A number that is an empty text only an SQLite file keeps in a number column (and reads
    // back as NULL).
    QStringList table = {"1|2569/12/10|วันรัฐธรรมนูญ", "2|2569/12/10|หยุดชดเชย", "4|2569/04/15|ครอบครัว",
                         "4|2569/04/15|ครอบครัว",      "NULL|2569/04/14|NULL",    "5|2569/05/01|แรงงาน"};
    if (sqlite)
        table << "|2569/04/16|ว่าง";
    const QString changed = "ข้อมูลวันหยุดวันที่ %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                            "(เช่น แก้ไขจากหน้าต่างอื่น) จึงไม่ได้ลบข้อมูลใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง";
    const struct {
        const char* name;
        QStringList ticks;      // the rows ticked, as listedHolidays shows them
        const char* meanwhile;  // what another window did after the list was shown
        QStringList deleted;    // as listedHolidays shows them after `meanwhile`
        QString refusal;        // else refused so, nothing deleted
        bool sqliteOnly = false;
    } cases[] = {
        {"one of two rows of a date", {"1|2569/12/10|วันรัฐธรรมนูญ"}, "", {"1|2569/12/10|วันรัฐธรรมนูญ"}, ""},
        {"the other of two rows of a date", {"2|2569/12/10|หยุดชดเชย"}, "", {"2|2569/12/10|หยุดชดเชย"}, ""},
        {"both rows of a date",
         {"1|2569/12/10|วันรัฐธรรมนูญ", "2|2569/12/10|หยุดชดเชย"},
         "",
         {"1|2569/12/10|วันรัฐธรรมนูญ", "2|2569/12/10|หยุดชดเชย"},
         ""},
        {"one of two alike", {"4|2569/04/15|ครอบครัว"}, "", {"4|2569/04/15|ครอบครัว"}, ""},
        {"both of two alike",
         {"4|2569/04/15|ครอบครัว", "4|2569/04/15|ครอบครัว"},
         "",
         {"4|2569/04/15|ครอบครัว", "4|2569/04/15|ครอบครัว"},
         ""},
        {"a row without a number", {"NULL|2569/04/14|NULL"}, "", {"NULL|2569/04/14|NULL"}, ""},
        {"a row whose number is an empty text", {"NULL|2569/04/16|ว่าง"}, "", {"NULL|2569/04/16|ว่าง"}, "", true},
        {"changed since, its date shown once", {"5|2569/05/01|แรงงาน"},
         "UPDATE HolidayType SET hType = 'วันแรงงาน' WHERE hID = 5", {}, changed.arg("01/05/2026")},
        {"changed since, the other row of its date as shown", {"1|2569/12/10|วันรัฐธรรมนูญ"},
         "UPDATE HolidayType SET hType = 'อื่น' WHERE hID = 1", {}, changed.arg("10/12/2026")},
        {"changed since, both rows of its date ticked", {"1|2569/12/10|วันรัฐธรรมนูญ", "2|2569/12/10|หยุดชดเชย"},
         "UPDATE HolidayType SET hType = 'อื่น' WHERE hDate = '2569/12/10'", {}, changed.arg("10/12/2026")},
        {"changed since with the other row of its date, not ticked", {"1|2569/12/10|วันรัฐธรรมนูญ", "5|2569/05/01|แรงงาน"},
         "UPDATE HolidayType SET hType = 'อื่น' WHERE hDate = '2569/12/10'", {}, changed.arg("10/12/2026")},
        {"deleted since, beside a row as shown", {"5|2569/05/01|แรงงาน", "NULL|2569/04/14|NULL"},
         "DELETE FROM HolidayType WHERE hID = 5", {}, changed.arg("01/05/2026")},
        {"deleted since, its date shown twice", {"1|2569/12/10|วันรัฐธรรมนูญ"}, "DELETE FROM HolidayType WHERE hID = 1",
         {}, changed.arg("10/12/2026")},
        {"deleted and added again since", {"5|2569/05/01|แรงงาน"},
         "UPDATE HolidayType SET hID = 6, hType = 'วันแรงงานแห่งชาติ' WHERE hID = 5", {}, changed.arg("01/05/2026")},
        {"both changed since, named in the order shown",
         {"1|2569/12/10|วันรัฐธรรมนูญ", "5|2569/05/01|แรงงาน"},
         "UPDATE HolidayType SET hType = 'อื่น' WHERE hID IN (1, 5)", {}, changed.arg("10/12/2026, 01/05/2026")},
        {"a row of its date added since", {"5|2569/05/01|แรงงาน"},
         "INSERT INTO HolidayType (hID, hDate, hType) VALUES (6, '2569/05/01', 'วันแรงงาน')", {"5|2569/05/01|แรงงาน"},
         ""},
    };
    for (const auto& k : cases) {
        if (k.sqliteOnly && !sqlite)
            continue;
        SCOPED_TRACE(k.name);
        storeHolidayRows(conn(), table);
        // The window's rows, each picked one ticked (one of two alike).
        std::vector<HolidayTick> rows;
        QStringList toTick = k.ticks;
        for (const Holiday& h : listHolidays(conn(), att::engine::Calendar::Christian))
            rows.push_back({h.shown, h.stored, toTick.removeOne(holidayRowText(h.stored))});
        ASSERT_TRUE(toTick.isEmpty());
        if (*k.meanwhile)
            conn().exec(k.meanwhile);
        const QStringList before = listedHolidays(conn());
        const HolidayResult r = deleteHolidays(conn(), true, rows);
        if (!k.refusal.isEmpty()) {
            EXPECT_EQ(r.outcome, HolidayOutcome::ChangedSinceShown);
            EXPECT_EQ(r.text, k.refusal);
            EXPECT_EQ(listedHolidays(conn()), before);
            continue;
        }
        EXPECT_EQ(r.outcome, HolidayOutcome::Saved) << r.text.toStdString();
        EXPECT_EQ(r.changed, k.deleted.size());
        QStringList expected = before;
        for (const QString& row : k.deleted)
            EXPECT_TRUE(expected.removeOne(row)) << row.toStdString();
        EXPECT_EQ(listedHolidays(conn()), expected);
    }
}

// Two rows alike in every column, one ticked in a window while another window changed one
// of them: the ticked row is the one still as shown, so the delete deletes it and the other
// window's edit stays as that window stored it.
TEST_P(Records, AHolidayDeleteOfOneOfTwoRowsAlikeKeepsAnotherWindowsEditOfTheOther)
{
    storeHolidayRows(conn(), {"4|2569/04/15|ครอบครัว", "4|2569/04/15|ครอบครัว", "5|2569/05/01|แรงงาน"});
    const auto list = [&] { return listHolidays(conn(), att::engine::Calendar::Christian); };
    std::vector<HolidayTick> ticks;
    bool ticked = false;
    for (const Holiday& h : list()) {
        const bool tick = !ticked && h.key == "2569/04/15";
        ticked |= tick;
        ticks.push_back({h.shown, h.stored, tick});
    }
    std::vector<HolidayEdit> edits;
    bool edited = false;
    for (const Holiday& h : list()) {
        const bool edit = !edited && h.key == "2569/04/15";
        edited |= edit;
        edits.push_back({h.shown, h.stored, edit ? "วันครอบครัวไทย" : h.description});
    }
    ASSERT_EQ(updateHolidays(conn(), true, edits).changed, 1);
    const HolidayResult r = deleteHolidays(conn(), true, ticks);
    EXPECT_EQ(r.outcome, HolidayOutcome::Saved) << r.text.toStdString();
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(listedHolidays(conn()), (QStringList{"4|2569/04/15|วันครอบครัวไทย", "5|2569/05/01|แรงงาน"}));
}

// A row the database leaves unwritten (here a trigger of the SQLite file skips it) is never
// told saved: the whole edit or delete is refused, naming its date, and nothing of it is
// written. A server's trigger cannot skip a row unseen.
TEST_P(Records, AHolidayRowTheDatabaseLeavesUnwrittenRefusesTheWholeSave)
{
    if (GetParam() != att::test::Backend::SQLite)
        GTEST_SKIP() << "an SQLite trigger skips the row";
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', 'สงกรานต์'), "
                "(2, '2569/04/14', 'สงกรานต์')");
    conn().exec("CREATE TRIGGER keep_13_u BEFORE UPDATE ON HolidayType WHEN OLD.hDate = '2569/04/13' "
                "BEGIN SELECT RAISE(IGNORE); END");
    conn().exec("CREATE TRIGGER keep_13_d BEFORE DELETE ON HolidayType WHEN OLD.hDate = '2569/04/13' "
                "BEGIN SELECT RAISE(IGNORE); END");
    const QStringList before = listedHolidays(conn());
    std::vector<HolidayEdit> edits;
    std::vector<HolidayTick> ticks;
    // 14 April last, so that its write is undone, not left out.
    for (const Holiday& h : listHolidays(conn(), att::engine::Calendar::Christian, "2026")) {
        edits.push_back({h.shown, h.stored, "ใหม่"});
        ticks.push_back({h.shown, h.stored, true});
    }
    ASSERT_EQ(edits.size(), 2u);
    const HolidayResult edited = updateHolidays(conn(), true, edits);
    EXPECT_EQ(edited.outcome, HolidayOutcome::NotWritten);
    EXPECT_EQ(edited.text, "ข้อมูลวันหยุดวันที่ 13/04/2026 ไม่ได้ถูกแก้ไขในฐานข้อมูลตามที่แสดง "
                           "จึงไม่ได้บันทึกรายการแก้ไขใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง");
    EXPECT_EQ(listedHolidays(conn()), before);
    const HolidayResult deleted = deleteHolidays(conn(), true, ticks);
    EXPECT_EQ(deleted.outcome, HolidayOutcome::NotWritten);
    EXPECT_EQ(deleted.text, "ข้อมูลวันหยุดวันที่ 13/04/2026 ไม่ได้ถูกลบจากฐานข้อมูลตามที่แสดง "
                            "จึงไม่ได้ลบข้อมูลใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง");
    EXPECT_EQ(listedHolidays(conn()), before);
}

// A new holiday's number is above every number stored, whatever else rows written by hand
// keep in the column: NULL, and on an SQLite file a text (which its MAX ranks above every
// number) or a fraction.
TEST_P(Records, ANewHolidayTakesANumberAboveEveryStoredNumber)
{
    const bool sqlite = GetParam() == att::test::Backend::SQLite;
    const struct {
        const char* name;
        QVariantList numbers;  // stored, one row each
        qint64 next;
        bool sqliteOnly = false;
    } cases[] = {
        {"none", {}, 1},
        {"a NULL beside a number", {QVariant(QMetaType::fromType<int>()), 7}, 8},
        {"a word beside a number", {"x", 70000}, 70001, true},
        {"an empty text only", {""}, 1, true},
        {"a fraction above the numbers", {3, 3.5}, 4, true},
    };
    for (const auto& c : cases) {
        if (c.sqliteOnly && !sqlite)
            continue;
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM HolidayType");
        int day = 1;
        for (const QVariant& n : c.numbers)
            conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (?, ?, 'เก่า')",
                        {n, QStringLiteral("2560/01/%1").arg(day++, 2, 10, QLatin1Char('0'))});
        ASSERT_EQ(addHoliday(conn(), true, QDate(2024, 12, 5), "วันพ่อ").outcome, HolidayOutcome::Saved);
        EXPECT_EQ(conn().scalar("SELECT hID FROM HolidayType WHERE hDate = '2567/12/05'").toLongLong(), c.next);
    }
}

// A holiday is a calendar date (the calendar only shows it): the first and the last
// year that the day keys hold are stored, the years just outside them refused.
TEST_P(Records, HolidayYearsAtTheirEdges)
{
    const auto holidays = [&] {
        QStringList out;
        for (const auto& r : conn().rows("SELECT hDate, hType FROM HolidayType ORDER BY hDate"))
            out << r[0].toString() + ' ' + r[1].toString();
        return out;
    };
    const struct {
        QDate date;
        const char* key;  // stored hDate; null: refused
    } edges[] = {
        {QDate(1957, 12, 31), nullptr},
        {QDate(1958, 1, 1), "2501/01/01"},
        {QDate(2499, 12, 31), "3042/12/31"},
        {QDate(2500, 1, 1), nullptr},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(e.date.toString(Qt::ISODate).toStdString());
        QStringList expected = holidays();
        const HolidayResult r = addHoliday(conn(), true, e.date, "วันหยุด");
        if (e.key) {
            EXPECT_EQ(r.outcome, HolidayOutcome::Saved) << r.text.toStdString();
            expected << QString::fromLatin1(e.key) + " วันหยุด";
            expected.sort();
        } else {
            EXPECT_EQ(r.outcome, HolidayOutcome::OutOfRange);
            EXPECT_EQ(r.text, "วันที่ต้องอยู่ในปี ค.ศ. 1958 ถึง 2499 (พ.ศ. 2501 ถึง 3042)");
        }
        EXPECT_EQ(holidays(), expected);
    }
}

using att::test::storedWeek;
using att::test::storeWeekWithTwoMondays;

// A weekday stored in two rows is shown in two rows, and each is judged against and
// written to a row stored as it was read: the other row of the weekday is neither written
// nor a reason to refuse, and nothing but the changed row is written.
TEST_P(Records, EachRowOfAWeekIsJudgedAgainstAndWrittenToItsOwnRow)
{
    const struct {
        const char* name;
        int row;            // the shown row changed (0 and 1: the two Mondays)
        const char* in1;    // typed as its IN1
        const char* other;  // what another window does meanwhile, or nothing
        bool saved;
        const char* mondays;  // IN1 of wID 1 and of wID 8 afterwards
    } cases[] = {
        {"the first Monday", 0, "07:00", nullptr, true, "07:00:00 09:00:00"},
        {"the second Monday", 1, "09:30", nullptr, true, "08:00:00 09:30:00"},
        {"the first, the other changed the second", 0, "07:00",
         "UPDATE wSetTimeEmp SET wRecordOUT1 = '16:00:00' WHERE wID = 8", true, "07:00:00 09:00:00"},
        {"the second, the other changed it", 1, "09:30", "UPDATE wSetTimeEmp SET wRecordOUT1 = '16:00:00' WHERE wID = 8",
         false, "08:00:00 09:00:00"},
        {"the first, the other changed the first", 0, "07:00",
         "UPDATE wSetTimeEmp SET wRecordOUT2 = '18:00:00' WHERE wID = 1", false, "08:00:00 09:00:00"},
        {"the second, the other deleted it", 1, "09:30", "DELETE FROM wSetTimeEmp WHERE wID = 8", false, "08:00:00"},
        // Now two rows alike in every column, both as the first was shown: one of them is
        // written, the other stays.
        {"the first, another row took its wID", 0, "07:00",
         "UPDATE wSetTimeEmp SET wID = 1, wRecordIN1 = '08:00:00' WHERE wID = 8", true, "07:00:00 08:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM wSetTimeEmp");
        storeWeekWithTwoMondays(conn());
        const Schedule shown = loadSchedule(conn(), "ผลิต", "ช่าง");
        ASSERT_EQ(shown.rows.size(), 8u);
        ASSERT_EQ(shown.rows[0][4], "08:00:00");
        ASSERT_EQ(shown.rows[1][4], "09:00:00");
        if (c.other)
            conn().exec(QString::fromUtf8(c.other));
        QStringList expected = storedWeek(conn());
        std::vector<ScheduleRow> rows = shown.rows;
        rows[size_t(c.row)][4] = QString::fromLatin1(c.in1);
        const ScheduleResult r = saveScheduleOf(conn(), true, shown.posId, rows, shown.rows);
        if (c.saved) {
            EXPECT_EQ(r.text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
            // Only the changed row differs from what was stored: its IN1.
            const int changed = c.row == 0 ? 0 : 7;
            QStringList cells = expected[changed].split('|');
            cells[5] = *normaliseScheduleTime(QString::fromLatin1(c.in1));
            expected[changed] = cells.join('|');
        } else {
            EXPECT_EQ(r.outcome, ScheduleOutcome::ChangedSinceShown);
            EXPECT_EQ(r.text, "ข้อมูลเวลาเข้าออกงานของ วันจันทร์ ในฐานข้อมูลถูกเปลี่ยนแปลงหลังจากเปิดขึ้นมาแสดง "
                              "(เช่น บันทึกจากหน้าต่างอื่น) จึงไม่ได้บันทึกข้อมูลใด ๆ "
                              "กรุณาเลือกตำแหน่งงานเพื่อแสดงข้อมูลอีกครั้ง");
        }
        EXPECT_EQ(storedWeek(conn()), expected);
        QStringList mondays;
        for (const auto& row : conn().rows("SELECT wRecordIN1 FROM wSetTimeEmp WHERE wDateType = 'วันจันทร์' "
                                           "ORDER BY wID, wRecordIN1"))
            mondays << row[0].toString();
        EXPECT_EQ(mondays.join(' ').toStdString(), c.mondays);
    }
}

// A week row is found as it is stored, whatever its wID holds: NULL, one shared with
// another weekday or with a row alike in every column, 0 beside a NULL, and on an SQLite
// file a text or a fraction (read back converted: '' and 'x' as NULL, 1.5 as 1). Each
// edit is saved alone, then all of a case's edits in one save: exactly the rows shown are
// written (of rows alike, one each), every other row stays as stored.
TEST_P(Records, AWeekRowIsWrittenAsStoredWhateverItsWIdHolds)
{
    struct Edit {
        int row;               // the shown row whose IN1 is changed
        const char* storedAs;  // the wID, as stored, of the row it must land in
    };
    const struct {
        const char* name;
        const char* shape;  // run on storeWeekWithTwoMondays' week: Mondays wID 1 at 08:00, 8 at 09:00
        bool sqliteOnly;    // a value a server's INT column cannot hold
        std::vector<Edit> edits;
    } cases[] = {
        // Rows are shown Monday to Sunday, each weekday's rows by wID (NULL first).
        {"a NULL wID", "UPDATE wSetTimeEmp SET wID = NULL WHERE wID = 8", false, {{0, "NULL"}, {1, "1"}}},
        {"a wID shared by two weekdays", "UPDATE wSetTimeEmp SET wID = 1 WHERE wID = 2", false, {{0, "1"}, {2, "1"}}},
        {"a wID shared by two rows alike in every column",
         "UPDATE wSetTimeEmp SET wID = 1, wRecordIN1 = '08:00:00' WHERE wID = 8", false, {{0, "1"}, {1, "1"}}},
        {"a wID of 0 beside a NULL one, alike otherwise",
         "UPDATE wSetTimeEmp SET wID = CASE WHEN wID = 1 THEN 0 END, wRecordIN1 = '08:00:00' WHERE wID IN (1, 8)", false,
         {{0, "NULL"}, {1, "0"}}},
        {"an empty text", "UPDATE wSetTimeEmp SET wID = '' WHERE wID = 8", true, {{0, "1"}, {1, ""}}},
        {"a word", "UPDATE wSetTimeEmp SET wID = 'x' WHERE wID = 8", true, {{1, "x"}}},
        {"a fraction", "UPDATE wSetTimeEmp SET wID = 1.5 WHERE wID = 1", true, {{0, "1.5"}, {1, "8"}}},
    };
    for (const auto& c : cases) {
        if (c.sqliteOnly && GetParam() != att::test::Backend::SQLite)
            continue;
        SCOPED_TRACE(c.name);
        std::vector<std::vector<Edit>> saves;
        for (const Edit& e : c.edits)
            saves.push_back({e});
        saves.push_back(c.edits);
        for (const std::vector<Edit>& edits : saves) {
            SCOPED_TRACE(edits.size() == 1 ? edits[0].row : -1);
            conn().exec("DELETE FROM wSetTimeEmp");
            storeWeekWithTwoMondays(conn());
            conn().exec(QString::fromLatin1(c.shape));
            const Schedule shown = loadSchedule(conn(), "ผลิต", "ช่าง");
            ASSERT_EQ(shown.rows.size(), 8u);
            QStringList expected = storedWeek(conn());
            std::vector<ScheduleRow> rows = shown.rows;
            for (size_t k = 0; k < edits.size(); ++k) {
                const ScheduleRow& was = shown.rows.at(size_t(edits[k].row));
                const QString in1 = QStringLiteral("06:0%1").arg(k);
                rows[size_t(edits[k].row)][4] = in1;
                // The stored row it lands in: its wID as stored, its weekday and its IN1 as shown.
                const auto to = std::find_if(expected.begin(), expected.end(), [&](const QString& line) {
                    const QStringList cells = line.split('|');
                    return cells[0] == QString::fromLatin1(edits[k].storedAs) && cells[1] == was[0] && cells[5] == was[4];
                });
                ASSERT_NE(to, expected.end()) << edits[k].storedAs;
                QStringList cells = to->split('|');
                cells[5] = in1 + ":00";
                *to = cells.join('|');
            }
            const ScheduleResult r = saveScheduleOf(conn(), true, shown.posId, rows, shown.rows);
            EXPECT_EQ(r.text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
            QStringList stored = storedWeek(conn());
            stored.sort();
            expected.sort();
            EXPECT_EQ(stored.join('\n').toStdString(), expected.join('\n').toStdString());
        }
    }
}

// A write the database does not make (here a trigger keeps the row as it was) refuses the
// whole save, naming its weekday: the rows written before it in the save are not kept
// either. On an SQLite file the same holds for a row a new week adds.
TEST_P(Records, AWeekRowTheDatabaseDoesNotWriteRefusesTheWholeSave)
{
    const bool sqlite = GetParam() == att::test::Backend::SQLite;
    conn().exec(sqlite ? "CREATE TRIGGER week_kept BEFORE UPDATE ON wSetTimeEmp WHEN NEW.wRecordIN1 = '06:06:00' "
                         "BEGIN SELECT RAISE(IGNORE); END"
                       : "CREATE TRIGGER week_kept BEFORE UPDATE ON wSetTimeEmp FOR EACH ROW "
                         "SET NEW.wRecordIN1 = IF(NEW.wRecordIN1 = '06:06:00', OLD.wRecordIN1, NEW.wRecordIN1)");
    storeWeekWithTwoMondays(conn());
    const QStringList before = storedWeek(conn());
    const Schedule shown = loadSchedule(conn(), "ผลิต", "ช่าง");
    std::vector<ScheduleRow> rows = shown.rows;
    rows[0][4] = "07:00";  // Monday, written
    rows[2][4] = "06:06";  // Tuesday, kept by the trigger
    const ScheduleResult r = saveScheduleOf(conn(), true, shown.posId, rows, shown.rows);
    EXPECT_EQ(r.outcome, ScheduleOutcome::NotWritten);
    EXPECT_EQ(r.text, "ฐานข้อมูลไม่ได้บันทึกข้อมูลเวลาเข้าออกงานของ วันอังคาร ตามที่แก้ไข จึงไม่ได้บันทึกข้อมูลใด ๆ "
                      "กรุณาเลือกตำแหน่งงานเพื่อแสดงข้อมูลอีกครั้ง");
    EXPECT_EQ(storedWeek(conn()), before);

    if (!sqlite)
        return;
    conn().exec("CREATE TRIGGER week_not_added BEFORE INSERT ON wSetTimeEmp WHEN NEW.wDateType = 'วันพุธ' "
                "BEGIN SELECT RAISE(IGNORE); END");
    const Schedule empty = loadSchedule(conn(), "สำนักงาน", "ธุรการ");
    ASSERT_FALSE(empty.stored);
    std::vector<ScheduleRow> week = empty.rows;
    week[0][4] = "08:00";
    const ScheduleResult added = saveScheduleOf(conn(), true, empty.posId, week, empty.rows);
    EXPECT_EQ(added.outcome, ScheduleOutcome::NotWritten);
    EXPECT_TRUE(added.text.startsWith("ฐานข้อมูลไม่ได้บันทึกข้อมูลเวลาเข้าออกงานของ วันพุธ ตามที่แก้ไข"))
        << added.text.toStdString();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wSetTimeEmp WHERE PosID = '102'").toInt(), 0);
}

// A new week's rows take numbers above every number stored as a wID, whatever else the
// column holds (on an SQLite file a text, which MAX takes above every number, or a
// fraction).
TEST_P(Records, ANewWeekTakesNumbersAboveEveryStoredWId)
{
    const struct {
        const char* stored;  // wIDs of another position's rows
        bool sqliteOnly;
        qint64 first;  // of the new week's seven
    } cases[] = {
        {"NULL", false, 1},        {"40000, NULL", false, 40001}, {"'x', 40000", true, 40001},
        {"'', 3", true, 4},        {"40000.5, 7", true, 40001},   {"'x'", true, 1},
    };
    for (const auto& c : cases) {
        if (c.sqliteOnly && GetParam() != att::test::Backend::SQLite)
            continue;
        SCOPED_TRACE(c.stored);
        conn().exec("DELETE FROM wSetTimeEmp");
        for (const QString& wId : QString::fromLatin1(c.stored).split(", "))
            conn().exec(QStringLiteral("INSERT INTO wSetTimeEmp (wID, PosID, wDateType) VALUES (%1, 'X', 'วันจันทร์')").arg(wId));
        const Schedule empty = loadSchedule(conn(), "ผลิต", "ช่าง");
        std::vector<ScheduleRow> week = empty.rows;
        ASSERT_EQ(saveScheduleOf(conn(), true, empty.posId, week, empty.rows).outcome, ScheduleOutcome::Saved);
        QList<qint64> ids;
        for (const auto& r : conn().rows("SELECT wID FROM wSetTimeEmp WHERE PosID = '101' ORDER BY wID"))
            ids << r[0].toLongLong();
        QList<qint64> expected;
        for (qint64 i = 0; i < 7; ++i)
            expected << c.first + i;
        EXPECT_EQ(ids, expected);
    }
    // The seven numbers fit a server's INT column, up to its last one, or the week is not
    // added at all.
    for (const qint64 greatest : {2147483640LL, 2147483641LL}) {
        SCOPED_TRACE(greatest);
        conn().exec("DELETE FROM wSetTimeEmp");
        conn().exec("INSERT INTO wSetTimeEmp (wID, PosID, wDateType) VALUES (?, 'X', 'วันจันทร์')", {greatest});
        const Schedule empty = loadSchedule(conn(), "ผลิต", "ช่าง");
        std::vector<ScheduleRow> week = empty.rows;
        QString refused;
        try {
            EXPECT_EQ(saveScheduleOf(conn(), true, empty.posId, week, empty.rows).outcome, ScheduleOutcome::Saved);
        } catch (const att::db::DbError& e) {
            refused = e.text();
        }
        const qint64 last = conn().scalar("SELECT MAX(wID) FROM wSetTimeEmp").toLongLong();
        if (greatest == 2147483640LL) {
            EXPECT_EQ(refused.toStdString(), "");
            EXPECT_EQ(last, 2147483647LL);
        } else {
            EXPECT_EQ(refused.toStdString(), "ลำดับที่สูงสุดของข้อมูลเวลาเข้าออกงานที่บันทึกไว้คือ 2147483641 "
                                             "ไม่มีลำดับที่ถัดไปให้ใช้ จึงไม่ได้บันทึกข้อมูลเวลาเข้าออกงานใหม่");
            EXPECT_EQ(last, greatest);
        }
    }
}

// A stored value the window cannot show (a status with a trailing space, a NULL) is kept:
// a weekday the window did not change is not written, and in a changed one the cells the
// window left as shown keep their stored values (a NULL stays NULL, the status as stored).
TEST_P(Records, StoredValuesTheWindowCannotShowAreKept)
{
    storeWeekWithTwoMondays(conn());
    const Schedule shown = loadSchedule(conn(), "ผลิต", "ช่าง");
    ASSERT_EQ(shown.rows[4][0], "วันพฤหัสบดี");
    EXPECT_EQ(shown.rows[4][1], "ทำงาน ");
    QStringList expected = storedWeek(conn());
    // The week shown again, `cells` typed into it ({grid row, cell, text}) and saved. The
    // rows are as a grid gives them back: an empty cell is an empty text, not a null one.
    const auto saveTyped = [&](std::initializer_list<std::tuple<int, int, const char*>> cells) {
        const Schedule now = loadSchedule(conn(), "ผลิต", "ช่าง");
        std::vector<ScheduleRow> rows = now.rows;
        for (ScheduleRow& r : rows)
            for (QString& cell : r)
                if (cell.isEmpty())
                    cell = QStringLiteral("");
        for (const auto& [row, cell, text] : cells)
            rows[size_t(row)][size_t(cell)] = QString::fromUtf8(text);
        return saveScheduleOf(conn(), true, now.posId, rows, now.rows).outcome;
    };

    // Monday's OUT2 only.
    ASSERT_EQ(saveTyped({{0, 7, "18:00"}}), ScheduleOutcome::Saved);
    expected[0] = "1|วันจันทร์|ทำงาน|NULL|NULL|08:00:00|17:00:00|NULL|18:00:00|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL";
    EXPECT_EQ(storedWeek(conn()), expected);

    // Thursday's OUT2 and Friday's IN1, their statuses as shown.
    ASSERT_EQ(saveTyped({{4, 7, "18:00"}, {5, 4, "07:30"}}), ScheduleOutcome::Saved);
    expected[3] = "4|วันพฤหัสบดี|ทำงาน |NULL|NULL|08:00:00|17:00:00|NULL|18:00:00|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL";
    expected[4] = "5|วันศุกร์|NULL|NULL|NULL|07:30:00|17:00:00|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL";
    EXPECT_EQ(storedWeek(conn()), expected);

    // A time stored in a form the grid cannot read (Saturday's IN2 "8.00") is kept: it stops
    // neither a save of another weekday nor one of Saturday's other cells; typed, it is refused.
    conn().exec("UPDATE wSetTimeEmp SET wRecordIN2 = '8.00' WHERE wID = 6");
    ASSERT_EQ(loadSchedule(conn(), "ผลิต", "ช่าง").rows[6][0], "วันเสาร์");
    ASSERT_EQ(saveTyped({{2, 7, "18:00"}, {6, 5, "16:00"}}), ScheduleOutcome::Saved);
    expected[1] = "2|วันอังคาร|ทำงาน|NULL|NULL|08:00:00|17:00:00|NULL|18:00:00|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL";
    expected[5] = "6|วันเสาร์|ทำงาน|NULL|NULL|08:00:00|16:00:00|8.00|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL";
    EXPECT_EQ(storedWeek(conn()), expected);
    EXPECT_EQ(saveTyped({{7, 6, "8.00"}}), ScheduleOutcome::BadTime);
    EXPECT_EQ(storedWeek(conn()), expected);
}

// Every cell of a weekday counts when a save is judged against what another window stored:
// whichever single cell of Monday the other window changed, a save of Monday's IN1 from a
// window that showed the week before is refused and the other's value stays.
TEST_P(Records, EveryCellOfAWeekdayCountsAsAChangeByAnotherWindow)
{
    const struct {
        int cell;
        const char* value;
    } cells[] = {{1, "วันหยุด"}, {2, "07:30"},  {3, "08:15"},  {6, "12:00"},  {7, "13:00"},
                 {8, "14:00"},   {9, "15:00"},  {10, "16:00"}, {11, "17:30"}, {12, "18:00"},
                 {13, "19:00"},  {14, "20:00"}, {15, "21:00"}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.cell);
        conn().exec("DELETE FROM wSetTimeEmp");
        Schedule empty = loadSchedule(conn(), "ผลิต", "ช่าง");
        std::vector<ScheduleRow> week = empty.rows;
        for (ScheduleRow& r : week) {
            r[1] = "ทำงาน";
            r[4] = "08:00";
            r[5] = "17:00";
        }
        ASSERT_EQ(saveScheduleOf(conn(), true, empty.posId, week, empty.rows).outcome, ScheduleOutcome::Saved);
        const Schedule shown = loadSchedule(conn(), "ผลิต", "ช่าง");

        const Schedule other = loadSchedule(conn(), "ผลิต", "ช่าง");
        std::vector<ScheduleRow> theirs = other.rows;
        theirs[0][size_t(c.cell)] = QString::fromUtf8(c.value);
        ASSERT_EQ(saveScheduleOf(conn(), true, other.posId, theirs, other.rows).outcome, ScheduleOutcome::Saved);
        const QStringList stored = storedWeek(conn());

        std::vector<ScheduleRow> mine = shown.rows;
        mine[0][4] = "07:00";
        const ScheduleResult r = saveScheduleOf(conn(), true, shown.posId, mine, shown.rows);
        EXPECT_EQ(r.outcome, ScheduleOutcome::ChangedSinceShown);
        EXPECT_TRUE(r.text.startsWith("ข้อมูลเวลาเข้าออกงานของ วันจันทร์ ในฐานข้อมูล")) << r.text.toStdString();
        EXPECT_EQ(storedWeek(conn()), stored);
    }
}

// The columns the grid does not show (the overtime columns, the record count) belong to
// other programs: one that changed them after the week was shown does not refuse a save of
// a cell of that weekday, which is written to that row and keeps what the other stored.
TEST_P(Records, ColumnsTheGridDoesNotShowChangedSinceDoNotRefuseASave)
{
    const auto otherProgram = testDb().openAnother();
    for (const char* column : {"wOTstate", "wOTin", "wOTout", "wRecordCount"}) {
        SCOPED_TRACE(column);
        conn().exec("DELETE FROM wSetTimeEmp");
        storeWeekWithTwoMondays(conn());
        const Schedule shown = loadSchedule(conn(), "ผลิต", "ช่าง");
        otherProgram->exec(QStringLiteral("UPDATE wSetTimeEmp SET %1 = 'x' WHERE wID = 2").arg(column));
        std::vector<ScheduleRow> rows = shown.rows;
        const auto tuesday = std::find_if(rows.begin(), rows.end(), [](const ScheduleRow& r) { return r[0] == "วันอังคาร"; });
        ASSERT_NE(tuesday, rows.end());
        (*tuesday)[4] = "07:45";
        const ScheduleResult r = saveScheduleOf(conn(), true, shown.posId, rows, shown.rows);
        EXPECT_EQ(r.outcome, ScheduleOutcome::Saved) << r.text.toStdString();
        const auto stored = conn().rows(QStringLiteral("SELECT wRecordIN1, %1 FROM wSetTimeEmp WHERE wID = 2").arg(column));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0][0].toString(), "07:45:00");
        EXPECT_EQ(stored[0][1].toString(), "x");
    }
}

// A text longer than its column holds, as a file or a paste may bring it past a text box,
// is refused before anything is written and names the field as the window captions it
// with its limit, on an SQLite file (which would keep it whole) as on a server (which would
// refuse it in English).
TEST_P(Records, ATextLongerThanItsColumnIsRefusedNamingItsField)
{
    using att::db::tooLongText;
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', 'สงกรานต์')");
    ASSERT_EQ(saveEmployee(conn(), session_, newEmployee("001", "สมชาย"), now_).outcome, SaveOutcome::Saved);
    const auto everything = [&] {
        QStringList out;
        for (const char* sql : {"SELECT hID, hDate, hType FROM HolidayType", "SELECT PosID, DepartmentName, PositionName, "
                                "pComment FROM nPosition", "SELECT HumanID, Name, Address, Tel FROM Employee",
                                "SELECT HumanID, dRelax FROM DateRelax"})
            for (const att::db::Row& r : conn().rows(sql)) {
                QStringList values;
                for (const QVariant& v : r)
                    values << v.toString();
                out << values.join('|');
            }
        out.sort();
        return out;
    };
    const QString thai300 = QString("ก").repeated(300);
    // The employee as its form loaded it, `change` made to it, saved.
    const auto employeeSaved = [&](const std::function<void(EmployeeForm&)>& change) {
        SaveRequest r;
        r.loaded = loadEmployee(conn(), "001");
        r.form = *r.loaded;
        change(r.form);
        r.isNew = false;
        r.loadedCode = "001";
        return saveEmployee(conn(), session_, r, now_).text;
    };
    const auto newEmployeeSaved = [&](const std::function<void(SaveRequest&)>& change) {
        SaveRequest r = newEmployee("002", "สมศรี");
        change(r);
        return saveEmployee(conn(), session_, r, now_).text;
    };
    const struct {
        const char* name;
        std::function<QString()> save;  // what the save says
        QString refusal;
    } cases[] = {
        {"a holiday added", [&] { return addHoliday(conn(), true, QDate(2026, 5, 1), thai300).text; },
         tooLongText("รายละเอียด", 255)},
        {"a holiday's description edited",
         [&] {
             std::vector<HolidayEdit> rows;
             for (const Holiday& h : listHolidays(conn(), att::engine::Calendar::Christian))
                 rows.push_back({h.shown, h.stored, thai300});
             return updateHolidays(conn(), true, rows).text;
         },
         tooLongText("วันหยุด วันที่ 13/04/2026", 255)},
        {"a new employee's name", [&] { return newEmployeeSaved([&](SaveRequest& r) { r.form.name = thai300; }); },
         tooLongText("ชื่อ-สกุล", 255)},
        {"a new employee's code", [&] { return newEmployeeSaved([](SaveRequest& r) { r.form.code = QString(101, '2'); }); },
         tooLongText("รหัสพนักงาน", 100)},
        {"a new employee's address",
         [&] { return newEmployeeSaved([](SaveRequest& r) { r.form.address = QString(16384, 'a'); }); },
         tooLongText("ที่อยู่", 16383)},
        {"a new employee's vacation days",
         [&] { return newEmployeeSaved([](SaveRequest& r) { r.form.vacationDays = QString(101, '1'); }); },
         tooLongText("วันลาพักร้อน", 100)},
        {"an employee's telephone changed", [&] { return employeeSaved([](EmployeeForm& f) { f.tel = QString(101, '0'); }); },
         tooLongText("โทรศัพท์", 100)},
        {"an employee's English title changed",
         [&] { return employeeSaved([](EmployeeForm& f) { f.titleEn = QString(101, 'M'); }); },
         tooLongText("Title", 100)},
        {"a position's name", [&] { return addPosition(conn(), true, "ผลิต", thai300, "", "").text; },
         tooLongText("ชื่อตำแหน่ง", 255)},
        {"a new department's name", [&] { return addPosition(conn(), true, thai300, "ช่าง", "", "").text; },
         tooLongText("ชื่อแผนก", 255)},
        {"the two remarks together",
         [&] { return addPosition(conn(), true, "ผลิต", "ช่างไฟ", QString(8200, 'a'), QString(8200, 'b')).text; },
         tooLongText("หมายเหตุ", 16383)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = everything();
        EXPECT_EQ(c.save(), c.refusal);
        EXPECT_EQ(everything(), before);
    }
}
