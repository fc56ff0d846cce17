// The template table DataFinger2, its fill from DataFinger, the change stamp and the
// in-memory template store.

#include "enrol/FingerStore.h"
#include "enrol/TemplateStore.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

using namespace att::enrol;
namespace db = att::db;

namespace {

// Helpers write rows directly into the old hex table DataFinger and the new binary table
// DataFinger2, and count a table's rows.
class FingerTable : public att::test::DbTest {
protected:
    void addOld(int fingerId, const QString& code, const QString& finger, const QString& hex,
                const QString& stamp = QStringLiteral("2566/01/02 08:00:00"))
    {
        conn().exec("INSERT INTO DataFinger (HumanID, FingerID, FingerTypeName, DataFinger, Last_Update) "
                    "VALUES (?, ?, ?, ?, ?)",
                    {code, fingerId, finger, hex, stamp});
    }
    void addRow(int fingerId, const QString& code, const QString& finger, const QByteArray& templ)
    {
        conn().exec("INSERT INTO DataFinger2 (FingerID, HumanID, FingerTypeName, DataFinger, PRIO, Last_Update) "
                    "VALUES (?, ?, ?, ?, '0', '2566/01/02 08:00:00')",
                    {fingerId, code, finger, templ});
    }
    // The table name is pasted into the SQL, so only the fixed names the tests pass belong here.
    int rowCount(const char* table) { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
};
ATT_INSTANTIATE_DB_TEST(FingerTable);

// Lowercase hex text of the bytes via QByteArray::toHex, used to build old-table rows.
QString hexOf(const QByteArray& b) { return QString::fromLatin1(b.toHex()); }

}  // namespace

// Two characters decode to one byte, and an odd last character becomes a byte of its own.
// fingerStamp writes the Buddhist year: 2024 gives 2567, 2023 gives 2566.
TEST(FingerStoreText, HexTemplatesDecodeToTheirOwnLength)
{
    const struct {
        const char* hex;
        QByteArray bytes;
    } cases[] = {
        {"", QByteArray()},
        {"0AFF", QByteArray("\x0a\xff", 2)},
        {"0aff", QByteArray("\x0a\xff", 2)},
        {"0AF", QByteArray("\x0a\x0f", 2)},       // a last odd character is a byte of its own
        {"G1zz", QByteArray("\x01\x00", 2)},      // no hexadecimal digit: 0
        {"F", QByteArray("\x0f", 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeHexTemplate(QString::fromLatin1(c.hex)), c.bytes) << c.hex;

    EXPECT_EQ(fingerStamp(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "2567/03/05 07:08:09");
    EXPECT_EQ(fingerStamp(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))), "2566/12/31 23:59:59");
}

// The label is value*100/maximum, rounded half to even. For example 1/8 is 12.5 and gives 12, 3/8
// is 37.5 and gives 38, 1/200 is 0.5 and gives 0, and 15/1000 is 1.5 and gives 2. A maximum of 0
// gives "0 %".
TEST(TemplateStoreText, ProgressLabelsRoundHalfToEven)
{
    const struct {
        int value, maximum;
        const char* label;
    } cases[] = {{0, 1, "0 %"}, {1, 1, "100 %"}, {1, 3, "33 %"}, {2, 3, "67 %"},  {3, 3, "100 %"},
                 {45, 100, "45 %"}, {1, 8, "12 %"}, {3, 8, "38 %"}, {1, 200, "0 %"}, {5, 1000, "0 %"},
                 {15, 1000, "2 %"}, {0, 0, "0 %"}};
    for (const auto& c : cases)
        EXPECT_EQ(progressLabel(c.value, c.maximum), QString::fromLatin1(c.label)) << c.value << "/" << c.maximum;
}

// append refuses empty templates and any over kTemplateRowBytes. Entries appended since the last
// commitPending are pending, and dropPendingTemplates removes all of them and returns the count.
// Blanking keeps an entry in its place.
TEST(TemplateStoreOps, AppendDropBlankAndRename)
{
    TemplateStore store;
    const QByteArray a(100, 'a'), b(200, 'b'), c(300, 'c');
    EXPECT_FALSE(store.append("001", "x", QByteArray()));
    EXPECT_FALSE(store.append("001", "x", QByteArray(kTemplateRowBytes + 1, 'z')));
    EXPECT_TRUE(store.append("001", "x", QByteArray(kTemplateRowBytes, 'z')));
    EXPECT_EQ(store.count(), 1);
    // Dropping the only entry leaves the store empty.
    EXPECT_EQ(store.dropPendingTemplates(), 1);
    EXPECT_EQ(store.count(), 0);

    store.append("001", "f1", a);
    store.append("002", "f1", b);
    // Commits a and b, so the drop below removes only the two entries appended after this.
    store.commitPending();
    store.append("001", "f2", c);
    store.append("001", "f3", a);
    EXPECT_EQ(store.pendingCount(), 2);
    // Every enrolment not saved leaves, not only the last.
    EXPECT_EQ(store.dropPendingTemplates(), 2);
    EXPECT_EQ(store.count(), 2);
    EXPECT_EQ(store.dropPendingTemplates(), 0);

    store.append("001", "f2", c);
    store.commitPending();
    EXPECT_TRUE(store.blankFinger("001", "f2"));
    EXPECT_FALSE(store.blankFinger("001", "f2"));
    // Index 2 is the f2 entry appended after the last drop; entries 0 and 1 are the committed a
    // and b.
    const TemplateEntry& blanked = store.at(2);
    EXPECT_TRUE(blanked.blank());
    EXPECT_EQ(blanked.size, 300);  // a blanked finger keeps its size, its bytes are zero
    EXPECT_EQ(blanked.bytes, QByteArray(300, '\0'));

    // renameCode moves 002's entry to 020. BlankEmployeeTemplates blanks 001's entries in place;
    // unlike blankFinger, the entry at index 0 then has size 0.
    store.renameCode("002", "020");
    store.BlankEmployeeTemplates("001");
    EXPECT_EQ(store.count(), 3);  // blank entries keep their place
    EXPECT_TRUE(store.at(0).blank());
    EXPECT_EQ(store.at(0).size, 0);
    EXPECT_EQ(store.at(1).code, "020");
    EXPECT_EQ(store.at(1).bytes, b);
}

// ensureFingerTable returns true only when it creates the table, and false once the table exists.
// The columns come in a fixed order.
TEST_P(FingerTable, CreatedWhenMissingWithItsColumnsInOrder)
{
    conn().exec("DROP TABLE DataFinger2");  // a database made before it
    EXPECT_TRUE(ensureFingerTable(conn()));
    EXPECT_FALSE(ensureFingerTable(conn()));
    EXPECT_EQ(conn().columns("DataFinger2"),
              (QStringList{"FingerID", "HumanID", "FingerTypeName", "DataFinger", "PRIO", "Last_Update"}));
    // Codes match as exact text, as in the other tables.
    addRow(1, "A01", "f", "x");
    // A trailing space or a different case must not match the stored "A01".
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DataFinger2 WHERE HumanID = ?", {"A01 "}).toInt(), 0);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DataFinger2 WHERE HumanID = ?", {"a01"}).toInt(), 0);
}

