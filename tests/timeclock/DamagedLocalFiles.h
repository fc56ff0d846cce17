#pragma once
// Clock files that neither the clock nor the updater may write into, made the same way on
// every run (seeded bytes), with what the check of the clock's file finds in each. Shared
// by the clock's start tests and the updater's run tests.

#include "platform/ProgramFolder.h"
#include "shared/db/LocalFileCheck.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace att::test {

// `size` bytes from a generator with a fixed seed: the same bytes on every machine.
inline QByteArray seededBytes(qsizetype size, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray out(size, '\0');
    for (char& c : out)
        c = char(gen() & 0xFF);
    return out;
}

// The clock's file from the delivered script with a few pending punches, its punch index
// (ix_tblTransaction_HumanID_Stamp, one page for so few rows) overwritten with seeded
// bytes: reads of the punch table still work, a punch cannot be written. The page's number.
inline int damagePunchIndex(const QString& path)
{
    db::createLocalFile(db::LocalFile::ClockDatabase, path);
    int page = 0, pageSize = 0;
    {
        auto conn = db::Connection::open(localFileConnection(path));
        for (int i = 0; i < 5; ++i)
            conn->exec("INSERT INTO tblTransaction VALUES ('GATE', ?, ?, 'IN', '0', '0')",
                       {QString("000%1").arg(i), QString("2569/03/05 08:0%1:00").arg(i)});
        page = conn->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'ix_tblTransaction_HumanID_Stamp'")
                   .toInt();
        pageSize = conn->scalar("PRAGMA page_size").toInt();
    }
    // The last connection has closed and written its log back into the file.
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_GT(page, 1);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(f.seek(qint64(page - 1) * pageSize));
    EXPECT_EQ(f.write(seededBytes(pageSize, 43)), pageSize);
    return page;
}

// A folder that is the program folder while it lives: the clock's file may be made there
// from the delivered script again and again, as in the clock's own folder.
class ClockFolder {
public:
    ClockFolder() { platform::setProgramFolder(dir_.path()); }
    ~ClockFolder() { platform::setProgramFolder({}); }
    ClockFolder(const ClockFolder&) = delete;
    ClockFolder& operator=(const ClockFolder&) = delete;
    QString localFile() const { return dir_.filePath(db::localFileName(db::LocalFile::ClockDatabase)); }

private:
    QTemporaryDir dir_;
};

// Puts a copy of a clock file made once from the delivered script at `path` (a copy is
// far quicker than running the script for every case).
inline void copyClockFileTemplate(const QString& path)
{
    static QTemporaryDir dir;
    static const QString made = [] {
        const QString file = dir.filePath(QStringLiteral("template.db"));
        db::createLocalFile(db::LocalFile::ClockDatabase, file);
        return file;
    }();
    // The connection that made it has closed and written its log back into the file.
    EXPECT_FALSE(QFileInfo::exists(made + "-wal"));
    EXPECT_TRUE(QFile::copy(made, path));
}

struct DamagedLocalFile {
    std::string name;
    db::LocalFileCheck::Problem problem;
    QString cause;  // what the message says of the file, after its name
    std::function<void(const QString& path)> make;
};

inline std::vector<DamagedLocalFile> damagedLocalFiles()
{
    using Problem = db::LocalFileCheck::Problem;
    return {
        {"zero bytes", Problem::TablesMissing, "is not the time clock's database: it holds none of the clock's tables",
         [](const QString& path) { putFile(path, {}); }},
        {"unrelated SQLite file", Problem::TablesMissing,
         "is not the time clock's database: it holds none of the clock's tables",
         [](const QString& path) {
             putFile(path, {});
             auto conn = db::Connection::open(localFileConnection(path));
             conn->exec("CREATE TABLE Notes (Line TEXT)");
             conn->exec("INSERT INTO Notes VALUES ('shopping')");
         }},
        {"no punch table", Problem::TablesMissing, "is not the time clock's database: it has no table tblTransaction",
         [](const QString& path) {
             db::createLocalFile(db::LocalFile::ClockDatabase, path);
             db::Connection::open(localFileConnection(path))->exec("DROP TABLE tblTransaction");
         }},
        {"a column missing", Problem::TablesMissing, "is not the time clock's database: it has no column Employee.UseKeys",
         [](const QString& path) {
             db::createLocalFile(db::LocalFile::ClockDatabase, path);
             db::Connection::open(localFileConnection(path))->exec("ALTER TABLE Employee DROP COLUMN UseKeys");
         }},
        {"random bytes", Problem::NotDatabase, "is not an SQLite database (file is not a database (26))",
         [](const QString& path) { putFile(path, seededBytes(8192, 7)); }},
        {"damaged punch index", Problem::Damaged, "is damaged (SQLite's check: Page 3: btreeInitPage() returns error code 11)",
         [](const QString& path) { EXPECT_EQ(damagePunchIndex(path), 3); }},
        {"missing", Problem::Missing, "does not exist", [](const QString&) {}},
        // A file whose header asks for a newer SQLite to write it (file format write
        // version 3): SQLite reads it and writes nothing, whoever runs the program.
        {"written by a newer SQLite", Problem::CannotWrite,
         "cannot be written (attempt to write a readonly database (8))",
         [](const QString& path) {
             copyClockFileTemplate(path);
             QFile f(path);
             EXPECT_TRUE(f.open(QIODevice::ReadWrite));
             EXPECT_TRUE(f.seek(18));
             EXPECT_EQ(f.write("\x03", 1), 1);
         }},
    };
}

