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
// read from its catalogue.
QStringList missingColumns(Connection& conn, const QString& table, const QStringList& columns);

struct SchemaUpdateResult {
    QStringList added;    // labels of the parts made now
    QStringList missing;  // labels of the parts still missing
    // Why the first missing part could not be made (the database's reason); empty when
    // nothing is missing.
    QString reason;
    bool gaveUpWaiting = false;  // another connection kept a table in use past the wait
};

// Makes every missing part, each with the database's own statement. On MariaDB a
// statement waits at most `waitSeconds` for another connection's use of its table (its
// lock wait for the statement alone); on an SQLite file it waits as the connection's busy
// wait says. After a part that could not be made nothing more is tried, so the whole
// waits at most once. Throws DbError only when the catalogue cannot be read.
SchemaUpdateResult updateSchema(Connection& conn, int waitSeconds);

// At a program's start: when `conn` lacks a part, brings the database up to date on a
// connection of its own opened from `connectionString` that waits at most `waitSeconds`
// (the server's lock wait, an SQLite file's busy wait) and closes it again. A failure to
// open it is told as a missing part with the reason.
SchemaUpdateResult updateSchemaAtStart(Connection& conn, const QString& connectionString, int waitSeconds);

// Creates the attendance database's tables and delivered rows when they are missing, and
// brings a database made before the parts above up to date (`attdb init`); on a server
// each change of a table waits at most `waitSeconds` for another connection's use of it,
// only for this session, whose own wait is restored. Throws DbError, in English, naming
// the parts still missing when one could not be made (and for any other failure).
inline constexpr int kProvisionWaitSeconds = 10;
void provision(Connection& conn, int waitSeconds);

// How long the programs' start-up waits for a table another connection uses.
inline constexpr int kStartupSchemaWaitSeconds = 5;

// Makes one table of schemaParts() when the catalogue lacks it (the system creates it
// when missing), waiting as updateSchema does. Returns whether it made it; throws
// DbError when it could not.
bool createTableWhenMissing(Connection& conn, const QString& table, int waitSeconds);

// The windows' Thai text for parts still missing: the database lacks `labels`, what they
// serve cannot be saved until `attdb init` is run on it (or a program is started again
// while no other PC uses the database).
QString missingSchemaText(const QStringList& labels);
// The start-up's Thai notice when it could not bring the database up to date.
QString schemaNotUpdatedText(const SchemaUpdateResult& result);
// The same in English for the command-line tools.
QString schemaNotUpdatedEnglish(const SchemaUpdateResult& result);

}  // namespace att::db