// migrateOldTemplates copies each old row once and calls the step callback once per row. Hex is
// decoded to bytes of its own length; FingerID, name and stamp are kept, and PRIO is left empty.
TEST_P(FingerTable, FilledOnceFromTheOldTableWithEachTemplatesOwnLength)
{
    ensureFingerTable(conn());
    // Ten bytes over the row limit, filled with i*7 so positions differ, showing that the
    // migration copies the template whole.
    QByteArray longest(kTemplateRowBytes + 10, '\0');
    for (int i = 0; i < longest.size(); ++i)
        longest[i] = char(i * 7);
    const QByteArray full(kTemplateRowBytes, '\x5a');
    // "0aFf1" has an odd length, so it decodes to three bytes: 0a, ff, 01.
    addOld(3, "001", "นิ้วชี้มือซ้าย", "0aFf1");
    addOld(9, "002", "นิ้วชี้มือขวา", hexOf(full), "2566/05/06 07:08:09");
    addOld(4, "003", "นิ้วกลางมือขวา", hexOf(longest));
    addOld(5, "004", "นิ้วกลางมือซ้าย", "");

    int steps = 0;
    EXPECT_EQ(migrateOldTemplates(conn(), [&] { ++steps; }), 4);
    EXPECT_EQ(steps, 4);
    const auto rows = conn().rows("SELECT FingerID, HumanID, FingerTypeName, DataFinger, PRIO, Last_Update "
                                  "FROM DataFinger2 ORDER BY HumanID");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0].toInt(), 3);
    EXPECT_EQ(rows[0][2].toString(), "นิ้วชี้มือซ้าย");
    EXPECT_EQ(rows[0][3].toByteArray(), QByteArray("\x0a\xff\x01", 3));
    EXPECT_TRUE(rows[0][4].toString().isEmpty());
    EXPECT_EQ(rows[1][3].toByteArray(), full);
    EXPECT_EQ(rows[1][5].toString(), "2566/05/06 07:08:09");
    EXPECT_EQ(rows[2][3].toByteArray(), longest);  // migrated whole, not cut
    EXPECT_TRUE(rows[3][3].toByteArray().isEmpty());

    // Filled already: the old table is not read again.
    addOld(6, "005", "x", "00");
    // Returns 0 once DataFinger2 has rows, so the old row for 005 added above is not copied.
    EXPECT_EQ(migrateOldTemplates(conn()), 0);
    EXPECT_EQ(rowCount("DataFinger2"), 4);

    // The load passes over the empty template and leaves out the one too long, saying how many.
    TemplateStore store;
    std::vector<QString> labels;
    // Progress runs from 0 to the row count: 4 rows give 0, 25, 50, 75 and 100 %. Rows 001 and 002
    // are loaded, 004's empty template is passed over uncounted, and 003's oversized template
    // counts as left out.
    const auto loaded = store.load(conn(), [&](int, int, const QString& label) { labels.push_back(label); });
    EXPECT_EQ(loaded.loaded, 2);
    EXPECT_EQ(loaded.leftOut, 1);
    EXPECT_EQ(labels, (std::vector<QString>{"0 %", "25 %", "50 %", "75 %", "100 %"}));
    ASSERT_EQ(store.count(), 2);
    // Entry 1 is 002's template of exactly kTemplateRowBytes, which is still accepted.
    EXPECT_EQ(store.at(1).size, kTemplateRowBytes);
    EXPECT_EQ(store.pendingCount(), 0);
}

