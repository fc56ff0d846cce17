// Outputs of every tool against the attendance database by all its names: the one the
// stored settings name (which the tool need not open), the one a tool connects to through
// a second name, the files SQLite keeps beside each, the file the connection string comes
// from, the registry's lock and an unrelated database. Each run ends with exit 1 and the
// target's name, every one of those files stays byte for byte, and the databases still
// open with their rows. And where the last step of a write fails, the caller says so.

#include "export/ExportLayout.h"
#include "export/TextExport.h"
#include "platform/OdbcSources.h"
#include "platform/OutputFileSteps.h"
#include "platform/PrivateFile.h"
#include "reports/ReportDocument.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/RegEdit.h"
#include "terminaltool/ToolConnections.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/TestDb.h"
#include "tests/tools/ToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

using namespace att;

namespace {

enum class Tool { Attexport, Attreport, DemoTodayFile, Localdb, Workdb };

std::string toolName(Tool t)
{
    switch (t) {
    case Tool::Attexport: return "attexport";
    case Tool::Attreport: return "attreport";
    case Tool::DemoTodayFile: return "attdbDemo";
    case Tool::Localdb: return "attdbLocaldb";
    case Tool::Workdb: return "attdbWorkdb";
    }
    return {};
}

bool hardLink(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString sqliteString(const QString& file)
{
    return db::buildConnectionString({{"Driver", "SQLite3"}, {"Database", file}});
}

// A provisioned attendance database with `punches` punches; no connection stays open.
void makeAttendance(const QString& file, int punches)
{
    ASSERT_TRUE(platform::createPrivateFile(file, {}));
    auto conn = db::Connection::open(sqliteString(file));
    db::provision(*conn);
    for (int i = 0; i < punches; ++i)
        conn->exec("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, Upload) "
                   "VALUES ('1', ?, '2567/01/05 08:00:00', 'IN', '0', '0')",
                   {QString("E%1").arg(i)});
}

int punchesIn(const QString& file)
{
    auto conn = db::Connection::open(sqliteString(file));
    return conn->scalar("SELECT COUNT(*) FROM tblTransaction").toInt();
}

QString writeConnectFile(const QString& file, const QString& connect)
{
    EXPECT_TRUE(platform::createPrivateFile(file, connect.toUtf8() + "\n"));
    return file;
}

// What is at a path: its kind and, for a regular file, its bytes.
std::pair<mode_t, std::optional<QByteArray>> stateOf(const QString& path)
{
    return {test::fileKind(path), test::fileBytes(path)};
}

// The names in a folder, hidden ones included, as one line.
std::string filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden).join(' ').toStdString();
}

