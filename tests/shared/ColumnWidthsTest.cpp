// The widths of the attendance database's text columns, as the server's schema declares
// them, and the text boxes that write them: what a user types or pastes stops at the
// width, a longer text the program shows stays whole until the user shortens it, and a
// save refuses a text its column cannot hold on every backend alike.

#include "shared/db/ColumnWidths.h"
#include "shared/ui/ColumnTextBox.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using att::db::textWidth;

TEST(ColumnWidths, AreTheServerSchemasOwn)
{
    struct Case {
        const char* table;
        const char* column;
        std::optional<int> width;
    };
    const std::vector<Case> cases = {
        {"HolidayType", "hType", 255},
        {"holidaytype", "HTYPE", 255},  // names without case
        {"Employee", "HumanID", 100},
        {"Employee", "Address", 16383},  // TEXT: 65,535 bytes of up to four a character
        {"Company", "com_Tel", 255},
        {"wDravole", "wWorkStatus", 255},
        {"wDravole", "wTotalTime", 50},
        {"HolidayType", "hID", std::nullopt},       // a number
        {"DataFinger", "DataFinger", std::nullopt},  // LONGTEXT
        {"HolidayType", "nothing", std::nullopt},
        {"NoSuchTable", "hType", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(textWidth(c.table, c.column), c.width);
    }
    // A character outside the Basic Multilingual Plane counts once, as a server counts it.
    EXPECT_EQ(att::db::characterCount(QString::fromUtf8("ก\U0001F600a")), 3);
    const QString at = QString(254, 'a') + QString::fromUtf8("\U0001F600");
    EXPECT_TRUE(att::db::fitsColumn("HolidayType", "hType", at));
    EXPECT_FALSE(att::db::fitsColumn("HolidayType", "hType", at + "b"));
    EXPECT_TRUE(att::db::fitsColumn("HolidayType", "hID", QString(5000, '1')));
    EXPECT_EQ(att::db::tooLongFor("รายละเอียดวันหยุด", "HolidayType", "hType", QString(256, 'x')),
              "ข้อมูล \"รายละเอียดวันหยุด\" ยาวเกินกว่าที่ฐานข้อมูลเก็บได้ (ไม่เกิน 255 ตัวอักษร) "
              "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาแก้ไขให้สั้นลงแล้วบันทึกอีกครั้ง");
    EXPECT_EQ(att::db::tooLongFor("x", "HolidayType", "hType", QString(255, 'x')), std::nullopt);
    EXPECT_TRUE(att::db::tooLongText("ที่อยู่", 16383).contains("16,383"));
}

class ServerColumns : public att::test::DbTest {};
ATT_INSTANTIATE_DB_TEST(ServerColumns);

// The widths are those of the database the server builds from the same schema, column for
// column; a text of the width is stored whole there, one more character is refused.
TEST_P(ServerColumns, AgreeWithTheDatabaseTheServerBuilt)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file keeps texts of any length";
    int checked = 0;
    for (const att::db::Row& r :
         conn().rows("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                     "WHERE TABLE_SCHEMA = DATABASE() AND DATA_TYPE IN ('varchar', 'text')")) {
        const QString table = r[0].toString(), column = r[1].toString();
        SCOPED_TRACE((table + "." + column).toStdString());
        const std::optional<int> width = textWidth(table, column);
        if (r[2].toString() == "varchar")
            EXPECT_EQ(width, r[3].toInt());
        else
            EXPECT_EQ(width, 16383);
        ++checked;
    }
    EXPECT_GT(checked, 0);
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2567/01/01', ?)",
                {QString::fromUtf8("ก").repeated(255)});
    EXPECT_EQ(conn().scalar("SELECT hType FROM HolidayType").toString(), QString::fromUtf8("ก").repeated(255));
    EXPECT_THROW(conn().exec("UPDATE HolidayType SET hType = ?", {QString(256, 'a')}), att::db::DbError);
}

TEST(ColumnTextBox, TakesNoMoreThanTheColumnHoldsButShowsALongerStoredTextWhole)
{
    QLineEdit line;
    att::shared::limitToColumn(&line, "HolidayType", "hType");
    line.show();
    line.setFocus();
    // Typed: it stops at the width.
    QTest::keyClicks(&line, QString(260, 'a'));
    EXPECT_EQ(line.text(), QString(255, 'a'));
    // Pasted: the same.
    line.clear();
    QGuiApplication::clipboard()->setText(QString(300, 'b'));
    line.paste();
    EXPECT_EQ(line.text(), QString(255, 'b'));

    // A longer stored text is shown whole; shortened, it may not grow again past its length.
    const QString stored = QString(300, 's');
    att::shared::showWhole(&line, stored);
    EXPECT_EQ(line.text(), stored);
    line.end(false);
    QTest::keyClick(&line, Qt::Key_Backspace);
    QTest::keyClick(&line, Qt::Key_Backspace);
    QTest::keyClicks(&line, "xyz");
    EXPECT_EQ(line.text(), QString(298, 's'));
    // Another text shown afterwards is limited to the width again.
    att::shared::showWhole(&line, "");
    QTest::keyClicks(&line, QString(256, 'c'));
    EXPECT_EQ(line.text(), QString(255, 'c'));

    // A column without a limit leaves the box as it is.
    QLineEdit free;
    att::shared::limitToColumn(&free, "HolidayType", "hID");
    EXPECT_EQ(free.maxLength(), QLineEdit().maxLength());

    QPlainTextEdit plain;
    att::shared::limitToColumn(&plain, "HolidayType", "hType");
    plain.show();
    plain.setFocus();
    QTest::keyClicks(&plain, QString(250, 'a'));
    // Pasted in the middle: what would pass the width is dropped from its end.
    QTextCursor at = plain.textCursor();
    at.setPosition(10);
    plain.setTextCursor(at);
    QGuiApplication::clipboard()->setText("0123456789");
    plain.paste();
    EXPECT_EQ(plain.toPlainText(), QString(10, 'a') + "01234" + QString(240, 'a'));
    att::shared::showWhole(&plain, stored);
    EXPECT_EQ(plain.toPlainText(), stored);
    plain.moveCursor(QTextCursor::End);
    QTest::keyClick(&plain, Qt::Key_Backspace);
    QTest::keyClicks(&plain, "xy");
    EXPECT_EQ(plain.toPlainText(), QString(299, 's'));
}

}  // namespace
