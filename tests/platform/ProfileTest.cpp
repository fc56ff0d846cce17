/*
 * Tests the profile reader and writer on a file in a temporary directory. Reading covers case,
 * blanks, quotes, defaults, section boundaries and text in code page 874. Writing changes or adds
 * a single line and keeps every other byte, and text that would break the file is refused. Listing
 * of sections and keys is also checked. put() writes raw bytes and content() reads them back,
 * returning "<missing>" when the file cannot be opened, so a comparison with expected bytes fails
 * visibly. The case tables run as parameterized suites named by each case's name field.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace att::platform;

namespace {

// Used to check that written Thai text lands in the file as code page 874 bytes.
QByteArray cp874(const QString& s)
{
    QStringEncoder enc("windows-874");
    return enc.encode(s);
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("DefFMT.txt"));
    }

    void put(const QByteArray& content) const
    {
        QFile f(file_);
        // Truncate makes each put replace any earlier content completely.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    QByteArray content() const
    {
        QFile f(file_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
    QString file_;
};

// The Thai cases depend on this encoder; a failure here shows the encoder is missing rather than
// pointing at the profile code.
TEST(CodePage874, IsAvailable)
{
    QStringEncoder enc("windows-874");
    ASSERT_TRUE(enc.isValid());
    // "ไทย" is E4 B7 C2 in code page 874.
    EXPECT_EQ(enc.encode(QString::fromUtf8("ไทย")), QByteArray("\xe4\xb7\xc2"));
}

struct ReadCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ProfileReadTest : public ProfileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, FollowsTheProfileRules)
{
    const ReadCase c = GetParam();
    put(c.file);
    // The file's bytes are read as code page 874, as the Thai case shows.
    EXPECT_EQ(readProfileString(file_, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                QString::fromUtf8(c.defaultValue)),
              QString::fromUtf8(c.expected));
}

// The value is trimmed, then one pair of matching quotes is removed: ""abc"" becomes "abc", while
// mixed or lone quotes stay. A missing key gives the default with only trailing blanks cut: "5001
// " gives 5001, "  5001" stays as it is, and " " gives an empty string. A key with no "=" reads as
// empty. Keys before the first section are ignored, and a section ends at the next header. The
// first of two same keys counts, and so does the first of two same-named sections. A ";" line is
// never a key. A last line without a line end is still read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReadTest,
    ::testing::Values(
        ReadCase{"Plain", "[text]\r\nIP=10.0.0.5\r\nPort=5001\r\n", "text", "Port", "", "5001"},
        ReadCase{"NamesWithoutCase", "[TEXT]\nip=1\n", "Text", "IP", "", "1"},
        ReadCase{"BlanksAroundNamesAndValue", "  [ text ]  \n  FormatName   =   Default layout  \t\n", "text",
                 "FormatName", "", "Default layout"},
        ReadCase{"DoubleQuotes", "[s]\nk=\"  inner blanks  \"\n", "s", "k", "", "  inner blanks  "},
        ReadCase{"SingleQuotes", "[s]\nk = 'abc' \n", "s", "k", "", "abc"},
        ReadCase{"OnlyOnePairOfQuotes", "[s]\nk=\"\"abc\"\"\n", "s", "k", "", "\"abc\""},
        ReadCase{"MixedQuotesStay", "[s]\nk=\"abc'\n", "s", "k", "", "\"abc'"},
        ReadCase{"LoneQuoteStays", "[s]\nk=\"\n", "s", "k", "", "\""},
        ReadCase{"EmptyQuotes", "[s]\nk=\"\"\n", "s", "k", "x", ""},
        ReadCase{"BlanksOnly", "[s]\nspData=    \n", "s", "spData", "x", ""},
        ReadCase{"EqualsInValue", "[s]\nk=a=b\n", "s", "k", "", "a=b"},
        ReadCase{"KeyWithoutEquals", "[s]\nflag\n", "s", "flag", "x", ""},
        ReadCase{"MissingKeyDefaultLosesTrailingBlanks", "[text]\nIP=1\n", "text", "Port", "5001  ", "5001"},
        ReadCase{"MissingKeyDefaultKeepsLeadingBlanks", "[text]\n", "text", "Port", "  5001", "  5001"},
        ReadCase{"MissingKeyBlankDefault", "[text]\n", "text", "Port", " ", ""},
        ReadCase{"MissingSection", "[other]\nIP=1\n", "text", "IP", "d", "d"},
        ReadCase{"KeyOfTheNextSectionIsNotRead", "[a]\n[b]\nk=1\n", "a", "k", "d", "d"},
        ReadCase{"KeyBeforeAnySectionIsNotRead", "k=1\n[a]\n", "a", "k", "d", "d"},
        ReadCase{"FirstKeyCounts", "[a]\nk=1\nK=2\n", "a", "k", "", "1"},
        ReadCase{"FirstSectionCounts", "[a]\nx=0\n[A]\nk=2\n", "a", "k", "d", "d"},
        ReadCase{"CommentIsNoKey", "[a]\n;k=1\n", "a", ";k", "d", "d"},
        ReadCase{"SectionWithBackslashes", "[QIVData\\ROW\\1]\nTextMatrix=UID\n", "qivdata\\row\\1",
                 "TextMatrix", "", "UID"},
        ReadCase{"EmptyFile", "", "text", "IP", "d", "d"},
        ReadCase{"LastLineWithoutLineEnd", "[a]\r\nk=last", "a", "k", "", "last"},
        ReadCase{"ThaiInCodePage874", "[QIVDataView]\r\nViewName=\xaa\xd7\xe8\xcd\xc3\xd9\xbb\xe1\xba\xba\r\n",
                 "QIVDataView", "ViewName", "", "ชื่อรูปแบบ"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ProfileTest, MissingFileGivesTheDefault)
{
    // The missing-file default also loses its trailing blank.
    EXPECT_EQ(readProfileString(dir_.filePath("none.ini"), "text", "Port", "5001 "), "5001");
    EXPECT_TRUE(profileSections(dir_.filePath("none.ini")).isEmpty());
}

struct WriteCase {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ProfileWriteTest : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWriteTest, ChangesOneLineAndKeepsTheRest)
{
    const WriteCase c = GetParam();
    put(c.before);
    ASSERT_TRUE(writeProfileString(file_, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                   QString::fromUtf8(c.value)));
    // The whole file is compared byte for byte, so any change outside the target line fails the
    // test.
    EXPECT_EQ(content(), c.after);
}

// The section is matched without case. A replaced line is rewritten as key=value without its
// blanks, keeping the file's spelling of the key ("Ip"). A new key goes after the last line of its
// section that is not blank, and a new section is appended at the end. The file's line ending is
// followed; a new file gets CRLF, and a missing final line end is added before the new section.
// The value is written exactly as given, only the first of two same keys changes, and unrelated
// non-text bytes are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"ReplaceKeepsOtherLinesAndKeySpelling",
                  "; settings\r\n[text]\r\n  Ip = 1.2.3.4  \r\nPort=5001\r\n\r\n[other]\r\nIP=9\r\n",
                  "TEXT", "IP", "10.0.0.5",
                  "; settings\r\n[text]\r\nIp=10.0.0.5\r\nPort=5001\r\n\r\n[other]\r\nIP=9\r\n"},
        WriteCase{"AddKeyAtTheEndOfItsSection", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "A", "z", "3",
                  "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
        WriteCase{"AddKeyToEmptySection", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
        WriteCase{"AddSection", "[a]\nx=1\n", "text", "IP", "1", "[a]\nx=1\n[text]\nIP=1\n"},
        WriteCase{"AddSectionAfterALastLineWithoutEnd", "[a]\r\nx=1", "text", "IP", "1",
                  "[a]\r\nx=1\r\n[text]\r\nIP=1\r\n"},
        WriteCase{"NewFileGetsCrLf", "", "text", "IP", "1", "[text]\r\nIP=1\r\n"},
        WriteCase{"ValueWrittenAsGiven", "[s]\nk=1\n", "s", "k", "  \"q\"  ", "[s]\nk=  \"q\"  \n"},
        WriteCase{"OnlyTheFirstOfTwoSameKeys", "[s]\nk=1\nk=2\n", "s", "k", "3", "[s]\nk=3\nk=2\n"},
        WriteCase{"OtherBytesKeptAsTheyAre", "[s]\n\xdb\xff raw=\xfc\nk=1\n", "s", "k", "2",
                  "[s]\n\xdb\xff raw=\xfc\nk=2\n"},
        WriteCase{"ThaiValueInCodePage874", "[QIVDataView]\r\n", "QIVDataView", "ViewName", "ชื่อรูปแบบ",
                  "[QIVDataView]\r\nViewName=\xaa\xd7\xe8\xcd\xc3\xd9\xbb\xe1\xba\xba\r\n"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ProfileTest, MissingFileIsCreatedByTheFirstWrite)
{
    ASSERT_FALSE(QFile::exists(file_));
    ASSERT_TRUE(writeProfileString(file_, "text", "FormatName", "Default"));
    // A file created by the first write uses CRLF line ends.
    EXPECT_EQ(content(), "[text]\r\nFormatName=Default\r\n");
}

TEST_F(ProfileTest, ThaiRoundTrip)
{
    const QString thai = QString::fromUtf8("[Port] : Port ที่ใช้เชื่อมต่อ QM44  ค่าตั้งต้น 5001");
    ASSERT_TRUE(writeProfileString(file_, QString::fromUtf8("ส่วน"), QString::fromUtf8("คีย์"), thai));
    EXPECT_EQ(readProfileString(file_, QString::fromUtf8("ส่วน"), QString::fromUtf8("คีย์")), thai);
    EXPECT_TRUE(content().contains(cp874(thai)));
}

TEST_F(ProfileTest, BlankValuesReadBackEmpty)
{
    // A layout saved with the " " delimiter or a pad of blanks reads back empty.
    ASSERT_TRUE(writeProfileString(file_, "QIVDataView", "Delimiter", " "));
    ASSERT_TRUE(writeProfileString(file_, "QIVData\\ROW\\1", "spData", "   "));
    EXPECT_EQ(readProfileString(file_, "QIVDataView", "Delimiter", "x"), "");
    EXPECT_EQ(readProfileString(file_, "QIVData\\ROW\\1", "spData", "x"), "");
}

TEST_F(ProfileTest, RefusesTextThatWouldBreakTheFile)
{
    const QByteArray before = "[s]\r\nk=1\r\n";
    put(before);
    // A line break anywhere, an "=" in the key, an empty section or a key of blanks only is
    // refused. Each refused call must leave the file's bytes untouched.
    EXPECT_FALSE(writeProfileString(file_, "s", "k", "1\r\n[evil]"));
    EXPECT_FALSE(writeProfileString(file_, "s", "k\nx", "1"));
    EXPECT_FALSE(writeProfileString(file_, "s\nx", "k", "1"));
    EXPECT_FALSE(writeProfileString(file_, "s", "a=b", "1"));
    EXPECT_FALSE(writeProfileString(file_, "", "k", "1"));
    EXPECT_FALSE(writeProfileString(file_, "s", "  ", "1"));
    EXPECT_EQ(content(), before);
}

TEST_F(ProfileTest, WriteIntoAMissingFolderFails)
{
    // The missing ExportFormat folder is not created, so the write fails.
    EXPECT_FALSE(writeProfileString(dir_.filePath("ExportFormat/Default.ini"), "QIVDataView", "Rows", "1"));
}

TEST_F(ProfileTest, ListsSectionsAndKeys)
{
    // The key before the first section is not listed. The second "[qivdataview]" repeats a section
    // without case, so it is not listed again and its keys are not included. "rows" repeats "Rows"
    // without case and is dropped, and the ";" line is not a key.
    put("k0=1\n[QIVDataView]\nRows=2\nrows=3\n; note\nDelimiter=;\n[QIVData\\ROW\\1]\nTextMatrix=UID\n"
        "[qivdataview]\nViewName=x\n");
    EXPECT_EQ(profileSections(file_), (QStringList{"QIVDataView", "QIVData\\ROW\\1"}));
    EXPECT_EQ(profileKeys(file_, "qivDataView"), (QStringList{"Rows", "Delimiter"}));
    EXPECT_TRUE(profileKeys(file_, "none").isEmpty());
}

}  // namespace
