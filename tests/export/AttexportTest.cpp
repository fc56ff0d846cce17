// attexport end to end: the work database and a layout file in, a text file out.

#include "export/ExportLayout.h"
#include "terminaltool/ToolConnections.h"
#include "tests/support/HostileTargets.h"
#include "tests/terminaltool/ToolFixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringDecoder>

using namespace att;
using namespace att::exports;

namespace {

struct ToolRun {
    int code;
    QString out, err;
};

ToolRun attexport(const QStringList& args)
{
    QProcess p;
    p.start(ATT_ATTEXPORT, args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class Attexport : public ::testing::Test {
protected:
    void SetUp() override
    {
        workdb_ = test::makeWorkDatabase(dir_.path());
        auto work = terminaltool::openWorkDatabase(workdb_);
        work->exec("INSERT INTO tblExport VALUES ('123','1','0','2024/01/05','08:30:15','1'),"
                   "('45','1','0','2024/01/05','07:00:00','0'),('45','1','0','2024/01/05','16:00:00','0'),"
                   "('123','1','0','2024/01/06','08:00:00','0')");
        ExportLayout l;
        l.fields = {{"UID", "12", 1, "0"}, {"Space", "1", 0, " "}, {"Date", "10", 0, " "}, {"Time", "5", 0, " "},
                    {"Event", "2", 1, "0"}};
        l.inCode = "1";
        l.outCode = "2";
        ASSERT_TRUE(writeLayout(l, 0, 1, false, layout_));
    }
    QStringList lines() const
    {
        QFile f(out_);
        if (!f.open(QIODevice::ReadOnly))
            return {"<no file>"};
        QString text = QStringDecoder("windows-874").decode(f.readAll());
        EXPECT_TRUE(text.endsWith("\r\n"));
        text.chop(2);
        return text.split("\r\n");
    }
    QStringList base(const char* from, const char* to) const
    {
        return {"--workdb", workdb_, "--layout", layout_, "--from", from, "--to", to, "--out", out_};
    }
    // An export to `target` fails with exit 1 naming it, and never says it succeeded.
    void expectFailedExport(const QString& target) const
    {
        QStringList args = base("05/01/2024", "05/01/2024");
        args[9] = target;
        const ToolRun r = attexport(args);
        EXPECT_EQ(r.code, 1) << target.toStdString();
        EXPECT_TRUE(r.err.contains(target)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("Export successfully")) << target.toStdString();
    }
    QTemporaryDir dir_;
    QString workdb_, layout_ = dir_.filePath("Payroll.ini"), out_ = dir_.filePath("punches.txt");
};

}  // namespace

TEST_F(Attexport, LineExamplesEndToEnd)
{
    ToolRun r = attexport(base("05/01/2024", "05/01/2024") << "--processed");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(lines(), (QStringList{"000000000123 05/01/256708:301", "000000000045 05/01/256707:001",
                                    "000000000045 05/01/256716:002"}));
    // A Buddhist-era day on the command line, chosen IDs in their own order, raw statuses.
    r = attexport(base("05/01/2567", "06/01/2567") << "--ids" << "45, 123");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(lines(), (QStringList{"000000000045 05/01/256707:000", "000000000045 05/01/256716:000",
                                    "000000000123 05/01/256708:301", "000000000123 06/01/256708:000"}));
}

TEST_F(Attexport, NoDataLeavesTheFileAsItWas)
{
    QFile old(out_);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier\r\n");
    old.close();
    const ToolRun r = attexport(base("07/01/2024", "08/01/2024"));
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("No data for export !!!")) << r.out.toStdString();
    EXPECT_EQ(lines(), QStringList{"earlier"});
}

// Punches on days no processing run can read (they could never be imported) are left out
// and counted on standard error; the run succeeds with what it wrote.
TEST_F(Attexport, DaysTheDayKeysCannotHoldAreLeftOutAndCounted)
{
    terminaltool::openWorkDatabase(workdb_)->exec(
        "INSERT INTO tblExport VALUES ('7','1','0','2500/01/01','08:00:00','1'),('7','1','0','3043/12/31','08:00:00','1'),"
        "('7','1','0','0001/01/01','08:00:00','1'),('8','1','0','2499/12/31','08:00:00','1'),"
        "('8','1','0','1958/01/01','08:00:00','1')");
    ToolRun r = attexport(base("01/01/0001", "31/12/9999"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Export successfully: 6 line(s)")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("3 punch(es) left out")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("2500")) << r.err.toStdString();
    const QStringList written = lines();
    EXPECT_EQ(written.size(), 6);
    EXPECT_TRUE(written.filter("000000000007").isEmpty()) << written.join("\n").toStdString();
    EXPECT_EQ(written.filter("000000000008").size(), 2);

    // Nothing else selected: no data, the file as it was, the count told.
    r = attexport(base("01/01/0001", "31/12/9999") << "--ids" << "7");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("No data for export !!!")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("3 punch(es) left out")) << r.err.toStdString();
    EXPECT_EQ(lines(), written);

    // A selection without such punches says nothing of them.
    r = attexport(base("05/01/2024", "06/01/2024"));
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.err.contains("left out")) << r.err.toStdString();
}

// Layout files that cannot make a line and targets that cannot be written: a message
// naming the file, exit 2 (layout) or 1 (write), and the earlier output as it was.
TEST_F(Attexport, RefusedLayoutsAndFailedWritesKeepTheEarlierFile)
{
    QFile good(layout_);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray layoutBytes = good.readAll();
    good.close();
    QByteArray utf16 = "\xFF\xFE";
    for (const char c : layoutBytes)
        utf16 += QByteArray(1, c) + '\0';
    const std::vector<std::pair<QByteArray, const char*>> layouts = {
        {"", "empty"},
        {layoutBytes.left(layoutBytes.indexOf("[QIVData\\ROW\\4]")), "[QIVData\\ROW\\4] of row 4 of 5 is missing"},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "NUL bytes"},
        {utf16, "UTF-16"},
        {QByteArray(layoutBytes).replace("Rows=5", "Rows=abc"), "Rows \"abc\""},
        {QByteArray(layoutBytes).replace("TextMatrix=Space", "TextMatrix=Blank"), "unknown field kind"},
    };
    const QString bad = dir_.filePath("Bad.ini");
    for (const auto& [bytes, reason] : layouts) {
        for (const auto& [path, content] : {std::pair{out_, QByteArray("earlier\r\n")}, std::pair{bad, bytes}}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        QStringList args = base("05/01/2024", "05/01/2024");
        args[3] = bad;
        const ToolRun r = attexport(args);
        EXPECT_EQ(r.code, 2) << reason;
        EXPECT_TRUE(r.err.contains(bad) && r.err.contains(reason)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("Export successfully")) << reason;
        EXPECT_EQ(lines(), QStringList{"earlier"}) << reason;
    }

    // A device node and a FIFO made here, a folder, a folder that does not exist: exit 1,
    // no success.
    QStringList targets = {dir_.filePath("fifo"), dir_.path(), dir_.filePath("none/punches.txt")};
    ASSERT_TRUE(test::makeFifo(targets[0]));
    if (test::makeFullDevice(dir_.filePath("full")))
        targets << dir_.filePath("full");
    for (const QString& target : targets) {
        expectFailedExport(target);
    }
    EXPECT_EQ(lines(), QStringList{"earlier"});
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith("punches.txt.") || name.startsWith(".")) << "left behind: " << name.toStdString();
}

