// A database made before the later columns, tables and index: `attdb init` (provision)
// and a program's start-up bring it up to date as a new database has it; while another
// connection keeps a table in use, the start-up gives up at its short wait, says what is
// missing, and leaves nothing waiting on the server that would hold other PCs up.

#include "shared/db/ColumnWidths.h"
#include "shared/db/Database.h"
#include "shared/db/SchemaUpdate.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>

namespace {

using att::db::Connection;
using att::db::Dialect;
using att::db::SchemaPart;

class SchemaUpdate : public att::test::DbTest {
protected:
    // Every table of a part as the catalogue describes it (name, type, nullability,
    // collation in column order), and whether each index is there.
    QStringList described()
    {
        QStringList out;
        for (const SchemaPart& p : att::db::schemaParts()) {
            if (p.kind == SchemaPart::Kind::Index) {
                out << p.label() + (indexExists(p.name) ? " there" : " missing");
                continue;
            }
            const QString sql =
                conn().dialect() == Dialect::MariaDB
                    ? "SELECT column_name, column_type, is_nullable, collation_name FROM information_schema.columns "
                      "WHERE table_schema = DATABASE() AND table_name = ? ORDER BY ordinal_position"
                    : "SELECT name, type, \"notnull\", '' FROM pragma_table_info(?) ORDER BY cid";
            QStringList columns;
            for (const auto& r : conn().rows(sql, {p.table}))
                columns << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join(' ');
            out << p.table + ": " + columns.join(", ");
        }
        return out;
    }

    bool indexExists(const QString& name)
    {
        return conn().scalar(conn().dialect() == Dialect::MariaDB
                                 ? "SELECT COUNT(*) FROM information_schema.statistics "
                                   "WHERE table_schema = DATABASE() AND index_name = ?"
                                 : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?",
                             {name})
                   .toInt() > 0;
    }

    // Takes every part away again, as a database made before them is.
    void makeOld()
    {
        for (const SchemaPart& p : att::db::schemaParts()) {
            switch (p.kind) {
            case SchemaPart::Kind::Column: conn().exec(QString("ALTER TABLE %1 DROP COLUMN %2").arg(p.table, p.name)); break;
            case SchemaPart::Kind::Table: conn().exec(QString("DROP TABLE %1").arg(p.table)); break;
            case SchemaPart::Kind::Index:
                conn().exec(conn().dialect() == Dialect::MariaDB ? QString("DROP INDEX %1 ON %2").arg(p.name, p.table)
                                                                 : QString("DROP INDEX %1").arg(p.name));
                break;
            }
        }
        ASSERT_EQ(att::db::missingSchemaParts(conn()).size(), att::db::schemaParts().size());
    }

    QStringList labels(const std::vector<SchemaPart>& parts)
    {
        QStringList out;
        for (const SchemaPart& p : parts)
            out << p.label();
        return out;
    }
};

TEST_P(SchemaUpdate, AnOlderDatabaseIsBroughtUpToDateByInitAndByStartUp)
{
    const QStringList fresh = described();
    ASSERT_TRUE(att::db::missingSchemaParts(conn()).empty());
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "start-up" : "attdb init");
        makeOld();
        conn().exec("INSERT INTO wDravole (HumanID, wDate) VALUES ('E1', '2567/01/02')");
        if (atStart) {
            const att::db::SchemaUpdateResult r = att::db::updateSchemaAtStart(conn(), testDb().connectionString(), 5);
            EXPECT_TRUE(r.missing.isEmpty()) << r.missing.join(", ").toStdString() << " " << r.reason.toStdString();
            EXPECT_EQ(r.added, labels(att::db::schemaParts()));
        } else {
            EXPECT_NO_THROW(att::db::provision(conn()));
        }
        // Each part as a new database has it (type, width, collation), the rows kept.
        EXPECT_EQ(described(), fresh);
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wDravole WHERE HumanID = 'E1' AND wSumtime IS NULL").toInt(), 1);
        conn().exec("DELETE FROM wDravole");
        // A second run finds nothing to do.
        EXPECT_TRUE(att::db::updateSchemaAtStart(conn(), testDb().connectionString(), 5).added.isEmpty());
    }
}