class ProtectedTargets : public ::testing::TestWithParam<Tool> {
protected:
    void SetUp() override
    {
        makeAttendance(stored_, 3);
        makeAttendance(other_, 2);
        makeAttendance(demo_, 0);
        makeAttendance(unrelated_, 1);
        ASSERT_TRUE(hardLink(other_, otherHard_));
        writeConnectFile(otherConnect_, sqliteString(otherHard_));
        writeConnectFile(demoConnect_, sqliteString(demo_));
        ASSERT_TRUE(hardLink(stored_, path("hard.db")));
        ASSERT_TRUE(QFile::link(stored_, path("soft.db")));
        ASSERT_TRUE(QFile::link(stored_ + "-shm", path("soft-shm")));

        workdb_ = test::createLocalFile(db::LocalFile::TerminalWorkDatabase, path("work"));
        terminaltool::openWorkDatabase(workdb_)->exec("INSERT INTO tblExport VALUES ('123','1','0','2024/01/05','08:30:15','1')");
        exports::ExportLayout l;
        l.fields = {{"UID", "12", 1, "0"}, {"Date", "10", 0, " "}, {"Time", "5", 0, " "}};
        ASSERT_TRUE(exports::writeLayout(l, 1, 2, false, layout_));
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // The stored settings name `file` by driver and file, or through a data source.
    void storeSettings(const QString& file, bool byDataSource) const
    {
        const QString key = settings::kMesqinKey + "\\";
        if (byDataSource) {
            ASSERT_TRUE(platform::writeDataSource(platform::DsnScope::User, "AttStored", "SQLite3", {{"Database", file}}));
        }
        settings::RegWritePath(key + "DSN", byDataSource ? "AttStored" : "(None)");
        settings::RegWritePath(key + "Driver", byDataSource ? "" : "SQLite3");
        settings::RegWritePath(key + "Database", byDataSource ? "" : file);
        settings::RegWritePath(key + "Server", "");
    }

    test::ToolRun run(Tool tool, const QString& target) const
    {
        switch (tool) {
        case Tool::Attexport:
            return test::runTool(ATT_ATTEXPORT, {"--workdb", workdb_, "--layout", layout_, "--from", "05/01/2024", "--to",
                                                 "05/01/2024", "--out", target});
        case Tool::Attreport:
            return test::runTool(ATT_ATTREPORT,
                                 {"--connect-file", otherConnect_, "--type", "3", "--year", "2024", "--pdf", target});
        case Tool::DemoTodayFile:
            return test::runTool(ATT_ATTDB, {"demo", "--connect-file", demoConnect_, "--today-file", target});
        case Tool::Localdb: return test::runTool(ATT_ATTDB, {"localdb", target});
        case Tool::Workdb: return test::runTool(ATT_ATTDB, {"workdb", target});
        }
        return {};
    }

    // The file this run of `tool` reads to connect, or the layout it reads.
    QString readByRun(Tool tool) const
    {
        switch (tool) {
        case Tool::Attexport: return layout_;
        case Tool::Attreport: return otherConnect_;
        case Tool::DemoTodayFile: return demoConnect_;
        case Tool::Localdb:
        case Tool::Workdb: return {};
        }
        return {};
    }

    QTemporaryDir dir_;
    const QString stored_ = path("attendance.db"), other_ = path("other.db"), otherHard_ = path("other-hard.db"),
                  demo_ = path("demo.db"), unrelated_ = path("unrelated.db"), otherConnect_ = path("other.connect"),
                  demoConnect_ = path("demo.connect"), layout_ = path("Payroll.ini");
    QString workdb_;
};

}  // namespace

TEST_P(ProtectedTargets, EveryNameOfADatabaseIsRefused)
{
    const Tool tool = GetParam();
    const QString registryLock = qEnvironmentVariable("ATT_REGISTRY") + ".lock";
    // A database the settings name before it is made is known by its path alone.
    const QString later = path("later.db");
    struct Case {
        const char* what;
        QString target;
        bool present = false;       // a file is there before the run (for a companion)
        bool byDataSource = false;  // the settings name the database through a data source
        QString named = {};         // the database the settings name, when not the stored one
    };
    const std::vector<Case> cases = {
        {"the stored database", stored_},
        {"its -wal", stored_ + "-wal"},
        {"its -wal, there", stored_ + "-wal", true},
        {"its -shm", stored_ + "-shm"},
        {"its -shm, there", stored_ + "-shm", true},
        {"its -journal", stored_ + "-journal"},
        {"its -journal, there", stored_ + "-journal", true},
        {"a hard link to it", path("hard.db")},
        {"the -wal of the hard link", path("hard.db-wal")},
        {"a symbolic link to it", path("soft.db")},
        {"a symbolic link to its -shm", path("soft-shm")},
        {"the stored database by data source", stored_, false, true},
        {"its -journal by data source", stored_ + "-journal", false, true},
        {"its -wal by data source, there", stored_ + "-wal", true, true},
        {"a stored database not made yet", later, false, false, later},
        {"its -wal", later + "-wal", false, false, later},
        {"its -shm by data source", later + "-shm", false, true, later},
        {"the -wal of the connected database's other name", other_ + "-wal"},
        {"the -shm of the connected database's other name", other_ + "-shm"},
        {"the registry's lock", registryLock},
        {"an unrelated database", unrelated_},
        {"its -wal", unrelated_ + "-wal"},
        {"its -wal, there", unrelated_ + "-wal", true},
    };
    // Files no tool run here writes; the test process holds none of them open.
    const QStringList watched = {stored_,
                                 stored_ + "-wal",
                                 stored_ + "-shm",
                                 stored_ + "-journal",
                                 unrelated_,
                                 unrelated_ + "-wal",
                                 registryLock,
                                 qEnvironmentVariable("ATT_REGISTRY"),
                                 otherConnect_,
                                 demoConnect_,
                                 layout_};
    std::vector<Case> all = cases;
    if (!readByRun(tool).isEmpty())
        all.push_back({"the file the run reads", readByRun(tool)});
    for (const Case& c : all) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.target.toStdString());
        storeSettings(c.named.isEmpty() ? stored_ : c.named, c.byDataSource);
        if (c.present)
            test::putFile(c.target, "kept beside the database");
        std::map<QString, std::pair<mode_t, std::optional<QByteArray>>> before;
        for (const QString& f : watched)
            before[f] = stateOf(f);
        const std::string listed = filesIn(dir_.path());

        const test::ToolRun r = run(tool, c.target);
        EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.target)) << r.err.toStdString();
        for (const QString& f : watched)
            EXPECT_EQ(stateOf(f), before[f]) << f.toStdString() << " changed";
        EXPECT_EQ(filesIn(dir_.path()), listed);

        if (c.present) {
            ASSERT_TRUE(QFile::remove(c.target));
        }
        EXPECT_EQ(punchesIn(stored_), 3);
        EXPECT_EQ(punchesIn(other_), 2);
        EXPECT_EQ(punchesIn(unrelated_), 1);
    }
    // Nothing was stored by the refused demo.
    EXPECT_EQ(db::Connection::open(sqliteString(demo_))->scalar("SELECT COUNT(*) FROM Employee").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tools, ProtectedTargets,
                         ::testing::Values(Tool::Attexport, Tool::Attreport, Tool::DemoTodayFile, Tool::Localdb,
                                           Tool::Workdb),
                         [](const ::testing::TestParamInfo<Tool>& p) { return toolName(p.param); });

