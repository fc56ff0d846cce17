// attreport end to end: types 0, 3, 7 and 9 and the special reports built, printed into
// their work tables, their rows on standard output and their pages in a PDF; the
// command-line and failure exits.

#include "reports/CompanyHeader.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/support/HostileTargets.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace att;

// Every test starts from the report workplace, two saved days (E10 on 2567/01/02 with two times
// and 01:30, E11 on 2567/01/03 with no times) and a stored company header that the PDFs print.
class Attreport : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::insertReportWorkplace(conn());
        test::saved(conn(), "E10", "2567/01/02", "ปกติ", {"08:10", "17:00"}, "01:30");
        test::saved(conn(), "E11", "2567/01/03", "ขาดงาน", {});
        test::storeCompanyHeader(conn(), {"บริษัท ทดสอบ จำกัด", "1 ถนนสีลม", "02-111-2222"});
    }

    int run(const QStringList& args, QString* out = nullptr, QString* err = nullptr)
    {
        // Starts the built attreport with --connect-file naming this test's database ahead of the
        // given arguments and returns its exit status; out and err receive its output when given.
        return test::runProgram(ATT_ATTREPORT, QStringList{"--connect-file", testDb().connectFile()} + args, out,
                                err);
    }
};

TEST_P(Attreport, TypeZeroForEveryoneAndForChosenEmployees)
{
    QString out, err;
    const QString pdf = testDb().dir() + "/month.pdf";
    ASSERT_EQ(run({"--type", "0", "--from", "01/01/2024", "--to", "31/01/2024", "--calendar", "buddhist", "--pdf", pdf},
                  &out, &err),
              0)
        << err.toStdString();
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // Every department (ขาย, ผลิต), employees by code within each.
    ASSERT_EQ(lines.size(), 4) << out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("ขาย\tสมศรี\t31\t10\t\t") && lines[0].contains("\t01:30\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("ขาย\tสมชาย\t31\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith("ผลิต\tสมศรี\t31\t")) << lines[3].toStdString();
    // The work table holds one row per printed row.
    EXPECT_EQ(conn().readText("SELECT rName FROM rptSumRecord").size(), 4u);

    const QString text = test::pdfText(pdf);
    // The expected strings pass through test::foldThai before the search; the period shows
    // Buddhist years because of --calendar buddhist.
    for (const QString& s : {QString("บริษัท ทดสอบ จำกัด"), QString("ระหว่างวันที่ 01/01/2567 ถึง 31/01/2567"),
                             QString("สมชาย"), QString("01:30"), QString("หน้า 1/1")})
        EXPECT_TRUE(text.contains(test::foldThai(s))) << s.toStdString() << "\n" << text.toStdString();

    ASSERT_EQ(run({"--type", "0", "--from", "01/01/2024", "--to", "07/01/2024", "--employees", "E11"}, &out, &err), 0)
        << err.toStdString();
    // The employee list takes the position into the first column.
    EXPECT_TRUE(out.startsWith("หัวหน้า\tสมชาย\t7\t2\t\t0\t1\t")) << out.toStdString();
    // One row now, not five: each run replaces the work table's rows instead of adding to them.
    EXPECT_EQ(conn().readText("SELECT rName FROM rptSumRecord").size(), 1u);
}

TEST_P(Attreport, TypeThreeByYear)
{
    QString out, err;
    const QString pdf = testDb().dir() + "/holidays.pdf";
    ASSERT_EQ(run({"--type", "3", "--year", "2024", "--pdf", pdf}, &out, &err), 0) << err.toStdString();
    // The two holidays dated in Christian years, while the PDF title below still shows the
    // Buddhist year 2567.
    EXPECT_EQ(out, "1\t01/01/2024\tวันขึ้นปีใหม่\t\n2\t06/01/2024\tวันเด็ก\t\n");
    EXPECT_EQ(conn().readText("SELECT rHolidayName FROM rptHoliday").size(), 2u);
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(test::foldThai("รายงานวันหยุดประจำปี พ.ศ. 2567"))) << text.toStdString();
    EXPECT_TRUE(text.contains(test::foldThai("06/01/2024 วันเด็ก"))) << text.toStdString();

    // The Buddhist year under the Buddhist calendar gives the same holidays, dated 2567.
    ASSERT_EQ(run({"--type", "3", "--year", "2567", "--calendar", "buddhist"}, &out, &err), 0);
    EXPECT_EQ(out, "1\t01/01/2567\tวันขึ้นปีใหม่\t\n2\t06/01/2567\tวันเด็ก\t\n");
}

