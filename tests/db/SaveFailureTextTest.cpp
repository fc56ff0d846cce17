// What a window tells its user of a save or a read that failed, in Thai: a connection to
// the server lost while a save waits for the save lock, while it writes, or just before its
// commit (whose answer then never comes: it is not known whether the server stored it);
// every other failure of the data-access layer or the driver with a Thai reason first and
// the layer's own text on a last line. On an SQLite file no connection is lost; the other
// texts are told alike.

#include "shared/db/ColumnWidths.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"
#include "tests/support/SaveLockHolder.h"
#include "tests/support/SqliteFileHolder.h"
#include "tests/support/TestDb.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Texts in failure messages as text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using att::db::DbError;
using att::db::LockedSave;
using att::test::SaveLockHolder;

class SaveFailureText : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        conn().exec("CREATE TABLE save_t (id INT PRIMARY KEY, run INT)");
        conn().exec("INSERT INTO save_t (id, run) VALUES (1, 0)");
    }
    // Ends `victim` from the server's side and waits (bounded) until the server closed it.
    void kill(qint64 victim)
    {
        conn().exec(QString("KILL CONNECTION %1").arg(victim));
        const QString left = QString("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(victim);
        for (int i = 0; i < 1000 && conn().scalar(left).toInt() > 0; ++i)
            QThread::msleep(10);
        ASSERT_EQ(conn().scalar(left).toInt(), 0) << "the server did not end the connection";
    }
    int run() { return conn().scalar("SELECT run FROM save_t WHERE id = 1").toInt(); }
};
ATT_INSTANTIATE_DB_TEST(SaveFailureText);

// Tells the test when the save starts to wait for the save lock.
class WaitBegins : public att::db::SaveWaitNotice {
public:
    void waitBegins(int) override { began_ = true; }
    void waitEnded() override {}
    bool began() const { return began_; }

private:
    std::atomic<bool> began_{false};
};

// Ends the saving connection `saver` from a thread of its own once the save waits for the
// save lock (told, and blocked in the server's lock wait). Bounded only to end a hang.
class KillWhenWaiting {
public:
    KillWhenWaiting(const att::test::TestDb& db, qint64 saver, const WaitBegins& notice)
        : thread_([this, &db, saver, &notice] {
              try {
                  const auto c = db.openAnother();
                  for (int i = 0; i < 6000; ++i) {
                      if (notice.began() &&
                          c->scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ? AND STATE = ?",
                                    {saver, QString("User lock")})
                                  .toInt() == 1) {
                          c->exec(QString("KILL CONNECTION %1").arg(saver));
                          killed_ = true;
                          return;
                      }
                      QThread::msleep(10);
                  }
              } catch (const DbError&) {
              }
          })
    {
    }
    ~KillWhenWaiting() { join(); }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool killed() const { return killed_; }

private:
    std::atomic<bool> killed_{false};
    std::thread thread_;
};

const QString kLostNothingSaved = "การเชื่อมต่อกับเซิร์ฟเวอร์ฐานข้อมูลขาดไป จึงยังไม่ได้บันทึกข้อมูลใด ๆ "
                                  "โปรแกรมจะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป กรุณาบันทึกอีกครั้ง";
const QString kLostNotKnown = "การเชื่อมต่อกับเซิร์ฟเวอร์ฐานข้อมูลขาดไป ก่อนเซิร์ฟเวอร์ตอบผลการบันทึก "
                              "จึงไม่ทราบว่าฐานข้อมูลเก็บการบันทึกนี้ไว้แล้วหรือไม่ "
                              "กรุณาแสดงข้อมูลอีกครั้งเพื่อตรวจดูก่อนบันทึกใหม่ โปรแกรมจะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป";

