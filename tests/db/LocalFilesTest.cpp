// The programs' own SQLite files: the time clock's local database and the terminal tool's
// work database, made from their delivered scripts, by the library and by attdb.

#include "shared/db/Database.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <sys/stat.h>

using namespace att;
using att::db::LocalFile;

namespace {

// Returns the permission bits, including setuid, setgid and sticky, or -1 if stat fails; 0600
// means read and write for the owner only.
int fileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// An unreadable or missing file yields an empty array, the same as an empty file.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using Layout = std::map<QString, QStringList>;

// Maps each table to its columns in declared order; std::map visits the tables sorted by name.
const Layout kClockTables{
    {"tblTransaction", {"TerminalID", "HumanID", "StampDateTime", "StampStat", "Process", "Upload"}},
    {"tblStampStat", {"StampID", "StampTime", "StampStat"}},
    {"Employee", {"HumanID", "InidialTH", "Name", "PosID", "PathPicture", "StampID", "TypeWorkID", "InidialEN",
                  "NameEN", "Address", "Country", "Post", "Tel", "NumPeople", "BirthDay", "Blood", "WorkStatus",
                  "WorkStart", "UseKeys"}},
    {"nPosition", {"PosID", "PositionName", "PosPeriod", "DepartmentName", "pComment", "WorkID"}},
    {"tbl_Userimage", {"HumanID", "USR_Image", "Image_Size"}},
    {"DataFinger", {"HumanID", "FingerID", "FingerTypeName", "DataFinger", "Last_Update", "PRIO"}},
    {"Finger_Update", {"Last_Update"}},
};

const Layout kWorkTables{
    {"tblExport", {"HID", "FID", "GID", "wDate", "wTime", "Status"}},
    {"tblExport1", {"HID", "FID", "GID", "wDate", "wTime", "Status"}},
    {"tblTransaction", {"TerminalID", "HumanID", "StampDateTime", "StampStat", "Process", "Upload"}},
};

// Ties each local file to the name createLocalFile gives it, the attdb command that makes it, and
// its expected tables.
struct Kind {
    LocalFile which;
    const char* name;
    const char* command;
    const Layout* tables;
};
const Kind kKinds[] = {{LocalFile::ClockDatabase, "localdb.db", "localdb", &kClockTables},
                       {LocalFile::TerminalWorkDatabase, "dataexport.db", "workdb", &kWorkTables}};

}  // namespace

TEST(LocalFiles, MadeOnceWithTheirTablesInOrderAndNeverOverwritten)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        QTemporaryDir dir;
        // The file is created inside the given directory under the kind's fixed name.
        const QString path = test::createLocalFile(k.which, dir.path());
        EXPECT_EQ(path, dir.filePath(k.name));
        EXPECT_EQ(fileMode(path), 0600);

        {
            auto conn = db::Connection::open(test::localFileConnection(path));
            // A new file is left in WAL journal mode.
            EXPECT_EQ(conn->scalar("PRAGMA journal_mode").toString(), "wal");
            const QStringList tables = [&] {
                QStringList out;
                for (const auto& row : conn->rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
                    out << row[0].toString();
                return out;
            }();
            QStringList expected;
            // Columns are compared table by table in their order, while table names are sorted on
            // both sides, so only the set of tables must match.
            for (const auto& [table, columns] : *k.tables) {
                expected << table;
                EXPECT_EQ(conn->columns(table), columns) << table.toStdString();
            }
            expected.sort();
            QStringList sorted = tables;
            sorted.sort();
            EXPECT_EQ(sorted, expected);
            // A row is inserted so the refused second creation below can be shown to leave it in
            // place.
            conn->exec("INSERT INTO tblTransaction VALUES (?, ?, ?, ?, ?, ?)",
                       {"PC1", "0001", "2569/03/05 07:04:09", "IN", "0", "0"});
        }

        // A second creation leaves the file and its rows as they are.
        const QByteArray before = contents(path);
        // A second creation throws, and the file's bytes and its one row stay as they were.
        EXPECT_THROW(test::createLocalFile(k.which, dir.path()), db::DbError);
        EXPECT_EQ(contents(path), before);
        auto again = db::Connection::open(test::localFileConnection(path));
        EXPECT_EQ(again->scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 1);
    }
}