// --year is read as the dates are (up to 2500 Christian, above 2500 Buddhist) whatever
// --calendar says, and the rows and the title show the year of the chosen calendar.
TEST_P(Attreport, YearIsReadLikeTheDatesInEitherCalendar)
{
    // Each case gives --year, --calendar and the year the rows must show: 2567 under christian is
    // still read as 2024, and 2024 under buddhist is shown as 2567. The title's 2567 is the same
    // in all four.
    struct Case {
        const char* year;
        const char* calendar;
        const char* shown;  // the year in the rows
    } cases[] = {
        {"2024", "christian", "2024"},
        {"2567", "christian", "2024"},
        {"2024", "buddhist", "2567"},
        {"2567", "buddhist", "2567"},
    };
    const QString pdf = testDb().dir() + "/holidays.pdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + " " + c.calendar);
        // The earlier case's PDF is removed so pdfText can only read the file this run writes.
        QFile::remove(pdf);
        QString out, err;
        ASSERT_EQ(run({"--type", "3", "--year", c.year, "--calendar", c.calendar, "--pdf", pdf}, &out, &err), 0)
            << err.toStdString();
        EXPECT_EQ(out, QString("1\t01/01/%1\tวันขึ้นปีใหม่\t\n2\t06/01/%1\tวันเด็ก\t\n").arg(c.shown));
        const QString text = test::pdfText(pdf);
        EXPECT_TRUE(text.contains(test::foldThai("รายงานวันหยุดประจำปี พ.ศ. 2567"))) << text.toStdString();
        EXPECT_TRUE(text.contains(test::foldThai(QString("06/01/%1 วันเด็ก").arg(c.shown)))) << text.toStdString();
    }

    // A year the day keys cannot hold is refused in either calendar, before the database.
    for (const char* calendar : {"christian", "buddhist"}) {
        QString out, err;
        // 3043 lies past 3042, the last Buddhist year taken, so the run exits 2 with that message
        // and prints nothing.
        EXPECT_EQ(run({"--type", "3", "--year", "3043", "--calendar", calendar}, &out, &err), 2);
        EXPECT_TRUE(err.startsWith("attreport: --year \"3043\": the year must be 1958-2499 (Christian) or 2501-3042 "
                                   "(Buddhist)"))
            << err.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST_P(Attreport, DailyLateAndAbsenceFromThePunches)
{
    // One 08:20 IN punch on 2 January and none on 1 January give one late row and one absent row.
    test::punch(conn(), "T1", "E10", "2567/01/02 08:20:00", "IN");
    QString out, err;
    const QString pdf = testDb().dir() + "/late.pdf";
    ASSERT_EQ(run({"--type", "9", "--from", "01/01/2024", "--to", "02/01/2024", "--employees", "E10", "--pdf", pdf}, &out,
                  &err),
              0)
        << err.toStdString();
    // The first line names the department, position and employee; each day follows on its own line
    // after three empty fields, with the date, the punch time when there is one, and the status.
    EXPECT_EQ(out, "ขาย\tพนักงานขาย\tสมศรี\t\t\t\n\t\t\t01/01/2024\t\tขาดงาน\n"
                   "\t\t\t02/01/2024\t08:20\tสายนอกเวลา\n");
    const QString text = test::pdfText(pdf);
    for (const QString& s : {QString("รายงานการมาสายและขาดงานประจำวัน"), QString("มาสาย 1 ครั้ง"),
                             QString("ขาดงาน 1 ครั้ง"), QString("รวม 2 ครั้ง"), QString("สมศรี 02/01/2024 08:20 สายนอกเวลา")})
        EXPECT_TRUE(text.contains(test::foldThai(s))) << s.toStdString() << "\n" << text.toStdString();
}

TEST_P(Attreport, HolidayWorkAcrossTheYearEnd)
{
    // มานะ works Sunday 31 December and New Year's Day (a Monday, judged against Monday's
    // times: 08:20 is beyond the limit of 08:15).
    for (const char* key : {"2566/12/31", "2567/01/01"}) {
        const QString k = QString::fromLatin1(key);
        // The Sunday starts at 09:00 and the Monday at 08:20; after saving, both days' wDateStatus
        // is overwritten.
        test::saved(conn(), "E13", k, "ปกติ", {k == "2566/12/31" ? "09:00" : "08:20", "17:00"});
        conn().exec("UPDATE wDravole SET wDateStatus = 'วันหยุด' WHERE HumanID = 'E13' AND wDate = ?", {k});
    }
    QString out, err;
    const QString pdf = testDb().dir() + "/holidaywork.pdf";
    ASSERT_EQ(run({"--type", "7", "--from", "30/12/2023", "--to", "02/01/2024", "--departments", "ขาย", "--calendar",
                   "buddhist", "--pdf", pdf},
                  &out, &err),
              0)
        << err.toStdString();
    // Only the ขาย department is reported; for มานะ, rHoliday and rUsual are 2 for the two days,
    // and rLateIn and rLateOver are 1, from the 08:20 start. The rows ordered by rID match the
    // printed order.
    EXPECT_EQ(out, "พนักงานขาย\tสมศรี\t2\t0\t0\t0\t0\t\n"
                   "หัวหน้า\tสมชาย\t0\t0\t0\t0\t0\t\n"
                   "พนักงานขาย\tมานะ\t2\t2\t1\t1\t0\t\n");
    EXPECT_EQ(test::tableRows(conn(), "SELECT rID, rName, rHoliday, rUsual, rLateIn, rLateOver FROM rptSumRecord "
                                      "ORDER BY rID"),
              (QStringList{"1|สมศรี|2|0|0|0", "2|สมชาย|0|0|0|0", "3|มานะ|2|2|1|1"}));
    const QString text = test::pdfText(pdf);
    for (const QString& s : {QString("บริษัท ทดสอบ จำกัด"), QString("รายงานสรุปการทำงานในวันหยุด"),
                             QString("ระหว่างวันที่ 30/12/2566 ถึง 02/01/2567"), QString("พนักงานขาย มานะ 2 2 1 1 0")})
        EXPECT_TRUE(text.contains(test::foldThai(s))) << s.toStdString() << "\n" << text.toStdString();
}

TEST_P(Attreport, TheSpecialReports)
{
    // E10 gets two days in wDravoleEmp, one with two times and one with four, for the special
    // reports to read.
    test::storedDay(conn(), "wDravoleEmp", "E10", "2566/12/31", "ปกติ", {"08:02:41", "17:05:09"}, "");
    test::storedDay(conn(), "wDravoleEmp", "E10", "2567/01/02", "ปกติ", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"},
                    "");
    QString out, err;
    // Special 1: no rows, no viewer; its print makes the work table.
    ASSERT_EQ(run({"--special", "1", "--from", "31/12/2023", "--to", "02/01/2024"}, &out, &err), 0) << err.toStdString();
    // Special 1 prints no rows; the work table it creates is checked next, and asking it for a PDF
    // is refused with exit 2 and no file written.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(conn().tableExists("rptRewTimeIN_OUT"));
    EXPECT_EQ(run({"--special", "1", "--from", "31/12/2023", "--to", "02/01/2024", "--pdf", testDb().dir() + "/s1.pdf"},
                  &out, &err),
              2);
    EXPECT_FALSE(QFile::exists(testDb().dir() + "/s1.pdf"));

    // Special 0 in the Christian calendar: the dates keep the day keys' year.
    const QString pdf = testDb().dir() + "/special.pdf";
    ASSERT_EQ(run({"--special", "0", "--from", "31/12/2023", "--to", "02/01/2024", "--employees", "E10,E11", "--pdf", pdf},
                  &out, &err),
              0)
        << err.toStdString();
    // The row dates keep the day keys' Buddhist years under the Christian calendar, each row
    // carries the short weekday name, the name is printed only on the employee's first row, and
    // E11 gives no rows.
    EXPECT_EQ(out, "สมศรี\tอา.\t31/12/2566\t08:02\t17:05\t\t\t\t\n"
                   "\tอ.\t02/01/2567\t08:00\t12:00\t13:00\t17:00\t\t\n");
    // Ordered by sDate as text, 02/01/2567 sorts before 31/12/2566, since the comparison starts at
    // the day.
    EXPECT_EQ(test::tableRows(conn(), "SELECT Name, tDate, sDate, sTimeIN1 FROM rptRewTimeIN_OUT ORDER BY sDate"),
              (QStringList{"สมศรี|อ.|02/01/2567|08:00", "สมศรี|อา.|31/12/2566|08:02"}));
    const QString text = test::pdfText(pdf);
    for (const QString& s : {QString("แสดงเวลาเข้าออก"), QString("ระหว่างวันที่ 31/12/2023 ถึง 02/01/2024"),
                             QString("สมศรี อ. 02/01/2567 08:00 12:00 13:00 17:00")})
        EXPECT_TRUE(text.contains(test::foldThai(s))) << s.toStdString() << "\n" << text.toStdString();
    // Unlike the numbered types, this PDF has no company header, and its period shows Christian
    // years.
    EXPECT_FALSE(text.contains(test::foldThai("บริษัท ทดสอบ จำกัด")));

    // An unknown special number, and --type combined with --special, are both refused with exit 2.
    EXPECT_EQ(run({"--special", "2", "--from", "31/12/2023", "--to", "02/01/2024"}, &out, &err), 2);
    EXPECT_EQ(run({"--type", "0", "--special", "0", "--from", "31/12/2023", "--to", "02/01/2024"}, &out, &err), 2);
}

TEST_P(Attreport, BadCommandLinesAndFailures)
{
    QString out, err;
    // Each line must exit 2: no --to, type 13, a reversed period, a date in another form, type 3
    // without --year, departments together with employees, an unknown calendar and an unknown
    // option.
    const QStringList bad[] = {
        {"--type", "0", "--from", "01/01/2024"},
        {"--type", "13", "--from", "01/01/2024", "--to", "02/01/2024"},
        {"--type", "0", "--from", "02/01/2024", "--to", "01/01/2024"},
        {"--type", "0", "--from", "2024-01-01", "--to", "01/02/2024"},
        {"--type", "3"},
        {"--type", "0", "--from", "01/01/2024", "--to", "02/01/2024", "--departments", "ขาย", "--employees", "E1"},
        {"--type", "0", "--from", "01/01/2024", "--to", "02/01/2024", "--calendar", "lunar"},
        {"--type", "0", "--from", "01/01/2024", "--to", "02/01/2024", "--bogus", "x"},
    };
    for (const QStringList& args : bad)
        EXPECT_EQ(run(args, &out, &err), 2) << args.join(' ').toStdString();

    // A password never has to stand on the command line: a string that holds one is refused.
    EXPECT_EQ(test::runProgram(ATT_ATTREPORT,
                               {"--connect", "Driver={SQLite3};Database=" + testDb().dir() + "/x.db;PWD=secret",
                                "--type", "0", "--from", "01/01/2024", "--to", "02/01/2024"},
                               &out, &err),
              2);
    // The refusal points the user to --connect-file instead.
    EXPECT_TRUE(err.contains("--connect-file")) << err.toStdString();

    // A failing build and an unwritable PDF end with 1 and say why.
    EXPECT_EQ(run({"--type", "0", "--from", "01/01/2024", "--to", "02/01/2024", "--pdf",
                   testDb().dir() + "/no/such/folder/x.pdf"},
                  &out, &err),
              1);
    // A folder that does not exist makes the PDF unwritable: exit 1, with the file's name on
    // standard error.
    EXPECT_TRUE(err.contains("x.pdf")) << err.toStdString();
    // With wDravole dropped the build itself fails, which also ends with 1 and a message.
    conn().exec("DROP TABLE wDravole");
    EXPECT_EQ(run({"--type", "0", "--from", "01/01/2024", "--to", "02/01/2024"}, &out, &err), 1);
    EXPECT_FALSE(err.isEmpty());
}

// The PDF never lands on one of the suite's own files, by any name: exit 1 naming the
// target, the database still opens with its rows, the registry and key file as they were.
TEST_P(Attreport, PdfNeverReplacesTheSuitesOwnFiles)
{
    const QString dir = testDb().dir();
    // The registry and key file named in the environment must keep their bytes, and each is also
    // tried as a target itself.
    QStringList untouched = {qEnvironmentVariable("ATT_REGISTRY"), qEnvironmentVariable("ATT_KEYFILE")};
    QStringList targets = untouched;
    // On SQLite the database, its -wal and -shm files, a hard link and a symbolic link to it are
    // added, so one file is reached by several names.
    if (GetParam() == test::Backend::SQLite) {
        const QString db = dir + "/attendance.db";
        ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(dir + "/hard.db").constData()), 0);
        ASSERT_TRUE(QFile::link(db, dir + "/soft.db"));
        targets << db << db + "-wal" << db + "-shm" << dir + "/hard.db" << dir + "/soft.db";
    }
    const QString employees = "SELECT COUNT(*) FROM Employee";
    const int stored = conn().scalar(employees).toInt();
    ASSERT_GT(stored, 0);
    for (const QString& target : targets) {
        std::vector<std::optional<QByteArray>> before;
        for (const QString& f : untouched)
            before.push_back(test::fileBytes(f));
        QString out, err;
        EXPECT_EQ(run({"--type", "3", "--year", "2024", "--pdf", target}, &out, &err), 1) << target.toStdString();
        EXPECT_TRUE(err.contains(target)) << err.toStdString();
        // value_or("") treats a missing target as not holding a PDF; an existing one must not
        // start with the %PDF signature.
        EXPECT_FALSE(test::fileBytes(target).value_or("").startsWith("%PDF")) << target.toStdString();
        for (qsizetype i = 0; i < untouched.size(); ++i)
            EXPECT_EQ(test::fileBytes(untouched[i]), before[i]) << untouched[i].toStdString();
        // A new connection must still count the same employees, so the database survived the
        // attempt.
        auto again = testDb().openAnother();
        EXPECT_EQ(again->scalar(employees).toInt(), stored) << target.toStdString();
    }
}

