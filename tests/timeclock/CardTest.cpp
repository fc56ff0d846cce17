/*
 * Tests the card command builders, reading a simulated card, the issuer-code setting, decoding of
 * old hex templates, and the central link both closed and opened. The card tests build each APDU
 * and compare its fields. The reading tests format a simulated card with an issuer code, then read
 * an id and a 400-byte template from its data file. The CentralLinkOn cases open a link to the
 * suite's database and reshape its tables to the older layout. They then check lookups, punch
 * inserts and syncs into a separate local SQLite file.
 */
#include "platform/CardLibrary.h"
#include "platform/Registry.h"
#include "tests/support/TestDb.h"
#include "timeclock/CardCommands.h"
#include "timeclock/CentralLink.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace att;
using namespace att::timeclock;
using platform::ApduCommand;
using platform::SimulatedCard;

namespace {

// Copies exactly lc bytes from the command's buffer, so a command with lc 0, such as readRecord,
// gives the empty array its case expects.
QByteArray dataIn(const ApduCommand& c)
{
    return QByteArray(reinterpret_cast<const char*>(c.dataIn.data()), int(c.lc));
}

TEST(CardCommands, RecordsOfEachCommand)
{
    // Each case pairs a built command with its expected INS, P1, Lc, Le and data; CLA 0x80 and P2
    // 0 are shared by all cases and checked in the loop.
    struct Case {
        ApduCommand c;
        quint8 ins, p1;
        quint32 lc, le;
        QByteArray data;
    };
    // For example, readRecord(12, 32) puts the record number 12 in P1 and the length 32 in Le and
    // sends no data, while submitCode puts its eight characters in the data with Lc 8.
    const Case cases[] = {
        {card::selectFile(0x0001), 0xA4, 0, 2, 0, QByteArray::fromHex("0001")},
        {card::selectFile(0xFF04), 0xA4, 0, 2, 0, QByteArray::fromHex("ff04")},
        {card::readRecord(12, 32), 0xB2, 12, 0, 32, {}},
        {card::writeRecord(3, "abc"), 0xD2, 3, 3, 0, "abc"},
        {card::submitCode("12345678"), 0x20, 7, 8, 0, "12345678"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.c.cla, 0x80);
        EXPECT_EQ(c.c.ins, c.ins);
        EXPECT_EQ(c.c.p1, c.p1);
        EXPECT_EQ(c.c.p2, 0);
        EXPECT_EQ(c.c.lc, c.lc);
        EXPECT_EQ(c.c.le, c.le);
        EXPECT_EQ(dataIn(c.c), c.data);
    }
    // These are the same bytes the reading test below expects FormatCard to write as record 0 of
    // files FF02 and FF04.
    EXPECT_EQ(card::personalisationFF02(), QByteArray::fromHex("04000100"));
    EXPECT_EQ(card::personalisationFF04(), QByteArray::fromHex("200d00000001"));
}

TEST(CardCommands, LayoutOfIdAndTemplate)
{
    QByteArray rec(32, 'x');
    // The id sits in the second 16 bytes of the record and ends at the first NUL, so "E0042" is
    // read and the z's after the NUL are not.
    rec.replace(16, 16, QByteArray("E0042\0zzzzzzzzzz", 16));
    EXPECT_EQ(card::idFromRecord(rec), "E0042");
    // With no NUL, all 16 bytes form the id.
    EXPECT_EQ(card::idFromRecord(QByteArray(16, 'x') + QByteArray("0123456789ABCDEF")), "0123456789ABCDEF");
    EXPECT_EQ(card::idFromRecord(QByteArray(32, '\0')), "");
    QList<QByteArray> recs;
    // Thirteen records of 32 bytes give 416 bytes, but the template is cut to 400: twelve whole
    // records (384) plus the first 16 bytes of the last.
    for (int i = 0; i < 13; ++i)
        recs << QByteArray(32, char('a' + i));
    const QByteArray t = card::templateFromRecords(recs);
    ASSERT_EQ(t.size(), 400);
    EXPECT_EQ(t.at(0), 'a');
    EXPECT_EQ(t.at(399), 'm');  // record 12 gives its first 16 bytes
}

TEST(CardReading, FormatThenReadOnTheSimulatedCard)
{
    SimulatedCard sim;
    sim.setIssuerCode("ISSUER01");
    EXPECT_FALSE(sim.hasFile(card::kDataFile));
    // Reading before formatting fails, and the failed read leaves no session open on the card.
    EXPECT_FALSE(card::ReadCardId(sim, 0));  // not formatted yet
    EXPECT_FALSE(sim.inSession());

    // A wrong issuer code and an empty one both fail without leaving a session open.
    EXPECT_FALSE(card::FormatCard(sim, 0, "WRONGCOD"));
    EXPECT_FALSE(sim.inSession());
    EXPECT_FALSE(card::FormatCard(sim, 0, ""));
    ASSERT_TRUE(card::FormatCard(sim, 0, "ISSUER01"));
    EXPECT_EQ(sim.record(0xFF02, 0), QByteArray::fromHex("04000100"));
    EXPECT_EQ(sim.record(0xFF04, 0), QByteArray::fromHex("200d00000001"));
    ASSERT_TRUE(sim.hasFile(card::kDataFile));

    QByteArray r12(32, '\0');
    // Record 12 carries the id at offset 16, followed by NULs, so the id read is "7788".
    r12.replace(16, 4, "7788");
    sim.setRecord(card::kDataFile, 12, r12);
    // Record 0 starts the template, which is why its first 32 bytes are all 'T'.
    sim.setRecord(card::kDataFile, 0, QByteArray(32, 'T'));
    EXPECT_EQ(card::ReadCardId(sim, 0), QString("7788"));
    const auto tpl = card::ReadCardTemplate(sim, 0);
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->left(32), QByteArray(32, 'T'));
    EXPECT_EQ(tpl->size(), 400);

