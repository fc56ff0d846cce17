// The settings file rules, the alignment of export fields, the password forms and the
// list of export layouts.

#include "terminaltool/ToolHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace att::terminaltool;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString ini(const QTemporaryDir& dir) { return dir.filePath("DefFMT.txt"); }

}  // namespace

TEST(ToolSettings, ReadIniValueTable)
{
    QTemporaryDir dir;
    writeFile(ini(dir), "[TEXT]\r\nport =   5001   \r\nip=\"  10.0.0.7 \"\r\nblank=    \r\nlong=" +
                            QByteArray(300, 'x') + "\r\n");
    struct Case {
        const char* key;
        const char* def;
        QString expected;
    } cases[] = {
        {"Port", "1", "5001"},           // blanks around the value
        {"IP", "", "10.0.0.7"},          // quotes dropped, blanks inside trimmed too
        {"Missing", "5001", "5001"},     // default
        {"Missing", "  5001  ", "5001"}, // default trimmed both sides
        {"Blank", "x", ""},              // a value of blanks
        {"Long", "", QString(254, 'x')}, // cut at 254
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIniValue(kSection, c.key, c.def, ini(dir)), c.expected) << c.key << " / " << c.def;
}

TEST(ToolSettings, ReadIniStringMissingEmptyAndLong)
{
    QTemporaryDir dir;
    writeFile(ini(dir), "[text]\nEmpty=\nLong=" + QByteArray(300, 'y') + "\nName= Default \n");
    EXPECT_EQ(ReadIniString(kSection, "Missing", ini(dir)), "");
    EXPECT_EQ(ReadIniString(kSection, "Empty", ini(dir)), "");
    EXPECT_EQ(ReadIniString(kSection, "Long", ini(dir)), QString(255, 'y'));
    EXPECT_EQ(ReadIniString(kSection, "Name", ini(dir)), "Default");
}

TEST(ToolSettings, MissingOrGarbledFileReadsAsDefaults)
{
    QTemporaryDir dir;
    EXPECT_EQ(ReadIniValue(kSection, key::Port, "5001", ini(dir)), "5001");
    QByteArray garbage;
    for (int i = 0; i < 512; ++i)
        garbage.append(char((i * 37 + 11) % 256));
    garbage.replace('[', '\0').replace('=', '\0');
    writeFile(ini(dir), garbage);
    EXPECT_EQ(ReadIniValue(kSection, key::Port, "5001", ini(dir)), "5001");
    EXPECT_EQ(ReadIniValue(kSection, key::IP, "", ini(dir)), "");
    EXPECT_EQ(ReadIniString(kSection, key::FormatName, ini(dir)), "");
}

TEST(ToolSettings, WriteKeepsOtherKeysAndCreatesFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteIniValue(kSection, key::IP, "10.0.0.7", ini(dir)));
    ASSERT_TRUE(WriteIniValue(kSection, key::Port, " 5002 ", ini(dir)));
    ASSERT_TRUE(WriteIniValue(kSection, key::IP, "10.0.0.8", ini(dir)));
    EXPECT_EQ(ReadIniValue(kSection, key::IP, "", ini(dir)), "10.0.0.8");
    EXPECT_EQ(ReadIniValue(kSection, key::Port, "5001", ini(dir)), "5002");
}

TEST(ToolSettings, AlignTextTable)
{
    struct Case {
        int length, width, alignment;
        QString pad, result, textAfter;
    } cases[] = {
        {2, 5, 0, "0", "ab000", "ab000"},
        {2, 5, 1, "0", "000ab", "000ab"},
        {2, 5, 2, "0", "0ab00", "0ab00"},  // odd difference: the extra pad after the text
        {2, 6, 2, "0", "00ab00", "00ab00"},
        {2, 1, 0, "0", "a", "ab"},          // cut, text unchanged
        {2, 2, 1, "0", "ab", "ab"},
        {2, 0, 0, "0", "", "ab"},
        {2, -3, 1, "0", "", "ab"},
        {2, 5, 3, "0", "ab", "ab"},         // unknown alignment: no padding
        {2, 4, 0, "xy", "abxyxy", "abxyxy"},  // a pad of two characters is repeated whole
        {2, 4, 1, "", "ab", "ab"},
        {1, 4, 0, " ", "ab   ", "ab   "},    // the caller's length counts, not the text's
    };
    for (const auto& c : cases) {
        QString text = "ab";
        EXPECT_EQ(AlignText(text, c.length, c.width, c.alignment, c.pad), c.result)
            << c.length << "/" << c.width << "/" << c.alignment;
        EXPECT_EQ(text, c.textAfter) << c.length << "/" << c.width << "/" << c.alignment;
    }
}

TEST(ToolSettings, PositionScramble)
{
    EXPECT_EQ(EncodeByPosition("abc"), "bdf");
    EXPECT_EQ(DecodeByPosition("bdf"), "abc");
    for (const QString& s : {QString("secret-Pass 1"), QString::fromUtf8("รหัสผ่าน"), QString()})
        EXPECT_EQ(DecodeByPosition(EncodeByPosition(s)), s) << s.toStdString();
    // A character whose code is smaller than its position: no readable value.
    EXPECT_EQ(DecodeByPosition("!!!!"), "");
}

TEST(ToolSettings, StoredServerPassword)
{
    const QString sealed = ProtectServerPassword("Zof#2009");
    ASSERT_FALSE(sealed.isEmpty());
    EXPECT_NE(sealed, "Zof#2009");
    EXPECT_EQ(ServerPasswordFrom(sealed), "Zof#2009");
    EXPECT_EQ(ServerPasswordFrom(EncodeByPosition("sa-pass")), "sa-pass");  // an older file
    EXPECT_EQ(ServerPasswordFrom(""), "");
    // Base64 that is no sealed value, and a value of neither form.
    QString damaged = sealed;
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(ServerPasswordFrom(damaged), "");
    EXPECT_EQ(ServerPasswordFrom("\x01\x02"), "");
}

TEST(ToolSettings, LoadFormatList)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("ExportFormat");
    EXPECT_TRUE(LoadFormatList(folder).isEmpty());
    EXPECT_TRUE(QDir(folder).exists());
    for (const char* name : {"Payroll.ini", "HV_format.ini", "notes.txt", "Old.INI"})
        writeFile(QDir(folder).filePath(name), "[Main]\n");
    QDir(folder).mkdir("Folder.ini");
    EXPECT_EQ(LoadFormatList(folder), (QStringList{"HV_format", "Old", "Payroll"}));
}

TEST(ToolSettings, CentredPosition)
{
    // (800 - 200) / 2 - 100 = 200; (600 - 100) / 2 - 66.7 = 183.3
    EXPECT_EQ(centredPosition({800, 600}, {200, 100}), QPoint(200, 183));
    // A child larger than the room stays at the parent's corner.
    EXPECT_EQ(centredPosition({300, 200}, {250, 180}), QPoint(0, 0));
}
