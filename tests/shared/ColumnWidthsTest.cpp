// The widths of the attendance database's text columns, as the server's schema declares
// them, and the text boxes that write them: what a user types or pastes stops at the
// width, a longer text the program shows stays whole until the user shortens it, and a
// save refuses a text its column cannot hold on every backend alike.

#include "shared/db/ColumnWidths.h"
#include "shared/ui/ColumnTextBox.h"
#include "tests/shared/PastedText.h"
#include "tests/shared/TypedText.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using att::db::textWidth;
using att::test::typeCharacters;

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

// Half a character (a surrogate without its other half) is never stored: a server would
// keep "?" and an SQLite file bytes that are no UTF-8, so the save refuses it, naming the
// field, as it refuses a text too long.
TEST(ColumnWidths, ASaveRefusesHalfACharacter)
{
    const QString face = QString::fromUtf8("\U0001F600");
    const QChar high = face.at(0), low = face.at(1);
    struct Case {
        const char* name;
        QString text;
        bool half;
    };
    const Case cases[] = {
        {"whole faces", face + "ok" + face, false},
        {"Thai", QString::fromUtf8("วันสงกรานต์"), false},
        {"empty", "", false},
        {"a first half at the end", "ok" + face + high, true},
        {"a first half alone", QString(high), true},
        {"a second half at the start", low + face, true},
        {"two first halves", QString(high) + high + low, true},
        {"the halves the wrong way round", QString(low) + high, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(att::db::hasHalfCharacter(c.text), c.half);
        const std::optional<QString> refusal = att::db::tooLongFor("รายละเอียด", "HolidayType", "hType", c.text);
        if (c.half)
            EXPECT_EQ(refusal, att::db::halfCharacterText("รายละเอียด"));
        else
            EXPECT_EQ(refusal, std::nullopt);
    }
    EXPECT_EQ(att::db::halfCharacterText("รายละเอียด"),
              "ข้อมูล \"รายละเอียด\" มีตัวอักษรที่ไม่ครบตัว (ครึ่งตัวอักษร) ซึ่งฐานข้อมูลเก็บไม่ได้ "
              "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลบตัวอักษรนั้นแล้วบันทึกอีกครั้ง");
    // Too long and holding half a character: the length is told first.
    EXPECT_EQ(att::db::tooLongFor("x", "HolidayType", "hType", QString(256, 'a') + high),
              att::db::tooLongText("x", 255));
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

// Half a character that reaches a statement past the forms' checks: a server would store
// "?" in its place, so the statement is refused and nothing is written; an SQLite file keeps
// it and gives it back as it was, so a window that shows one keeps it as stored.
TEST_P(ServerColumns, HalfACharacterIsNeverStoredAsAnotherText)
{
    const QString half = "ok" + QString::fromUtf8("\U0001F600").left(1);
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2567/01/01', 'x')");
    if (GetParam() == att::test::Backend::MariaDB) {
        try {
            conn().exec("UPDATE HolidayType SET hType = ?", {half});
            ADD_FAILURE() << "stored";
        } catch (const att::db::DbError& e) {
            EXPECT_EQ(e.text(), att::db::halfCharacterText({}));
        }
        EXPECT_EQ(conn().scalar("SELECT hType FROM HolidayType").toString(), "x");
    } else {
        conn().exec("UPDATE HolidayType SET hType = ?", {half});
        EXPECT_EQ(conn().scalar("SELECT hType FROM HolidayType").toString(), half);
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM HolidayType WHERE hType = ?", {half}).toInt(), 1);
    }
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

// Every kind of limited box counts characters as the server does: a face (outside the Basic
// Multilingual Plane) is one character, so a 255-character column takes 255 of them, and
// what passes the width is dropped a whole character at a time, never half of one.
TEST(ColumnTextBox, CountsCharactersAsTheServerAndNeverKeepsHalfOfOne)
{
    const QString face = QString::fromUtf8("\U0001F600");
    const QString a252(252, 'a'), a254(254, 'a');
    struct Case {
        const char* name;
        QString before;  // in the box, the cursor at its end
        QString added;
        bool typed;  // else pasted
        QString kept;
    };
    const Case cases[] = {
        {"pasted past the width at a face", a252, face + face + "ok", false, a252 + face + face + "o"},
        {"typed past the width at a face", a252, face + face + "ok", true, a252 + face + face + "o"},
        {"a face pasted as the 256th", a254, face + face, false, a254 + face},
        {"a face typed as the 256th", a254, face + face, true, a254 + face},
        {"200 faces pasted", "", face.repeated(200), false, face.repeated(200)},
        {"300 faces pasted", "", face.repeated(300), false, face.repeated(255)},
        {"300 faces typed", "", face.repeated(300), true, face.repeated(255)},
        {"Thai and faces", QString(253, u'ก'), face + u'ข' + face, false, QString(253, u'ก') + face + u'ข'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit line;
        QPlainTextEdit plain;
        QComboBox combo;
        combo.setEditable(true);
        att::shared::limitToColumn(&line, "HolidayType", "hType");
        att::shared::limitToColumn(&plain, "HolidayType", "hType");
        att::shared::limitToColumn(&combo, "HolidayType", "hType");
        const auto enter = [&](QWidget* box, const std::function<void()>& paste) {
            box->show();
            box->activateWindow();
            box->setFocus();
            if (c.typed) {
                typeCharacters(box, c.added);
            } else {
                QGuiApplication::clipboard()->setText(c.added);
                paste();
            }
        };
        line.setText(c.before);
        enter(&line, [&] { line.paste(); });
        EXPECT_EQ(line.text(), c.kept);
        plain.setPlainText(c.before);
        plain.moveCursor(QTextCursor::End);
        enter(&plain, [&] { plain.paste(); });
        EXPECT_EQ(plain.toPlainText(), c.kept);
        combo.setEditText(c.before);
        enter(combo.lineEdit(), [&] { combo.lineEdit()->paste(); });
        EXPECT_EQ(combo.currentText(), c.kept);
    }

    // Pasted in the middle: the end of what was pasted goes, a whole face at a time.
    QLineEdit line;
    QPlainTextEdit plain;
    att::shared::limitToColumn(&line, "HolidayType", "hType");
    att::shared::limitToColumn(&plain, "HolidayType", "hType");
    const QString a250(250, 'a');
    const QString pasted = "0123" + face.repeated(3) + "x";
    const QString kept = QString(10, 'a') + "0123" + face + QString(240, 'a');
    QGuiApplication::clipboard()->setText(pasted);
    line.setText(a250);
    line.setCursorPosition(10);
    line.paste();
    EXPECT_EQ(line.text(), kept);
    plain.setPlainText(a250);
    QTextCursor at = plain.textCursor();
    at.setPosition(10);
    plain.setTextCursor(at);
    plain.paste();
    EXPECT_EQ(plain.toPlainText(), kept);

    // A longer text shown whole is counted alike: 200 faces leave room for 55 characters
    // more, 300 faces shortened by one take nothing more.
    for (const auto& [shown, added, after] :
         {std::tuple{face.repeated(200), QString(60, 'b'), face.repeated(200) + QString(55, 'b')},
          std::tuple{face.repeated(300), QString("xy"), face.repeated(299)}}) {
        att::shared::showWhole(&line, shown);
        EXPECT_EQ(line.text(), shown);
        line.end(false);
        if (shown.size() > 510)
            QTest::keyClick(&line, Qt::Key_Backspace);
        QGuiApplication::clipboard()->setText(added);
        line.paste();
        EXPECT_EQ(line.text(), after);
        att::shared::showWhole(&plain, shown);
        EXPECT_EQ(plain.toPlainText(), shown);
        plain.moveCursor(QTextCursor::End);
        if (shown.size() > 510)
            QTest::keyClick(&plain, Qt::Key_Backspace);
        plain.paste();
        EXPECT_EQ(plain.toPlainText(), after);
    }

    // A box's own validator stays: what it refuses is refused, what it takes is limited.
    QLineEdit code;
    code.setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), &code));
    att::shared::limitToColumn(&code, "Employee", "HumanID");
    code.setText("12");
    code.end(false);
    QGuiApplication::clipboard()->setText("3a");
    code.paste();
    EXPECT_EQ(code.text(), "12");
    QGuiApplication::clipboard()->setText(QString(150, '3'));
    code.paste();
    EXPECT_EQ(code.text(), "12" + QString(98, '3'));
}

// A paste into a box of each kind keeps what fits the width and leaves the cursor right
// after it; a full box keeps what it held and takes nothing, at its start too.
TEST(ColumnTextBox, APasteKeepsWhatFitsAndTheCursorStandsRightAfterIt)
{
    {
        SCOPED_TRACE("line edit");
        QLineEdit line;
        att::shared::limitToColumn(&line, "HolidayType", "hType");
        line.show();
        att::test::checkPastes({[&](const QString& text, int at) {
                                    line.setText(text);
                                    line.setCursorPosition(at);
                                },
                                [&] { line.paste(); }, [&] { return line.text(); },
                                [&] { return line.cursorPosition(); }},
                               255);
    }
    {
        SCOPED_TRACE("plain text box");
        QPlainTextEdit plain;
        att::shared::limitToColumn(&plain, "HolidayType", "hType");
        plain.show();
        att::test::checkPastes({[&](const QString& text, int at) {
                                    plain.setPlainText(text);
                                    QTextCursor cursor = plain.textCursor();
                                    cursor.setPosition(at);
                                    plain.setTextCursor(cursor);
                                },
                                [&] { plain.paste(); }, [&] { return plain.toPlainText(); },
                                [&] { return plain.textCursor().position(); }},
                               255);
    }
    {
        SCOPED_TRACE("editable combo box");
        QComboBox combo;
        combo.setEditable(true);
        combo.addItems({"วันหยุด", "aab"});
        att::shared::limitToColumn(&combo, "HolidayType", "hType");
        combo.show();
        att::test::checkPastes({[&](const QString& text, int at) {
                                    combo.setEditText(text);
                                    combo.lineEdit()->setCursorPosition(at);
                                },
                                [&] { combo.lineEdit()->paste(); }, [&] { return combo.currentText(); },
                                [&] { return combo.lineEdit()->cursorPosition(); }},
                               255);
    }
}

}  // namespace
