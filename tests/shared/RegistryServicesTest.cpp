#include "platform/Registry.h"
#include "shared/app/CRegistry.h"
#include "shared/app/modRegistry.h"
#include "shared/settings/RegEdit.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace att::shared;
using att::platform::RegResult;
using att::platform::RegType;
using att::platform::RegValue;
using att::platform::Registry;

namespace {

// Every test starts from an empty registry file.
class RegistryServices : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(Registry::defaultPath()); }

    // nullopt whenever the read is not Ok, so EXPECT_FALSE(stored(...)) means the value is absent.
    static std::optional<RegValue> stored(const QString& key, const QString& name)
    {
        RegValue v;
        if (Registry().readValue(key, name, &v) != RegResult::Ok)
            return std::nullopt;
        return v;
    }
};

TEST_F(RegistryServices, MissingValuesAreWrittenBackWithTheirDefault)
{
    EXPECT_EQ(GetSettingString("HKCU\\Kalvoss", "optLanguage"), "");
    // The default is stored with the type of the call: a string for GetSettingString, a dword for
    // GetSettingLong.
    EXPECT_EQ(stored("HKCU\\Kalvoss", "optLanguage"), RegValue::string(""));
    EXPECT_EQ(GetSettingLong("HKCU\\Kalvoss", "optWinsLang"), 0);
    EXPECT_EQ(stored("HKCU\\Kalvoss", "optWinsLang"), RegValue::dword(0));

    // Opened for reading, a missing value gives the default and writes nothing.
    CRegistry reg;
    // Starts at -1 so that a real success shows up as 0.
    long rc = -1;
    ASSERT_TRUE(reg.OpenKey("HKCU\\Kalvoss", rc));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(reg.QueryValue("Nothing", "dflt", rc), "dflt");
    // The default comes back, yet rc still reports NotFound.
    EXPECT_EQ(rc, long(RegResult::NotFound));
    EXPECT_EQ(reg.QueryValueLong("Nothing", 7, rc), 7);
    EXPECT_FALSE(stored("HKCU\\Kalvoss", "Nothing"));
    // ... and refuses to write.
    EXPECT_FALSE(reg.SetValue("x", "y", rc));
    EXPECT_EQ(rc, long(RegResult::AccessDenied));
    EXPECT_FALSE(stored("HKCU\\Kalvoss", "x"));
}

TEST_F(RegistryServices, ValuesReadAcrossTypes)
{
    Registry r;
    ASSERT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Ok);
    r.writeValue("HKCU\\Kalvoss", "dw1", RegValue::dword(1));
    // The dword 0xFFFFFFFF reads as -1, both as a number and as text, so dwords are taken as
    // signed 32-bit values.
    r.writeValue("HKCU\\Kalvoss", "dwNeg", RegValue::dword(0xFFFFFFFFu));
    // A multi-string gives its first entry as text; a string with an embedded NUL gives only the
    // part before the NUL.
    r.writeValue("HKCU\\Kalvoss", "multi", RegValue::multiString({"first", "second"}));
    r.writeValue("HKCU\\Kalvoss", "nul", RegValue::string(QString("ab") + QChar(0) + "cd"));
    r.writeValue("HKCU\\Kalvoss", "bin", RegValue::binary("\x01\x02"));

    struct Case {
        const char* name;
        const char* text;  // GetSettingString
        qint32 number;     // GetSettingLong
    } cases[] = {
        {"dw1", "1", 1},
        {"dwNeg", "-1", -1},
        {"multi", "first", 0},
        {"nul", "ab", 0},
        {"bin", "", 0},  // bytes are neither text nor a number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSettingString("HKCU\\Kalvoss", c.name), c.text) << c.name;
        EXPECT_EQ(GetSettingLong("HKCU\\Kalvoss", c.name), c.number) << c.name;
    }
    // Reading an existing value of another type never rewrites it.
    EXPECT_EQ(stored("HKCU\\Kalvoss", "bin"), RegValue::binary("\x01\x02"));
}

TEST_F(RegistryServices, NumbersAreReadFromText)
{
    struct Case {
        const char* text;
        qint32 number;
    } cases[] = {
        {"12abc", 12},     {"  -42", -42}, {"+7", 7},        {"abc", 0},       {"", 0},
        {"12.5", 12},      {"13.5", 14},   {"2.7x", 3},      {"2147483647", 2147483647},
        {"99999999999", 0},  // does not fit: the default
    };
    for (const Case& c : cases) {
        SaveSettingString("HKCU\\Kalvoss", "n", c.text);
        EXPECT_EQ(GetSettingLong("HKCU\\Kalvoss", "n"), c.number) << c.text;
    }
}

