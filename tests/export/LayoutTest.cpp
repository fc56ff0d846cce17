// Export layouts read and written, export lines and sample lines.

#include "export/ExportLayout.h"
#include "export/ExportLine.h"
#include "terminaltool/ToolHelpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace att;
using namespace att::exports;

namespace {

// Writes the bytes as given, so each test controls line ends, section case and encoding; a failed
// open ends only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The layout of the worked example: UID 12 right "0", Space 1 left " ", Date 10 left,
// Time 5 left, Event 2 right "0"; no delimiter; era TH; IN "1", OUT "2".
ExportLayout example()
{
    ExportLayout l;
    l.fields = {{"UID", "12", 1, "0"}, {"Space", "1", 0, " "}, {"Date", "10", 0, " "}, {"Time", "5", 0, " "},
                {"Event", "2", 1, "0"}};
    // The patterns and era are set directly here, while writeLayout derives them from its date
    // index, time index and year flag, as the file tests show.
    l.dateFormat = "dd/MM/yyyy";
    l.timeFormat = "HH:mm";
    l.yearEra = "TH";
    l.inCode = "1";
    l.outCode = "2";
    return l;
}

// Columns: UID, then the values the Gorvask ID and Group fields show ("2" and "5"), the stored
// date and time, and the status.
const WorkRow kRow{"123", "2", "5", "2024/01/05", "08:30:15", "1"};

}  // namespace

TEST(ExportLine, WorkedExample)
{
    // Trace: UID "123" is right-aligned to 12 with "0", then one blank. The date is in dd/MM/yyyy
    // with 2024 + 543 = 2567, exactly filling 10, and the time is cut to HH:mm, filling 5. Status
    // 1 is written as the IN text "1", not fitted to width 2.
    EXPECT_EQ(GetDatabaseExport(example(), kRow, true), "000000000123 05/01/256708:301");
    ExportLayout en = example();
    en.yearEra = "EN";
    EXPECT_EQ(GetDatabaseExport(en, kRow, true), "000000000123 05/01/202408:301");
}

