// The layout editor's model: field rows, options, the delimiter, names, and a save read
// back by the export.

#include "export/ExportLine.h"
#include "export/LayoutEditor.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace att::exports;

// Each add takes a field-kind number and returns the new row's index. The index checks after
// remove, up and down follow one row as it moves, and a move at either end returns the row where
// it already is.
TEST(LayoutEditorModel, AddDeleteUpDownKeepEachRowsSettings)
{
    LayoutEditor e;
    EXPECT_EQ(e.add(0), 0);  // UID
    EXPECT_EQ(e.add(6), 1);  // Space
    EXPECT_EQ(e.add(3), 2);  // Date
    EXPECT_EQ(e.layout().fields,
              (std::vector<ExportField>{{"UID", "12", 1, "0"}, {"Space", "1", 1, "0"}, {"Date", "10", 1, "0"}}));
    // No delimiter: the seven sample characters of UID (cut to 12), one blank, the pattern.
    EXPECT_EQ(e.sample(), QString("0000001 dd/MM/yyyy"));
    // Row 2 is Date here. Its alignment, pad and width are changed before the Space row is
    // removed, so the check that follows shows them carried along to index 1.
    e.setAlignment(2, 0);
    e.setPad(2, "*");
    e.setWidth(2, "11");
    EXPECT_EQ(e.remove(1), 1);
    EXPECT_EQ(e.layout().fields[1], (ExportField{"Date", "11", 0, "*"}));
    // Time joins at index 2, behind Date. Its pad becomes "#" so the moves below can be told apart
    // by pad as well as by kind.
    e.add(4);  // Time
    e.setPad(2, "#");
    EXPECT_EQ(e.up(2), 1);
    EXPECT_EQ(e.up(1), 0);
    EXPECT_EQ(e.up(0), 0);  // the first row stays
    EXPECT_EQ(e.layout().fields[0], (ExportField{"Time", "8", 1, "#"}));
    EXPECT_EQ(e.down(2), 2);  // the last row stays
    EXPECT_EQ(e.down(0), 1);
    EXPECT_EQ(e.layout().fields[1].kind, "Time");
    EXPECT_EQ(e.remove(-1), 2);  // no current row: nothing removed
    EXPECT_EQ(e.layout().fields.size(), 3u);
}

// Each option sets the layout's delimiter text and reads back as itself. Tab is stored as the word
// TAB, a custom text of one or more characters is kept as given, and None empties the delimiter
// even when a custom text is passed.
TEST(LayoutEditorModel, DelimiterOptions)
{
    LayoutEditor e;
    struct Case {
        DelimiterOption option;
        const char* custom;
        const char* delimiter;
    } cases[] = {{Semicolon, "", ";"}, {Comma, "", ","}, {Space, "", " "}, {Tab, "", "TAB"},
                 {Custom, "@@", "@@"},  {Custom, "|", "|"}, {None, "x", ""}};
    for (const auto& c : cases) {
        e.setDelimiter(c.option, c.custom);
        EXPECT_EQ(e.layout().delimiter, c.delimiter);
        EXPECT_EQ(e.delimiterOption(), c.option);
    }
    // A layout whose delimiter no named option stands for opens as Custom; the two zeros are the
    // date and time indexes.
    ExportLayout custom;
    custom.delimiter = "|";
    EXPECT_EQ(LayoutEditor(custom, 0, 0).delimiterOption(), Custom);
}

// Turning in-only on clears out-only, so the layout never holds both flags after these calls.
// Turning in-only off then leaves both at 0.
TEST(LayoutEditorModel, InOnlyAndOutOnlyExcludeEachOther)
{
    LayoutEditor e;
    e.setOutOnly(true);
    e.setInOnly(true);
    EXPECT_EQ(e.layout().inOnly, 1);
    EXPECT_EQ(e.layout().outOnly, 0);
    e.setInOnly(false);
    EXPECT_EQ(e.layout().inOnly, 0);
}