    // With the card taken away, the id read fails even though the file still holds it.
    sim.setCardPresent(false);
    EXPECT_FALSE(card::ReadCardId(sim, 0));
}

TEST(CardReading, IssuerCodeComesFromASetting)
{
    // Removing the registry file leaves no setting, which reads as an empty code.
    QFile::remove(platform::Registry::defaultPath());
    EXPECT_TRUE(card::issuerCodeSetting().isEmpty());
    platform::Registry r;
    r.createKey(kClockKey);
    r.writeValue(kClockKey, "CardIssuerCode", platform::RegValue::string("ABCDEFGH"));
    EXPECT_EQ(card::issuerCodeSetting(), "ABCDEFGH");
    // A five-character value is rejected like a missing one, where the eight-character one was
    // accepted.
    r.writeValue(kClockKey, "CardIssuerCode", platform::RegValue::string("SHORT"));
    EXPECT_TRUE(card::issuerCodeSetting().isEmpty());
}

TEST(OldTemplates, HexDecodedInto400Bytes)
{
    // Pairs decode as 0a to 0x0A and FF to 0xFF, "zz" gives 0, the odd trailing "1" gives 1, and
    // the rest of the 400 bytes stay zero.
    auto t = decodeOldTemplate("0aFFzz1");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), 400);
    EXPECT_EQ(quint8(t->at(0)), 0x0A);
    EXPECT_EQ(quint8(t->at(1)), 0xFF);
    EXPECT_EQ(quint8(t->at(2)), 0);  // no hex digits
    EXPECT_EQ(quint8(t->at(3)), 1);  // an odd last character is a byte
    // 800 hex characters fill exactly 400 bytes; one more is refused.
    EXPECT_TRUE(decodeOldTemplate(QString(800, 'a')));
    EXPECT_FALSE(decodeOldTemplate(QString(801, 'a')));
}