// A start that finds the templates there takes no lock: another program holding the
// database's write lock (a long processing run) does not hold it up.
TEST_P(FingerTable, AStartThatFindsTheTemplatesWaitsForNoWriter)
{
    ensureFingerTable(conn());
    addRow(1, "001", "a", "AAA");
    addOld(2, "002", "b", "02");
    std::unique_ptr<db::Connection> writer = testDb().openAnother();
    // The writer holds a write transaction and a locked read of DataFinger2 for the rest of the
    // test.
    db::Transaction held(*writer, db::Transaction::Lock::Write);
    writer->rows("SELECT FingerID FROM DataFinger2" + writer->lockedRead());
    // A start that waited would give up after two seconds, with an error.
    std::unique_ptr<db::Connection> starting;
    // The starting connection gives up on a lock after two seconds: through the SQLite busy
    // timeout, or through innodb_lock_wait_timeout on the server backend.
    if (GetParam() == att::test::Backend::SQLite) {
        starting = db::Connection::open(testDb().connectionString() + ";Timeout=2000");
    } else {
        starting = testDb().openAnother();
        starting->exec("SET SESSION innodb_lock_wait_timeout = 2");
    }
    // Returns 0 without error because DataFinger2 already holds a row.
    EXPECT_EQ(migrateOldTemplates(*starting), 0);
    EXPECT_EQ(rowCount("DataFinger2"), 1);
}

// A trigger refuses the insert for 003 after 001 and 002 went in. The throw must leave no rows,
// and once the trigger is dropped all three are copied.
TEST_P(FingerTable, AFailedFillIsRolledBackAndTriedAgainNextTime)
{
    ensureFingerTable(conn());
    addOld(1, "001", "a", "01");
    addOld(2, "002", "b", "02");
    addOld(3, "003", "c", "03");
    att::test::refuseInserts(conn(), "DataFinger2", "NEW.HumanID = '003'");
    EXPECT_THROW(migrateOldTemplates(conn()), db::DbError);
    EXPECT_EQ(rowCount("DataFinger2"), 0);
    conn().exec("DROP TRIGGER att_refuse");
    EXPECT_EQ(migrateOldTemplates(conn()), 3);
}