TEST_P(SaveFailureText, AConnectionLostDuringASaveSaysInThaiWhatWasNotSaved)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file has no connection to lose";
    enum class When { WaitingForTheSaveLock, Writing, BeforeTheCommit };
    const struct {
        const char* name;
        When when;
        QString told;  // the first line of the text
        bool notKnown;
    } cases[] = {
        {"while it waits for the save lock", When::WaitingForTheSaveLock, kLostNothingSaved, false},
        {"while it writes", When::Writing, kLostNothingSaved, false},
        {"before its commit", When::BeforeTheCommit, kLostNotKnown, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto saver = testDb().openAnother();
        const qint64 saverId = saver->scalar("SELECT CONNECTION_ID()").toLongLong();
        std::optional<SaveLockHolder> holder;
        std::optional<KillWhenWaiting> killer;
        WaitBegins notice;
        att::db::SaveWaitNoticeScope scope(notice);
        if (c.when == When::WaitingForTheSaveLock) {
            holder.emplace(testDb(), saverId, SaveLockHolder::Then::Keep, [] { return true; });
            ASSERT_EQ(holder->failure(), "");
            killer.emplace(testDb(), saverId, notice);
        }
        att::db::setLockedStepHook([&](att::db::LockedStep step) {
            if ((c.when == When::Writing && step == att::db::LockedStep::Read) ||
                (c.when == When::BeforeTheCommit && step == att::db::LockedStep::Commit))
                kill(saverId);
        });
        std::optional<DbError> failure;
        try {
            att::db::runLockedSave(*saver, [&](LockedSave& save) {
                save.lockedRows("SELECT run FROM save_t WHERE id = 1");
                save.conn().exec("UPDATE save_t SET run = run + 1 WHERE id = 1");
                save.commit();
                return 0;
            });
        } catch (const DbError& e) {
            failure = e;
        }
        att::db::setLockedStepHook({});
        if (killer) {
            killer->join();
            EXPECT_TRUE(killer->killed());
        }
        if (holder) {
            holder->letGo();
            EXPECT_EQ(holder->failure(), "");
        }
        ASSERT_TRUE(failure);
        EXPECT_TRUE(saver->lost());
        EXPECT_EQ(failure->link(), DbError::Link::Lost) << failure->text().toStdString();
        EXPECT_EQ(failure->outcomeUnknown(), c.notKnown) << failure->text().toStdString();
        const QStringList lines = att::db::saveFailureText(*saver, *failure).split('\n');
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[0], c.told);
        // The layer's own text stays, for support, on the last line.
        EXPECT_EQ(lines[1], "รายละเอียด: " + failure->text());
        // The server undid the transaction that the connection took with it.
        EXPECT_EQ(run(), 0);
        // The next action opens the connection again, and the same save goes through.
        saver->reopenAtNextStep();
        att::db::runLockedSave(*saver, [&](LockedSave& save) {
            save.conn().exec("UPDATE save_t SET run = run + 1 WHERE id = 1");
            save.commit();
            return 0;
        });
        EXPECT_EQ(run(), 1);
        conn().exec("UPDATE save_t SET run = 0");
    }
}

