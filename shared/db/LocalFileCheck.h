#pragma once
// The check the time clock and its updater make of the clock's local database before
// either writes into it: the file is there, SQLite reads it as a database, it holds the
// tables and columns the two programs use, SQLite's quick check finds no damage, and
// SQLite can write it (the file and its folder, where SQLite keeps its log beside it).
// Everything is asked through an SQLite connection; the file itself is never opened here.

#include "shared/db/Database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace att::db {

struct TableColumns {
    QString table;
    QStringList columns;
};

// The tables of the clock's local database with the columns of each that the clock or
// the updater reads or writes, in the order of the delivered script. tblStampStat is not
// among them: only the dormant central look-up reads it, and the clock starts without it.
const std::vector<TableColumns>& clockFileTables();
// The columns of one of those tables, in order; empty for another table.
const QStringList& clockFileColumns(const QString& table);

// Whether the SQLite file `file` is a time clock's own database: the same file as one of
// `clockFiles` (device and inode, whatever path, data source or link names it), or a
// database holding the clock's tables, tblStampStat among them, and none of the attendance
// database's own tables (a copy of a clock's file). The content is asked through a
// connection that `open` makes, only when the file exists and is none of `clockFiles`; a
// file that does not open is not judged a clock's file.
bool isClockDatabase(const QString& file, const QStringList& clockFiles,
                     const std::function<std::unique_ptr<Connection>()>& open);

struct LocalFileCheck {
    enum class Problem {
        None,
        Missing,        // no file at the path
        NotDatabase,    // SQLite does not read it as a database
        TablesMissing,  // a database without the clock's tables or columns (an empty file too)
        Damaged,        // SQLite's quick check, or a read, finds the file damaged
        CannotWrite,    // SQLite cannot write it: its mode, its folder's, a read-only mount
                        // or a read-only connection
        CannotOpen,     // the connection does not open for another reason
    };
    Problem problem = Problem::None;
    QString file;    // the file checked; empty when the connection names none
    QString detail;  // what it lacks, SQLite's report, or the driver's text
    bool ok() const { return problem == Problem::None; }
    // What is wrong, naming the file; empty when nothing is.
    QString text() const;
};

// Checks the clock's local database `file` through a connection that `open` makes (it
// throws DbError when the connection does not open). The connection is closed again
// before the check returns; nothing is written.
LocalFileCheck checkClockFile(const QString& file, const std::function<std::unique_ptr<Connection>()>& open);

}  // namespace att::db