TEST(LayoutEditorModel, Names)
{
    // nameProblem returns a message for a refused name and nothing for an accepted one. Blank
    // names, the dot names and names with a slash, backslash, tab or newline are refused.
    for (const char* bad : {"", "   ", ".", "..", "a/b", "a\\b", "a\tb", "x\ny"})
        EXPECT_TRUE(LayoutEditor::nameProblem(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(*LayoutEditor::nameProblem(" "), "กรุณากรอกชื่อไฟล์รูปแบบ");
    for (const char* good : {"Payroll", "เงินเดือน 2567", "a.b", " padded "})
        EXPECT_FALSE(LayoutEditor::nameProblem(QString::fromUtf8(good))) << good;
}

// A layout built in the editor is saved, read back by the export reader and formatted, then
// reopened by the editor's reader to the same choices.
TEST(LayoutEditorModel, SavedLayoutFormatsTheExportLine)
{
    QTemporaryDir dir;
    LayoutEditor e;
    e.add(0);
    e.setWidth(0, "6");
    e.add(3);
    e.setAlignment(1, 0);
    e.add(5);
    // Date index 1 with the year choice off gives the yyyy/MM/dd pattern in the Buddhist era, so
    // the stored 2024/01/05 comes out as 2567/01/05.
    e.setDateIndex(1);
    e.setChristianYear(false);
    e.setDelimiter(Custom, "|");
    // Status 1 of the row below becomes "IN" in the Event column.
    e.setInCode("IN");
    const QString file = layoutFile(dir.path(), "Mine");
    ASSERT_TRUE(writeLayout(e.layout(), e.dateIndex(), e.timeIndex(), e.christianYear(), file));
    ExportLayout back;
    ASSERT_EQ(readLayout(back, file), std::nullopt);
    EXPECT_EQ(back.delimiter, "|");
    EXPECT_EQ(GetDatabaseExport(back, {"123", "1", "0", "2024/01/05", "08:30:15", "1"}, true), "000123|2567/01/05|IN");
    int d = -1, t = -1;
    ExportLayout again;
    readLayoutForEditor(again, file, d, t);
    LayoutEditor reopened(again, d, t);
    EXPECT_EQ(reopened.delimiterOption(), Custom);
    EXPECT_EQ(reopened.dateIndex(), 1);
    EXPECT_FALSE(reopened.christianYear());
}

// A text the layout file's code page cannot hold is refused at the save, naming the
// character and the field, and nothing is written; Thai letters and the euro sign, which
// the code page holds, are saved and read back as they were.
TEST(LayoutEditorModel, TextsOutsideTheCodePageAreRefused)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        void (*change)(LayoutEditor&);
        const char* named;  // nullptr: saved
    } cases[] = {
        {"delimiter", [](LayoutEditor& e) { e.setDelimiter(Custom, QString::fromUtf8("|é")); },
         "The character \"é\" (U+00E9) of the delimiter (ตัวคั้นฟิลด์) cannot be written"},
        {"pad", [](LayoutEditor& e) { e.setPad(1, QString::fromUtf8("ก😀")); },
         "The character \"😀\" (U+1F600) of the pad text (ตัวแทรก) of field 2 (Event) cannot be written"},
        {"IN", [](LayoutEditor& e) { e.setInCode(QString::fromUtf8("Ein€ü")); },
         "The character \"ü\" (U+00FC) of the IN text (เข้า =) cannot be written"},
        {"OUT", [](LayoutEditor& e) { e.setOutCode(QString::fromUtf8("出")); },
         "The character \"出\" (U+51FA) of the OUT text (ออก =) cannot be written"},
        {"Thai and euro", [](LayoutEditor& e) {
             e.setDelimiter(Custom, QString::fromUtf8("€"));
             e.setPad(0, QString::fromUtf8("ข"));
             e.setInCode(QString::fromUtf8("เข้า"));
         },
         nullptr},
    };
    // Each case starts from a UID row and an Event row, so field 2 in the pad message is the Event
    // row at index 1.
    for (const Case& c : cases) {
        LayoutEditor e;
        e.add(0);
        e.add(5);
        c.change(e);
        const QString file = layoutFile(dir.path(), c.what);
        QString error;
        // The refusal comes back through the error text. The same message must come from
        // codePageProblem on the layout alone, and no file may exist after a refused save.
        const bool saved = writeLayout(e.layout(), e.dateIndex(), e.timeIndex(), e.christianYear(), file, &error);
        if (c.named) {
            EXPECT_FALSE(saved) << c.what;
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.named))) << error.toStdString();
            EXPECT_EQ(codePageProblem(e.layout()), error) << c.what;
            EXPECT_FALSE(QFile::exists(file)) << c.what;
            continue;
        }
        ASSERT_TRUE(saved) << error.toStdString();
        ExportLayout back;
        ASSERT_EQ(readLayout(back, file), std::nullopt);
        EXPECT_EQ(back.delimiter, e.layout().delimiter);
        EXPECT_EQ(back.fields, e.layout().fields);
        EXPECT_EQ(back.inCode, e.layout().inCode);
    }
}
