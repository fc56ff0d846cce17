// What every command-line tool tells a user before it touches any data: its usage text,
// and the refusal of a password on the command line.

#include "export/ExportLayout.h"
#include "terminaltool/ToolConnections.h"
#include "tests/support/TestDb.h"
#include "tests/terminaltool/ToolFixture.h"
#include "tests/tools/ToolRun.h"
#include "tools/common/ToolConnection.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using att::test::runTool;
using att::test::ToolRun;

namespace {

// The environment of a session without a runtime folder (a cron job, a plain ssh login).
QProcessEnvironment withoutRuntimeFolder()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    return env;
}

// A command line refused before anything is touched: status 2, `says` after the tool's
// name on the first line of standard error and the usage after it, nothing on standard
// output, nothing made in `folder`.
void expectRefused(const char* program, const QStringList& args, const QString& says, const QString& folder)
{
    const QString name = QFileInfo(program).fileName();
    SCOPED_TRACE((name + ' ' + args.join(' ')).toStdString());
    const ToolRun r = runTool(program, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.section('\n', 0, 0), name + ": " + says) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("usage: ")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(QDir(folder).isEmpty()) << "a refused command line made a file";
}

}  // namespace

// Without arguments each tool explains itself: what it does, the files it reads, the
// settings it uses and its exit codes, with nothing of Qt's own before it.
TEST(ToolUsage, EachToolExplainsItself)
{
    struct Case {
        const char* program;
        QStringList mentions;
    } cases[] = {
        {ATT_ATTIMPORT, {"code page 874", "HumanID;TerminalID;date;time;status", "64 MB", "stored connection settings",
                         "Exit status", "3 done, but"}},
        {ATT_ATTPROCESS, {"multi ", "one-ot ", "two ", "--calendar:", "Horvane\\Calendar", "stored connection settings",
                          "Exit status", "does not know"}},
        {ATT_ATTREPORT, {"--type  0  รายงานสรุปผลการทำงาน", "--type 12", "--special 1", "position names",
                         "stored connection settings", "Exit status", "does not know"}},
        {ATT_ATTLOG, {"LOGFILE", "16-byte records", "67108865 bytes", "1900-2100", "regular file", "Exit status",
                      "3 converted, but"}},
        {ATT_ATTEXPORT, {"LAYOUTFILE", "[QIVDataView] Rows=N", "TextMatrix", "code page 874", "Exit status",
                         "--ids names"}},
        {ATT_ATTDB, {"attdb workdb FILE", "stored connection settings", "Exit status"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const ToolRun r = runTool(c.program, {}, withoutRuntimeFolder());
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("usage: ")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("QStandardPaths")) << r.err.toStdString();
        for (const QString& m : c.mentions)
            EXPECT_TRUE(r.err.contains(m)) << m.toStdString() << "\n" << r.err.toStdString();
    }
}

// A password is found wherever the driver would find one: any PWD or PASSWORD key, in
// any case, with blanks around it, its value in braces, given once or again.
TEST(ToolConnection, PasswordIsFoundAsTheDriverReadsTheString)
{
    struct Case {
        const char* connect;
        bool password;
    } cases[] = {
        {"Driver=SQLite3;Database=/tmp/a.db", false},
        {"Driver=SQLite3;Database=/tmp/a.db;PWD=", false},
        {"Driver=SQLite3;Database=/tmp/a.db;PWD={}", false},
        {"Driver=SQLite3;Database=/tmp/a.db;PWD=  ;UID=me", false},
        {"Driver=X;PWD=secret", true},
        {"Driver=X;PWD=;PWD=secret", true},
        {"Driver=X;PWD={};Password=secret", true},
        {"Driver=X; pwd = secret", true},
        {"Driver=X;  PassWord=secret;UID=me", true},
        {"Driver=X;PWD={se;cr}}et}", true},
        {"pwd=secret", true},
        {";;PWD=secret", true},
        // A brace that is never closed: a driver may well read the key after it.
        {"Driver=X;Server={db;PWD=secret", true},
        // A key that a driver without braces would read.
        {"Driver=X;Server={db;PWD=secret}", true},
        {"Driver=X;UID=pwd;Database=PASSWORD", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(att::tools::holdsPassword(c.connect), c.password) << c.connect;
}

TEST(ToolConnection, EveryToolRefusesAPasswordOnTheCommandLine)
{
    const QString connect = "Driver=SQLite3;Database=/nonexistent/a.db;PWD=;PWD=secret";
    const QStringList period{"--from", "02/01/2023", "--to", "02/01/2023"};
    struct Case {
        const char* program;
        QStringList args;
    } cases[] = {
        {ATT_ATTIMPORT, {"--connect", connect, "/nonexistent/punches.txt"}},
        {ATT_ATTPROCESS, QStringList{"--connect", connect, "--mode", "multi"} + period},
        {ATT_ATTREPORT, QStringList{"--connect", connect, "--type", "0"} + period},
        {ATT_ATTDB, {"init", "--connect", connect}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const ToolRun r = runTool(c.program, c.args);
        EXPECT_EQ(r.status, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("a password on the command line is visible")) << r.err.toStdString();
    }
}

// A command line a tool does not take ends it with status 2 and a message that names what
// it did not take, before it touches any data.
TEST(ToolUsage, AWrongCommandLineIsNamed)
{
    QTemporaryDir dir;
    const QString connect = "Driver=SQLite3;Database=" + dir.filePath("absent.db");
    const QStringList period{"--from", "02/01/2023", "--to", "02/01/2023"};
    const QStringList process = QStringList{"--connect", connect, "--mode", "multi"} + period;
    const QStringList exportArgs{"--workdb", dir.filePath("w.db"), "--layout", dir.filePath("l.ini"), "--out",
                                 dir.filePath("out.txt")};
    struct Case {
        const char* program;
        QStringList args;
        const char* says;
    } cases[] = {
        {ATT_ATTPROCESS, process + QStringList{"--from", "03/01/2023"}, "attprocess: --from is given more than once"},
        {ATT_ATTPROCESS, process + QStringList{"--to", "03/01/2023"}, "attprocess: --to is given more than once"},
        {ATT_ATTPROCESS, process + QStringList{"--mode", "two"}, "attprocess: --mode is given more than once"},
        {ATT_ATTPROCESS, process + QStringList{"--calendar", "buddhist", "--calendar", "christian"},
         "attprocess: --calendar is given more than once"},
        {ATT_ATTPROCESS, process + QStringList{"--frob", "1"}, "attprocess: \"--frob\" is not understood"},
        {ATT_ATTIMPORT, {"--connect", connect, "--frob", "punches.txt"}, "attimport: \"--frob\" is not understood"},
        {ATT_ATTIMPORT, {"--connect", connect, "punches.txt", "--frob"}, "attimport: \"--frob\" is not understood"},
        {ATT_ATTIMPORT, {"--connect", connect, "a.txt", "b.txt"}, "attimport: give one FILE"},
        {ATT_ATTLOG, {"--workdb", dir.filePath("w.db"), "--frob", "log.bin"}, "attlog: \"--frob\" is not understood"},
        {ATT_ATTLOG, {"--frob", "--workdb", dir.filePath("w.db"), "log.bin"}, "attlog: \"--frob\" is not understood"},
        {ATT_ATTEXPORT, exportArgs + period + QStringList{"--frob"}, "attexport: \"--frob\" is not understood"},
        {ATT_ATTEXPORT, exportArgs + period + QStringList{"--to", "03/01/2023"},
         "attexport: --to is given more than once"},
        {ATT_ATTREPORT, QStringList{"--connect", connect, "--type", "0"} + period + QStringList{"--from", "03/01/2023"},
         "attreport: --from is given more than once"},
        {ATT_ATTREPORT, QStringList{"--connect", connect, "--type", "0", "--pdf", "a.pdf", "--pdf", "b.pdf"} + period,
         "attreport: --pdf is given more than once"},
        {ATT_ATTDB, {"frob"}, "attdb: \"frob\" is not understood"},
        {ATT_ATTDB, {"frob", "--connect", connect}, "attdb: \"frob\" is not understood"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = runTool(c.program, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith(QString(c.says) + "\n")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("usage: ")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "a refused command line made a file";
}

// An option that takes a value refuses an empty one, one that is another option, and
// none at all, naming the option, with exit status 2, before anything is opened or made.
TEST(ToolUsage, AnOptionsValueIsNeitherEmptyNorAnotherOption)
{
    QTemporaryDir dir;
    const QString connect = "Driver=SQLite3;Database=" + dir.filePath("absent.db");
    const QStringList report{"--connect", connect};
    const QStringList process{"--connect", connect};
    struct Tool {
        const char* program;
        QStringList before;  // the command line up to the option
        QStringList options;
    } tools[] = {
        {ATT_ATTREPORT, report,
         {"--type", "--special", "--from", "--to", "--year", "--pdf", "--calendar", "--departments", "--positions",
          "--employees"}},
        {ATT_ATTPROCESS, process, {"--from", "--to", "--mode", "--calendar", "--departments", "--positions", "--employees"}},
        {ATT_ATTREPORT, {"--type", "0"}, {"--connect", "--connect-file"}},
        {ATT_ATTPROCESS, {"--mode", "multi"}, {"--connect", "--connect-file"}},
        {ATT_ATTIMPORT, {}, {"--connect", "--connect-file"}},
        {ATT_ATTDB, {"init"}, {"--connect", "--connect-file"}},
        {ATT_ATTDB, {"demo", "--connect", connect}, {"--today-file"}},
        {ATT_ATTEXPORT, {}, {"--workdb", "--layout", "--from", "--to", "--out", "--ids"}},
    };
    for (const Tool& t : tools)
        for (const QString& option : t.options) {
            // The other option given as the value: one the tool knows.
            const QString other = option == "--calendar" ? "--pdf" : "--calendar";
            expectRefused(t.program, t.before + QStringList{option, ""}, option + " needs a value", dir.path());
            expectRefused(t.program, t.before + QStringList{option, other, "christian"}, option + " needs a value",
                          dir.path());
            expectRefused(t.program, t.before + QStringList{option, other}, option + " needs a value", dir.path());
            expectRefused(t.program, t.before + QStringList{option}, option + " needs a value", dir.path());
        }
}

// On a database that would give a report, "--pdf --calendar" writes no PDF named
// "--calendar" into the current folder, and "--pdf ''" is no report without its PDF.
TEST(ToolUsage, APdfIsNeverNamedAfterAnOption)
{
    att::test::TestDb db(att::test::Backend::SQLite);
    const ToolRun demo = runTool(ATT_ATTDB, {"demo", "--connect-file", db.connectFile()});
    ASSERT_EQ(demo.status, 0) << demo.err.toStdString();
    QTemporaryDir here;
    const QStringList report{"--connect-file", db.connectFile(), "--type", "0", "--from", "01/01/2020", "--to",
                             "02/01/2020"};
    for (const QStringList& pdf : {QStringList{"--pdf", "--calendar"}, QStringList{"--pdf", ""},
                                   QStringList{"--pdf", "--calendar", "buddhist"}}) {
        SCOPED_TRACE(pdf.join(' ').toStdString());
        QProcess p;
        p.setWorkingDirectory(here.path());
        p.start(ATT_ATTREPORT, report + pdf);
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(err.startsWith("attreport: --pdf needs a value\n")) << err.toStdString();
        EXPECT_TRUE(QDir(here.path()).isEmpty()) << "a PDF was written";
    }
    // The same command line with a file name writes it there.
    QProcess p;
    p.setWorkingDirectory(here.path());
    p.start(ATT_ATTREPORT, report + QStringList{"--pdf", "report.pdf"});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(here.filePath("report.pdf")));
}

// A date that names no day, a period whose first day comes after its last, and a year
// that cannot be read are named on the first line of standard error with exit status 2,
// and nothing is written. attexport has a work database with punches in every period
// asked for and a layout that makes lines, so that a command line it took would write
// its file; the other tools have a database that does not exist, so that a command line
// they took would fail with status 1.
TEST(ToolUsage, DatesAndYearsItCannotTakeAreNamed)
{
    QTemporaryDir dir, outDir;
    const QString workdb = att::test::makeWorkDatabase(dir.path());
    att::terminaltool::openWorkDatabase(workdb)->exec(
        "INSERT INTO tblExport VALUES ('123','1','0','2023/01/02','08:30:15','1'),"
        "('123','1','0','2023/01/03','17:00:00','2'),('123','1','0','2023/03/01','08:00:00','1')");
    att::exports::ExportLayout l;
    l.fields = {{"UID", "12", 1, "0"}, {"Space", "1", 0, " "}, {"Date", "10", 0, " "}};
    const QString layout = dir.filePath("Payroll.ini");
    ASSERT_TRUE(att::exports::writeLayout(l, 0, 1, false, layout));
    const QString out = outDir.filePath("out.txt");
    const auto exportArgs = [&](const char* from, const char* to) {
        return QStringList{"--workdb", workdb, "--layout", layout, "--from", from, "--to", to, "--out", out};
    };
    const QString connect = "Driver=SQLite3;Database=" + dir.filePath("absent.db");
    const auto report = [&](const QStringList& rest) {
        return QStringList{"--connect", connect, "--pdf", outDir.filePath("r.pdf")} + rest;
    };
    const auto process = [&](const char* from, const char* to) {
        return QStringList{"--connect", connect, "--mode", "multi", "--from", from, "--to", to};
    };
    const QString years = "the year must be 1958-2499 (Christian) or 2501-3042 (Buddhist); 2500 and other years "
                          "are refused";
    struct Case {
        const char* program;
        QStringList args;
        QString says;
    } cases[] = {
        {ATT_ATTEXPORT, exportArgs("29/02/2023", "01/03/2023"), "--from \"29/02/2023\" is not a date DD/MM/YYYY"},
        {ATT_ATTEXPORT, exportArgs("02/01/2023", "31/04/2023"), "--to \"31/04/2023\" is not a date DD/MM/YYYY"},
        {ATT_ATTEXPORT, exportArgs("2023-01-02", "03/01/2023"), "--from \"2023-01-02\" is not a date DD/MM/YYYY"},
        {ATT_ATTEXPORT, exportArgs("03/01/2023", "02/01/2023"), "the first day (--from) is after the last day (--to)"},
        {ATT_ATTEXPORT, exportArgs("01/03/2023", "02/01/2023"), "the first day (--from) is after the last day (--to)"},
        {ATT_ATTEXPORT, exportArgs("02/01/2023", "03/01/2023").mid(0, 8),
         "--workdb, --layout, --from, --to and --out are needed"},
        {ATT_ATTREPORT, report({"--type", "3", "--year", "99999999999"}), "--year \"99999999999\": " + years},
        {ATT_ATTREPORT, report({"--type", "3", "--year", "2024x"}), "--year \"2024x\" is not a year YYYY"},
        {ATT_ATTREPORT, report({"--type", "3", "--year", "-2024"}), "--year \"-2024\" is not a year YYYY"},
        {ATT_ATTREPORT, report({"--type", "3"}), "--year YYYY is needed for this type"},
        {ATT_ATTREPORT, report({"--type", "0", "--from", "29/02/2023", "--to", "01/03/2023"}),
         "--from \"29/02/2023\" is not a date DD/MM/YYYY"},
        {ATT_ATTREPORT, report({"--type", "0", "--from", "01/03/2023", "--to", "31/12/2500"}),
         "--to \"31/12/2500\": " + years},
        {ATT_ATTPROCESS, process("29/02/2023", "01/03/2023"), "--from \"29/02/2023\" is not a date DD/MM/YYYY"},
        {ATT_ATTPROCESS, process("02/01/2023", "3/1/23"), "--to \"3/1/23\" is not a date DD/MM/YYYY"},
    };
    for (const Case& c : cases)
        expectRefused(c.program, c.args, c.says, outDir.path());
    // The same work database and layout write the file when the period is right.
    const ToolRun done = runTool(ATT_ATTEXPORT, exportArgs("02/01/2023", "03/01/2023"));
    EXPECT_EQ(done.status, 0) << done.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));
}

// Each option of each tool given twice, and an option or a word that a command does not
// take, is named on the first line of standard error with exit status 2; nothing is made,
// not even the files the command line names. The connection string names a database that
// does not exist, so a command line that were taken would fail with status 1.
TEST(ToolUsage, EachRepeatedOrUnknownOptionIsNamed)
{
    QTemporaryDir dir;
    const QString connect = "Driver=SQLite3;Database=" + dir.filePath("absent.db");
    const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt"), workdb = dir.filePath("w.db");
    const QStringList period{"--from", "02/01/2023", "--to", "02/01/2023"};
    const QStringList process = QStringList{"--connect", connect, "--mode", "multi"} + period;
    const QStringList report = QStringList{"--connect", connect, "--type", "0"} + period;
    const QStringList exportArgs = QStringList{"--workdb", workdb, "--layout", dir.filePath("l.ini"), "--out", a} + period;
    struct Case {
        const char* program;
        QStringList args;
        QString says;
    } cases[] = {
        {ATT_ATTDB, {"demo", "--connect", connect, "--today-file", a, "--today-file", b},
         "--today-file is given more than once"},
        {ATT_ATTDB, {"demo", "--today-file", a, "--today-file", b}, "--today-file is given more than once"},
        {ATT_ATTDB, {"demo", "--connect", connect, "--today-file"}, "--today-file needs a value"},
        {ATT_ATTDB, {"demo", "--connect", connect, "--frob", a}, "\"--frob\" is not understood"},
        {ATT_ATTDB, {"demo", "--connect", connect, a}, "\"" + a + "\" is not understood"},
        {ATT_ATTDB, {"init", "--bogus"}, "\"--bogus\" is not understood"},
        {ATT_ATTDB, {"init", "--connect", connect, "--today-file", a}, "\"--today-file\" is not understood"},
        {ATT_ATTDB, {"init", "--connect", connect, "--connect", connect}, "--connect is given more than once"},
        {ATT_ATTDB, {"init", "--connect-file", a, "--connect-file", b}, "--connect-file is given more than once"},
        {ATT_ATTDB, {"configure", "--connect", connect, "--unless-elsewhere", "--unless-elsewhere"},
         "--unless-elsewhere is given more than once"},
        {ATT_ATTDB, {"configure", "--connect", connect, "--bogus"}, "\"--bogus\" is not understood"},
        {ATT_ATTDB, {"passwd", "--connect", connect, "--bogus", "clerk", "2", "RW"}, "\"--bogus\" is not understood"},
        {ATT_ATTDB, {"passwd", "--connect", connect, "clerk", "2", "RW", "again"}, "\"again\" is not understood"},
        {ATT_ATTDB, {"localdb", "--force", a}, "\"--force\" is not understood"},
        {ATT_ATTDB, {"workdb", a, "--force"}, "\"--force\" is not understood"},
        {ATT_ATTDB, {"workdb", "--connect", connect, a}, "\"--connect\" is not understood"},
        {ATT_ATTDB, {"localdb", a, b}, "\"" + b + "\" is not understood"},
        {ATT_ATTEXPORT, exportArgs + QStringList{"--processed", "--processed"}, "--processed is given more than once"},
        {ATT_ATTEXPORT, exportArgs + QStringList{"--ids", "1", "--ids", "2"}, "--ids is given more than once"},
        {ATT_ATTEXPORT, exportArgs + QStringList{"--workdb", workdb}, "--workdb is given more than once"},
        {ATT_ATTEXPORT, exportArgs + QStringList{"--layout", dir.filePath("l.ini")}, "--layout is given more than once"},
        {ATT_ATTEXPORT, exportArgs + QStringList{"--out", b}, "--out is given more than once"},
        {ATT_ATTEXPORT, exportArgs + QStringList{"--from", "01/01/2023"}, "--from is given more than once"},
        {ATT_ATTEXPORT, exportArgs + QStringList{"--ids"}, "--ids needs a value"},
        {ATT_ATTEXPORT, exportArgs + QStringList{"--processed=1"}, "\"--processed=1\" is not understood"},
        {ATT_ATTLOG, {"--workdb", workdb, "--workdb", workdb}, "--workdb is given more than once"},
        {ATT_ATTLOG, {"--workdb", workdb, "log.bin", "--workdb"}, "--workdb is given more than once"},
        {ATT_ATTIMPORT, {"--connect", connect, "--connect", connect, a}, "--connect is given more than once"},
        {ATT_ATTIMPORT, {"--connect", connect, "--connect-file", a, b}, "give one of --connect and --connect-file, once"},
        {ATT_ATTPROCESS, process + QStringList{"--all", "--all"}, "--all is given more than once"},
        {ATT_ATTPROCESS, process + QStringList{"--employees", "E1", "--employees", "E2"},
         "--employees is given more than once"},
        {ATT_ATTPROCESS, process + QStringList{"--connect", connect}, "--connect is given more than once"},
        {ATT_ATTREPORT, report + QStringList{"--type", "0"}, "--type is given more than once"},
        {ATT_ATTREPORT, report + QStringList{"--calendar", "buddhist", "--calendar", "buddhist"},
         "--calendar is given more than once"},
        {ATT_ATTREPORT, report + QStringList{"--departments", "A", "--departments", "B"},
         "--departments is given more than once"},
        {ATT_ATTREPORT, report + QStringList{"--year", "2024", "--year", "2024"}, "--year is given more than once"},
        {ATT_ATTREPORT, report + QStringList{"--bogus", "1"}, "\"--bogus\" is not understood"},
    };
    for (const Case& c : cases)
        expectRefused(c.program, c.args, c.says, dir.path());
}