// A target that cannot take the PDF: exit 1 with its name, nothing put in its place, no
// temporary file left; the rows are never printed as if all went well.
TEST_P(Attreport, PdfWriteFailuresKeepTheEarlierFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo"), device = dir.filePath("full");
    ASSERT_TRUE(test::makeFifo(fifo));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder")));
    // Targets that cannot take a PDF: a FIFO, an existing folder, a path under a missing folder
    // and, when it can be made, a device that takes nothing.
    QStringList targets = {fifo, dir.filePath("folder"), dir.filePath("missing/x.pdf")};
    const bool haveDevice = test::makeFullDevice(device);
    if (haveDevice)
        targets << device;
    // The listing, hidden and system entries included, is taken before the runs so the check after
    // them catches any file left behind.
    const QStringList listed = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    for (const QString& target : targets) {
        // Each target's kind is recorded first; the run must not turn it into a file of another
        // kind.
        const mode_t kind = test::fileKind(target);
        QString out, err;
        EXPECT_EQ(run({"--type", "3", "--year", "2024", "--pdf", target}, &out, &err), 1) << target.toStdString();
        EXPECT_TRUE(err.contains(target)) << err.toStdString();
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_EQ(test::fileKind(target), kind) << target.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden), listed);

    // The rows on standard output, which is a device that takes nothing: exit 1.
    if (haveDevice) {
        // Standard output itself goes to the device here, so printing the rows fails with exit 1
        // and a message naming standard output; the wait allows two minutes.
        QProcess p;
        p.setStandardOutputFile(device);
        p.start(ATT_ATTREPORT, {"--connect-file", testDb().connectFile(), "--type", "3", "--year", "2024"});
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("standard output"));
    }

    // A full disk: the earlier PDF stays as it was.
    const test::FullDiskRun full =
        test::runOnFullDisk(dir.path(), ATT_ATTREPORT,
                            {"--connect-file", testDb().connectFile(), "--type", "3", "--year", "2024", "--pdf",
                             "@FULL@/month.pdf"},
                            "month.pdf", "earlier");
    // Without the mount the remaining checks are skipped; otherwise month.pdf must still hold
    // "earlier", and only the filler and month.pdf may remain.
    if (!full.mounted)
        GTEST_SKIP() << "no private mount namespace here: " << full.err.toStdString();
    EXPECT_EQ(full.status, 1) << full.err.toStdString();
    EXPECT_TRUE(full.err.contains("month.pdf")) << full.err.toStdString();
    EXPECT_EQ(full.after, QByteArray("earlier"));
    EXPECT_EQ(full.files, (QStringList{"filler", "month.pdf"}));
}

