// A statement on an SQLite file that another program writes (a process of its own holding
// the file's write lock) waits up to the figure of its connection (the connection string's
// Timeout in milliseconds, else the LockTimeout setting in seconds), counted from the
// statement's first busy answer, and gives up there, however often the driver runs it
// meanwhile: the save is refused as a lock wait that ran out (Thai for a window), nothing
// of it is written, and the same statement works once the file is free. While it waits
// past about a second the process's save wait notice is told, as for a server's save lock,
// and told that the wait is over when the statement ends. A command-line tool's watch keeps
// its own wording and its one limit for all its waits.
//
// The holder lets go only once the notice has been told for as long as the figure (the
// statement then waited longer than the figure): a statement that waits past the figure
// would get the lock then, and save.

#include "platform/OdbcSources.h"
#include "shared/db/LockWait.h"
#include "shared/db/LockedSave.h"
#include "shared/settings/RegEdit.h"
#include "shared/settings/ConnectionSettings.h"
#include "tests/support/RecordingSaveWaitNotice.h"
#include "tests/support/SqliteFileHolder.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using att::db::Connection;
using att::db::DbError;

const QString& kLockWaitRanOut = att::test::kLockWaitRanOutText;

class BusyWait : public att::test::DbTest {
protected:
    void SetUp() override
    {
        if (GetParam() != att::test::Backend::SQLite)
            GTEST_SKIP() << "a server has no busy wait: its lock waits are the server's (SaveWaitTest)";
        DbTest::SetUp();
        conn().exec("CREATE TABLE busy_t (id INTEGER PRIMARY KEY)");
    }
    void TearDown() override
    {
        att::settings::RegWritePath(att::settings::kMesqinKey + "\\LockTimeout", "");
        DbTest::TearDown();
    }
    QString file() const { return att::db::connectionAttribute(db_->connectionString(), "Database"); }
    int stored() { return conn().scalar("SELECT COUNT(*) FROM busy_t").toInt(); }

    // The kinds of statement that meet the lock, each writing one row with `id`.
    struct Kind {
        const char* name;
        std::function<void(Connection&, int id)> write;
    };
    static std::vector<Kind> kinds()
    {
        return {
            {"a locked save (its write lock taken first)",
             [](Connection& c, int id) {
                 att::db::runLockedSave(c, [&](att::db::LockedSave& save) {
                     save.conn().exec("INSERT INTO busy_t (id) VALUES (?)", {id});
                     save.commit();
                     return 0;
                 });
             }},
            {"a single statement", [](Connection& c, int id) { c.exec("INSERT INTO busy_t (id) VALUES (?)", {id}); }},
            {"a prepared statement",
             [](Connection& c, int id) { c.prepare("INSERT INTO busy_t (id) VALUES (?)").run({id}); }},
            {"a statement in a transaction begun before",
             [](Connection& c, int id) {
                 att::db::Transaction tx(c);
                 c.exec("INSERT INTO busy_t (id) VALUES (?)", {id});
                 tx.commit();
             }},
            // The transaction's read would have to become a write while the other program
            // holds the lock, which SQLite refuses at once without waiting.
            {"a transaction that reads before it writes",
             [](Connection& c, int id) {
                 att::db::Transaction tx(c);
                 const int before = c.scalar("SELECT COUNT(*) FROM busy_t WHERE id = ?", {id}).toInt();
                 if (before == 0)
                     c.exec("INSERT INTO busy_t (id) VALUES (?)", {id});
                 tx.commit();
             }},
        };
    }

    // Runs `write` while another process holds the file past `figureMs` (actWhileHeld);
    // what it failed with.
    struct Held : att::test::HeldAction {
        std::optional<DbError> error;
    };
    Held whileHeld(int figureMs, const std::function<void()>& write)
    {
        Held out;
        static_cast<att::test::HeldAction&>(out) =
            att::test::actWhileHeld(file(), figureMs, att::test::keepingDbError(write, out.error));
        return out;
    }
};
ATT_INSTANTIATE_DB_TEST(BusyWait);

