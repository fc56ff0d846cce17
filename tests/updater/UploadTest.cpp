#include "tests/engine/EngineFixture.h"
#include "tests/support/FoldedCodes.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/PunchUpload.h"

#include <gtest/gtest.h>

using namespace att;
using namespace att::updater;

namespace {

class UploadTest : public test::UpdaterDbTest {
protected:
    void punch(db::Connection& c, const char* id, const char* stamp, const char* stat, const char* upload = "0",
               const char* process = "0")
    {
        c.exec("INSERT INTO tblTransaction VALUES ('GATE', ?, ?, ?, ?, ?)", {id, stamp, stat, process, upload});
    }
    std::vector<db::Row> serverPunches()
    {
        return server().rows("SELECT TerminalID, HumanID, StampDateTime, StampStat, Process, Upload FROM "
                             "tblTransaction ORDER BY StampDateTime, HumanID");
    }
    QStringList localUploads()
    {
        QStringList out;
        for (const auto& r : local().rows("SELECT HumanID, StampDateTime, Upload FROM tblTransaction "
                                          "ORDER BY StampDateTime, HumanID"))
            out << r[0].toString() + " " + r[1].toString().right(8) + " " + r[2].toString();
        return out;
    }
};

TEST_P(UploadTest, AllPendingAppendedOnceAndMarked)
{
    punch(local(), "0001", "2569/03/05 08:00:00", "IN");
    punch(local(), "0001", "2569/03/05 17:00:00", "OUT", "0", "1");
    punch(local(), "0002", "2569/03/05 08:01:00", "IN");
    punch(local(), "0003", "2569/03/04 08:00:00", "IN", "1");  // uploaded before
    const UploadResult r = CheckUploadTransactions(connections(), flags_, host_);
    EXPECT_EQ(r.pending, 3);
    EXPECT_EQ(r.appended, 3);
    EXPECT_TRUE(flags_.updated);
    EXPECT_EQ(serverPunches(), (std::vector<db::Row>{{"GATE", "0001", "2569/03/05 08:00:00", "IN", "0", "1"},
                                                     {"GATE", "0002", "2569/03/05 08:01:00", "IN", "0", "1"},
                                                     {"GATE", "0001", "2569/03/05 17:00:00", "OUT", "1", "1"}}));
    EXPECT_EQ(localUploads(),
              (QStringList{"0003 08:00:00 1", "0001 08:00:00 1", "0002 08:01:00 1", "0001 17:00:00 1"}));

    // A second run finds nothing pending and writes nothing.
    flags_ = {};
    EXPECT_EQ(CheckUploadTransactions(connections(), flags_, host_).pending, 0);
    EXPECT_EQ(serverPunches().size(), 3u);
    EXPECT_FALSE(flags_.updated);
}

TEST_P(UploadTest, OnlyTheMissingOnesAreAppended)
{
    // Two punches already there (a mark lost after an earlier upload), one of another
    // employee at the same stamp, and a pending pair of identical punches.
    punch(server(), "0001", "2569/03/05 08:00:00", "IN", "1");
    punch(server(), "0009", "2569/03/05 09:00:00", "IN", "1");
    punch(local(), "0001", "2569/03/05 08:00:00", "IN");
    punch(local(), "0001", "2569/03/05 09:00:00", "OUT");
    punch(local(), "0002", "2569/03/05 09:00:00", "IN");
    punch(local(), "0002", "2569/03/05 09:00:00", "IN");
    const UploadResult r = CheckUploadTransactions(connections(), flags_, host_);
    EXPECT_EQ(r.pending, 4);
    EXPECT_EQ(r.appended, 3);
    const auto rows = server().rows("SELECT HumanID, StampDateTime, COUNT(*) FROM tblTransaction "
                                    "GROUP BY HumanID, StampDateTime ORDER BY HumanID, StampDateTime");
    EXPECT_EQ(rows, (std::vector<db::Row>{{"0001", "2569/03/05 08:00:00", 1},
                                          {"0001", "2569/03/05 09:00:00", 1},
                                          {"0002", "2569/03/05 09:00:00", 2},
                                          {"0009", "2569/03/05 09:00:00", 1}}));
    EXPECT_EQ(local().scalar("SELECT COUNT(*) FROM tblTransaction WHERE Upload = '0'").toInt(), 0);
}

// A punch of the clock is held by the attendance database only when a stored punch has
// the same texts: a server's table that takes another code for it (case, trailing
// spaces, Thai tone marks) does not hold it, and it is appended beside the other code's.
// The punch that is there with the same texts is not appended again.
TEST_P(UploadTest, APunchBesideOneOfACodeTheTableTakesAsEqualIsAppended)
{
    const QString stamp = "2569/11/17 07:56:31";
    for (const test::FoldedPair& c : test::kFoldedPairs) {
        SCOPED_TRACE(c.trace());
        test::recollate(server(), "tblTransaction", c.collation);
        server().exec("DELETE FROM tblTransaction");
        local().exec("DELETE FROM tblTransaction");
        server().exec("INSERT INTO tblTransaction VALUES ('GATE', ?, ?, 'IN', '1', '1')", {c.stored, stamp});
        for (const QString& code : {c.other, c.stored})
            local().exec("INSERT INTO tblTransaction VALUES ('GATE', ?, ?, 'IN', '0', '0')", {code, stamp});
        flags_ = {};
        const UploadResult r = CheckUploadTransactions(connections(), flags_, host_);
        EXPECT_EQ(r.pending, 2);
        EXPECT_EQ(r.appended, 1);
        QStringList codes;
        for (const QStringList& row : server().readText("SELECT HumanID, StampDateTime, StampStat FROM tblTransaction"))
            codes << "[" + row.join('|') + "]";
        codes.sort();
        QStringList expected{"[" + c.stored + "|" + stamp + "|IN]", "[" + c.other + "|" + stamp + "|IN]"};
        expected.sort();
        EXPECT_EQ(codes, expected);
        EXPECT_EQ(local().scalar("SELECT COUNT(*) FROM tblTransaction WHERE Upload = '0'").toInt(), 0);
    }
}

TEST_P(UploadTest, NothingPending)
{
    // An empty attendance table counts as an update, as the upload with no rows did.
    EXPECT_EQ(CheckUploadTransactions(connections(), flags_, host_).appended, 0);
    EXPECT_TRUE(flags_.updated);
    punch(server(), "0001", "2569/03/05 08:00:00", "IN", "1");
    flags_ = {};
    CheckUploadTransactions(connections(), flags_, host_);
    EXPECT_FALSE(flags_.updated);
    EXPECT_EQ(serverPunches().size(), 1u);
}

TEST_P(UploadTest, InterruptedRunsNeitherDoubleNorSkip)
{
    punch(local(), "0001", "2569/03/05 08:00:00", "IN");
    punch(local(), "0002", "2569/03/05 08:01:00", "IN");
    punch(local(), "0003", "2569/03/05 08:02:00", "IN");

    // The attendance database refuses one row: nothing is appended, nothing marked.
    test::refuseInserts(server(), "tblTransaction", "NEW.HumanID = '0002'");
    EXPECT_THROW(CheckUploadTransactions(connections(), flags_, host_), UpdateFailure);
    EXPECT_TRUE(flags_.uploadFailed);
    EXPECT_TRUE(serverPunches().empty());
    EXPECT_EQ(local().scalar("SELECT COUNT(*) FROM tblTransaction WHERE Upload = '0'").toInt(), 3);
    server().exec("DROP TRIGGER att_refuse");

    // Appended, but the clock's file cannot be marked: the next run marks without doubling.
    local().exec("CREATE TRIGGER att_nomark BEFORE UPDATE ON tblTransaction BEGIN SELECT RAISE(ABORT, 'locked'); END");
    flags_ = {};
    EXPECT_THROW(CheckUploadTransactions(connections(), flags_, host_), UpdateFailure);
    EXPECT_EQ(serverPunches().size(), 3u);
    EXPECT_EQ(local().scalar("SELECT COUNT(*) FROM tblTransaction WHERE Upload = '0'").toInt(), 3);
    local().exec("DROP TRIGGER att_nomark");
    flags_ = {};
    const UploadResult r = CheckUploadTransactions(connections(), flags_, host_);
    EXPECT_EQ(r.appended, 0);
    EXPECT_EQ(serverPunches().size(), 3u);
    EXPECT_EQ(local().scalar("SELECT COUNT(*) FROM tblTransaction WHERE Upload = '0'").toInt(), 0);
}

TEST_P(UploadTest, PunchRecordedDuringTheRunStaysPending)
{
    punch(local(), "0001", "2569/03/05 08:00:00", "IN");
    host_.onYield = [this] {
        host_.onYield = nullptr;
        auto other = db::Connection::open(localString_);
        other->exec("INSERT INTO tblTransaction VALUES ('GATE', '0005', '2569/03/05 08:05:00', 'IN', '0', '0')");
    };
    CheckUploadTransactions(connections(), flags_, host_);
    EXPECT_EQ(localUploads(), (QStringList{"0001 08:00:00 1", "0005 08:05:00 0"}));
    EXPECT_EQ(serverPunches().size(), 1u);
    flags_ = {};
    EXPECT_EQ(CheckUploadTransactions(connections(), flags_, host_).appended, 1);
    EXPECT_EQ(serverPunches().size(), 2u);
}

// Punches whose day the day keys cannot hold (the clock's date was set wrong) are never
// sent: they stay pending in the clock's file and are counted in every run, while the
// others go up and are marked.
TEST_P(UploadTest, DaysTheDayKeysCannotHoldStayPendingAndAreCounted)
{
    const struct {
        const char* stamp;
        bool sent;
    } cases[] = {
        {"3043/01/01 08:00:00", false},  // the year 2500
        {"2500/12/31 08:00:00", false},
        {"0544/01/01 08:00:00", false},  // the year 1
        {"2026/03/05 08:00:00", false},  // a Christian year: the key of that day is 2569
        {"2569/02/30 08:00:00", false},
        {"3042/12/31 08:00:00", true},   // the last day held
        {"2501/01/01 08:00:00", true},   // the first day held
    };
    QStringList sent, kept;
    int n = 0;
    for (const auto& c : cases) {
        const QByteArray id = QByteArray::number(++n);
        punch(local(), id.constData(), c.stamp, "IN");
        (c.sent ? sent : kept) << QString(id) + " " + c.stamp;
    }
    auto stampsOf = [](const std::vector<db::Row>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << r[0].toString() + " " + r[1].toString();
        out.sort();
        return out;
    };
    sent.sort();
    kept.sort();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        flags_ = {};
        const UploadResult r = CheckUploadTransactions(connections(), flags_, host_);
        EXPECT_EQ(r.pending, run == 0 ? 7 : 5);
        EXPECT_EQ(r.unkeyable, 5);
        EXPECT_EQ(r.appended, run == 0 ? 2 : 0);
        EXPECT_EQ(flags_.updated, run == 0);
        EXPECT_EQ(stampsOf(server().rows("SELECT HumanID, StampDateTime FROM tblTransaction")), sent);
        EXPECT_EQ(stampsOf(local().rows("SELECT HumanID, StampDateTime FROM tblTransaction WHERE Upload = '0'")), kept);
    }
    EXPECT_TRUE(unkeyablePunchesNote(5).contains("5"));
    EXPECT_TRUE(unkeyablePunchesNote(0).isEmpty());
}

ATT_INSTANTIATE_DB_TEST(UploadTest);

}  // namespace