// Dates and years are read by the era rule (up to 2500 Christian, above 2500 Buddhist),
// and only the days the day keys hold are reported: the others are refused before the
// database is touched.
TEST_P(Attreport, DatesAndYearsOutsideTheKeyedYearsAreRefused)
{
    // The message every out-of-range date or year gets; the Christian span 1958-2499 and the
    // Buddhist span 2501-3042 are the same years shifted by 543.
    const QString years = "the year must be 1958-2499 (Christian) or 2501-3042 (Buddhist); 2500 and other years "
                          "are refused\n";
    struct Case {
        QStringList args;
        int exit;
        QString said;  // standard error's first line, or the day count of type 0's first row
    };
    const auto period = [](const char* from, const char* to) {
        return QStringList{"--type", "0", "--from", from, "--to", to};
    };
    const auto year = [](const char* y) { return QStringList{"--type", "3", "--year", y}; };
    // Worked edges: 31/12/3042 is Buddhist, so 2499 Christian, one day; 28/02/2567 to 01/03/2567
    // spans 29 February 2024, three days; 30/12/2499 and 02/01/2501 are both in range, but 2501
    // reads as Buddhist 1958, so the first day falls after the last.
    const std::vector<Case> cases = {
        {period("31/12/1957", "31/12/1957"), 2, "attreport: --from \"31/12/1957\": " + years},
        {period("01/01/1958", "01/01/1958"), 0, "1"},
        {period("30/12/2499", "31/12/2499"), 0, "2"},
        {period("31/12/2500", "31/12/2500"), 2, "attreport: --from \"31/12/2500\": " + years},
        {period("01/01/2501", "03/01/2501"), 0, "3"},
        {period("28/02/2567", "01/03/2567"), 0, "3"},  // 2024: a leap year
        {period("31/12/3042", "31/12/3042"), 0, "1"},
        {period("01/01/3043", "01/01/3043"), 2, "attreport: --from \"01/01/3043\": " + years},
        {period("31/12/9999", "31/12/9999"), 2, "attreport: --from \"31/12/9999\": " + years},
        {period("01/01/2024", "01/01/4000"), 2, "attreport: --to \"01/01/4000\": " + years},
        {period("30/12/2499", "02/01/2501"), 2, "attreport: the first day (--from) is after the last day (--to)\n"},
        {year("1957"), 2, "attreport: --year \"1957\": " + years},
        {year("1958"), 0, ""},
        {year("2499"), 0, ""},
        {year("2500"), 2, "attreport: --year \"2500\": " + years},
        {year("2501"), 0, ""},
        {year("3042"), 0, ""},
        {year("3043"), 2, "attreport: --year \"3043\": " + years},
        {year("9999"), 2, "attreport: --year \"9999\": " + years},
    };
    // Sums the rows of both work tables, so a refused run can be shown to leave them as they were.
    const auto workTables = [&] {
        return conn().readText("SELECT rName FROM rptSumRecord").size() +
               conn().readText("SELECT rHolidayName FROM rptHoliday").size();
    };
    QString out, err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // A work table that a refused report must leave as it is.
        ASSERT_EQ(run({"--type", "3", "--year", "2024"}, &out, &err), 0) << err.toStdString();
        // The count must be positive, or an untouched table could not be told from an empty one.
        const auto before = workTables();
        ASSERT_GT(before, 0u);
        EXPECT_EQ(run(c.args, &out, &err), c.exit);
        if (c.exit == 0) {
            // For exit 0 the third field of the first output row is compared, the day count for
            // type 0; year cases leave it empty and only their exit is checked.
            if (!c.said.isEmpty()) {
                EXPECT_EQ(out.section('\n', 0, 0).section('\t', 2, 2), c.said) << out.toStdString();
            }
            continue;
        }
        // A refused run prints nothing, gives its reason as the first line of standard error and
        // leaves the work tables' row count unchanged.
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(err.section('\n', 0, 0) + '\n', c.said);
        EXPECT_EQ(workTables(), before);
    }
}

// Runs every TEST_P of Attreport once per backend, which each test reads through GetParam().
ATT_INSTANTIATE_DB_TEST(Attreport);