TEST_P(SaveFailureText, EveryFailureOfTheLayerIsToldInThaiWithItsOwnTextLast)
{
    const bool server = GetParam() == att::test::Backend::MariaDB;
    const auto lost = [](DbError e, DbError::Link link, bool notKnown) {
        e.setLink(link);
        if (notKnown)
            e.setOutcomeUnknown();
        return e;
    };
    const struct {
        const char* name;
        DbError error;
        QString save;  // what a save's failure says first
        QString read;  // what a read's failure says first
    } cases[] = {
        {"a key taken", DbError("Statement failed: Duplicate entry", "23000", "1062"),
         "ฐานข้อมูลแจ้งข้อผิดพลาด จึงยังไม่ได้บันทึกข้อมูลใด ๆ", "ฐานข้อมูลแจ้งข้อผิดพลาด"},
        {"a missing table", DbError("Reading rows failed: no such table: x", "HY000", "1"),
         "ฐานข้อมูลแจ้งข้อผิดพลาด จึงยังไม่ได้บันทึกข้อมูลใด ๆ", "ฐานข้อมูลแจ้งข้อผิดพลาด"},
        {"a lost connection",
         lost(DbError("Statement failed: the connection to the server was lost (Lost connection)", "08S01", "2013"),
              DbError::Link::Lost, false),
         kLostNothingSaved, "การเชื่อมต่อกับเซิร์ฟเวอร์ฐานข้อมูลขาดไป โปรแกรมจะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป"},
        {"a commit whose answer was lost",
         lost(DbError("Cannot commit the changes: the connection to the server was lost (x)", "08S01", "2013"),
              DbError::Link::Lost, true),
         kLostNotKnown, "การเชื่อมต่อกับเซิร์ฟเวอร์ฐานข้อมูลขาดไป โปรแกรมจะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป"},
        {"a server that did not answer",
         lost(DbError("Statement failed: the server did not answer within 5 s (x)", "08S01", "2013"),
              DbError::Link::NoAnswer, false),
         "เซิร์ฟเวอร์ฐานข้อมูลไม่ตอบภายในเวลาที่กำหนดและการเชื่อมต่อถูกปิดไป จึงยังไม่ได้บันทึกข้อมูลใด ๆ "
         "โปรแกรมจะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป กรุณาบันทึกอีกครั้ง",
         "เซิร์ฟเวอร์ฐานข้อมูลไม่ตอบภายในเวลาที่กำหนดและการเชื่อมต่อถูกปิดไป โปรแกรมจะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป"},
        {"a connection not open again yet",
         lost(DbError("The connection to the server was lost and is not open again yet; the next action tries to "
                      "open it."),
              DbError::Link::Lost, false),
         kLostNothingSaved, "การเชื่อมต่อกับเซิร์ฟเวอร์ฐานข้อมูลขาดไป โปรแกรมจะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool save : {true, false}) {
            const QString told = save ? att::db::saveFailureText(conn(), c.error)
                                      : att::db::failureReason(conn(), c.error);
            EXPECT_EQ(told, (save ? c.save : c.read) + "\nรายละเอียด: " + c.error.text());
        }
    }
    // The server's own codes for a deadlock and a lock wait (an SQLite file knows none).
    const DbError deadlock("Statement failed: Deadlock found when trying to get lock", "40001", "1213");
    const QString reason = att::db::failureReason(conn(), deadlock);
    EXPECT_EQ(reason.startsWith("ฐานข้อมูลยกเลิกคำสั่งนี้"), server) << reason.toStdString();
    // A text the programs word themselves is told as it is.
    const DbError own("ล็อกฐานข้อมูลเพื่อการบันทึกไม่ได้ จึงยังไม่ได้บันทึกข้อมูลใด ๆ");
    EXPECT_EQ(att::db::saveFailureText(conn(), own), own.text());
    EXPECT_EQ(att::db::failureReason(conn(), own), own.text());
}

// The programs' own refusals, worded in Thai for their user, are told as they are; a text
// of a driver or of the data-access layer is not one of them though it quotes a Thai value
// (a key taken by a Thai name, a Thai folder in a path): it is told with the Thai reason,
// for a save with "nothing saved", and its own text on the last line.
TEST_P(SaveFailureText, OnlyTheProgramsOwnThaiRefusalsAreToldAsTheyAre)
{
    const QString duplicate = "Duplicate entry 'ฝ่ายขาย' for key 'PRIMARY'";
    const struct {
        const char* name;
        DbError error;
        bool own;
    } cases[] = {
        {"the save lock not given", DbError("ล็อกฐานข้อมูลเพื่อการบันทึกไม่ได้ จึงยังไม่ได้บันทึกข้อมูลใด ๆ"), true},
        {"a text too long", DbError(att::db::tooLongText("ชื่อแผนก", 50)), true},
        {"half a character", DbError(att::db::halfCharacterText({})), true},
        {"MariaDB's key taken, as the layer tells it",
         DbError("Statement failed: [ma-3.1.20][11.4.2-MariaDB]" + duplicate, "23000", "1062"), false},
        {"the driver's text without codes", DbError("[ma-3.1.20][11.4.2-MariaDB]" + duplicate), false},
        {"Qt's driver's text", DbError("QODBC: Unable to execute statement: " + duplicate), false},
        {"the server's text alone, with its codes", DbError(duplicate, "23000", "1062"), false},
        {"a Thai folder in the layer's text",
         DbError("The database file \"/home/ฝ่ายขาย/attendance.db\" does not exist."), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(att::db::isThaiText(c.error), c.own);
        const QString save = att::db::saveFailureText(conn(), c.error);
        const QString read = att::db::failureReason(conn(), c.error);
        if (c.own) {
            EXPECT_EQ(save, c.error.text());
            EXPECT_EQ(read, c.error.text());
        } else {
            EXPECT_EQ(save, "ฐานข้อมูลแจ้งข้อผิดพลาด จึงยังไม่ได้บันทึกข้อมูลใด ๆ\nรายละเอียด: " + c.error.text());
            EXPECT_EQ(read, "ฐานข้อมูลแจ้งข้อผิดพลาด\nรายละเอียด: " + c.error.text());
        }
    }
}

// Another program removes the write-ahead log of an SQLite file when it closes the file
// as its last user, which it takes itself for once this process has lost its locks on the
// file (a descriptor of the file opened and closed outside SQLite ends them all). A save
// of this process after that is refused, and told in Thai: the log was removed, nothing
// was saved, the program is to be started again; a read's failure says the same without
// the save.
TEST_P(SaveFailureText, ASaveAfterAnotherProgramRemovedTheLogSaysSoInThai)
{
    if (GetParam() != att::test::Backend::SQLite)
        GTEST_SKIP() << "a server database has no write-ahead log file";
    const QString file = att::db::connectionAttribute(testDb().connectionString(), "Database");
    const auto saver = testDb().openAnother();
    saver->exec("UPDATE save_t SET run = 1 WHERE id = 1");
    ASSERT_TRUE(QFileInfo::exists(file + "-wal"));
    // The mistake of a program that looks into the file itself (the test's own file in
    // its temporary folder).
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        att::test::SqliteFileHolder other(file);
        ASSERT_EQ(other.failure(), "");
        other.letGo();
    }
    ASSERT_FALSE(QFileInfo::exists(file + "-wal")) << "the other program did not remove the log";

    std::optional<DbError> failure;
    try {
        att::db::runLockedSave(*saver, [&](LockedSave& save) {
            save.conn().exec("UPDATE save_t SET run = 2 WHERE id = 1");
            save.commit();
            return 0;
        });
    } catch (const DbError& e) {
        failure = e;
    }
    ASSERT_TRUE(failure) << "a save into a removed log was allowed";
    const QString removed = "ไฟล์ -wal ของฐานข้อมูลถูกโปรแกรมอื่นลบไประหว่างที่โปรแกรมนี้เปิดฐานข้อมูลอยู่ "
                            "สิ่งที่เขียนลงฐานข้อมูลหลังจากนี้จะไม่ถูกเก็บไว้";
    EXPECT_EQ(att::db::saveFailureText(*saver, *failure),
              removed + " จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาปิดโปรแกรมแล้วเปิดใหม่\nรายละเอียด: " + failure->text());
    EXPECT_EQ(att::db::failureReason(*saver, *failure),
              removed + " กรุณาปิดโปรแกรมแล้วเปิดใหม่\nรายละเอียด: " + failure->text());
}