TEST_P(BusyWait, AHeldFileIsWaitedForUpToTheFigureThenTheSaveIsRefusedAndALaterOneWorks)
{
    struct Figure {
        const char* name;
        QString connectionString;  // with the string's Timeout, or without it
        const char* lockTimeout;   // the setting; empty: none
        int ms;
        int toldSeconds;  // never less than the wait
    };
    // The same file named through data sources of the SQLite driver (one with a Timeout of
    // its own): the same figure, wait and refusal as by the driver's name.
    ASSERT_TRUE(att::platform::writeDataSource(att::platform::DsnScope::User, "busy_file", "SQLite3",
                                               {{"Database", file()}}));
    ASSERT_TRUE(att::platform::writeDataSource(att::platform::DsnScope::User, "busy_file_timeout", "SQLite3",
                                               {{"Database", file()}, {"Timeout", "3000"}}));
    const std::vector<Figure> figures = {
        {"the connection string's Timeout", db_->connectionString() + ";Timeout=3000", "", 3000, 3},
        {"the LockTimeout setting", db_->connectionString(), "2", 2000, 2},
        {"a Timeout of part of a second", db_->connectionString() + ";Timeout=2500", "", 2500, 3},
        {"a data source, the LockTimeout setting", "DSN=busy_file", "2", 2000, 2},
        {"a data source's own Timeout", "DSN=busy_file_timeout", "", 3000, 3},
        {"a data source, the connection string's Timeout", "DSN=busy_file;Timeout=3000", "", 3000, 3},
    };
    int id = 0;
    for (const Figure& f : figures) {
        SCOPED_TRACE(f.name);
        att::settings::RegWritePath(att::settings::kMesqinKey + "\\LockTimeout", f.lockTimeout);
        const auto saver = Connection::open(f.connectionString);
        for (const Kind& k : kinds()) {
            SCOPED_TRACE(k.name);
            const int before = stored();
            const Held held = whileHeld(f.ms, [&] { k.write(*saver, ++id); });
            ASSERT_EQ(held.holderFailure, "");
            ASSERT_TRUE(held.error.has_value()) << "saved while the file was held past the figure";
            EXPECT_TRUE(att::db::lockWaitRanOut(*saver, *held.error)) << held.error->text().toStdString();
            EXPECT_EQ(att::db::saveFailureText(*saver, *held.error), kLockWaitRanOut);
            EXPECT_GE(held.tookMs, f.ms) << "gave up before the figure";
            EXPECT_EQ(held.told, QStringList({QString("waits up to %1 s").arg(f.toldSeconds), "wait over"}));
            EXPECT_EQ(stored(), before);
            EXPECT_FALSE(saver->inTransaction());
            // The file free again, the same write works at once and nothing is told.
            att::test::RecordingSaveWaitNotice notice;
            const att::db::SaveWaitNoticeScope scope(notice);
            try {
                k.write(*saver, id);
            } catch (const DbError& e) {
                ADD_FAILURE() << "the later save failed: " << e.text().toStdString();
            }
            EXPECT_EQ(stored(), before + 1);
            EXPECT_EQ(notice.told(), QStringList());
        }
    }
}

// A wait shorter than the figure: the statement waits for the holder, and writes once it
// let go; the notice is told of the wait and of its end.
TEST_P(BusyWait, AHoldShorterThanTheFigureIsWaitedFor)
{
    const auto saver = Connection::open(db_->connectionString() + ";Timeout=60000");
    int id = 0;
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        const int before = stored();
        // Let go once the notice has been told for a second and a half.
        const Held held = whileHeld(1500, [&] { k.write(*saver, ++id); });
        ASSERT_EQ(held.holderFailure, "");
        EXPECT_FALSE(held.error.has_value()) << held.error->text().toStdString();
        EXPECT_EQ(stored(), before + 1);
        EXPECT_EQ(held.told, QStringList({"waits up to 60 s", "wait over"}));
        EXPECT_GE(held.stillWaiting, 1);
    }
}

// A command-line tool's watch: the English wording, the figure it announced (whole seconds,
// never less than the wait), and one limit for all of its waits (a statement after one that
// gave up gives up at once while the watch lives); without the watch the next statement
// works again.
TEST_P(BusyWait, AToolKeepsItsOwnWordingAndLimit)
{
    struct Figure {
        int ms, toldSeconds;
    };
    for (const Figure f : {Figure{2000, 2}, Figure{2500, 3}}) {
        SCOPED_TRACE(f.ms);
        conn().exec("DELETE FROM busy_t");
        const auto saver = Connection::open(db_->connectionString() + QString(";Timeout=%1").arg(f.ms));
        QString said;
        std::mutex saidMutex;
        {
            att::db::LockWaitWatch watch(
                "the attendance database",
                [&](const QString& waitingFor, int upTo) {
                    std::lock_guard lock(saidMutex);
                    said = QString("waiting for %1 (up to %2 s)").arg(waitingFor).arg(upTo);
                },
                std::chrono::milliseconds(0));
            const Held held = whileHeld(f.ms, [&] { saver->exec("INSERT INTO busy_t (id) VALUES (1)"); });
            ASSERT_EQ(held.holderFailure, "");
            ASSERT_TRUE(held.error.has_value());
            EXPECT_EQ(held.error->text(), QString("gave up after waiting %1 s for the attendance database, which another "
                                                  "program is writing; what this step was writing was not saved")
                                              .arg(f.toldSeconds));
            EXPECT_GE(held.tookMs, f.ms);
            {
                std::lock_guard lock(saidMutex);
                EXPECT_EQ(said, QString("waiting for the attendance database, which another program is writing (up to %1 s)")
                                    .arg(f.toldSeconds));
            }
            // The tool's waits are used up: a statement that meets the lock again gives up at once.
            att::test::SqliteFileHolder again(file());
            ASSERT_EQ(again.failure(), "");
            EXPECT_THROW(saver->exec("INSERT INTO busy_t (id) VALUES (2)"), DbError);
        }
        EXPECT_EQ(stored(), 0);
        saver->exec("INSERT INTO busy_t (id) VALUES (3)");
        EXPECT_EQ(stored(), 1);
    }
}

}  // namespace
