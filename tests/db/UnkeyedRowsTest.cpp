// Rows that nothing keeps apart are found again by everything read of them and written as
// exactly one row, whatever form their number column was stored in: NULL, shared with
// another row, 0, two rows alike in every column, and on an SQLite file a text or a
// fraction in the number column (read back converted); and what a window shows of a value
// another program stored in a text column in another form.

#include "shared/db/LockedSave.h"
#include "shared/db/StoredForm.h"
#include "shared/db/UnkeyedRows.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Texts that a table's collation takes as equal: case, trailing spaces, accents, characters
// beyond the Basic Multilingual Plane (which general_ci weighs alike). On a server the
// table is made in such a collation and character set, as another program may have made
// it; on an SQLite file its texts are declared NOCASE or RTRIM where a save finds its rows
// by their row ids.
struct AlikeTexts {
    const char* collation;  // on a server; on an SQLite file, NOCASE or RTRIM
    QString a, b;
};
const AlikeTexts kAlike[] = {
    {"utf8mb4_general_ci", "Labour", "labour"},
    {"utf8mb4_general_ci", "Labour", "Labour "},
    {"utf8mb4_general_ci", "วันแรงงาน", "วันแรงงาน "},
    {"utf8mb4_general_ci", "a😀", "a😁"},
    {"utf8mb4_unicode_ci", "café", "cafe"},
    {"utf8mb3_general_ci", "Labour ", "labour"},
    {"utf8mb3_general_ci", "วันแรงงาน", "วันแรงงาน "},
    {"latin1_swedish_ci", "Café", "cafe "},
    {"tis620_thai_ci", "วันแรงงาน", "วันแรงงาน "},
    {"tis620_thai_ci", "May", "may"},
};

// Makes unkeyed_t (n, d, name) with its name in `collation`; on an SQLite file only when
// `sqliteToo` (no table of the suite declares another collation there).
void makeAlikeTable(att::db::Connection& conn, const char* collation, bool sqliteToo)
{
    conn.exec("DROP TABLE IF EXISTS unkeyed_t");
    if (conn.dialect() == att::db::Dialect::SQLite && !sqliteToo) {
        conn.exec("CREATE TABLE unkeyed_t (n INTEGER, d DECIMAL(6,2), name VARCHAR(20))");
    } else if (conn.dialect() == att::db::Dialect::SQLite) {
        const bool nocase = QByteArray(collation).contains("_ci");
        conn.exec(QStringLiteral("CREATE TABLE unkeyed_t (n INTEGER, d DECIMAL(6,2), name VARCHAR(20) COLLATE %1)")
                      .arg(nocase ? "NOCASE" : "RTRIM"));
    } else {
        conn.exec(QStringLiteral("CREATE TABLE unkeyed_t (n INTEGER, d DECIMAL(6,2), name VARCHAR(20)) "
                                 "CHARACTER SET %1 COLLATE %2")
                      .arg(QString::fromLatin1(collation).section('_', 0, 0), collation));
    }
}

// A row is found by the text stored in it, byte for byte, whatever the table's collation:
// of two rows alike in every other column whose texts the collation takes as equal, each
// value finds only its own row (a decimal that reads as text still finds its number).
TEST_P(UnkeyedRows, ATextFindsOnlyTheRowThatStoresItWhateverTheCollation)
{
    for (const AlikeTexts& c : kAlike) {
        SCOPED_TRACE(std::string(c.collation) + " '" + c.a.toStdString() + "' '" + c.b.toStdString() + "'");
        makeAlikeTable(conn(), c.collation, false);
        conn().exec("INSERT INTO unkeyed_t (n, d, name) VALUES (1, 2.5, ?), (1, 2.5, ?)", {c.a, c.b});
        for (const QString& text : {c.a, c.b}) {
            QVariantList params;
            const QString where = QStringList{conn().sameAsStored("n", 1, params),
                                              conn().sameAsStored("d", conn().scalar("SELECT MAX(d) FROM unkeyed_t"), params),
                                              conn().sameAsStored("name", text, params)}
                                      .join(" AND ");
            QStringList found;
            for (const auto& r : conn().rows("SELECT name FROM unkeyed_t WHERE " + where, params))
                found << r[0].toString();
            EXPECT_EQ(found, QStringList{text}) << text.toStdString();
        }
    }
}

