// The work table, its labelling, the text export, the export into the attendance
// database and the server pull.

#include "export/ExportRuns.h"
#include "export/TextExport.h"
#include "export/WorkTable.h"
#include "export/ZofPull.h"
#include "terminaltool/ToolConnections.h"
#include "terminaltool/ToolHelpers.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/TestDb.h"
#include "tests/terminaltool/ToolFixture.h"
#include "FakeZofServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>


using namespace att;
using namespace att::exports;

namespace {

std::vector<WorkRow> rows(std::initializer_list<std::array<const char*, 4>> list)
{
    // HID, wDate, wTime, Status; terminal 1, group 0.
    std::vector<WorkRow> out;
    for (const auto& r : list)
        out.push_back({r[0], "1", "0", r[1], r[2], r[3]});
    return out;
}

QStringList statuses(const std::vector<WorkRow>& r)
{
    QStringList out;
    for (const WorkRow& w : r)
        out << w.Status;
    return out;
}

}  // namespace

TEST(Labelling, Table)
{
    struct Case {
        const char* what;
        std::vector<WorkRow> rows;
        QStringList labels;
    } cases[] = {
        {"four unlabelled", rows({{"7", "2024/03/15", "07:00:00", "0"}, {"7", "2024/03/15", "12:00:00", "0"},
                                  {"7", "2024/03/15", "13:00:00", "0"}, {"7", "2024/03/15", "17:00:00", "0"}}),
         {"1", "2", "1", "2"}},
        {"opens with OUT", rows({{"7", "2024/03/15", "07:00:00", "2"}, {"7", "2024/03/15", "12:00:00", "0"},
                                 {"7", "2024/03/15", "13:00:00", "0"}}),
         {"2", "1", "2"}},
        {"opens with IN", rows({{"7", "2024/03/15", "07:00:00", "1"}, {"7", "2024/03/15", "12:00:00", "0"},
                                {"7", "2024/03/15", "13:00:00", "0"}}),
         {"1", "2", "1"}},
        {"explicit OUT in the middle", rows({{"7", "2024/03/15", "07:00:00", "0"}, {"7", "2024/03/15", "12:00:00", "2"},
                                             {"7", "2024/03/15", "13:00:00", "0"}}),
         {"1", "2", "2"}},
        {"two employees", rows({{"7", "2024/03/15", "07:00:00", "0"}, {"8", "2024/03/15", "07:10:00", "0"}}), {"1", "1"}},
        {"next day", rows({{"7", "2024/03/15", "07:00:00", "0"}, {"7", "2024/03/15", "12:00:00", "0"},
                           {"7", "2024/03/15", "13:00:00", "0"}, {"7", "2024/03/16", "07:00:00", "0"}}),
         {"1", "2", "1", "1"}},
        {"same day of another month", rows({{"7", "2024/03/15", "07:00:00", "0"}, {"7", "2024/04/15", "07:00:00", "0"}}),
         {"1", "1"}},
        {"other status kept, no move", rows({{"7", "2024/03/15", "07:00:00", "0"}, {"7", "2024/03/15", "09:00:00", "5"},
                                             {"7", "2024/03/15", "12:00:00", "0"}}),
         {"1", "5", "2"}},
        {"day opening with another status", rows({{"7", "2024/03/15", "07:00:00", "9"}, {"7", "2024/03/15", "08:00:00", "0"},
                                                  {"7", "2024/03/15", "12:00:00", "0"}}),
         {"9", "1", "2"}},
    };
    // The same labels in memory (server punches) and in the work database (downloaded ones).
    QTemporaryDir dir;
    auto work = terminaltool::openWorkDatabase(test::makeWorkDatabase(dir.path()));
    ExportChoices processed;
    processed.processed = true;
    for (auto& c : cases) {
        work->exec("DELETE FROM tblExport");
        for (const WorkRow& r : c.rows)
            work->exec("INSERT INTO tblExport VALUES (?, ?, ?, ?, ?, ?)", {r.HID, r.FID, r.GID, r.wDate, r.wTime, r.Status});
        labelRows(c.rows);
        EXPECT_EQ(statuses(c.rows), c.labels) << c.what;
        rebuildFromDownloaded(*work, processed);
        EXPECT_EQ(statuses(readWorkTable(*work)), c.labels) << c.what << " (work database)";
    }
}

