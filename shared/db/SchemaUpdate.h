#pragma once
// The parts of the attendance database that came after its first tables: columns the
// programs write (a login's scope, an employee's bank account and daily hours, the totals
// of the day-record grid, the columns of two report work tables), the tables the system
// creates itself when they are missing (the enrolment program's templates, the special
// reports' work table) and the index that processing runs read the open punches by.
//
// A new database has them all (db/*/schema.sql). A database made before them is brought
// up to date by `attdb init` and by the programs' start-up, never by a window's action:
// on a server a change of a table waits for every open transaction that touched it, and
// every later statement on that table waits behind it, so the change runs only where such
// a wait is bounded (a short session lock wait at start-up) and is told when it ran out.
// A save that needs a part that is still missing says so and writes nothing.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace att::db {

class Connection;

// One part: a column ("Table.Column"), a table ("Table") or an index ("Table (index)").
struct SchemaPart {
    enum class Kind { Column, Table, Index };
    Kind kind;
    QString table;
    QString name;  // the column or index; the table's own name for a table
    QString label() const;
};

// Every part, in the order they are brought in.
const std::vector<SchemaPart>& schemaParts();

// The parts the database lacks, read from its catalogue.
std::vector<SchemaPart> missingSchemaParts(Connection& conn);

// The columns of `table` among `columns` that the database lacks ("Table.Column" each),
// read from its catalogue; the table alone ("Table") when it lacks the whole table.
QStringList missingColumns(Connection& conn, const QString& table, const QStringList& columns);

struct SchemaUpdateResult {
    QStringList added;    // labels of the parts made now
    QStringList missing;  // labels of the parts still missing
    // Why the first missing part could not be made (the database's reason); empty when
    // nothing is missing, or when it was not tried (see gaveUpWaiting).
    QString reason;
    // Another connection kept a table in use past the wait, or another program had just
    // given up waiting for the same table (a new change of it is not begun then).
    bool gaveUpWaiting = false;
    // Another program was bringing the database up to date for longer than the wait.
    bool anotherUpdating = false;
    // How long it took in all when parts were missing, its waits included.
    qint64 waitedMs = 0;
};

// Programs that bring one database up to date at once do it one after the other: on a
// server each holds the database's schema lock (a named lock of the server) while it works,
// so that only one change of a table ever waits there, and a table that another program
// has just given up waiting for is not waited for again (it is told missing); on an SQLite
// file each holds the file's write lock, and nothing inside waits. Every wait (for that
// lock, for a table) takes only what is left of the bound, so that the whole waits at most
// the bound; a server's lock wait is given in whole seconds, so a change may give up to a
// second before the bound rather than after it. After a part that could not be made
// nothing more is tried.

// Makes every missing part, each with the database's own statement, within `waitSeconds`
// in all. On an SQLite file the write lock is waited for as the connection's busy wait
// says. Throws DbError only when the catalogue cannot be read.
SchemaUpdateResult updateSchema(Connection& conn, int waitSeconds);

// At a program's start: when `conn` lacks a part, brings the database up to date on a
// connection of its own opened from `connectionString` (an SQLite file's busy wait made what
// is left of the bound) and closes it again, within `waitSeconds` in all. A failure to open
// it is told as a missing part with the reason.
SchemaUpdateResult updateSchemaAtStart(Connection& conn, const QString& connectionString, int waitSeconds);

// Creates the attendance database's tables and delivered rows when they are missing, and
// brings a database made before the parts above up to date (`attdb init`), all under the
// schema lock and within `waitSeconds` in all on a server (an SQLite file's write lock is
// waited for as the connection's busy wait says). Throws DbError, in English, naming the
// parts still missing when one could not be made (and for any other failure).
inline constexpr int kProvisionWaitSeconds = 10;
void provision(Connection& conn, int waitSeconds);

// How long the programs' start-up waits in all for a table another connection uses.
inline constexpr int kStartupSchemaWaitSeconds = 5;

// Makes one table of schemaParts() when the catalogue lacks it (the system creates it
// when missing); on a server its statement waits at most `waitSeconds` for the name. Returns whether it made it; throws
// DbError when it could not.
bool createTableWhenMissing(Connection& conn, const QString& table, int waitSeconds);

// The windows' Thai text for parts still missing: the database lacks `labels`, what they
// serve cannot be saved until `attdb init` is run on it (or a program is started again
// while no other PC uses the database).
QString missingSchemaText(const QStringList& labels);
// The start-up's Thai notice when it could not bring the database up to date: what is
// missing, why and how long it waited, what still works, and the database's own reason on
// a last line ("รายละเอียด: ...").
QString schemaNotUpdatedText(const SchemaUpdateResult& result);
// The same in English for the command-line tools, with the wait.
QString schemaNotUpdatedEnglish(const SchemaUpdateResult& result);

}  // namespace att::db
