#pragma once
// Rows of a table that nothing keeps apart: a table without a key, or one whose number
// column rows written by hand or by another program may leave NULL, share with another
// row, or fill with a value of another type (an SQLite file keeps a text or a fraction in
// a number column and gives it back converted: '' and 'x' read as NULL, 1.5 as 1). A
// window shows such a row with its columns as read; a save finds it again inside its
// locked unit (shared/db/LockedSave.h) by everything read of it, and writes exactly that
// one row: on an SQLite file by the row id it was read with, on a server by every column
// compared exactly as stored (Connection::sameAsStored: NULL-safe, texts byte for byte
// whatever the table's collation), one row at most (whose columns the server keeps in their
// own types, so what was read is what is stored).

#include "shared/db/Database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace att::db {

class LockedSave;

// One row as a locked unit read it.
struct UnkeyedRow {
    Row values;     // the columns of its table as read, NULL kept
    QVariant rowId;  // on an SQLite file, the row's own id; invalid elsewhere
};

class UnkeyedTable {
public:
    // `columns`: the columns read and compared, in order (names from the code only).
    UnkeyedTable(QString table, QStringList columns);

    // The rows of the table, read locked in `save`; `tail` follows the table's name
    // ("WHERE PosID = ? ORDER BY wID"), with its values in `params`.
    std::vector<UnkeyedRow> lockedRows(LockedSave& save, const QString& tail = {}, const QVariantList& params = {}) const;

    // Sets `setColumns` to `values` in the one stored row `row`; returns the rows written
    // (1, or 0 when no row is stored as read any more). A row that already holds the
    // values is not written again and counts as written.
    int update(Connection& conn, const UnkeyedRow& row, const QStringList& setColumns, const QVariantList& values) const;
    // Deletes the one stored row `row`; returns the rows deleted (1, or 0).
    int remove(Connection& conn, const UnkeyedRow& row) const;

private:
    // `head` ("UPDATE t SET ...", "DELETE FROM t") made a statement on that one row.
    int onOneRow(Connection& conn, const QString& head, QVariantList params, const UnkeyedRow& row) const;

    QString table_;
    QStringList columns_;
};

// The first of `count` new numbers for rows a save adds to `table`: the whole number after
// the greatest one stored in the number column `column` (1 when none is; 3 after 2.5),
// read locked in `save`. An SQLite file may keep a text in a number column, which its MAX
// ranks above every number: only numbers count there, read whole (a number beyond 32 bits
// is not cut down on the way). Throws DbError in Thai, naming `what` ("ข้อมูลบริษัท"),
// when the numbers would pass the greatest one a server's INT column holds.
qint64 nextNumber(LockedSave& save, const QString& table, const QString& column, const QString& what, int count = 1);

// `head` ("UPDATE t SET ...", "DELETE FROM t") made a statement on at most one of the rows
// of `table` that `where` finds, in the database's own form.
QString onOneRowWhere(Dialect dialect, const QString& table, const QString& head, const QString& where);

// Claims, for each row a window shows (its columns as read), one stored row read so: of
// rows alike in every column, each shown row its own. `claimed` marks the stored rows
// taken already and is updated; returns the index into `stored`, or -1 when none is left.
int claimStoredRow(const std::vector<UnkeyedRow>& stored, const Row& shown, std::vector<bool>& claimed);

}  // namespace att::db