// The central connection stays off: every routine answers at once without a database.
TEST(CentralLinkOff, EveryRoutineReturnsAtOnce)
{
    CentralLink link;
    EXPECT_FALSE(link.connected());
    PunchInfo info;
    info.name = "kept";
    // A failed lookup leaves the caller's PunchInfo as it was.
    EXPECT_FALSE(link.GetPunchInfoCentral("1", {}, "08:00", info));
    EXPECT_EQ(info.name, "kept");
    EXPECT_FALSE(link.InsertPunchCentral("T", "1", "2569/01/01 08:00:00", "IN"));
    EXPECT_TRUE(link.ReadTemplates().empty());
    EXPECT_TRUE(link.ReadTemplatesOf("1").empty());
    EXPECT_TRUE(link.ReadTemplatesByPrio("1", "9").empty());
    // Opening an unreachable data source fails and leaves the link closed.
    EXPECT_FALSE(link.open("DSN=att_no_such_source_here;"));
    EXPECT_FALSE(link.connected());
}

class CentralLinkOn : public test::DbTest {};

TEST_P(CentralLinkOn, LookupInsertAndSyncWhenOpened)
{
    // The centre in the older layout, beside a local file in the current one.
    test::TestDb local(test::Backend::SQLite);
    // The clock's file keeps templates as bytes.
    local.conn().exec("DROP TABLE DataFinger");
    // The local file's DataFinger is made again with a BLOB column and no PRIO, unlike the
    // centre's text column.
    local.conn().exec("CREATE TABLE DataFinger (HumanID TEXT, FingerTypeName TEXT, DataFinger BLOB)");
    CentralLink link;
    ASSERT_TRUE(link.open(testDb().connectionString()));
    // These columns and tblStampStat give the central database the older layout the link reads.
    conn().exec("ALTER TABLE Employee ADD DepartmentName VARCHAR(100)");
    conn().exec("ALTER TABLE Employee ADD PositionName VARCHAR(100)");
    conn().exec("CREATE TABLE tblStampStat (StampID VARCHAR(10), StampTime VARCHAR(5), StampStat VARCHAR(10))");
    conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name, DepartmentName, PositionName, StampID) "
                "VALUES ('1', 'นาย', 'ก', 'D', 'P', 'S1')");
    // Only the S1 entries match the employee's StampID; at 08:30 the expected status is OUT, the
    // status of the 12:00 entry.
    const std::vector<StampStatEntry> stats{{"S1", "07:00", "IN"}, {"S1", "12:00", "OUT"}, {"S2", "09:00", "X"}};
    PunchInfo info;
    ASSERT_TRUE(link.GetPunchInfoCentral("1", stats, "08:30", info));
    EXPECT_EQ(info.name, "ก");
    EXPECT_EQ(info.position, "P");
    EXPECT_EQ(info.department, "D");
    EXPECT_EQ(info.statusValue, "OUT");
    EXPECT_FALSE(link.GetPunchInfoCentral("2", stats, "08:30", info));

    ASSERT_TRUE(link.InsertPunchCentral("T", "1", "2569/01/01 08:00:00", "IN"));
    EXPECT_EQ(conn().scalar("SELECT StampStat FROM tblTransaction WHERE HumanID = '1'"), "IN");

    // Templates: the local copy follows the centre's hex texts.
    conn().exec("INSERT INTO DataFinger (HumanID, FingerTypeName, DataFinger, PRIO) VALUES ('1', 'f', '0102', '5')");
    // This local template belongs to HumanID 9, which the centre lacks, so the sync must drop it.
    local.conn().exec("INSERT INTO DataFinger (HumanID, FingerTypeName, DataFinger) VALUES ('9', 'f', ?)",
                      {QByteArray("gone")});
    ASSERT_TRUE(link.SyncTemplates(local.conn()));
    const auto rows = local.conn().rows("SELECT HumanID, DataFinger FROM DataFinger");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");
    // The centre's hex text "0102" arrives locally as the bytes 01 02.
    EXPECT_EQ(rows[0][1].toByteArray().left(2), QByteArray::fromHex("0102"));
    // The PRIO range 5 to 5 takes in the row stored with PRIO 5; the range 6 to 9 does not.
    EXPECT_EQ(link.ReadTemplatesByPrio("5", "5").size(), 1u);
    EXPECT_TRUE(link.ReadTemplatesByPrio("6", "9").empty());

    // Employees: missing ones added, ones the centre lacks removed.
    local.conn().exec("INSERT INTO Employee (HumanID, Name) VALUES ('7', 'old')");
    ASSERT_TRUE(link.SyncEmployees(local.conn()));
    EXPECT_EQ(local.conn().rows("SELECT HumanID, Name FROM Employee"), (std::vector<db::Row>{{"1", "ก"}}));

    // A clock set to a wrong date: punches of days no run can read are not written.
    for (const char* stamp : {"3043/01/01 08:00:00", "2500/01/01 08:00:00", "0544/01/01 08:00:00"}) {
        // Each refused insert leaves the link connected.
        EXPECT_FALSE(link.InsertPunchCentral("T", "1", stamp, "IN")) << stamp;
        EXPECT_TRUE(link.connected());
    }
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 1);

    // Punches go up and are removed locally; those of such days stay in the local file.
    local.conn().exec("INSERT INTO tblTransaction VALUES ('T', '1', '2569/01/01 17:00:00', 'OUT', '0', '0')");
    local.conn().exec("INSERT INTO tblTransaction VALUES ('T', '1', '3043/01/01 17:00:00', 'OUT', '0', '0')");
    // The 2569 punch is uploaded and removed locally, the 3043 one is kept, and the centre holds
    // two rows: the earlier insert and this upload.
    ASSERT_TRUE(link.SyncPunches(local.conn()));
    EXPECT_EQ(local.conn().readText("SELECT StampDateTime FROM tblTransaction"),
              (std::vector<QStringList>{{"3043/01/01 17:00:00"}}));
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 2);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction WHERE StampDateTime >= '3043'").toInt(), 0);

    link.close();
    EXPECT_FALSE(link.connected());
    // Once closed, the link refuses inserts.
    EXPECT_FALSE(link.InsertPunchCentral("T", "1", "x", "IN"));
}