// The tables of the clock's file and the columns of each that the clock or the updater
// reads or writes, written out here rather than taken from the check's own list, so that
// a part the check stops asking for is caught by the cases below.
inline const std::vector<std::pair<QString, QStringList>>& usedClockParts()
{
    static const std::vector<std::pair<QString, QStringList>> parts{
        {"tblTransaction", {"TerminalID", "HumanID", "StampDateTime", "StampStat", "Process", "Upload"}},
        {"Employee",
         {"HumanID", "InidialTH", "Name", "PosID", "PathPicture", "StampID", "TypeWorkID", "InidialEN", "NameEN",
          "Address", "Country", "Post", "Tel", "NumPeople", "BirthDay", "Blood", "WorkStatus", "WorkStart", "UseKeys"}},
        {"nPosition", {"PosID", "PositionName", "PosPeriod", "DepartmentName", "pComment", "WorkID"}},
        {"tbl_Userimage", {"HumanID", "USR_Image", "Image_Size"}},
        {"DataFinger", {"HumanID", "FingerTypeName", "DataFinger", "Last_Update"}},
        {"Finger_Update", {"Last_Update"}},
    };
    return parts;
}

// Clock files from the delivered script that lack one of the parts the programs use:
// each table left out in turn, and each of its columns (the table made again without it).
inline std::vector<DamagedLocalFile> clockFilesWithAPartLeftOut()
{
    using Problem = db::LocalFileCheck::Problem;
    std::vector<DamagedLocalFile> out;
    for (const auto& [table, columns] : usedClockParts()) {
        out.push_back({"no table " + table.toStdString(), Problem::TablesMissing,
                       "is not the time clock's database: it has no table " + table, [table](const QString& path) {
                           copyClockFileTemplate(path);
                           db::Connection::open(localFileConnection(path))->exec("DROP TABLE " + table);
                       }});
        for (const QString& column : columns)
            out.push_back({"no column " + (table + '.' + column).toStdString(), Problem::TablesMissing,
                           "is not the time clock's database: it has no column " + table + '.' + column,
                           [table, column](const QString& path) {
                               copyClockFileTemplate(path);
                               auto conn = db::Connection::open(localFileConnection(path));
                               QStringList kept;
                               for (const db::Row& c : conn->rows("PRAGMA table_info(" + table + ")"))
                                   if (c.value(1).toString() != column)
                                       kept << c.value(1).toString();
                               // A table keeps at least one column.
                               conn->exec("CREATE TABLE Rebuilt AS SELECT "
                                          + (kept.isEmpty() ? QStringLiteral("NULL AS Other") : kept.join(", "))
                                          + " FROM " + table);
                               conn->exec("DROP TABLE " + table);
                               conn->exec("ALTER TABLE Rebuilt RENAME TO " + table);
                           }});
    }
    return out;
}

// Makes the case's file at `path` in place of any earlier one; its bytes (nullopt for none).
inline std::optional<QByteArray> remake(const DamagedLocalFile& c, const QString& path)
{
    QFile::remove(path);
    c.make(path);
    return fileBytes(path);
}

// The start of the message naming the file of a case: "The file" for a file that is not
// the clock's, "The database file" for the others.
inline QString namedFile(const DamagedLocalFile& c, const QString& path)
{
    const bool notClocks = c.problem == db::LocalFileCheck::Problem::TablesMissing
                           || c.problem == db::LocalFileCheck::Problem::NotDatabase;
    return (notClocks ? QStringLiteral("The file \"") : QStringLiteral("The database file \"")) + path
           + QStringLiteral("\" ") + c.cause;
}

}  // namespace att::test