TEST(Lists, SplitTrimsAndDropsEmptyItems)
{
    EXPECT_EQ(splitList(" 5, 7 ,,9 , "), (QStringList{"5", "7", "9"}));
    EXPECT_TRUE(splitList("  ").isEmpty());
}

namespace {

class WorkTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_ = terminaltool::openWorkDatabase(test::makeWorkDatabase(dir_.path()));
        work_->exec("INSERT INTO tblExport VALUES ('5','1','0','2024/01/05','08:00:00','0'),"
                    "('5','1','0','2024/01/05','17:00:00','0'),('7','2','0','2024/01/05','08:10:00','1'),"
                    "('7','2','0','2024/01/06','08:10:00','0'),('15','1','0','2024/01/06','07:00:00','2'),"
                    "(' 7','1','0','2024/01/06','07:00:00','0')");
        zof_ = db::Connection::open(test::makeZofCatalogue(dir_.path()));
        zof_->exec("INSERT INTO RALog VALUES ('17', 3, 1, '2008-03-05 07:04:09.000', 2),"
                   "('17', 3, 1, '2008-03-05 23:59:59.000', 0),('17', 3, 1, '2008-03-06 00:00:00.000', 0),"
                   "('18', 4, 1, '2008-03-04 08:00:00.000', NULL),('', 4, 1, '2008-03-05 08:00:00.000', 1),"
                   "('19', 4, 1, NULL, 1)");
    }
    QTemporaryDir dir_;
    std::unique_ptr<db::Connection> work_, zof_;
};

QStringList hids(const std::vector<WorkRow>& r)
{
    QStringList out;
    for (const WorkRow& w : r)
        out << w.HID + "@" + w.wDate + " " + w.wTime + "=" + w.Status;
    return out;
}

}  // namespace

TEST_F(WorkTableTest, LocalSelections)
{
    ExportChoices all;
    EXPECT_EQ(selectLocal(*work_, all).size(), 6u);

    ExportChoices ids;
    ids.chosenIds = true;
    ids.ids = splitList("5, 7");
    ids.processed = true;
    EXPECT_EQ(hids(selectLocal(*work_, ids)),
              (QStringList{"5@2024/01/05 08:00:00=1", "5@2024/01/05 17:00:00=2", "7@2024/01/05 08:10:00=1",
                           "7@2024/01/06 08:10:00=1"}));

    ExportChoices days;
    days.chosenDays = true;
    days.d1 = "2024/01/06";
    days.d2 = "2024/01/06";
    days.chosenTerminals = true;
    days.terminals = {"1"};
    EXPECT_EQ(selectLocal(*work_, days).size(), 2u);
    days.d1 = "2024/01/07";  // after the last day: nothing
    EXPECT_TRUE(selectLocal(*work_, days).empty());

    ExportChoices injection;
    injection.chosenIds = true;
    injection.ids = {"5') OR ('1'='1"};
    EXPECT_TRUE(selectLocal(*work_, injection).empty());
}

TEST_F(WorkTableTest, ServerSelectionDaysAndSkippedRows)
{
    ExportChoices c;
    c.chosenDays = true;
    c.d1 = "2008/03/05";
    c.d2 = "2008/03/05";
    int skipped = -1;
    EXPECT_EQ(hids(selectServer(*zof_, c, &skipped)),
              (QStringList{"17@2008/03/05 07:04:09=2", "17@2008/03/05 23:59:59=0"}));
    EXPECT_EQ(skipped, 1);  // the row without a user; the one without a date is outside the days

    ExportChoices all;
    all.processed = true;
    const auto rows = selectServer(*zof_, all, &skipped);
    EXPECT_EQ(skipped, 2);
    EXPECT_EQ(hids(rows), (QStringList{"17@2008/03/05 07:04:09=2", "17@2008/03/05 23:59:59=1",
                                       "17@2008/03/06 00:00:00=1", "18@2008/03/04 08:00:00=1"}));
    EXPECT_EQ(rows.front().FID, "3");
    EXPECT_EQ(rows.front().GID, "1");
}