TEST(LocalFiles, TemplatesAreBytesAndDownloadedPunchesAreStoredOnce)
{
    QTemporaryDir dir;
    auto clock = db::Connection::open(test::localFileConnection(test::createLocalFile(LocalFile::ClockDatabase, dir.path())));
    // The template holds NUL and 0xFF bytes, which a text round trip could alter; typeof confirms
    // they are stored as a blob.
    const QByteArray finger("\x00\x0a\xff\x00\x7f", 5);
    clock->exec("INSERT INTO DataFinger (HumanID, FingerTypeName, DataFinger, Last_Update) VALUES (?, ?, ?, ?)",
                {"0001", "Right thumb", finger, "2026-03-05 07:04:09"});
    EXPECT_EQ(clock->scalar("SELECT typeof(DataFinger) FROM DataFinger").toString(), "blob");
    EXPECT_EQ(clock->scalar("SELECT DataFinger FROM DataFinger").toByteArray(), finger);

    auto work = db::Connection::open(test::localFileConnection(test::createLocalFile(LocalFile::TerminalWorkDatabase, dir.path())));
    const QVariantList punch{"123456", "1", "0", "2026/03/05", "07:04:09", "1"};
    const QString insertExport = "INSERT INTO tblExport VALUES (?, ?, ?, ?, ?, ?)";
    work->exec(insertExport, punch);
    // tblExport refuses a row equal to an existing one in all six values.
    EXPECT_THROW(work->exec(insertExport, punch), db::DbError);
    QVariantList otherStatus = punch;
    otherStatus[5] = "2";
    work->exec(insertExport, otherStatus);  // any one of the six values makes another punch
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM tblExport").toInt(), 2);

    // The work table takes the same punch twice.
    work->exec("INSERT INTO tblExport1 VALUES (?, ?, ?, ?, ?, ?)", punch);
    // tblExport1 takes the identical punch again, so it ends with two rows.
    work->exec("INSERT INTO tblExport1 VALUES (?, ?, ?, ?, ?, ?)", punch);
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM tblExport1").toInt(), 2);
}

TEST(LocalFiles, AttdbCreatesEachFileOnceAndRefusesTheSecondTime)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.command);
        QTemporaryDir dir;
        // The file name contains spaces, so the tool must receive it as one argument.
        const QString path = dir.filePath(QStringLiteral("sub dir ") + k.name);
        QProcess first;
        first.start(QStringLiteral(ATT_ATTDB), {k.command, path});
        // Each run may take up to 60 s before the test gives up.
        ASSERT_TRUE(first.waitForFinished(60000));
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
        EXPECT_EQ(fileMode(path), 0600);
        auto conn = db::Connection::open(test::localFileConnection(path));
        // One table's columns are checked as a sample of the layout the tool built.
        EXPECT_EQ(conn->columns(k.which == LocalFile::ClockDatabase ? "DataFinger" : "tblExport"),
                  k.tables->at(k.which == LocalFile::ClockDatabase ? "DataFinger" : "tblExport"));
        // The connection is closed before the bytes are taken and the tool runs again.
        conn.reset();

        const QByteArray before = contents(path);
        QProcess second;
        second.start(QStringLiteral(ATT_ATTDB), {k.command, path});
        ASSERT_TRUE(second.waitForFinished(60000));
        // A second run fails with exit code 1, says "exists already" on stderr and changes no
        // bytes.
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_TRUE(second.readAllStandardError().contains("exists already"));
        EXPECT_EQ(contents(path), before);
    }
    // Without a file name the tool only shows how it is used.
    QProcess bare;
    bare.start(QStringLiteral(ATT_ATTDB), {"workdb"});
    ASSERT_TRUE(bare.waitForFinished(60000));
    // A command without a path ends with exit code 2.
    EXPECT_EQ(bare.exitCode(), 2);
}