// Of two rows a table's collation takes as equal, the one read is the one deleted or
// renamed: the other stays as it was stored, whichever of the two comes first.
TEST_P(UnkeyedRows, TheRowReadIsWrittenNotOneItsCollationTakesAsEqual)
{
    const UnkeyedTable table("unkeyed_t", {"n", "d", "name"});
    for (const AlikeTexts& c : kAlike) {
        for (const bool deleting : {false, true}) {
            for (const QString& target : {c.a, c.b}) {
                const QString other = target == c.a ? c.b : c.a;
                SCOPED_TRACE(std::string(c.collation) + (deleting ? " deleting '" : " renaming '") +
                             target.toStdString() + "'");
                makeAlikeTable(conn(), c.collation, true);
                conn().exec("INSERT INTO unkeyed_t (n, d, name) VALUES (1, 2.5, ?), (1, 2.5, ?)", {c.a, c.b});
                att::db::runLockedSave(conn(), [&](att::db::LockedSave& save) {
                    const std::vector<UnkeyedRow> rows = table.lockedRows(save);
                    const auto it = std::find_if(rows.begin(), rows.end(),
                                                 [&](const UnkeyedRow& r) { return r.values.value(2) == target; });
                    ASSERT_NE(it, rows.end());
                    EXPECT_EQ(deleting ? table.remove(conn(), *it) : table.update(conn(), *it, {"name"}, {"z"}), 1);
                    save.commit();
                });
                QStringList stored;
                for (const auto& r : conn().rows("SELECT name FROM unkeyed_t"))
                    stored << r[0].toString();
                QStringList expected = deleting ? QStringList{other} : QStringList{other, "z"};
                stored.sort();
                expected.sort();
                EXPECT_EQ(stored, expected);
            }
        }
    }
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

// A value of a text column shows as the text a window puts in its box: a blob (an SQLite
// file keeps one in any column, and its driver reads it as the literal X'..') as the text
// its bytes hold when they are UTF-8, else as read; a text that only spells such a literal
// as itself; NULL as an empty text. Read through the real driver, with the storage types.
TEST_P(UnkeyedRows, AStoredValueShowsAsTheTextItHolds)
{
    const bool sqlite = GetParam() == att::test::Backend::SQLite;
    conn().exec("CREATE TABLE shown_t (k INTEGER, v TEXT)");
    struct Case {
        const char* name;
        const char* stored;  // an SQL literal
        QString shown;
        bool fileOnly;  // a server keeps no such value in a text column
    };
    const Case cases[] = {
        {"a Thai text", "'ปกติ'", "ปกติ", false},
        {"a blob of UTF-8 text", "X'E0B89BE0B881E0B895E0B8B4'", "ปกติ", true},
        {"a blob of a face", "X'F09F9880'", QString::fromUtf8("\U0001F600"), true},
        {"an empty blob", "X''", "", true},
        {"a blob cut inside a character", "X'E0B89BE0B8'", "X'E0B89BE0B8'", true},
        {"a blob that is no UTF-8", "X'FF00'", "X'FF00'", true},
        {"a blob with a NUL", "X'410042'", "X'410042'", true},
        {"a text that spells a blob", "'X''E0B89BE0B881E0B895E0B8B4'''", "X'E0B89BE0B881E0B895E0B8B4'", false},
        {"NULL", "NULL", "", false},
        {"an empty text", "''", "", false},
    };
    int k = 0;
    for (const Case& c : cases) {
        if (c.fileOnly && !sqlite)
            continue;
        SCOPED_TRACE(c.name);
        conn().exec(QString("INSERT INTO shown_t (k, v) VALUES (?, %1)").arg(c.stored), {++k});
        const auto r = conn().rows(
            QString("SELECT v, %1 FROM shown_t WHERE k = ?").arg(att::db::storageTypesSql(conn().dialect(), {"v"})), {k});
        ASSERT_EQ(r.size(), 1u);
        const QStringList types = att::db::storageTypes(r[0][1]);
        EXPECT_EQ(types.size(), sqlite ? 1 : 0);
        EXPECT_EQ(att::db::shownText(r[0][0], types.value(0)).toStdString(), c.shown.toStdString());
    }
}

}  // namespace