TEST_F(WorkTableTest, RebuildAndRead)
{
    rebuildWorkTable(*work_, selectLocal(*work_, ExportChoices{}));
    rebuildWorkTable(*work_, selectLocal(*work_, ExportChoices{}));  // emptied first
    const auto back = readWorkTable(*work_);
    ASSERT_EQ(back.size(), 6u);
    EXPECT_EQ(back.front().HID, " 7");  // text order
    EXPECT_EQ(back[1].HID, "15");
    rebuildWorkTable(*work_, {});
    EXPECT_TRUE(readWorkTable(*work_).empty());

    // Built inside the database: the same rows as through memory, copied or labelled, and
    // empty values as empty texts.
    for (const bool labelled : {false, true}) {
        ExportChoices c;
        c.processed = labelled;
        rebuildWorkTable(*work_, selectLocal(*work_, c));
        const auto throughMemory = readWorkTable(*work_);
        rebuildFromDownloaded(*work_, c);
        EXPECT_EQ(readWorkTable(*work_), throughMemory) << labelled;
    }
    work_->exec("INSERT INTO tblExport VALUES ('9', NULL, NULL, '2024/01/07', '08:00:00', NULL)");
    ExportChoices nine;
    nine.chosenIds = true;
    nine.ids = {"9"};
    rebuildFromDownloaded(*work_, nine);
    EXPECT_EQ(readWorkTable(*work_), (std::vector<WorkRow>{{"9", "", "", "2024/01/07", "08:00:00", ""}}));
    EXPECT_EQ(work_->scalar("SELECT COUNT(*) FROM tblExport1 WHERE FID IS NULL OR Status IS NULL").toInt(), 0);
}

namespace {

// Work-row dates (Christian; a year above 2500 is read as Buddhist) and the stamp each
// gets in the attendance database; nullptr where the day keys cannot hold the day.
struct WorkDateCase {
    const char* wDate;
    const char* stamp;  // at 08:00:00
};
const WorkDateCase kWorkDateCases[] = {
    {"2500/01/01", nullptr},  // would be 3043/01/01
    {"3043/12/31", nullptr},
    {"0001/01/01", nullptr},  // would be 0544/01/01
    {"1957/12/31", nullptr},  // would be 2500/12/31
    {"2024/02/30", nullptr},  // no such day
    {"2024/1/5", nullptr},
    {"2499/12/31", "3042/12/31 08:00:00"},  // the last day held
    {"1958/01/01", "2501/01/01 08:00:00"},  // the first day held
    {"3042/06/15", "3042/06/15 08:00:00"},  // already Buddhist
};

}  // namespace