// A centre's tables may take "e1" for "E1" (made before the suite): a code is found, and
// its templates read, only as stored, so that neither e1's name nor e1's finger passes
// for E1.
TEST_P(CentralLinkOn, ACodeIsFoundOnlyAsStored)
{
    conn().exec("ALTER TABLE Employee ADD DepartmentName VARCHAR(100)");
    conn().exec("ALTER TABLE Employee ADD PositionName VARCHAR(100)");
    for (const char* table : {"Employee", "DataFinger"})
        test::recollate(conn(), table, "utf8mb4_general_ci");
    conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name, DepartmentName, PositionName, StampID) "
                "VALUES ('E1', 'นาย', 'ก', 'D', 'P', 'S1')");
    conn().exec("INSERT INTO DataFinger (HumanID, FingerTypeName, DataFinger) VALUES ('E1', 'f', '0102'), "
                "('e1', 'f', '0304'), ('E1 ', 'f', '0506')");
    CentralLink link;
    ASSERT_TRUE(link.open(testDb().connectionString()));
    PunchInfo info;
    EXPECT_TRUE(link.GetPunchInfoCentral("E1", {}, "08:30", info));
    EXPECT_EQ(info.name, "ก");
    for (const char* other : {"e1", "E1 "}) {
        EXPECT_FALSE(link.GetPunchInfoCentral(other, {}, "08:30", info)) << other;
        EXPECT_TRUE(link.connected());
    }
    const struct {
        const char* code;
        QByteArray first;
    } templates[] = {{"E1", "\x01\x02"}, {"e1", "\x03\x04"}, {"E1 ", "\x05\x06"}};
    // Each code reads only its own row, so the first two bytes tell which template came back.
    for (const auto& t : templates) {
        SCOPED_TRACE(t.code);
        const std::vector<QByteArray> read = link.ReadTemplatesOf(t.code);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].left(2), t.first);
    }
}

// Runs each CentralLinkOn case once for each backend the suite's macro provides.
ATT_INSTANTIATE_DB_TEST(CentralLinkOn);

}  // namespace
