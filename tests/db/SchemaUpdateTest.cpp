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
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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

    // Another PC's work keeps `tables` in use: on a server a transaction that read them, on
    // an SQLite file its write lock.
    std::unique_ptr<Connection> holding(const QStringList& tables)
    {
        std::unique_ptr<Connection> other = testDb().openAnother();
        if (other->dialect() == Dialect::MariaDB) {
            other->begin();
            for (const QString& t : tables)
                other->rows(QString("SELECT COUNT(*) FROM %1").arg(t));
        } else {
            other->beginWrite();
        }
        return other;
    }

    // The other connections of the server whose statement waits for a table's metadata
    // lock (a change of a table waiting for it, or anything queued behind one).
    QList<qint64> pendingOnServer(Connection& c)
    {
        QList<qint64> ids;
        for (const auto& r : c.rows("SELECT id FROM information_schema.processlist WHERE id <> CONNECTION_ID() "
                                    "AND db = DATABASE() AND state LIKE '%metadata lock%'"))
            ids << r.value(0).toLongLong();
        return ids;
    }

    // The wait the Thai notice tells, in milliseconds; -1 when it tells none.
    static qint64 toldWaitMs(const QString& text)
    {
        static const QRegularExpression waited("รอแล้ว ([0-9]+(?:\\.[0-9]+)?) วินาที");
        const auto m = waited.match(text);
        return m.hasMatch() ? qRound64(m.captured(1).toDouble() * 1000) : -1;
    }

    // What one PC's work at once with another's came to: how long it took, and the
    // database's failure when it threw one.
    struct Run {
        qint64 elapsed = 0;
        QString failure;
    };

    // What the server showed while two PCs worked: the most changes waiting at a time, and
    // how many connections had one waiting in all.
    struct Pending {
        int most = 0;
        int connections = 0;
    };

    // Runs `work` for two PCs, the second `laterMs` after the first, on two threads each
    // with a connection of its own opened first, while this thread watches the changes
    // waiting on the server.
    std::array<Run, 2> atOnce(const std::function<void(int, Connection&)>& work, Pending& pending, int laterMs = 0)
    {
        std::array<Run, 2> runs;
        std::atomic<int> running{2};
        std::array<std::thread, 2> threads;
        const QString cs = testDb().connectionString();
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                std::this_thread::sleep_for(std::chrono::milliseconds(i * laterMs));
                try {
                    const auto pc = Connection::open(cs);
                    QElapsedTimer clock;
                    clock.start();
                    try {
                        work(i, *pc);
                    } catch (const att::db::DbError& e) {
                        runs[i].failure = e.text();
                    }
                    runs[i].elapsed = clock.elapsed();
                } catch (const att::db::DbError& e) {
                    runs[i].failure = "not opened: " + e.text();
                }
                --running;
            });
        QSet<qint64> waited;
        pending = {};
        while (running > 0) {
            if (conn().dialect() == Dialect::MariaDB) {
                const QList<qint64> now = pendingOnServer(conn());
                pending.most = std::max(pending.most, int(now.size()));
                waited.unite(QSet<qint64>(now.begin(), now.end()));
            }
            QThread::msleep(20);
        }
        for (std::thread& t : threads)
            t.join();
        pending.connections = int(waited.size());
        return runs;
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
    // It waited its bound, not less than its whole seconds (a server's lock wait).
    EXPECT_GE(waited, (kWait - 1) * 1000);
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

// However many tables another PC keeps in use, the start-up waits at most its bound in
// all, not once for each part it could not make; on an SQLite file the bound is its own,
// not the connection's far longer busy wait. Its notice tells how long it really waited
// and ends with the database's own reason.
TEST_P(SchemaUpdate, StartUpWaitsAtMostItsBoundInAll)
{
    makeOld();
    const auto other = holding({"wDravole", "rptSumRecord", "rptTimeIN_OUT"});
    constexpr int kBound = 3;
    QString cs = testDb().connectionString();
    if (conn().dialect() == Dialect::SQLite)
        cs += ";Timeout=20000";
    QElapsedTimer clock;
    clock.start();
    const att::db::SchemaUpdateResult r = att::db::updateSchemaAtStart(conn(), cs, kBound);
    const qint64 elapsed = clock.elapsed();
    other->rollback();

    EXPECT_TRUE(r.gaveUpWaiting) << r.reason.toStdString();
    EXPECT_TRUE(r.missing.contains("wDravole.wSumtime")) << r.missing.join(", ").toStdString();
    EXPECT_TRUE(r.missing.contains("rptTimeIN_OUT.rSumLate")) << r.missing.join(", ").toStdString();
    EXPECT_GE(elapsed, (kBound - 1) * 1000);  // it did wait
    EXPECT_LE(elapsed, (kBound + 3) * 1000);  // and stopped at its bound

    const QString thai = att::db::schemaNotUpdatedText(r);
    const qint64 told = toldWaitMs(thai);
    EXPECT_GE(told, (kBound - 1) * 1000) << thai.toStdString();
    EXPECT_LE(told, elapsed + 100) << thai.toStdString();
    ASSERT_FALSE(r.reason.isEmpty());
    EXPECT_EQ(thai.split('\n').last().toStdString(), ("รายละเอียด: " + r.reason).toStdString());
    const QString english = att::db::schemaNotUpdatedEnglish(r);
    EXPECT_TRUE(english.contains(QString("waited %1 s").arg(QString::number(told / 1000.0, 'f', 1))))
        << english.toStdString();
}