// The text export leaves out the punches no run could read once imported, and counts
// them; a selection of nothing else writes nothing.
TEST_F(WorkTableTest, TextExportLeavesOutDaysTheDayKeysCannotHold)
{
    work_->exec("DELETE FROM tblExport");
    int unkeyable = 0;
    QStringList expected;
    int hid = 0;
    for (const WorkDateCase& c : kWorkDateCases) {
        work_->exec("INSERT INTO tblExport VALUES (?, '1', '0', ?, '08:00:00', '1')", {QString::number(++hid), c.wDate});
        if (c.stamp)
            expected << QString("%1").arg(hid, 3, 10, QChar('0'));
        else
            ++unkeyable;
    }
    ExportLayout l;
    l.fields = {{"UID", "3", 1, "0"}};
    const QString target = dir_.filePath("out.txt");
    ExportChoices c;
    c.chosenDays = true;
    c.d1 = "0001/01/01";
    c.d2 = "9999/12/31";
    const RunResult r = exportText(*work_, nullptr, c, l, target);
    EXPECT_FALSE(r.noData);
    EXPECT_EQ(r.written, int(expected.size()));
    EXPECT_EQ(r.unkeyable, unkeyable);
    auto content = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString("<no file>");
    };
    QStringList lines = content().split("\r\n", Qt::SkipEmptyParts);
    lines.sort();
    expected.sort();
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(unkeyableNote(r.unkeyable).contains(QString::number(unkeyable)));
    EXPECT_TRUE(unkeyableNote(0).isEmpty());

    // Nothing but such punches: no data, the file as it was.
    const QString before = content();
    work_->exec("DELETE FROM tblExport WHERE wDate IN ('2499/12/31', '1958/01/01', '3042/06/15')");
    const RunResult none = exportText(*work_, nullptr, c, l, target);
    EXPECT_TRUE(none.noData);
    EXPECT_EQ(none.unkeyable, unkeyable);
    EXPECT_EQ(content(), before);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(TextFile, WholeFileCodePageAndGroups)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.txt");
    ExportLayout l;
    l.fields = {{"UID", "3", 1, "0"}, {"Event", "1", 0, ""}};
    l.delimiter = ",";
    l.inCode = "เข้า";
    l.outCode = "ออก";
    const auto r = rows({{"7", "2024/01/05", "08:00:00", "1"}, {"5", "2024/01/05", "08:00:00", "1"},
                         {"7", "2024/01/05", "17:00:00", "2"}, {"5", "2024/01/05", "17:00:00", "2"}});
    const QStringList order{"7", "9", "5", "7"};
    std::vector<int> percents;
    ASSERT_FALSE(writeTextFile(target, lineOrder(r, &order), l, true, [&](int p) { percents.push_back(p); }));
    const QByteArray bytes = readAll(target);
    EXPECT_EQ(QString(QStringDecoder("windows-874").decode(bytes)), "007,เข้า\r\n007,ออก\r\n005,เข้า\r\n005,ออก\r\n");
    EXPECT_EQ(bytes.size(), 10 + 9 + 10 + 9);  // one byte a character
    EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});  // no temporary file left
    EXPECT_EQ(lineOrder(r).size(), 4u);
}

// A target that cannot take the file, or a write that fails part way: the failure is told
// and the earlier file stays as it was, with no temporary file left beside it.
TEST(TextFile, FailuresKeepTheEarlierFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.txt");
    writeAll(target, "earlier\r\n");
    ExportLayout l;
    l.fields = {{"UID", "200", 1, "0"}};
    std::vector<WorkRow> many(20000, WorkRow{"7", "1", "0", "2024/01/05", "08:00:00", "1"});
    const auto all = lineOrder(many);

    QStringList targets = {dir.filePath("missing/out.txt"), dir.path(), dir.filePath("fifo")};
    ASSERT_TRUE(test::makeFifo(targets[2]));
    if (test::makeFullDevice(dir.filePath("full")))
        targets << dir.filePath("full");
    for (const QString& bad : targets) {
        const auto error = writeTextFile(bad, all, l, false);
        ASSERT_TRUE(error) << bad.toStdString();
        EXPECT_TRUE(error->contains(bad)) << error->toStdString();
    }

    // The file system refuses to let the file grow beyond 64 KiB (4 MB are written).
    std::optional<QString> error;
    ASSERT_TRUE(test::withFileSizeLimit(1 << 16, [&] { error = writeTextFile(target, all, l, false); }));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(target)) << error->toStdString();
    EXPECT_EQ(readAll(target), "earlier\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
}