// A stored year of 2567 is taken as already Buddhist and 2500 as Christian, so TH turns 2500 into
// 3043. An empty era leaves the stored year, and yy keeps the last two digits of the era's year.
TEST(ExportLine, DatesAndEras)
{
    struct Case {
        const char* wDate;
        const char* era;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"2024/01/05", "TH", "dd/MM/yyyy", "05/01/2567"}, {"2024/01/05", "EN", "dd/MM/yyyy", "05/01/2024"},
        {"2567/01/05", "EN", "dd/MM/yyyy", "05/01/2024"}, {"2567/01/05", "TH", "dd/MM/yyyy", "05/01/2567"},
        {"2024/02/29", "TH", "dd/MM/yyyy", "29/02/2567"}, {"2500/03/01", "TH", "yyyy/MM/dd", "3043/03/01"},
        {"2024/01/05", "EN", "ddMMyyyy", "05012024"},     {"2024/01/05", "TH", "yy/MM/dd", "67/01/05"},
        {"2024/01/05", "EN", "yyMMdd", "240105"},         {"2024/12/31", "EN", "ddMMyy", "311224"},
        {"2024/01/05", "", "yyyy/MM/dd", "2024/01/05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDate(c.wDate, c.era, c.pattern), c.expected) << c.wDate << " " << c.era << " " << c.pattern;
    // The pattern decides whether the seconds of the stored time are kept.
    EXPECT_EQ(formatTime("08:30:15", "HH:mm"), "08:30");
    EXPECT_EQ(formatTime("08:30:15", "HH:mm:ss"), "08:30:15");
}

// Each case replaces the example's fields and uses the EN era. Each field is fitted to its width
// and the texts are joined by the delimiter, with TAB written as a tab character. A Photo field
// adds neither text nor its delimiter, while a width-0 field keeps its delimiter.
TEST(ExportLine, FieldsTable)
{
    struct Case {
        std::vector<ExportField> fields;
        const char* delimiter;
        const char* expected;
    } cases[] = {
        {{{"Date", "12", 1, "0"}}, "", "0005/01/2024"},
        {{{"UID", "5", 0, "0"}, {"Group", "2", 1, "0"}, {"Gorvask ID", "1", 0, ""}}, ";", "12300;05;2"},
        {{{"UID", "3", 0, ""}, {"Group", "2", 1, "0"}}, "TAB", "123\t05"},
        {{{"UID", "2", 0, "0"}}, "", "12"},                        // cut to the width
        {{{"UID", "0", 0, "0"}, {"Group", "1", 0, ""}}, ",", ",5"},  // width 0: left out, delimiter stays
        {{{"UID", "abc", 0, "0"}, {"Group", "1", 0, ""}}, ",", ",5"},
        {{{"Gorvask ID", "3", 1, "ab"}}, "", "abab2"},             // a pad of two characters added whole
        {{{"UID", "3", 0, "0"}, {"Photo", "4", 0, "0"}, {"Group", "1", 0, ""}}, ";", "123;5"},
        {{{"UID", "3", 0, "0"}, {"Photo", "4", 0, "0"}}, ";", "123;"},  // the last row adds no delimiter
        {{{"Event", "5", 1, "0"}}, "", "1"},                      // the event text is not fitted
        {{{"UID", "40000", 0, "-"}}, "", nullptr},                 // widths above 32767 are 32767
    };
    for (const auto& c : cases) {
        ExportLayout l = example();
        l.fields = c.fields;
        l.delimiter = c.delimiter;
        l.yearEra = "EN";
        const QString line = GetDatabaseExport(l, kRow, true);
        // A null expectation marks the capped case: the three UID digits left-aligned, then 32767
        // - 3 = 32764 dashes.
        if (c.expected)
            EXPECT_EQ(line, c.expected) << c.fields.front().kind.toStdString();
        else
            EXPECT_EQ(line, "123" + QString(32767 - 3, '-'));
    }
}

// For processed rows, status 1 and 2 give the IN and OUT texts and any other status gives "0".
// In-only turns 2 into IN, out-only turns 1 into OUT, and with both set IN wins. Unprocessed rows
// keep the raw status even with in-only set, and the three-letter OUT text passes a width of 2
// uncut.
TEST(ExportLine, EventTexts)
{
    ExportLayout l = example();
    l.fields = {{"Event", "2", 0, ""}};
    l.inCode = "เข้า";
    l.outCode = "ออก";
    struct Case {
        const char* status;
        bool processed;
        int inOnly, outOnly;
        QString expected;
    } cases[] = {
        {"1", true, 0, 0, "เข้า"}, {"2", true, 0, 0, "ออก"}, {"0", true, 0, 0, "0"}, {"7", true, 0, 0, "0"},
        {"2", true, 1, 0, "เข้า"}, {"1", true, 0, 1, "ออก"}, {"2", true, 1, 1, "เข้า"},
        {"0", false, 0, 0, "0"},   {"1", false, 1, 0, "1"},  {"2", false, 0, 0, "2"},
    };
    for (const auto& c : cases) {
        l.inOnly = c.inOnly;
        l.outOnly = c.outOnly;
        WorkRow r = kRow;
        r.Status = c.status;
        EXPECT_EQ(GetDatabaseExport(l, r, c.processed), c.expected) << c.status << c.processed << c.inOnly << c.outOnly;
    }
}

TEST(ExportLine, SampleLine)
{
    ExportLayout l = example();
    // UID of width 12 shows the seven sample characters fitted by the nominal length 12.
    EXPECT_EQ(GetSimpleText(l), "0000001 dd/MM/yyyyHH:mm01");
    // Joined by the delimiter, a UID of width 14 shows two more zeros than at width 12. The
    // Gorvask ID sample "02" fills its width of 2, so its pad "x" is not used.
    l.fields = {{"UID", "14", 1, "0"}, {"Event", "3", 1, "0"}, {"Gorvask ID", "2", 0, "x"}};
    l.delimiter = ";";
    EXPECT_EQ(GetSimpleText(l), "000000001;001;02");
    // sampleLine takes the fields, the delimiter and both patterns directly, and shows the
    // patterns it is given.
    EXPECT_EQ(sampleLine({{"Date", "10", 0, ""}, {"Time", "8", 0, ""}}, ",", "yyMMdd", "HH:mm:ss"), "yyMMdd,HH:mm:ss");
}

// Covers the listed widths (negative and zero included), alignments 0 to 3, and empty,
// one-character, two-character and Thai pads. For each, a field of an unprocessed row must fit
// exactly as terminaltool::AlignText does.
TEST(ExportLine, FittingAsTheToolsRoutine)
{
    const WorkRow row{"ab", "1", "0", "2024/01/05", "08:30:15", "1"};
    for (const int width : {-1, 0, 1, 2, 3, 6, 7})
        for (const int alignment : {0, 1, 2, 3})
            for (const QString pad : {"", "0", "xy", "ก"}) {
                ExportLayout l;
                l.fields = {{"UID", QString::number(width), alignment, pad}};
                QString text = "ab";
                // 2 is passed as the length of "ab".
                EXPECT_EQ(GetDatabaseExport(l, row, false), terminaltool::AlignText(text, 2, width, alignment, pad))
                    << width << "/" << alignment << "/" << pad.toStdString();
            }
}

// At two widths of 32767 the sample would run past 65000 characters. It is cut to kSampleChars
// from its start: the UID sample, then the left-aligned field's pad of x.
TEST(ExportLine, SampleOfAWideLayoutIsCut)
{
    ExportLayout l;
    l.fields = {{"UID", "32767", 0, QString(255, 'x')}, {"Date", "32767", 1, QString(255, 'y')}};
    l.dateFormat = "dd/MM/yyyy";
    const QString sample = GetSimpleText(l);
    EXPECT_EQ(sample.size(), kSampleChars);
    EXPECT_TRUE(sample.startsWith("0000001xxx"));
}

// Blank and quoted pads, a Thai view name, word IN and OUT texts and in-only must survive a save
// and read. Indexes 0 and 1 with the year flag off give back the example's dd/MM/yyyy, HH:mm and
// TH.
TEST(ExportLayoutFile, WriteThenReadBack)
{
    QTemporaryDir dir;
    const QString file = layoutFile(dir.path(), "Payroll");
    ExportLayout l = example();
    l.delimiter = " ";
    l.fields[1].pad = "  ";
    l.fields[2].pad = "\"q\"";
    l.viewName = "เงินเดือน";
    l.inCode = "IN";
    l.outCode = "OUT";
    l.inOnly = 1;
    ASSERT_TRUE(writeLayout(l, 0, 1, false, file));

    ExportLayout back;
    ASSERT_EQ(readLayout(back, file), std::nullopt);
    EXPECT_EQ(back.path, file);
    EXPECT_EQ(back.delimiter, " ");
    EXPECT_EQ(back.fields, l.fields);
    EXPECT_EQ(back.dateFormat, "dd/MM/yyyy");
    EXPECT_EQ(back.timeFormat, "HH:mm");
    EXPECT_EQ(back.yearEra, "TH");
    EXPECT_EQ(back.inCode, "IN");
    EXPECT_EQ(back.outCode, "OUT");
    EXPECT_EQ(back.inOnly, 1);
    EXPECT_EQ(back.outOnly, 0);

    // Saving fewer fields leaves no row section of the longer layout behind.
    l.fields.resize(2);
    // Indexes 1 and 0 with the flag on read back as yyyy/MM/dd and HH:mm:ss.
    ASSERT_TRUE(writeLayout(l, 1, 0, true, file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("ROW\\3"));
    // The view section comes first, with CRLF line ends and the delimiter in quotes, which keeps a
    // single blank delimiter.
    EXPECT_TRUE(text.startsWith("[QIVDataView]\r\nRows=2\r\nDelimiter=\" \"\r\nViewName="));
    ASSERT_EQ(readLayout(back, file), std::nullopt);
    EXPECT_EQ(back.fields.size(), 2u);
    EXPECT_EQ(back.dateFormat, "yyyy/MM/dd");
    EXPECT_EQ(back.timeFormat, "HH:mm:ss");

    // No field: nothing written.
    ExportLayout empty;
    // The save still reports success although no file appears.
    ASSERT_TRUE(writeLayout(empty, 0, 0, true, layoutFile(dir.path(), "Empty")));
    EXPECT_FALSE(QFile::exists(layoutFile(dir.path(), "Empty")));
}

// readLayout fills a layout already in use and leaves alone the values the file gives no usable
// form for, so the second read below keeps some of what the first set.
TEST(ExportLayoutFile, WindowReaderKeepsEarlierValues)
{
    QTemporaryDir dir;
    const QString first = layoutFile(dir.path(), "First");
    writeFile(first,
              "[QIVDataView]\nRows=2\nDelimiter=;\n[QIVData\\ROW\\1]\nTextMatrix=Date\nFixedWidth=10\n"
              "AlignmentData=0\nspData=\nFormatDateType=3\nFormatTimeType=1\nFormatYear=TH\n"
              "[QIVData\\ROW\\2]\nTextMatrix=Event\nFixedWidth=2\nAlignmentData=1\nspData=0\nFormatDateType=3\n"
              "FormatTimeType=1\nIN=A\nOUT=B\nINOnly=0\nOUTOnly=1\n");
    const QString second = layoutFile(dir.path(), "Second");
    writeFile(second,
              "[QIVDataView]\nRows=1\nDelimiter=,\n[QIVData\\ROW\\1]\nTextMatrix=Event\nFixedWidth=2\n"
              "AlignmentData=1\nspData=0\nFormatDateType=9\nFormatTimeType=0\nIN=\nOUT=C\nINOnly=1\nOUTOnly=0\n");
    ExportLayout l;
    ASSERT_EQ(readLayout(l, first), std::nullopt);
    // FormatDateType 3 gives yy/MM/dd, and FormatYear TH gives the era, both read from the Date
    // row.
    EXPECT_EQ(l.dateFormat, "yy/MM/dd");
    EXPECT_EQ(l.yearEra, "TH");
    EXPECT_EQ(l.outOnly, 1);
    ASSERT_EQ(readLayout(l, second), std::nullopt);
    EXPECT_EQ(l.delimiter, ",");
    EXPECT_EQ(l.fields.size(), 1u);
    EXPECT_EQ(l.dateFormat, "yy/MM/dd");  // an unknown pattern number leaves it
    EXPECT_EQ(l.timeFormat, "HH:mm:ss");
    EXPECT_EQ(l.yearEra, "TH");  // no Date row
    EXPECT_EQ(l.inCode, "A");    // an empty IN keeps the earlier text
    EXPECT_EQ(l.outCode, "C");
    EXPECT_EQ(l.inOnly, 1);
    EXPECT_EQ(l.outOnly, 0);

    // The editor's reader takes the empty IN text.
    int dateIndex = -1, timeIndex = -1;
    // The same second file through the editor's reader: the empty IN is taken, and FormatTimeType
    // 0 comes back as time index 0.
    readLayoutForEditor(l, second, dateIndex, timeIndex);
    EXPECT_EQ(l.inCode, "");
    EXPECT_EQ(timeIndex, 0);

    // A missing file is refused: no field, no delimiter, the rest as it was.
    EXPECT_NE(readLayout(l, layoutFile(dir.path(), "Missing")), std::nullopt);
    EXPECT_TRUE(l.fields.empty());
    EXPECT_EQ(l.delimiter, "");
    EXPECT_EQ(l.outCode, "C");
}

// Both readers take the IN and OUT texts of the "Event" row wherever it stands, whatever
// the rows after it carry (the editor empty texts too, so that a save keeps them). Without
// an "Event" row the editor takes the texts of the last row and the export window keeps
// the texts it had.
TEST(ExportLayoutFile, InAndOutTextsComeFromTheEventRow)
{
    QTemporaryDir dir;
    // Builds one CRLF row section of width 4 with an empty pad. Only Event rows get the INOnly and
    // OUTOnly keys, which a later test shows the reader requires of an Event row.
    const auto row = [](int n, const char* kind, const char* texts) {
        QByteArray r = "[QIVData\\ROW\\" + QByteArray::number(n) + "]\r\nTextMatrix=" + kind +
                       "\r\nFixedWidth=4\r\nAlignmentData=0\r\nspData=\r\nFormatDateType=0\r\nFormatTimeType=0\r\n" +
                       texts;
        if (QByteArray(kind) == "Event")
            r += "INOnly=0\r\nOUTOnly=0\r\n";
        return r;
    };
    struct Case {
        const char* name;
        QByteArrayList rows;
        const char *editorIn, *editorOut, *windowIn, *windowOut;
    };
    const std::vector<Case> cases = {
        {"Event last", {row(1, "UID", "IN=x\r\nOUT=y\r\n"), row(2, "Event", "IN=A\r\nOUT=B\r\n")}, "A", "B", "A", "B"},
        {"Event first, the later row without texts", {row(1, "Event", "IN=A\r\nOUT=B\r\n"), row(2, "UID", "")},
         "A", "B", "A", "B"},
        {"Event in the middle, later rows with other texts",
         {row(1, "UID", ""), row(2, "Event", "IN=A\r\nOUT=B\r\n"), row(3, "Time", "IN=x\r\nOUT=y\r\n")},
         "A", "B", "A", "B"},
        {"Event first with empty texts", {row(1, "Event", "IN=\r\nOUT=\r\n"), row(2, "UID", "IN=x\r\nOUT=y\r\n")},
         "", "", "before", "before"},
        {"no Event", {row(1, "UID", "IN=x\r\nOUT=y\r\n"), row(2, "Time", "IN=A\r\nOUT=B\r\n")}, "A", "B",
         "before", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = layoutFile(dir.path(), "Texts");
        // Rows matches the number of sections, so each case is a whole layout and only the row
        // order and the texts differ.
        writeFile(file, "[QIVDataView]\r\nRows=" + QByteArray::number(c.rows.size()) + "\r\nDelimiter=,\r\n" +
                            c.rows.join());
        ExportLayout editor;
        int dateIndex = -1, timeIndex = -1;
        readLayoutForEditor(editor, file, dateIndex, timeIndex);
        EXPECT_EQ(editor.fields.size(), size_t(c.rows.size()));
        EXPECT_EQ(editor.inCode.toStdString(), c.editorIn);
        EXPECT_EQ(editor.outCode.toStdString(), c.editorOut);
        ExportLayout window;
        // "before" shows where readLayout keeps the texts it had.
        window.inCode = window.outCode = "before";
        ASSERT_EQ(readLayout(window, file), std::nullopt);
        EXPECT_EQ(window.inCode.toStdString(), c.windowIn);
        EXPECT_EQ(window.outCode.toStdString(), c.windowOut);
    }
}

TEST(ExportLayoutFile, OddValuesTheReaderTakes)
{
    QTemporaryDir dir;
    const QString file = layoutFile(dir.path(), "Odd");
    // Rows by its leading number, widths of any size or none, numbers with blanks or a
    // fraction, unknown pattern numbers and alignments, extra sections beyond Rows.
    writeFile(file,
              "[QIVDataView]\nRows=2 rows\n[QIVData\\ROW\\1]\nTextMatrix=UID\nFixedWidth=99999\nAlignmentData= 1 \n"
              "FormatDateType=9\nFormatTimeType=1.4\n[qivdata\\row\\2]\nTextMatrix=Group\nFixedWidth=\n"
              "AlignmentData=7\nFormatDateType=3\nFormatTimeType=0\n[QIVData\\ROW\\9]\nTextMatrix=Nothing\n");
    ExportLayout l;
    ASSERT_EQ(readLayout(l, file), std::nullopt);
    // "2 rows" counts as 2 and the lowercase section is read as row 2. The section of row 9,
    // beyond Rows, is not read.
    ASSERT_EQ(l.fields.size(), 2u);
    EXPECT_EQ(l.fields[0].kind, "UID");
    // 99999 is capped to 32767, an alignment of " 1 " reads as 1, 7 is kept, and an empty width
    // gives 0.
    EXPECT_EQ(l.fields[0].alignment, 1);
    EXPECT_EQ(fieldWidth(l.fields[0].width), 32767);
    EXPECT_EQ(l.fields[1].kind, "Group");
    EXPECT_EQ(l.fields[1].alignment, 7);
    EXPECT_EQ(fieldWidth(l.fields[1].width), 0);
    // Row 1's date type 9 and time type 1.4 do not show here; row 2's date type 3 and time type 0
    // give the patterns.
    EXPECT_EQ(l.dateFormat, "yy/MM/dd");
    EXPECT_EQ(l.timeFormat, "HH:mm:ss");
    // leadingNumber reads the number that starts the text after blanks, fraction included, and
    // gives 0 when none does.
    for (const auto& [text, number] : std::vector<std::pair<QString, double>>{
             {"12", 12}, {" 7x", 7}, {"", 0}, {"abc", 0}, {"-3", -3}, {"2.5", 2.5}, {".5", 0.5}})
        EXPECT_EQ(leadingNumber(text), number) << text.toStdString();
    // fieldWidth rounds a fraction half to even: 2.5 to 2 and 3.5 to 4.
    EXPECT_EQ(fieldWidth("2.5"), 2);
    EXPECT_EQ(fieldWidth("3.5"), 4);
}

TEST(ExportLayoutFile, LayoutsWithoutAUsableFieldRowAreRefused)
{
    // A good two-row CRLF layout, which each case below breaks in one place.
    const QByteArray view = "[QIVDataView]\r\nRows=2\r\nDelimiter=;\r\n";
    const QByteArray row1 = "[QIVData\\ROW\\1]\r\nTextMatrix=UID\r\nFixedWidth=6\r\nAlignmentData=1\r\nspData=0\r\n"
                            "FormatDateType=0\r\nFormatTimeType=0\r\n";
    const QByteArray row2 = "[QIVData\\ROW\\2]\r\nTextMatrix=Event\r\nFixedWidth=2\r\nAlignmentData=0\r\nspData=\r\n"
                            "FormatDateType=0\r\nFormatTimeType=0\r\nIN=I\r\nOUT=O\r\nINOnly=0\r\nOUTOnly=0\r\n";
    const QByteArray good = view + row1 + row2;
    // Each byte of the good file is followed by a zero byte behind a leading mark, making the
    // UTF-16 copy that must be refused.
    QByteArray utf16 = "\xFF\xFE";
    for (const char c : good)
        utf16 += QByteArray(1, c) + '\0';
    QByteArray noRows = good;
    noRows.replace("Rows=2\r\n", "");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // The cases run from the whole file (empty, blank, encoding, NUL bytes) through the Rows value
    // and missing sections to single keys of a row. "truncated in a value" cuts row 2 just before
    // the date type's digit, leaving that value empty.
    const std::vector<Case> cases = {
        {"empty", "", "the file is empty"},
        {"blank", " \r\n\r\n", "the file is empty"},
        {"utf16", utf16, "UTF-16"},
        {"binary", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + good, "NUL bytes"},
        {"no rows key", noRows, "no Rows value"},
        {"rows abc", QByteArray(good).replace("Rows=2", "Rows=abc"), "Rows \"abc\" is not a number"},
        {"rows 0", QByteArray(good).replace("Rows=2", "Rows=0"), "no field row"},
        {"rows -1", QByteArray(good).replace("Rows=2", "Rows=-1"), "no field row"},
        {"no field sections", view, "[QIVData\\ROW\\1] of row 1"},
        {"truncated between rows", view + row1, "[QIVData\\ROW\\2] of row 2"},
        {"truncated in a row", view + row1 + row2.left(row2.indexOf("INOnly")), "row 2 has no INOnly value"},
        {"truncated in a value", view + row1 + row2.left(row2.indexOf("0\r\nFormatTimeType")),
         "FormatDateType \"\" of row 2 is not a number"},
        {"unknown kind", QByteArray(good).replace("TextMatrix=UID", "TextMatrix=Name"), "unknown field kind (TextMatrix) \"Name\""},
        {"kind in other case", QByteArray(good).replace("TextMatrix=UID", "TextMatrix=uid"), "unknown field kind"},
        {"no kind", QByteArray(good).replace("TextMatrix=UID\r\n", ""), "row 1 has no field kind"},
        {"alignment not a number", QByteArray(good).replace("AlignmentData=1", "AlignmentData=right"),
         "AlignmentData \"right\" of row 1 is not a number"},
        {"alignment too big", QByteArray(good).replace("AlignmentData=1", "AlignmentData=70000"), "out of range"},
        {"time pattern missing", QByteArray(good).replace("FormatTimeType=0\r\n[", "["), "row 1 has no FormatTimeType"},
        {"in-only 2", QByteArray(good).replace("INOnly=0", "INOnly=2"), "INOnly \"2\" of row 2 is neither 0 nor 1"},
        {"out-only text", QByteArray(good).replace("OUTOnly=0", "OUTOnly=yes"), "OUTOnly \"yes\" of row 2 is not a number"},
    };
    QTemporaryDir dir;
    const QString goodFile = layoutFile(dir.path(), "Good");
    writeFile(goodFile, good);
    for (const Case& c : cases) {
        const QString file = layoutFile(dir.path(), c.name);
        writeFile(file, c.bytes);
        ExportLayout l;
        // The good file is read first and inCode is then changed. An empty field list and the kept
        // inCode then show that a refusal clears the fields and leaves the texts.
        ASSERT_EQ(readLayout(l, goodFile), std::nullopt);
        l.inCode = "earlier";
        const auto refused = readLayout(l, file);
        ASSERT_NE(refused, std::nullopt) << c.name;
        EXPECT_TRUE(refused->contains(file)) << refused->toStdString();
        EXPECT_TRUE(refused->contains(QLatin1String(c.reason))) << c.name << ": " << refused->toStdString();
        EXPECT_TRUE(l.fields.empty()) << c.name;
        EXPECT_EQ(l.inCode, "earlier") << c.name;
    }
    ExportLayout l;
    // A missing path, a folder and a device file each get their own reason.
    EXPECT_TRUE(readLayout(l, dir.filePath("none.ini"))->contains("does not exist"));
    EXPECT_TRUE(readLayout(l, dir.path())->contains("not a regular file"));
    EXPECT_TRUE(readLayout(l, "/dev/zero")->contains("not a regular file"));
}