TEST_F(RegistryServices, SaveWritesTypedValues)
{
    EXPECT_TRUE(SaveSettingString("HKCU\\Kalvoss", "Tavrelpath", "/opt/att/Tavrel"));
    EXPECT_TRUE(SaveSettingLong("HKCU\\Kalvoss", "actHideBtImg", -5));
    EXPECT_EQ(stored("HKCU\\Kalvoss", "Tavrelpath"), RegValue::string("/opt/att/Tavrel"));
    // -5 is stored as the dword 0xFFFFFFFB and reads back as -5.
    EXPECT_EQ(stored("HKCU\\Kalvoss", "actHideBtImg"), RegValue::dword(quint32(-5)));
    EXPECT_EQ(GetSettingLong("HKCU\\Kalvoss", "actHideBtImg"), -5);

    struct Case {
        qint32 number;
        QByteArray bytes;
    } cases[] = {
        {0, QByteArray(4, '\0')},
        {255, QByteArray("\xff\x00\x00\x00", 4)},
        {256, QByteArray("\x00\x01\x00\x00", 4)},
        {300, QByteArray("\x2c\x01\x00\x00", 4)},
        {32767, QByteArray("\xff\x7f\x00\x00", 4)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SaveSettingBinary("HKCU\\Kalvoss", "bin", c.number));
        EXPECT_EQ(stored("HKCU\\Kalvoss", "bin"), RegValue::binary(c.bytes)) << c.number;
    }
    // Only 0 to 32767 are accepted; a rejected number writes nothing, not even an empty value.
    EXPECT_FALSE(SaveSettingBinary("HKCU\\Kalvoss", "bin2", 32768));
    EXPECT_FALSE(SaveSettingBinary("HKCU\\Kalvoss", "bin2", -1));
    EXPECT_FALSE(stored("HKCU\\Kalvoss", "bin2"));
}

TEST_F(RegistryServices, RootWords)
{
    struct Case {
        const char* key;
        bool opens;
    } cases[] = {
        {"hkcu\\Soft", true},
        {"HKEY_CURRENT_USER\\Soft", true},
        {"hKlM\\Soft", true},
        {"HKU\\Soft", true},
        {"HKCR\\x", true},
        {"HKPD\\x", true},
        {"HKCC\\x", true},
        {"HKDD\\x", true},
        {"HKCU", true},  // the root key itself
        {"HKXX\\Soft", false},
        {"Soft", false},
        {"", false},
    };
    for (const Case& c : cases) {
        long rc = -1;
        CRegistry reg;
        EXPECT_EQ(reg.CreateKey(c.key, rc), c.opens) << c.key;
        EXPECT_EQ(rc == 0, c.opens) << c.key;
        EXPECT_EQ(SaveSettingString(c.key, "v", "1"), c.opens) << c.key;
        EXPECT_EQ(GetSettingString(c.key, "v"), c.opens ? "1" : "") << c.key;
    }
    // Lower-case and long root words name the same key.
    EXPECT_EQ(GetSettingString("HKEY_CURRENT_USER\\SOFT", "V"), "1");
}

TEST_F(RegistryServices, OneKeyPerObject)
{
    CRegistry reg;
    long rc = 0;
    ASSERT_TRUE(reg.CreateKey("HKCU\\A", rc));
    // created() is true because the key did not exist before CreateKey.
    EXPECT_TRUE(reg.created());
    ASSERT_TRUE(reg.SetValue("v", "in A", rc));
    // Opening a second key closes the first: values now go to B.
    ASSERT_TRUE(reg.CreateKey("HKCU\\B", rc));
    ASSERT_TRUE(reg.SetValue("v", "in B", rc));
    EXPECT_EQ(GetSettingString("HKCU\\A", "v"), "in A");
    EXPECT_EQ(GetSettingString("HKCU\\B", "v"), "in B");
    // A failed open leaves no key held.
    EXPECT_FALSE(reg.OpenKey("HKCU\\Missing", rc));
    EXPECT_EQ(rc, long(RegResult::NotFound));
    EXPECT_FALSE(reg.isOpen());
    EXPECT_EQ(reg.QueryValue("v", "d", rc), "d");
    // After the failed open, querying gives the default with kRegNoKeyOpen rather than reading
    // from A or B.
    EXPECT_EQ(rc, kRegNoKeyOpen);
    // OpenKey does not create a missing key.
    EXPECT_FALSE(Registry().keyExists("HKCU\\Missing"));
}

TEST_F(RegistryServices, OneStoreForBothFamiliesOfCalls)
{
    // The full-path routines and the settings functions see the same values.
    att::settings::RegWritePath("HKCU\\Kalvoss\\UpdateEXE", "/opt/att/TavrelUpdate");
    // The last segment of the path is the value name, and the path's key and value name are
    // matched without regard to case.
    EXPECT_EQ(GetSettingString("hkcu\\kalvoss", "updateexe"), "/opt/att/TavrelUpdate");
    SaveSettingLong("HKCU\\Kalvoss", "optWinsLang", 2);
    // The dword 2 is read back through the path as the text "2".
    EXPECT_EQ(att::settings::RegReadPath("HKEY_CURRENT_USER\\Kalvoss\\optWinsLang"), "2");
}

TEST_F(RegistryServices, CorruptFileReadsAsEmpty)
{
    QFile f(Registry::defaultPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file that does not parse gives the same defaults as an empty store.
    f.write("{ not json");
    f.close();
    EXPECT_EQ(GetSettingString("HKCU\\Kalvoss", "ServerDB"), "");
    EXPECT_EQ(GetSettingLong("HKCU\\Kalvoss", "optWinsLang"), 0);
}

}  // namespace