// However wide a layout, what is made goes to the file as it is made: a buffer of a fixed
// size is all that is held, also inside one line.
TEST(TextFile, WideLinesAreWrittenAsTheyAreMade)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.txt");
    {
        ExportFile f(target);
        ASSERT_FALSE(f.open());
        f.text(u"start");
        f.repeat(u"ก", 3'000'000);
        EXPECT_GE(f.written(), 3'000'000 - ExportFile::kBufferBytes);
        EXPECT_LT(f.buffered(), ExportFile::kBufferBytes);
        f.repeat(u"ab", 1'000'000);
        EXPECT_GE(f.written(), 5'000'000 - ExportFile::kBufferBytes);
        EXPECT_LT(f.buffered(), ExportFile::kBufferBytes);
        f.endLine();
        EXPECT_FALSE(QFile::exists(target));  // only the temporary file so far
        ASSERT_FALSE(f.commit());
    }
    const QByteArray bytes = readAll(target);
    ASSERT_EQ(bytes.size(), 5 + 3'000'000 + 2'000'000 + 2);
    EXPECT_TRUE(bytes.startsWith("start\xA1\xA1"));
    EXPECT_TRUE(bytes.endsWith("abab\r\n"));

    // The widest layout the files allow: a width of 32767 filled with a pad of 255 Thai
    // characters, in two fields.
    ExportLayout l;
    const QString pad = QString(255, QChar(0x0E01));
    l.fields = {{"UID", "32767", 1, pad}, {"Time", "99999", 0, pad}};
    const std::vector<WorkRow> two(2, WorkRow{"12345", "1", "0", "2024/01/05", "08:00:00", "1"});
    ASSERT_FALSE(writeTextFile(target, lineOrder(two), l, false));
    const qint64 line = (32767 - 5) * 255 + 5 + 8 + (32767 - 8) * 255 + 2;
    EXPECT_EQ(QFileInfo(target).size(), 2 * line);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.seek(line - 2 - (32767 - 8) * 255 - 8 - 5));
    EXPECT_EQ(f.read(13), "1234508:00:00");
}

namespace {
class HvExportTest : public test::DbTest {};
ATT_INSTANTIATE_DB_TEST(HvExportTest);
}  // namespace

TEST(HvStamp, YearRule)
{
    EXPECT_EQ(stampOf({"15", "2", "0", "2009/07/09", "14:48:33", "1"}), "2552/07/09 14:48:33");
    EXPECT_EQ(stampOf({"15", "2", "0", "2552/07/09", "14:48:33", "1"}), "2552/07/09 14:48:33");
    EXPECT_EQ(stampOf({"15", "2", "0", "2500/01/01", "00:00:00", "1"}), "3043/01/01 00:00:00");
    EXPECT_EQ(stampOf({"15", "2", "0", "2501/01/01", "00:00:00", "1"}), "2501/01/01 00:00:00");
}

TEST_P(HvExportTest, TwiceGivesOneRowPerPunchAndResetsProcess)
{
    std::vector<WorkRow> r = {{"15", "2", "0", "2009/07/09", "14:48:33", "1"},
                              {"15", "2", "0", "2009/07/09", "18:00:00", "2"},
                              {"15", "2", "0", "2009/07/09", "18:00:00", "2"},
                              {"16", "2", "0", "2009/07/09", "09:00:00", "7"}};
    // Stored already: the first punch with the other direction, twice; the same stamp on
    // another terminal and of another user, which stay.
    conn().exec("INSERT INTO tblTransaction VALUES ('2','15','2552/07/09 14:48:33','OUT','1','1'),"
                "('2','15','2552/07/09 14:48:33','IN','1','0'),('3','15','2552/07/09 14:48:33','OUT','1','1'),"
                "('2','16','2552/07/09 14:48:33','OUT','1','1')");
    const HvResult first = writeToAttendance(conn(), r);
    EXPECT_EQ(first.written, 2);  // the 18:00 punch is stored once
    EXPECT_EQ(first.skipped, 1);
    conn().exec("UPDATE tblTransaction SET Process = '1'");
    writeToAttendance(conn(), r);
    QStringList got;
    for (const auto& row : conn().readText("SELECT TerminalID, HumanID, StampDateTime, StampStat, Process, Upload "
                                           "FROM tblTransaction ORDER BY StampDateTime, TerminalID, HumanID"))
        got << row.join("|");
    EXPECT_EQ(got, (QStringList{"2|15|2552/07/09 14:48:33|IN|0|1", "2|16|2552/07/09 14:48:33|OUT|1|1",
                                "3|15|2552/07/09 14:48:33|OUT|1|1", "2|15|2552/07/09 18:00:00|OUT|0|1"}));
}