namespace {

int failedError = 0;
ssize_t writeFails(int, const void*, size_t) { return errno = failedError, -1; }
int syncFails(int) { return errno = failedError, -1; }

}  // namespace

// A disk that reports an I/O error at the sync, or no space for the last bytes: the PDF
// and the text export say they failed, and the earlier file stays as it was.
TEST(WriteFailures, AreToldByTheirWriters)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.file");
    reports::ReportDocument doc;
    doc.caption = "report";
    doc.rows = {{"1"}};
    exports::ExportLayout layout;
    layout.fields = {{"UID", "12", 1, "0"}};
    exports::WorkRow row;
    row.HID = "1";
    row.wDate = "2024/01/05";
    row.wTime = "08:00:00";
    row.Status = "1";
    const std::vector<exports::WorkRow> rows{row};
    const std::vector<std::pair<const char*, std::function<std::optional<QString>()>>> writers = {
        {"PDF", [&]() -> std::optional<QString> {
             const reports::PdfResult r = reports::writeReportPdf(doc, target);
             return r.ok ? std::nullopt : std::optional<QString>(r.failure);
         }},
        {"text export", [&] { return exports::writeTextFile(target, exports::lineOrder(rows), layout, false); }},
    };
    const std::vector<std::pair<int, void (*)(platform::OutputFileSteps&)>> failures = {
        {EIO, [](platform::OutputFileSteps& s) { s.fsync = syncFails; }},
        {ENOSPC, [](platform::OutputFileSteps& s) { s.write = writeFails; }},
    };
    for (const auto& [name, write] : writers) {
        test::putFile(target, "earlier");
        ASSERT_FALSE(write()) << name << ": the writer works without a failure";
        for (const auto& [error, fail] : failures) {
            SCOPED_TRACE(std::string(name) + ": " + std::strerror(error));
            test::putFile(target, "earlier");
            const std::string listed = filesIn(dir.path());
            platform::OutputFileSteps steps = platform::systemOutputFileSteps();
            fail(steps);
            failedError = error;
            platform::setOutputFileSteps(steps);
            const auto why = write();
            platform::setOutputFileSteps(platform::systemOutputFileSteps());
            ASSERT_TRUE(why);
            EXPECT_TRUE(why->contains(target) && why->contains(QString::fromLocal8Bit(std::strerror(error))))
                << why->toStdString();
            EXPECT_EQ(test::fileBytes(target), QByteArray("earlier"));
            EXPECT_EQ(filesIn(dir.path()), listed);
        }
    }
}