// A step that fails on a connection the server ended says so through its error, whatever
// kind of step it was; only a commit, or a write outside a transaction, may have been
// stored by the server before its answer was lost. A step on a connection already known
// lost never reached a server.
TEST_P(SaveFailureText, AStepOnALostConnectionTellsWhetherTheServerMayHaveStoredIt)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file has no connection to lose";
    const struct {
        const char* name;
        bool inTransaction;
        std::function<void(att::db::Connection&)> step;
        bool notKnown;
    } cases[] = {
        {"a read", false, [](att::db::Connection& c) { c.scalar("SELECT run FROM save_t"); }, false},
        {"a write outside a transaction", false,
         [](att::db::Connection& c) { c.exec("UPDATE save_t SET run = 5 WHERE id = 1"); }, true},
        {"a write inside a transaction", true,
         [](att::db::Connection& c) { c.exec("UPDATE save_t SET run = 5 WHERE id = 1"); }, false},
        {"a commit", true, [](att::db::Connection& c) { c.commit(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ours = testDb().openAnother();
        const qint64 id = ours->scalar("SELECT CONNECTION_ID()").toLongLong();
        if (c.inTransaction) {
            ours->begin();
            ours->scalar("SELECT run FROM save_t WHERE id = 1");
        }
        ASSERT_NO_FATAL_FAILURE(kill(id));
        std::optional<DbError> failure;
        try {
            c.step(*ours);
        } catch (const DbError& e) {
            failure = e;
        }
        if (ours->inTransaction())
            ours->rollback();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->link(), DbError::Link::Lost) << failure->text().toStdString();
        EXPECT_EQ(failure->outcomeUnknown(), c.notKnown) << failure->text().toStdString();
        try {
            ours->exec("UPDATE save_t SET run = 5 WHERE id = 1");
            ADD_FAILURE() << "ran on a lost connection";
        } catch (const DbError& e) {
            EXPECT_EQ(e.link(), DbError::Link::Lost) << e.text().toStdString();
            EXPECT_FALSE(e.outcomeUnknown()) << e.text().toStdString();
        }
    }
    EXPECT_EQ(run(), 0);
}

}  // namespace