// A table made by another program may compare codes and stamps without case or trailing
// spaces: a punch stored again replaces only the row stored exactly as it, never another
// employee's punch whose code differs by case or a trailing space.
TEST_P(HvExportTest, APunchStoredAgainReplacesOnlyItsOwnRow)
{
    for (const char* collation : {"utf8mb4_general_ci", "utf8mb3_general_ci", "latin1_swedish_ci"}) {
        SCOPED_TRACE(collation);
        test::recollate(conn(), "tblTransaction", collation);
        conn().exec("DELETE FROM tblTransaction");
        conn().exec("INSERT INTO tblTransaction VALUES ('2','E15','2552/07/09 14:48:33','OUT','1','1'),"
                    "('2','e15','2552/07/09 14:48:33','OUT','1','1'),('2','E15 ','2552/07/09 14:48:33','OUT','1','1')");
        const std::vector<WorkRow> r = {{"E15", "2", "0", "2009/07/09", "14:48:33", "1"}};
        EXPECT_EQ(writeToAttendance(conn(), r).written, 1);
        QStringList got;
        for (const auto& row : conn().readText("SELECT HumanID, StampStat, Process FROM tblTransaction"))
            got << "[" + row.value(0) + "]|" + row.value(1) + "|" + row.value(2);
        got.sort();
        EXPECT_EQ(got, (QStringList{"[E15 ]|OUT|1", "[E15]|IN|0", "[e15]|OUT|1"}));
    }
}

// Exports of the same punches with different choices label them differently (IN and OUT
// in turn over the chosen punches); each export replaces the rows of the one before, so a
// punch is stored once, with the direction of the last export.
TEST_P(HvExportTest, AnotherChoiceReplacesThePunchesOfTheLast)
{
    QTemporaryDir dir;
    auto work = terminaltool::openWorkDatabase(test::makeWorkDatabase(dir.path()));
    work->exec("INSERT INTO tblExport VALUES ('1003','1','0','2026/12/10','08:00:00','0'),"
               "('1003','2','0','2026/12/10','12:00:00','0'),('1003','2','0','2026/12/10','13:00:00','0'),"
               "('1003','1','0','2026/12/10','17:00:00','0')");
    auto stored = [this] {
        QStringList out;
        for (const auto& row : conn().readText("SELECT TerminalID, StampDateTime, StampStat FROM tblTransaction "
                                               "WHERE HumanID = '1003' ORDER BY StampDateTime, StampStat"))
            out << row.join("|");
        return out;
    };
    auto exportTerminals = [&](const QStringList& terminals) {
        ExportChoices c;
        c.processed = true;
        c.chosenTerminals = !terminals.isEmpty();
        c.terminals = terminals;
        return exportAttendance(*work, conn(), selectRows(*work, nullptr, c, nullptr)).written;
    };
    const QStringList all = {"1|2569/12/10 08:00:00|IN", "2|2569/12/10 12:00:00|OUT", "2|2569/12/10 13:00:00|IN",
                             "1|2569/12/10 17:00:00|OUT"};

    EXPECT_EQ(exportTerminals({"2"}), 2);
    EXPECT_EQ(stored(), (QStringList{"2|2569/12/10 12:00:00|IN", "2|2569/12/10 13:00:00|OUT"}));
    EXPECT_EQ(exportTerminals({}), 4);
    EXPECT_EQ(stored(), all);
    EXPECT_EQ(exportTerminals({}), 4);  // the same choice again adds nothing
    EXPECT_EQ(stored(), all);
    EXPECT_EQ(exportTerminals({"2"}), 2);
    EXPECT_EQ(stored(), (QStringList{"1|2569/12/10 08:00:00|IN", "2|2569/12/10 12:00:00|IN",
                                     "2|2569/12/10 13:00:00|OUT", "1|2569/12/10 17:00:00|OUT"}));
}

// One punch twice in the work rows with contradicting directions is stored once, with
// the first row's direction.
TEST_P(HvExportTest, OnePunchTwiceInOneRunIsStoredOnce)
{
    const std::vector<WorkRow> r = {{"15", "2", "0", "2009/07/09", "14:48:33", "1"},
                                    {"15", "2", "0", "2009/07/09", "14:48:33", "2"}};
    EXPECT_EQ(writeToAttendance(conn(), r).written, 1);
    EXPECT_EQ(conn().readText("SELECT StampStat FROM tblTransaction"), (std::vector<QStringList>{{"IN"}}));
}

