// Export layouts read and written, export lines and sample lines.

#include "export/ExportLayout.h"
#include "export/ExportLine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace att::exports;

namespace {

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
    l.dateFormat = "dd/MM/yyyy";
    l.timeFormat = "HH:mm";
    l.yearEra = "TH";
    l.inCode = "1";
    l.outCode = "2";
    return l;
}

const WorkRow kRow{"123", "2", "5", "2024/01/05", "08:30:15", "1"};

}  // namespace

TEST(ExportLine, WorkedExample)
{
    EXPECT_EQ(GetDatabaseExport(example(), kRow, true), "000000000123 05/01/256708:301");
    ExportLayout en = example();
    en.yearEra = "EN";
    EXPECT_EQ(GetDatabaseExport(en, kRow, true), "000000000123 05/01/202408:301");
}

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
    EXPECT_EQ(formatTime("08:30:15", "HH:mm"), "08:30");
    EXPECT_EQ(formatTime("08:30:15", "HH:mm:ss"), "08:30:15");
}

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
        if (c.expected)
            EXPECT_EQ(line, c.expected) << c.fields.front().kind.toStdString();
        else
            EXPECT_EQ(line, "123" + QString(32767 - 3, '-'));
    }
}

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
    l.fields = {{"UID", "14", 1, "0"}, {"Event", "3", 1, "0"}, {"Gorvask ID", "2", 0, "x"}};
    l.delimiter = ";";
    EXPECT_EQ(GetSimpleText(l), "000000001;001;02");
    EXPECT_EQ(sampleLine({{"Date", "10", 0, ""}, {"Time", "8", 0, ""}}, ",", "yyMMdd", "HH:mm:ss"), "yyMMdd,HH:mm:ss");
}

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
    readLayout(back, file);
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
    ASSERT_TRUE(writeLayout(l, 1, 0, true, file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("ROW\\3"));
    EXPECT_TRUE(text.startsWith("[QIVDataView]\r\nRows=2\r\nDelimiter=\" \"\r\nViewName="));
    readLayout(back, file);
    EXPECT_EQ(back.fields.size(), 2u);
    EXPECT_EQ(back.dateFormat, "yyyy/MM/dd");
    EXPECT_EQ(back.timeFormat, "HH:mm:ss");

    // No field: nothing written.
    ExportLayout empty;
    ASSERT_TRUE(writeLayout(empty, 0, 0, true, layoutFile(dir.path(), "Empty")));
    EXPECT_FALSE(QFile::exists(layoutFile(dir.path(), "Empty")));
}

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
    readLayout(l, first);
    EXPECT_EQ(l.dateFormat, "yy/MM/dd");
    EXPECT_EQ(l.yearEra, "TH");
    EXPECT_EQ(l.outOnly, 1);
    readLayout(l, second);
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
    readLayoutForEditor(l, second, dateIndex, timeIndex);
    EXPECT_EQ(l.inCode, "");
    EXPECT_EQ(timeIndex, 0);

    // A missing file: no field, no delimiter, the rest as it was.
    readLayout(l, layoutFile(dir.path(), "Missing"));
    EXPECT_TRUE(l.fields.empty());
    EXPECT_EQ(l.delimiter, "");
    EXPECT_EQ(l.outCode, "C");
}

TEST(ExportLayoutFile, BadNumbersAndMissingSections)
{
    QTemporaryDir dir;
    const QString file = layoutFile(dir.path(), "Odd");
    writeFile(file,
              "[QIVDataView]\nRows=4 rows\n[QIVData\\ROW\\1]\nTextMatrix=UID\nFixedWidth=99999\nAlignmentData=x\n"
              "[QIVData\\ROW\\3]\nTextMatrix=Group\nFixedWidth=2\nAlignmentData=70000\nFormatTimeType=zz\n"
              "[QIVData\\ROW\\9]\nTextMatrix=Time\n");
    ExportLayout l;
    readLayout(l, file);
    ASSERT_EQ(l.fields.size(), 2u);  // sections 1 and 3 of 1..4
    EXPECT_EQ(l.fields[0].kind, "UID");
    EXPECT_EQ(l.fields[0].alignment, 0);
    EXPECT_EQ(fieldWidth(l.fields[0].width), 32767);
    EXPECT_EQ(l.fields[1].kind, "Group");
    EXPECT_EQ(l.fields[1].alignment, 0);
    EXPECT_EQ(l.dateFormat, "dd/MM/yyyy");  // a missing number reads as 0
    EXPECT_EQ(l.timeFormat, "HH:mm:ss");
    for (const auto& [text, number] : std::vector<std::pair<QString, double>>{
             {"12", 12}, {" 7x", 7}, {"", 0}, {"abc", 0}, {"-3", -3}, {"2.5", 2.5}, {".5", 0.5}})
        EXPECT_EQ(leadingNumber(text), number) << text.toStdString();
    EXPECT_EQ(fieldWidth("2.5"), 2);
    EXPECT_EQ(fieldWidth("3.5"), 4);
}
