// Rows that nothing keeps apart are found again by everything read of them and written as
// exactly one row, whatever form their number column was stored in: NULL, shared with
// another row, 0, two rows alike in every column, and on an SQLite file a text or a
// fraction in the number column (read back converted).

#include "shared/db/LockedSave.h"
#include "shared/db/UnkeyedRows.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

namespace {

using att::db::UnkeyedRow;
using att::db::UnkeyedTable;

class UnkeyedRows : public att::test::DbTest {};
ATT_INSTANTIATE_DB_TEST(UnkeyedRows);

// The table's rows as stored, "n|name" (n as its stored text, NULL as NULL), sorted and
// joined by ", ".
std::string storedRows(att::db::Connection& conn)
{
    const bool sqlite = conn.dialect() == att::db::Dialect::SQLite;
    QStringList out;
    for (const auto& r : conn.rows(sqlite ? "SELECT COALESCE(CAST(n AS TEXT), 'NULL'), name FROM unkeyed_t"
                                          : "SELECT COALESCE(CAST(n AS CHAR), 'NULL'), name FROM unkeyed_t"))
        out << r[0].toString() + '|' + r[1].toString();
    out.sort();
    return out.join(", ").toStdString();
}

TEST_P(UnkeyedRows, EachShownRowIsWrittenAsExactlyOneStoredRow)
{
    const bool sqlite = GetParam() == att::test::Backend::SQLite;
    conn().exec("CREATE TABLE unkeyed_t (n INTEGER, name VARCHAR(20))");
    const UnkeyedTable table("unkeyed_t", {"n", "name"});
    struct Case {
        const char* name;
        QStringList rows;  // inserted, "n|name"; an n of "NULL" is NULL
        bool sqliteOnly;   // a value a server's number column cannot hold
    };
    const Case cases[] = {
        {"a plain number", {"1|a", "2|b"}, false},
        {"a NULL number beside a 0", {"NULL|a", "0|a"}, false},
        {"one number shared by two rows", {"3|a", "3|b"}, false},
        {"two rows alike in every column", {"4|a", "4|a"}, false},
        {"an empty text as the number", {"|a", "NULL|a"}, true},
        {"a word as the number", {"x|a"}, true},
        {"a fraction as the number", {"1.5|a", "1|a"}, true},
    };
    for (const Case& c : cases) {
        if (c.sqliteOnly && !sqlite)
            continue;
        SCOPED_TRACE(c.name);
        // Each row read is renamed, then deleted, one at a time: every step writes exactly
        // the one row it names, also among rows alike.
        for (const bool deleting : {false, true}) {
            conn().exec("DELETE FROM unkeyed_t");
            for (const QString& r : c.rows) {
                const QString n = r.section('|', 0, 0);
                conn().exec("INSERT INTO unkeyed_t (n, name) VALUES (?, ?)",
                            {n == "NULL" ? QVariant(QMetaType::fromType<QString>()) : QVariant(n), r.section('|', 1)});
            }
            QStringList expected = QString::fromStdString(storedRows(conn())).split(", ");
            const qsizetype count = expected.size();
            for (qsizetype i = 0; i < count; ++i) {
                int written = -1;
                att::db::runLockedSave(conn(), [&](att::db::LockedSave& save) {
                    // The row i of the table as read now; rows renamed already come last.
                    std::vector<UnkeyedRow> rows = table.lockedRows(save, "WHERE name <> 'z' OR name IS NULL");
                    const UnkeyedRow& row = rows.at(0);
                    written = deleting ? table.remove(conn(), row) : table.update(conn(), row, {"name"}, {"z"});
                    save.commit();
                });
                EXPECT_EQ(written, 1) << i;
            }
            for (QString& r : expected)
                r = deleting ? QString() : r.section('|', 0, 0) + "|z";
            expected.removeAll(QString());
            expected.sort();
            EXPECT_EQ(storedRows(conn()), expected.join(", ").toStdString()) << (deleting ? "deleted" : "renamed");
        }
    }
}

TEST_P(UnkeyedRows, ARowNoLongerStoredAsReadIsNotWrittenAndOneHoldingTheValuesCounts)
{
    conn().exec("CREATE TABLE unkeyed_t (n INTEGER, name VARCHAR(20))");
    conn().exec("INSERT INTO unkeyed_t (n, name) VALUES (NULL, 'a'), (0, 'a')");
    const UnkeyedTable table("unkeyed_t", {"n", "name"});
    // On a server the row is found by its values: one changed since it was read is not
    // there any more (an SQLite file finds it by its id, which the unit's lock keeps).
    if (GetParam() == att::test::Backend::MariaDB) {
        const UnkeyedRow gone{{QVariant(QMetaType::fromType<int>()), "b"}, {}};
        EXPECT_EQ(table.update(conn(), gone, {"name"}, {"c"}), 0);
        EXPECT_EQ(table.remove(conn(), gone), 0);
    }
    att::db::runLockedSave(conn(), [&](att::db::LockedSave& save) {
        const std::vector<UnkeyedRow> rows = table.lockedRows(save, "WHERE n IS NULL");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(table.update(conn(), rows[0], {"name"}, {"a"}), 1);
        EXPECT_EQ(table.update(conn(), rows[0], {"name"}, {"b"}), 1);
        save.commit();
    });
    EXPECT_EQ(storedRows(conn()), "0|a, NULL|b");
}

TEST(UnkeyedRowsClaim, RowsAlikeAreClaimedOneEachAndNullIsNotZero)
{
    const QVariant null(QMetaType::fromType<int>());
    const std::vector<UnkeyedRow> stored = {{{0, "a"}, 10}, {{null, "a"}, 11}, {{null, "a"}, 12}};
    std::vector<bool> claimed;
    EXPECT_EQ(att::db::claimStoredRow(stored, {null, "a"}, claimed), 1);
    EXPECT_EQ(att::db::claimStoredRow(stored, {null, "a"}, claimed), 2);
    EXPECT_EQ(att::db::claimStoredRow(stored, {null, "a"}, claimed), -1);
    EXPECT_EQ(att::db::claimStoredRow(stored, {0, "a"}, claimed), 0);
    EXPECT_EQ(att::db::claimStoredRow(stored, {0, "a"}, claimed), -1);
}

}  // namespace