// Punches whose day the day keys cannot hold never go into the attendance database: they
// are left out and counted apart from the rows without a direction.
TEST_P(HvExportTest, DaysTheDayKeysCannotHoldAreLeftOutAndCounted)
{
    std::vector<WorkRow> r;
    QStringList expected;
    int unkeyable = 0;
    for (const WorkDateCase& c : kWorkDateCases) {
        const QString hid = QString::number(r.size() + 1);
        r.push_back({hid, "1", "0", c.wDate, "08:00:00", "1"});
        if (c.stamp)
            expected << hid + "|" + c.stamp;
        else
            ++unkeyable;
    }
    r.push_back({"98", "1", "0", "", "08:00:00", "1"});            // no date
    r.push_back({"99", "1", "0", "2500/01/01", "08:00:00", "7"});  // no direction either
    unkeyable += 2;
    expected.sort();

    for (int run = 0; run < 2; ++run) {
        const HvResult result = writeToAttendance(conn(), r);
        EXPECT_EQ(result.written, int(expected.size()));
        EXPECT_EQ(result.unkeyable, unkeyable);
        EXPECT_EQ(result.skipped, 0);
        QStringList got;
        for (const auto& row : conn().readText("SELECT HumanID, StampDateTime FROM tblTransaction"))
            got << row.join("|");
        got.sort();
        EXPECT_EQ(got, expected);
    }
}

TEST_P(HvExportTest, ManyRowsAcrossStatements)
{
    std::vector<WorkRow> r;
    for (int i = 0; i < 333; ++i)
        r.push_back({QString::number(i % 40), "1", "0", "2024/01/05", QTime(6, 0).addSecs(i * 7).toString("HH:mm:ss"),
                     i % 2 ? "2" : "1"});
    std::vector<int> percents;
    EXPECT_EQ(writeToAttendance(conn(), r, [&](int p) { percents.push_back(p); }).written, 333);
    writeToAttendance(conn(), r);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 333);
    EXPECT_EQ(percents.back(), 100);
}

TEST(ZofPullTest, OneRequestPerControllerWithTheFlag)
{
    QTemporaryDir dir;
    auto zof = db::Connection::open(test::makeZofCatalogue(dir.path()));
    zof->exec("INSERT INTO KelDefinition VALUES (3), (1), (7)");
    zof::test::FakeZofServer server;
    ZofPull pull(ATT_ZOF_LIBRARY, server.port());
    const PullResult r = pull.ImportZofLog(*zof, "127.0.0.1", terminaltool::kDefaultZofPassword, 1);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join("\n").toStdString();
    EXPECT_EQ(r.requests, 3);
    const auto frames = server.frames();
    ASSERT_EQ(frames.size(), 4u);  // login, then one pull each
    std::vector<std::pair<unsigned, int>> pulls;
    for (size_t i = 1; i < frames.size(); ++i)
        pulls.emplace_back(frames[i].value(), frames[i].subCode());
    EXPECT_EQ(pulls, (std::vector<std::pair<unsigned, int>>{{3, 1}, {1, 1}, {7, 1}}));
}

TEST(ZofPullTest, ProblemsAreToldAndNothingStops)
{
    QTemporaryDir dir;
    auto zof = db::Connection::open(test::makeZofCatalogue(dir.path()));
    zof->exec("INSERT INTO KelDefinition VALUES (300), (2)");
    zof::test::FakeZofServer server;
    ZofPull pull(ATT_ZOF_LIBRARY, server.port());
    PullResult r = pull.ImportZofLog(*zof, "127.0.0.1", "pw", 0);
    EXPECT_EQ(r.requests, 1);
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems[0].contains("300"));

    r = pull.ImportZofLog(*zof, "", "pw", 0);  // no address: the login fails
    EXPECT_EQ(r.requests, 0);
    EXPECT_EQ(r.problems.size(), 1);

    ZofPull missing(dir.filePath("libZofExtend.so"));
    r = missing.ImportZofLog(*zof, "127.0.0.1", "pw", 0);
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems[0].contains("libZofExtend.so"));
}