// The export never lands on the work database (by any name), its log files, the layout
// it reads or the registry: exit 1 naming the target, each file as it was, and the work
// database still opens with its rows.
TEST_F(Attexport, NeverWritesItsOwnFiles)
{
    ASSERT_EQ(::link(QFile::encodeName(workdb_).constData(), QFile::encodeName(dir_.filePath("hard.db")).constData()), 0);
    ASSERT_TRUE(QFile::link(workdb_, dir_.filePath("soft.db")));
    // The terminal tool's settings file beside the work database, by its name and others.
    const QString settings = dir_.filePath("DefFMT.txt");
    test::putFile(settings, "[text]\r\nIP=10.0.0.7\r\nPort=5001\r\n");
    ASSERT_EQ(::link(QFile::encodeName(settings).constData(), QFile::encodeName(dir_.filePath("hard.txt")).constData()), 0);
    ASSERT_TRUE(QFile::link(settings, dir_.filePath("soft.txt")));
    const QString registry = qEnvironmentVariable("ATT_REGISTRY");
    const QStringList targets = {workdb_,         workdb_ + "-wal",          workdb_ + "-shm",
                                 dir_.filePath("hard.db"), dir_.filePath("soft.db"), layout_,
                                 registry,        settings,                  dir_.filePath("hard.txt"),
                                 dir_.filePath("soft.txt")};
    const QByteArray layoutBytes = *test::fileBytes(layout_);
    const auto registryBytes = test::fileBytes(registry);
    const QByteArray settingsBytes = *test::fileBytes(settings);
    for (const QString& target : targets) {
        expectFailedExport(target);
        EXPECT_EQ(test::fileBytes(layout_), layoutBytes);
        EXPECT_EQ(test::fileBytes(registry), registryBytes);
        EXPECT_EQ(test::fileBytes(settings), settingsBytes) << target.toStdString();
        auto work = terminaltool::openWorkDatabase(workdb_);
        EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM tblExport").toInt(), 4) << target.toStdString();
    }
    // The export itself still works.
    EXPECT_EQ(attexport(base("05/01/2024", "05/01/2024")).code, 0);
}

TEST_F(Attexport, BadCommandLinesAndFailures)
{
    for (const QStringList& args :
         {QStringList{}, base("05/01/2024", "32/01/2024"), base("2024-01-05", "05/01/2024"),
          base("05/01/2024", "05/01/2024") << "--unknown", base("05/01/2024", "05/01/2024") << "--ids",
          QStringList{"--workdb", workdb_, "--layout", layout_, "--from", "05/01/2024", "--to", "05/01/2024"}})
        EXPECT_EQ(attexport(args).code, 2) << args.join(' ').toStdString();
    QStringList missingDb = base("05/01/2024", "05/01/2024");
    missingDb[1] = dir_.filePath("none.db");
    ToolRun r = attexport(missingDb);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("none.db")) << r.err.toStdString();
    QStringList missingLayout = base("05/01/2024", "05/01/2024");
    missingLayout[3] = dir_.filePath("None.ini");
    r = attexport(missingLayout);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("None.ini")) << r.err.toStdString();
}