// Two PCs start on a database made before the later parts, at once or the second a little
// later, while a third keeps a table in use: each gives up within its bound and tells its
// own wait. The server never has more than one change of a table waiting (every later
// statement on the table would wait behind each in turn), and once the first PC gave up on
// the table the second does not wait for it again, which would keep it closed to everyone
// for a second wait in a row.
TEST_P(SchemaUpdate, TwoStartsAtOnceEachWaitAtMostTheirBound)
{
    for (const int laterMs : {0, 2000}) {
        if (laterMs > 0 && conn().dialect() != Dialect::MariaDB)
            continue;  // an SQLite file keeps no change waiting: its write lock is had first
        SCOPED_TRACE(laterMs);
        makeOld();
        const auto other = holding({"wDravole"});
        constexpr int kBound = att::db::kStartupSchemaWaitSeconds;
        std::array<att::db::SchemaUpdateResult, 2> results;
        Pending pending;
        const std::array<Run, 2> runs = atOnce(
            [&](int i, Connection& pc) {
                results[i] = att::db::updateSchemaAtStart(pc, testDb().connectionString(), kBound);
            },
            pending, laterMs);
        other->rollback();

        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(runs[i].failure.isEmpty()) << runs[i].failure.toStdString();
            EXPECT_LE(runs[i].elapsed, (kBound + 3) * 1000);
            EXPECT_TRUE(results[i].missing.contains("wDravole.wSumtime")) << results[i].missing.join(", ").toStdString();
            EXPECT_TRUE(results[i].gaveUpWaiting);
            const QString thai = att::db::schemaNotUpdatedText(results[i]);
            const qint64 told = toldWaitMs(thai);
            EXPECT_LE(told, runs[i].elapsed + 100) << thai.toStdString();
            EXPECT_GE(told, runs[i].elapsed - 1500) << thai.toStdString();
        }
        if (conn().dialect() == Dialect::MariaDB) {
            // The first change waited, and only it.
            EXPECT_EQ(pending.most, 1);
            EXPECT_EQ(pending.connections, 1);
        }
        EXPECT_FALSE(conn().columnExists("wDravole", "wSumtime"));
        att::db::provision(conn());
    }
}

// `attdb init` twice at once: with nobody else on the database both end with it up to
// date; while a third keeps a table in use on a server both end within init's bound.
TEST_P(SchemaUpdate, TwoInitsAtOnceEachEndWithinTheBound)
{
    for (const bool held : {false, true}) {
        if (held && conn().dialect() != Dialect::MariaDB)
            continue;  // on an SQLite file init's one wait is the file's write lock
        SCOPED_TRACE(held ? "a table kept in use" : "nobody else");
        makeOld();
        const auto other = held ? holding({"wDravole"}) : nullptr;
        Pending pending;
        const std::array<Run, 2> runs =
            atOnce([](int, Connection& pc) { att::db::provision(pc, att::db::kProvisionWaitSeconds); }, pending);
        if (other)
            other->rollback();
        for (const Run& run : runs) {
            EXPECT_LE(run.elapsed, (att::db::kProvisionWaitSeconds + 3) * 1000);
            if (held) {
                EXPECT_TRUE(run.failure.contains("still missing: wDravole.wSumtime")) << run.failure.toStdString();
            } else {
                EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
            }
        }
        EXPECT_LE(pending.most, 1);
        if (held) {
            // The one that waited for the table waited init's whole seconds.
            EXPECT_GE(std::max(runs[0].elapsed, runs[1].elapsed), (att::db::kProvisionWaitSeconds - 1) * 1000);
        } else {
            EXPECT_TRUE(att::db::missingSchemaParts(conn()).empty());
        }
        att::db::provision(conn());
    }
}

// A table that is missing altogether is told as the table: none of its columns is a part
// to add (the table is one the programs open), and a check of its columns names it.
TEST_P(SchemaUpdate, AMissingTableIsToldAsTheTableNotItsColumns)
{
    const struct {
        const char* change;
        const char* sql;
        QStringList parts;
        QString table;
        QStringList missingColumns;
    } cases[] = {
        {"as new", nullptr, {}, "wDravole", {}},
        {"a column dropped", "ALTER TABLE wDravole DROP COLUMN wSumtime", {"wDravole.wSumtime"}, "wDravole",
         {"wDravole.wSumtime"}},
        {"the table dropped", "DROP TABLE wDravole", {}, "wDravole", {"wDravole"}},
        {"a table the system makes dropped", "DROP TABLE DataFinger2", {"DataFinger2"}, "DataFinger2", {"DataFinger2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        if (c.sql)
            conn().exec(c.sql);
        EXPECT_EQ(labels(att::db::missingSchemaParts(conn())).join(", ").toStdString(), c.parts.join(", ").toStdString());
        const QStringList columns = c.table == "wDravole" ? QStringList{"wSumtime", "wDateth"} : QStringList{"HumanID"};
        EXPECT_EQ(att::db::missingColumns(conn(), c.table, columns).join(", ").toStdString(),
                  c.missingColumns.join(", ").toStdString());
    }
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