// An empty table still reports 0/1 then 1/1, so the bar reaches 100 %. Otherwise the steps run
// 0..n over n, and entries keep table order.
TEST_P(FingerTable, LoadsInTableOrderWithProgressAndAnEmptyTableFillsTheBar)
{
    ensureFingerTable(conn());
    TemplateStore store;
    std::vector<std::tuple<int, int, QString>> steps;
    auto progress = [&](int v, int m, const QString& l) { steps.emplace_back(v, m, l); };
    EXPECT_EQ(store.load(conn(), progress).loaded, 0);
    EXPECT_EQ(steps, (std::vector<std::tuple<int, int, QString>>{{0, 1, "0 %"}, {1, 1, "100 %"}}));
    EXPECT_EQ(store.count(), 0);

    addRow(1, "001", "a", "AAA");
    addRow(2, "002", "b", "BBBB");
    addRow(3, "001", "c", "C");
    steps.clear();
    store.load(conn(), progress);
    EXPECT_EQ(steps, (std::vector<std::tuple<int, int, QString>>{
                         {0, 3, "0 %"}, {1, 3, "33 %"}, {2, 3, "67 %"}, {3, 3, "100 %"}}));
    ASSERT_EQ(store.count(), 3);
    EXPECT_EQ(store.at(1).code, "002");
    EXPECT_EQ(store.at(1).fingerName, "b");
    EXPECT_EQ(store.at(1).size, 4);
    EXPECT_EQ(store.at(1).bytes, "BBBB");
}

// The code is trimmed (" 007 " is stored as "007"), and fingers with an empty template or already
// stored for the code are skipped. New rows get PRIO '0' and the next FingerID: 1 in an empty
// table, 41 after a row with 40.
TEST_P(FingerTable, NewFingersTakeTheNextFingerIdAndExistingFingersAreKept)
{
    ensureFingerTable(conn());
    const QList<NewFinger> fingers = {{"a", "T1", "2567/01/01 10:00:00"},
                                      {"b", "T2", "2567/01/01 10:01:00"},
                                      {"c", QByteArray(), "2567/01/01 10:02:00"}};
    EXPECT_EQ(storeFingerTemplates(conn(), " 007 ", fingers), 2);
    EXPECT_EQ(storeFingerTemplates(conn(), "007", fingers), 0);  // both already stored
    addRow(40, "009", "a", "X");
    EXPECT_EQ(storeFingerTemplates(conn(), "008", {{"a", "T3", "2567/01/02 10:00:00"}}), 1);
    const auto rows =
        conn().rows("SELECT FingerID, HumanID, FingerTypeName, DataFinger, PRIO, Last_Update FROM DataFinger2 "
                    "ORDER BY FingerID");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[0][1].toString(), "007");
    EXPECT_EQ(rows[0][3].toByteArray(), "T1");
    EXPECT_EQ(rows[0][4].toString(), "0");
    EXPECT_EQ(rows[0][5].toString(), "2567/01/01 10:00:00");
    EXPECT_EQ(rows[1][0].toInt(), 2);
    EXPECT_EQ(rows[3][0].toInt(), 41);
    EXPECT_EQ(rows[3][1].toString(), "008");
    // storedFingerNames lists the finger names stored for the code; each delete returns the number
    // of rows it removed.
    EXPECT_EQ(storedFingerNames(conn(), "007"), (QList<QString>{"a", "b"}));

    EXPECT_EQ(deleteFingerRows(conn(), "007", "a"), 1);
    EXPECT_EQ(deleteEmployeeFingerRows(conn(), "008"), 1);
    EXPECT_EQ(rowCount("DataFinger2"), 2);
}

// Finger_Update keeps a single row that each stamp overwrites, so only the later stamp remains,
// with 2024 written as 2567.
TEST_P(FingerTable, TheChangeStampCarriesTheBuddhistYearInOneRow)
{
    StampFingerUpdate(conn(), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0)));
    StampFingerUpdate(conn(), QDateTime(QDate(2024, 3, 1), QTime(8, 0, 1)));
    const auto rows = conn().rows("SELECT Last_Update FROM Finger_Update");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), "2567/03/01 08:00:01");
}