// Another connection keeps wDravole in use (a transaction that read it, or an SQLite
// file's write lock): the start-up's change of that table gives up at its wait, which it
// does not end early; the parts of other tables are made; nothing of it stays waiting on
// the server, so another connection's statement on the table is answered.
TEST_P(SchemaUpdate, StartUpGivesUpAtItsWaitAndLeavesNothingQueued)
{
    makeOld();
    std::unique_ptr<Connection> other = testDb().openAnother();
    if (conn().dialect() == Dialect::MariaDB) {
        other->begin();
        other->rows("SELECT COUNT(*) FROM wDravole");
    } else {
        other->beginWrite();  // the file's write lock
    }
    constexpr int kWait = 2;
    QElapsedTimer held;
    held.start();
    const att::db::SchemaUpdateResult r = att::db::updateSchemaAtStart(conn(), testDb().connectionString(), kWait);
    const qint64 waited = held.elapsed();
    EXPECT_TRUE(r.gaveUpWaiting) << r.reason.toStdString();
    EXPECT_GE(waited, kWait * 1000 - 100);  // it waited its bound, not less
    EXPECT_TRUE(r.missing.contains("wDravole.wSumtime")) << r.missing.join(", ").toStdString();
    if (conn().dialect() == Dialect::MariaDB) {
        // The tables nobody held came before it and were made.
        EXPECT_TRUE(r.added.contains("Admin.DepartmentName")) << r.added.join(", ").toStdString();
        // No change of a table is left waiting for the lock (it would queue every later
        // statement on the table behind it).
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE id <> CONNECTION_ID() "
                                "AND db = DATABASE() AND (state LIKE '%metadata lock%' OR info LIKE '%ALTER TABLE%')")
                      .toInt(),
                  0);
        // Another connection's statement on the table is answered while the transaction
        // is still open (bounded, so that a regression fails instead of hanging).
        std::unique_ptr<Connection> third = testDb().openAnother();
        EXPECT_NO_THROW(third->exec("SET STATEMENT lock_wait_timeout = 60 FOR "
                                    "INSERT INTO wDravole (HumanID, wDate) VALUES ('E2', '2567/01/03')"));
    }
    // The Thai notice names what is missing and what to run; the tools' English too.
    const QString thai = att::db::schemaNotUpdatedText(r);
    EXPECT_TRUE(thai.contains("wDravole.wSumtime")) << thai.toStdString();
    EXPECT_TRUE(thai.contains("attdb init")) << thai.toStdString();
    EXPECT_TRUE(thai.contains("เครื่องอื่นกำลังใช้ตารางนั้นอยู่")) << thai.toStdString();
    EXPECT_TRUE(att::db::schemaNotUpdatedEnglish(r).contains("wDravole.wSumtime"));
    other->rollback();

    // Once the other is done, the next start brings the rest.
    const att::db::SchemaUpdateResult again = att::db::updateSchemaAtStart(conn(), testDb().connectionString(), kWait);
    EXPECT_TRUE(again.missing.isEmpty()) << again.reason.toStdString();
    EXPECT_TRUE(att::db::missingSchemaParts(conn()).empty());
}

// attdb init waits as long as it is told and tells a wait that ran out as parts still
// missing, not as a failure of another kind; a server session's own wait stays as it was.
TEST_P(SchemaUpdate, InitTellsWhatIsStillMissingWhenAnotherKeepsTheTable)
{
    makeOld();
    std::unique_ptr<Connection> other = testDb().openAnother();
    if (conn().dialect() == Dialect::MariaDB) {
        other->begin();
        other->rows("SELECT COUNT(*) FROM Salary");
    } else {
        other->beginWrite();
    }
    // On an SQLite file the wait is the connection's busy wait (the string's Timeout).
    auto attributes = att::db::connectionAttributes(testDb().connectionString());
    if (conn().dialect() == Dialect::SQLite)
        attributes.emplace_back("Timeout", "1000");
    std::unique_ptr<Connection> short_ = Connection::open(att::db::buildConnectionString(attributes));
    QString told;
    try {
        att::db::provision(*short_, 1);
    } catch (const att::db::DbError& e) {
        told = e.text();
    }
    other->rollback();
    EXPECT_TRUE(told.contains("still missing: ")) << told.toStdString();
    EXPECT_TRUE(told.contains("Salary.ValueTime")) << told.toStdString();
    EXPECT_TRUE(told.contains("Another connection kept the table in use")) << told.toStdString();
    EXPECT_TRUE(att::db::missingColumns(conn(), "Salary", {"ValueTime"}) == QStringList{"Salary.ValueTime"});
    if (conn().dialect() == Dialect::MariaDB) {
        // The session's own wait is as it was.
        EXPECT_EQ(short_->scalar("SELECT @@SESSION.lock_wait_timeout").toLongLong(),
                  short_->scalar("SELECT @@GLOBAL.lock_wait_timeout").toLongLong());
    }
}

// The parts are what the windows' text limits know: the new columns have their widths.
TEST(SchemaParts, NewColumnsHaveTheirWidths)
{
    for (const SchemaPart& p : att::db::schemaParts()) {
        if (p.kind == SchemaPart::Kind::Column) {
            EXPECT_TRUE(att::db::textWidth(p.table, p.name).has_value()) << p.label().toStdString();
        }
    }
}

ATT_INSTANTIATE_DB_TEST(SchemaUpdate);

}  // namespace
