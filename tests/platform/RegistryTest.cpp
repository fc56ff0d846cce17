/*
 * Checks Registry, which keeps registry-style keys and typed values in a JSON file named by
 * $ATT_REGISTRY or by a path given to the constructor. Each test points ATT_REGISTRY at
 * registry.json in a fresh temporary folder, so separate Registry objects, threads and helper
 * processes meet only through that file and its .lock companion. The tests cover root aliases and
 * case-blind names, value types across reopening, damaged files and broken links that must never
 * be written over, entries the reader does not understand that must survive a save byte for byte,
 * saves that change nothing, file modes and concurrent writers.
 */
#include "platform/Registry.h"

#include "tests/platform/PlatformTestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <thread>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace att::platform;
using att::platform::test::fileMode;
using att::platform::test::OpenUmask;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // Every default-constructed Registry in the test uses this folder's file, because ATT_REGISTRY
    // is set here before any test body runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("registry.json"));
        qputenv("ATT_REGISTRY", QFile::encodeName(path_));
    }

    // A Registry on the fixture's file, found through $ATT_REGISTRY.
    Registry reg() const { return Registry(); }

    // A failing ASSERT in this void helper returns only from the helper, not from the calling
    // test.
    void writeFile(const QByteArray& content) const
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // A missing or unreadable file gives an empty array, so it compares equal to an empty file.
    QByteArray fileBytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString path_;
};

// The file does not exist until the first successful change creates it.
TEST_F(RegistryTest, UsesTheFileNamedByTheEnvironment)
{
    EXPECT_EQ(Registry::defaultPath(), path_);
    ASSERT_EQ(reg().createKey(QStringLiteral("HKCU\\Kalvoss")), RegResult::Ok);
    EXPECT_TRUE(QFile::exists(path_));
}

// A key is written under one spelling of its root and read under another.
struct RootCase {
    const char* writeKey;
    const char* readKey;
};

// Used by gtest to name each parameter in test output. Backslashes are shown as slashes, as "write
// as read".
void PrintTo(const RootCase& c, std::ostream* os)
{
    *os << QString::fromLatin1(c.writeKey).replace('\\', '/').toStdString() << " as "
        << QString::fromLatin1(c.readKey).replace('\\', '/').toStdString();
}

class RegistryRootTest : public RegistryTest, public ::testing::WithParamInterface<RootCase> {};

// Each root has a short and a long word, and both are matched without regard to case. Whichever
// spelling writes the value, the other must find the same key and value.
TEST_P(RegistryRootTest, BothSpellingsOfARootReachTheSameKey)
{
    const RootCase c = GetParam();
    Registry r = reg();
    ASSERT_EQ(r.createKey(QString::fromLatin1(c.writeKey)), RegResult::Ok);
    ASSERT_EQ(r.writeValue(QString::fromLatin1(c.writeKey), "v", RegValue::string("x")), RegResult::Ok);
    RegValue got;
    ASSERT_EQ(r.readValue(QString::fromLatin1(c.readKey), "v", &got), RegResult::Ok);
    EXPECT_EQ(got.text, "x");
    EXPECT_TRUE(r.keyExists(QString::fromLatin1(c.readKey)));
}

INSTANTIATE_TEST_SUITE_P(
    Roots, RegistryRootTest,
    ::testing::Values(RootCase{"HKLM\\SOFTWARE\\ODBC", "HKEY_LOCAL_MACHINE\\software\\odbc"},
                      RootCase{"HKCU\\Kalvoss", "HKEY_CURRENT_USER\\Kalvoss"},
                      RootCase{"hkcu\\Kalvoss", "HKCU\\KALVOSS"},
                      RootCase{"HKCR\\x", "HKEY_CLASSES_ROOT\\x"},
                      RootCase{"HKU\\x", "hkey_users\\x"},
                      RootCase{"HKPD\\x", "HKEY_PERFORMANCE_DATA\\x"},
                      RootCase{"HKCC\\x", "HKEY_CURRENT_CONFIG\\x"},
                      RootCase{"HKDD\\x", "HKEY_DYN_DATA\\x"},
                      // empty parts and a trailing separator name the same key
                      RootCase{"HKCU\\SOFTWARE\\QIV Zentilo\\Mesqin\\",
                               "HKCU\\\\SOFTWARE\\QIV Zentilo\\\\Mesqin"}));

// A key must start with a known root word. An unknown word, an empty string, a bare name and a
// leading separator are all refused by every call, keyExists just answers false, and the settings
// file is never created.
TEST_F(RegistryTest, UnknownRootWordIsAnErrorEverywhere)
{
    Registry r = reg();
    for (const QString& key : {QStringLiteral("HKXX\\Kalvoss"), QStringLiteral(""),
                              QStringLiteral("Kalvoss"), QStringLiteral("\\HKCU\\Kalvoss")}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(Registry::canonicalKey(key));
        EXPECT_EQ(r.createKey(key), RegResult::BadKeyName);
        EXPECT_FALSE(r.keyExists(key));
        // Passing nullptr for the result is allowed when only the result code is wanted.
        EXPECT_EQ(r.readValue(key, "v", nullptr), RegResult::BadKeyName);
        EXPECT_EQ(r.writeValue(key, "v", RegValue::dword(1)), RegResult::BadKeyName);
        EXPECT_EQ(r.deleteValue(key, "v"), RegResult::BadKeyName);
        EXPECT_EQ(r.deleteKey(key), RegResult::BadKeyName);
    }
    EXPECT_FALSE(QFile::exists(path_));
}

// Key and value names match regardless of case. The spelling used first is the one stored and
// listed, while a later write under another spelling overwrites the same value: "b" replaces "a"
// but the name stays "LocalDB".
TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheFirstSpelling)
{
    Registry r = reg();
    ASSERT_EQ(r.createKey("HKCU\\Software\\Kalvoss"), RegResult::Ok);
    ASSERT_EQ(r.createKey("HKEY_CURRENT_USER\\SOFTWARE\\KALVOSS\\Sub"), RegResult::Ok);
    ASSERT_EQ(r.writeValue("HKCU\\software\\kalvoss", "LocalDB", RegValue::string("a")), RegResult::Ok);
    ASSERT_EQ(r.writeValue("HKCU\\Software\\Kalvoss", "LOCALDB", RegValue::string("b")), RegResult::Ok);

    RegValue got;
    ASSERT_EQ(r.readValue("HKCU\\SOFTWARE\\KALVOSS", "localdb", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::string("b"));
    EXPECT_EQ(r.valueNames("HKCU\\SOFTWARE\\KALVOSS"), QStringList{"LocalDB"});
    // subKeyNames lists the stored spellings, whichever spelling the caller used.
    EXPECT_EQ(r.subKeyNames("HKCU"), QStringList{"Software"});
    EXPECT_EQ(r.subKeyNames("hkcu\\software"), QStringList{"Kalvoss"});
    EXPECT_EQ(r.subKeyNames("HKCU\\Software\\Kalvoss"), QStringList{"Sub"});
}

// A second object can only know these values from the file. Each must come back with its type and
// data intact, including empty text, quotes, backslashes and control characters, an empty list,
// the DWORD limits 0 and 0xFFFFFFFF, NUL bytes in binary data, and the empty value name.
TEST_F(RegistryTest, ValuesKeepTheirTypeAcrossReopening)
{
    const std::vector<std::pair<QString, RegValue>> values = {
        {"text", RegValue::string(QString::fromUtf8("ไม่พบข้อมูล DSN=QIVZN;UID=;PWD=;"))},
        {"empty", RegValue::string("")},
        {"digits", RegValue::string("1")},
        {"escaped", RegValue::string(QString::fromUtf8("\"q\" \\ a\nb\tc\x01\x1f /ข"))},
        {"name \"quoted\" \\", RegValue::string("x")},
        {"list", RegValue::multiString({"a", "", QString::fromUtf8("ข")})},
        {"emptyList", RegValue::multiString({})},
        {"zero", RegValue::dword(0)},
        {"one", RegValue::dword(1)},
        {"max", RegValue::dword(0xFFFFFFFFu)},
        {"bytes", RegValue::binary(QByteArray("\x00\x01\xff\x7f", 4))},
        {"noBytes", RegValue::binary({})},
        {"", RegValue::string("the key's default value")},
    };
    {
        Registry r = reg();
        ASSERT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Ok);
        for (const auto& [name, value] : values)
            ASSERT_EQ(r.writeValue("HKCU\\Kalvoss", name, value), RegResult::Ok);
    }
    Registry again = reg();
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(name.toStdString());
        RegValue got;
        ASSERT_EQ(again.readValue("HKCU\\Kalvoss", name, &got), RegResult::Ok);
        EXPECT_EQ(got.type, value.type);
        EXPECT_EQ(got, value);
    }
    // A DWORD 1 and the string "1" stay different values.
    RegValue one, digits;
    // The result codes are not checked here because the loop above already asserted that both
    // values exist.
    again.readValue("HKCU\\Kalvoss", "one", &one);
    again.readValue("HKCU\\Kalvoss", "digits", &digits);
    EXPECT_FALSE(one == digits);
}

// A write replaces the old value entirely, type included: the text "1" becomes the DWORD 1.
TEST_F(RegistryTest, WritingAValueCanChangeItsType)
{
    Registry r = reg();
    ASSERT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Ok);
    ASSERT_EQ(r.writeValue("HKCU\\Kalvoss", "optSound", RegValue::string("1")), RegResult::Ok);
    ASSERT_EQ(r.writeValue("HKCU\\Kalvoss", "optSound", RegValue::dword(1)), RegResult::Ok);
    RegValue got;
    ASSERT_EQ(r.readValue("HKCU\\Kalvoss", "optSound", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::dword(1));
}

// writeValue never creates a missing key; it returns NotFound. A failed readValue leaves the
// caller's RegValue untouched. Listing a missing key gives an empty list, not an error.
TEST_F(RegistryTest, MissingKeysAndValuesAreReportedAndNothingIsCreated)
{
    Registry r = reg();
    RegValue untouched = RegValue::string("untouched");
    EXPECT_EQ(r.readValue("HKCU\\Kalvoss", "LocalDB", &untouched), RegResult::NotFound);
    EXPECT_EQ(untouched, RegValue::string("untouched"));
    EXPECT_EQ(r.writeValue("HKCU\\Kalvoss", "LocalDB", RegValue::string("x")), RegResult::NotFound);
    EXPECT_FALSE(r.keyExists("HKCU\\Kalvoss"));

    ASSERT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Ok);
    EXPECT_EQ(r.readValue("HKCU\\Kalvoss", "LocalDB", &untouched), RegResult::NotFound);
    EXPECT_EQ(r.deleteValue("HKCU\\Kalvoss", "LocalDB"), RegResult::NotFound);
    EXPECT_EQ(r.deleteKey("HKCU\\Other"), RegResult::NotFound);
    EXPECT_TRUE(r.valueNames("HKCU\\Kalvoss").isEmpty());
    EXPECT_TRUE(r.valueNames("HKCU\\Missing").isEmpty());
    EXPECT_TRUE(r.subKeyNames("HKCU\\Missing").isEmpty());
}

// Every missing parent along the path is created. Creating a key that already exists is reported
// as Ok.
TEST_F(RegistryTest, CreatingAKeyCreatesItsParents)
{
    Registry r = reg();
    ASSERT_EQ(r.createKey("HKCU\\SOFTWARE\\QIV Zentilo\\Mesqin"), RegResult::Ok);
    EXPECT_TRUE(r.keyExists("HKCU\\SOFTWARE"));
    EXPECT_TRUE(r.keyExists("HKCU\\SOFTWARE\\QIV Zentilo"));
    EXPECT_EQ(r.createKey("HKCU\\SOFTWARE\\QIV Zentilo\\Mesqin"), RegResult::Ok);  // exists: fine
}

// deleteKey removes the whole subtree and matches the key regardless of case. "BC" begins with the
// same letter as "B" but is a neighbour, not a child, so matching must stop at separators. The
// remaining subkeys keep their creation order, BC before B2.
TEST_F(RegistryTest, DeletingAKeyTakesItsSubKeysButNotItsNeighbours)
{
    Registry r = reg();
    for (const char* k : {"HKCU\\A\\B\\C", "HKCU\\A\\BC", "HKCU\\A\\B2"})
        ASSERT_EQ(r.createKey(QString::fromLatin1(k)), RegResult::Ok);
    ASSERT_EQ(r.writeValue("HKCU\\A\\B\\C", "v", RegValue::dword(7)), RegResult::Ok);
    ASSERT_EQ(r.writeValue("HKCU\\A\\BC", "v", RegValue::dword(8)), RegResult::Ok);

    ASSERT_EQ(r.deleteKey("hkcu\\a\\b"), RegResult::Ok);
    EXPECT_FALSE(r.keyExists("HKCU\\A\\B"));
    EXPECT_FALSE(r.keyExists("HKCU\\A\\B\\C"));
    EXPECT_EQ(r.readValue("HKCU\\A\\B\\C", "v", nullptr), RegResult::NotFound);
    EXPECT_EQ(r.subKeyNames("HKCU\\A"), (QStringList{"BC", "B2"}));
    RegValue got;
    ASSERT_EQ(r.readValue("HKCU\\A\\BC", "v", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::dword(8));

    // A key made again after deletion starts empty.
    ASSERT_EQ(r.createKey("HKCU\\A\\B\\C"), RegResult::Ok);
    EXPECT_TRUE(r.valueNames("HKCU\\A\\B\\C").isEmpty());
}

// Root keys always exist, even in an empty store. They can hold values, and a root read through
// its long name with a trailing separator reaches the same key. Deleting a root returns
// AccessDenied and leaves it in place.
TEST_F(RegistryTest, RootKeysHoldValuesAndCannotBeDeleted)
{
    Registry r = reg();
    EXPECT_TRUE(r.keyExists("HKLM"));
    EXPECT_EQ(r.createKey("HKLM"), RegResult::Ok);
    ASSERT_EQ(r.writeValue("HKLM", "Threads", RegValue::dword(3)), RegResult::Ok);
    RegValue got;
    ASSERT_EQ(r.readValue("HKEY_LOCAL_MACHINE\\", "threads", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::dword(3));
    EXPECT_EQ(r.deleteKey("HKLM"), RegResult::AccessDenied);
    EXPECT_TRUE(r.keyExists("HKLM"));
}

// The value is deleted through a differently cased name; the others keep their order.
TEST_F(RegistryTest, DeletingAValueLeavesTheOthers)
{
    Registry r = reg();
    ASSERT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Ok);
    for (const char* n : {"a", "b", "c"})
        ASSERT_EQ(r.writeValue("HKCU\\Kalvoss", QString::fromLatin1(n), RegValue::string(n)), RegResult::Ok);
    ASSERT_EQ(r.deleteValue("HKCU\\Kalvoss", "B"), RegResult::Ok);
    EXPECT_EQ(r.valueNames("HKCU\\Kalvoss"), (QStringList{"a", "c"}));
}

// A file with no bytes, or only white space, is not damage but an empty store, and the first write
// fills it. The read goes through a fresh object, so the value must have reached the file.
TEST_F(RegistryTest, AnEmptyFileHoldsNoSettingsAndIsWritten)
{
    for (const QByteArray& content : {QByteArray(), QByteArray(" \n\t\n")}) {
        writeFile(content);
        Registry r = reg();
        EXPECT_FALSE(r.damage());
        EXPECT_EQ(r.readValue("HKCU\\Kalvoss", "LocalDB", nullptr), RegResult::NotFound);
        ASSERT_EQ(r.writeValues("HKCU\\Kalvoss", {{"LocalDB", RegValue::string("x")}}), RegResult::Ok);
        RegValue got;
        ASSERT_EQ(Registry().readValue("HKCU\\Kalvoss", "LocalDB", &got), RegResult::Ok);
        EXPECT_EQ(got, RegValue::string("x"));
    }
}

// One malformed file and where the reader is expected to stop in it. Lines and columns count from
// 1.
struct DamageCase {
    const char* name;
    QByteArray content;
    int line, column;       // where reading stopped; 0 when the file could not be read
    const char* reasonPart;  // a part of the reason given
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Runs one test body over each DamageCase listed below.
class RegistryDamageTest : public RegistryTest, public ::testing::WithParamInterface<DamageCase> {};

// A file that is there but cannot be read as settings is reported with the place where
// reading stopped, every call fails, and no call writes over it.
TEST_P(RegistryDamageTest, IsReportedAndNeverWrittenOver)
{
    // A damaged file is reported with its path, place and reason. Then every call fails with
    // Damaged, the file keeps its exact bytes, and only the file and its lock are left in the
    // folder: no temporary or backup copy.
    const DamageCase& c = GetParam();
    writeFile(c.content);
    Registry r = reg();
    const auto damage = r.damage();
    ASSERT_TRUE(damage);
    EXPECT_EQ(damage->file, path_);
    EXPECT_EQ(damage->line, c.line);
    EXPECT_EQ(damage->column, c.column);
    EXPECT_TRUE(damage->reason.contains(QLatin1String(c.reasonPart))) << damage->reason.toStdString();
    EXPECT_TRUE(damage->message().contains(path_));
    EXPECT_TRUE(damage->thaiMessage().contains(path_));

    EXPECT_EQ(r.readValue("HKCU\\Kalvoss", "LocalDB", nullptr), RegResult::Damaged);
    // lastFailure() is a static call, so it shows the message of the most recent failing call made
    // through any object.
    EXPECT_EQ(Registry::lastFailure(), damage->message());
    EXPECT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Damaged);
    EXPECT_EQ(r.writeValue("HKCU", "LocalDB", RegValue::string("x")), RegResult::Damaged);
    EXPECT_EQ(r.writeValues("HKCU\\Kalvoss", {{"LocalDB", RegValue::string("x")}}), RegResult::Damaged);
    EXPECT_EQ(r.deleteValue("HKCU\\Kalvoss", "LocalDB"), RegResult::Damaged);
    EXPECT_EQ(r.deleteKey("HKCU\\Kalvoss"), RegResult::Damaged);
    // keyExists has no result code; on a damaged file it just answers false.
    EXPECT_FALSE(r.keyExists("HKCU\\Kalvoss"));

    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), c.content);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"registry.json", "registry.json.lock"}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegistryDamageTest,
    ::testing::Values(
        DamageCase{"TrailingComma",
                   "{\"keys\": [{\"key\": \"HKCU\\\\Kalvoss\", \"values\": [\n"
                   "  {\"name\": \"Calendar\", \"type\": \"REG_SZ\", \"data\": \"buddhist\"},\n]}]}",
                   3, 1, ""},
        DamageCase{"CutShort", "{\"keys\": [{\"key\": \"HKCU\\\\Kal", 1, 29, ""},
        DamageCase{"NulBytes", QByteArray("{\"keys\": []}\n\0\0\0", 16), 2, 1, "NUL"},
        DamageCase{"Binary", QByteArray("\xff\xfe garbage", 10), 1, 1, ""},
        DamageCase{"ListAtTop", "[]", 1, 1, "not a JSON object"},
        DamageCase{"ListAtTopAndALineEnd", "[]\n", 1, 1, "not a JSON object"},
        DamageCase{"KeysNotAList", "{\n  \"other\": {\"keys\": 1},\n  \"keys\": 5\n}", 3, 11, "\"keys\" is not a list"},
        DamageCase{"KeyEntryNotAnObject", "{\"keys\": [{\"key\": \"HKCU\"},\n  \"text\"]}", 2, 3, "key entry"},
        DamageCase{"KeyWithoutName", "{\"keys\": [{\"values\": []}]}", 1, 11, "no key name"},
        DamageCase{"ValuesNotAList", "{\"keys\": [{\"key\": \"HKCU\", \"values\": {}}]}", 1, 37, "\"values\" is not a list"},
        DamageCase{"ValueNotAnObject", "{\"keys\": [{\"key\": \"HKCU\", \"values\": [{}, 3]}]}", 1, 42, "value entry"},
        DamageCase{"DatabaseFile", QByteArray("SQLite format 3\0\x10\0\x02\x02", 20), 1, 1, "SQLite"},
        DamageCase{"DatabaseFileOfManyLines", QByteArray("SQLite format 3\0\x10\0\x02\x02\n\n\x01\n", 23), 1, 1,
                   "SQLite"},
        // A member given twice: a write would keep only one of them.
        DamageCase{"KeysTwice", "{\"keys\": [],\n  \"keys\": [{\"key\": \"HKCU\\\\A\"}]}", 2, 3,
                   "the member \"keys\" appears a second time"},
        DamageCase{"KeysTwiceOnceEscaped", "{\"keys\": [],\n \"k\\u0065ys\": []}", 2, 2, "\"keys\" appears a second time"},
        DamageCase{"OtherMemberTwice", "{\"version\": 1,\n\"version\": 2}", 2, 1, "\"version\" appears a second time"},
        DamageCase{"KeyNameTwice", "{\"keys\": [{\"key\": \"HKCU\\\\A\",\n  \"values\": [],\n  \"key\": \"HKCU\\\\B\"}]}", 3, 3,
                   "\"key\" appears a second time"},
        // Two marks: the parser reads past the second one as well, while the entries are
        // found only where the text starts with the object.
        DamageCase{"TwoByteOrderMarks", "\xEF\xBB\xBF\xEF\xBB\xBF{\"keys\": [{\"key\": \"HKCU\\\\A\"}]}", 1, 1,
                   "cannot be read for certain"},
        // So is a file of two marks and an empty object: it holds no empty settings.
        DamageCase{"TwoByteOrderMarksAndAnEmptyObject", "\xEF\xBB\xBF\xEF\xBB\xBF{}", 1, 1, "cannot be read for certain"},
        // After a mark, places are told in the text after it, in the middle of a line too.
        DamageCase{"KeysNotAListAfterAMark", "\xEF\xBB\xBF{\"keys\": 5}", 1, 10, "\"keys\" is not a list"},
        DamageCase{"NulAfterAMark", QByteArray("\xEF\xBB\xBF{\"keys\": []}\0\n", 17), 1, 13, "NUL"},
        DamageCase{"MemberTwiceAfterAMarkAndThaiText",
                   "\xEF\xBB\xBF{\"note\": \"\xE0\xB8\x81\xE0\xB8\x82\", \"keys\": [], \"keys\": []}", 1, 28,
                   "\"keys\" appears a second time"},
        DamageCase{"DataTwice",
                   "{\"keys\": [{\"key\": \"NOPE\\\\A\", \"values\": [\n"
                   "  {\"name\": \"a\", \"type\": \"REG_SZ\", \"data\": \"x\",\n"
                   "   \"data\": \"y\"}]}]}",
                   3, 4, "\"data\" appears a second time"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(RegistryTest, AFileThatIsNoRegularFileIsDamaged)
{
    ASSERT_TRUE(QDir().mkpath(path_));
    Registry r = reg();
    const auto damage = r.damage();
    ASSERT_TRUE(damage);
    EXPECT_EQ(damage->line, 0);
    EXPECT_TRUE(damage->reason.contains("not a regular file"));
    EXPECT_EQ(r.writeValues("HKCU\\Kalvoss", {{"a", RegValue::string("x")}}), RegResult::Damaged);
    EXPECT_TRUE(QFileInfo(path_).isDir());
    EXPECT_TRUE(QDir(path_).isEmpty());
}

// Writes that cannot reach the file are failures with a reason that names the file.
TEST_F(RegistryTest, WritesThatCannotBeStoredFailWithTheirReason)
{
    // A folder where the lock file should be stops every write. The write fails with WriteFailed,
    // the failure names the lock path, and the settings file is never created.
    ASSERT_TRUE(QDir().mkpath(path_ + ".lock"));
    Registry r = reg();
    EXPECT_EQ(r.writeValues("HKCU\\Kalvoss", {{"a", RegValue::string("x")}}), RegResult::WriteFailed);
    EXPECT_TRUE(Registry::lastFailure().contains(path_ + ".lock")) << Registry::lastFailure().toStdString();
    EXPECT_FALSE(QFile::exists(path_));
}

// One writeValues creates the key and its parents together with both values. In the second call
// "dsn" updates the existing DSN in place, keeping its spelling and position, and the new name
// "Server" is appended after it.
TEST_F(RegistryTest, ValuesWrittenTogetherAreStoredInOneStep)
{
    Registry r = reg();
    ASSERT_EQ(r.writeValues("HKCU\\SOFTWARE\\Suite\\Mesqin",
                            {{"DSN", RegValue::string("(None)")}, {"Port", RegValue::dword(3306)}}),
              RegResult::Ok);
    EXPECT_EQ(r.valueNames("HKCU\\SOFTWARE\\Suite\\Mesqin"), (QStringList{"DSN", "Port"}));
    EXPECT_TRUE(r.keyExists("HKCU\\SOFTWARE\\Suite"));
    ASSERT_EQ(r.writeValues("HKCU\\SOFTWARE\\Suite\\Mesqin",
                            {{"dsn", RegValue::string("QIVZN")}, {"Server", RegValue::string("")}}),
              RegResult::Ok);
    RegValue got;
    ASSERT_EQ(r.readValue("HKCU\\SOFTWARE\\Suite\\Mesqin", "DSN", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::string("QIVZN"));
    EXPECT_EQ(r.valueNames("HKCU\\SOFTWARE\\Suite\\Mesqin"), (QStringList{"DSN", "Port", "Server"}));
}

// Only "good" is understood. A negative, fractional or too-large DWORD, bad hex, data of the wrong
// kind, an unknown type, a nameless entry and a second entry under an already used name are all
// kept in the file but hidden from reads. So are keys with an unknown root and unknown members
// such as "note" and "version".
TEST_F(RegistryTest, EntriesNotUnderstoodAreWrittenBackAsTheyWere)
{
    writeFile(R"({"version": 3, "keys": [
        {"key": "HKCU\\Kalvoss", "note": "kept", "values": [
            {"name": "good", "type": "REG_DWORD", "data": 5, "comment": "by hand"},
            {"name": "negative", "type": "REG_DWORD", "data": -1},
            {"name": "fraction", "type": "REG_DWORD", "data": 1.5},
            {"name": "tooBig", "type": "REG_DWORD", "data": 4294967296},
            {"name": "badHex", "type": "REG_BINARY", "data": "zz"},
            {"name": "wrongData", "type": "REG_SZ", "data": 12},
            {"name": "unknownType", "type": "REG_QWORD", "data": 1},
            {"type": "REG_SZ", "data": "no name"},
            {"name": "GOOD", "type": "REG_SZ", "data": "second of the same name"}
        ]},
        {"key": "NOPE\\Kalvoss", "values": [{"name": "x"}]},
        {"key": "HKCU\\Kalvoss\\Deep\\Key"}
    ]})");
    Registry r = reg();
    EXPECT_FALSE(r.damage());
    EXPECT_EQ(r.valueNames("HKCU\\Kalvoss"), QStringList{"good"});
    RegValue got;
    ASSERT_EQ(r.readValue("HKCU\\Kalvoss", "good", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::dword(5));
    // "Deep" is never stored on its own but exists because a key below it is stored.
    EXPECT_TRUE(r.keyExists("HKCU\\Kalvoss\\Deep"));  // parents of stored keys exist
    EXPECT_EQ(r.subKeyNames("HKCU\\Kalvoss"), QStringList{"Deep"});

    // A write elsewhere keeps every entry; one of a name not understood replaces it.
    ASSERT_EQ(r.writeValues("HKCU\\Kalvoss", {{"added", RegValue::string("a")}, {"unknownType", RegValue::dword(2)}}),
              RegResult::Ok);
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject top = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(top.value("version").toInt(), 3);
    const QJsonArray keys = top.value("keys").toArray();
    // Returns an empty object when no key has that name, so the checks fail instead of reading out
    // of range.
    auto keyNamed = [&](const QString& name) {
        for (const QJsonValue& k : keys)
            if (k.toObject().value("key").toString() == name)
                return k.toObject();
        return QJsonObject();
    };
    // The root is written back in its long form, although the file used the short one.
    const QJsonObject kalvoss = keyNamed("HKEY_CURRENT_USER\\Kalvoss");
    EXPECT_EQ(kalvoss.value("note").toString(), "kept");
    const QJsonArray values = kalvoss.value("values").toArray();
    // The 9 original entries plus the appended "added" make 10. "unknownType" keeps index 6, its
    // old place, now holding the written DWORD.
    ASSERT_EQ(values.size(), 10);
    EXPECT_EQ(values.at(0).toObject().value("comment").toString(), "by hand");
    EXPECT_EQ(values.at(1).toObject(), (QJsonObject{{"name", "negative"}, {"type", "REG_DWORD"}, {"data", -1}}));
    EXPECT_EQ(values.at(4).toObject().value("data").toString(), "zz");
    EXPECT_EQ(values.at(6).toObject(), (QJsonObject{{"name", "unknownType"}, {"type", "REG_DWORD"}, {"data", 2}}));
    EXPECT_EQ(values.at(7).toObject(), (QJsonObject{{"type", "REG_SZ"}, {"data", "no name"}}));
    EXPECT_EQ(values.at(8).toObject().value("data").toString(), "second of the same name");
    EXPECT_EQ(values.at(9).toObject().value("name").toString(), "added");
    EXPECT_EQ(keyNamed("NOPE\\Kalvoss"),
              (QJsonObject{{"key", "NOPE\\Kalvoss"}, {"values", QJsonArray{QJsonObject{{"name", "x"}}}}}));
}

// A value written under the name of an entry this reader does not understand replaces
// that entry in its place and reads back as written, whatever the value: an empty text
// too, which is what such an entry holds in memory.
TEST_F(RegistryTest, AValueWrittenOverAnEntryNotUnderstoodReplacesIt)
{
    // Covers 3 kinds of unreadable entry, 5 values and 2 ways of writing, 30 runs in all. Each run
    // writes the file afresh with the entry between "a" and "b".
    const QString key = "HKCU\\Kalvoss";
    const QByteArray entries[] = {
        R"({"name": "Odd", "type": "REG_QWORD", "data": 1})",
        R"({"name": "Odd", "type": "REG_SZ", "data": 12})",
        R"({"name": "Odd", "type": "REG_SZ"})",
    };
    const struct {
        const char* what;
        RegValue value;
    } values[] = {
        {"an empty text", RegValue::string("")}, {"a text", RegValue::string("x")},
        {"zero", RegValue::dword(0)},            {"no texts", RegValue::multiString({})},
        {"no bytes", RegValue::binary({})},
    };
    const struct {
        const char* what;
        std::function<RegResult(Registry&, const RegValue&)> write;
    } writes[] = {
        {"alone", [&](Registry& r, const RegValue& v) { return r.writeValue(key, "Odd", v); }},
        {"with another", [&](Registry& r, const RegValue& v) {
             return r.writeValues(key, {{"Odd", v}, {"a", RegValue::string("1")}});
         }},
    };
    for (const QByteArray& entry : entries)
        for (const auto& v : values)
            for (const auto& w : writes) {
                SCOPED_TRACE(entry.toStdString() + ", " + v.what + ", " + w.what);
                writeFile("{\"keys\": [{\"key\": \"HKCU\\\\Kalvoss\", \"values\": [\n"
                          "  {\"name\": \"a\", \"type\": \"REG_SZ\", \"data\": \"1\"},\n  " + entry + ",\n"
                          "  {\"name\": \"b\", \"type\": \"REG_SZ\", \"data\": \"2\"}]}]}\n");
                Registry r = reg();
                // Before the write the entry cannot be read as a value at all.
                ASSERT_EQ(r.readValue(key, "Odd", nullptr), RegResult::NotFound);
                ASSERT_EQ(w.write(r, v.value), RegResult::Ok);
                // The raw text of the old entry must be gone: it was replaced, not kept beside the
                // new value.
                EXPECT_FALSE(fileBytes(path_).contains(entry));
                RegValue got;
                ASSERT_EQ(Registry().readValue(key, "Odd", &got), RegResult::Ok);
                EXPECT_EQ(got, v.value);
                // The new value keeps the old entry's place between a and b.
                EXPECT_EQ(Registry().valueNames(key), (QStringList{"a", "Odd", "b"}));
            }
}

// Entries this reader does not understand come back as they were written, byte for byte:
// numbers a double cannot hold, number forms and spacing included, in an entry that a
// write changes too.
TEST_F(RegistryTest, EntriesNotUnderstoodComeBackByteForByte)
{
    // These fragments sit at every level: the top object, a key entry, a value entry, a value
    // whose data the write changes, and a key with an unknown root. Each must survive the save
    // with its exact text, so numbers that a double would round, number forms, spacing and escapes
    // are copied, not re-encoded.
    const QByteArrayList kept = {
        R"("serial": 12345678901234567890)",
        R"("forms": [1.50, 1E2, -0, 2.5e+10,   {"b": 2, "a": 1}])",
        R"("stamp": 98765432109876543210)",
        R"({"name": "big", "type": "REG_QWORD", "data": 18446744073709551617})",
        R"("id": 123456789012345678901234567890)",
        R"({"key": "NOPE\\Kalvoss", "n": 12345678901234567890})",
        R"({"name": "Calendar",   "type": "REG_SZ", "data": "\u0062uddhist"})",
    };
    writeFile("{" + kept[0] + ",\n " + kept[1] + ", \"keys\": [\n"
              "  {\"key\": \"HKCU\\\\Kalvoss\", " + kept[2] + ", \"values\": [\n"
              "    " + kept[3] + ",\n"
              "    {\"name\": \"LocalDB\", \"type\": \"REG_SZ\", \"data\": \"old\", " + kept[4] + "},\n"
              "    " + kept[6] + "]},\n"
              "  " + kept[5] + "]}\n");
    Registry r = reg();
    ASSERT_FALSE(r.damage());
    ASSERT_EQ(r.writeValues("HKCU\\Kalvoss", {{"LocalDB", RegValue::string("new")}, {"added", RegValue::dword(7)}}),
              RegResult::Ok);

    const QByteArray after = fileBytes(path_);
    for (const QByteArray& text : kept)
        EXPECT_TRUE(after.contains(text)) << text.toStdString() << " is not in\n" << after.toStdString();
    // The changed value's old data is gone even though its entry also holds a kept member.
    EXPECT_FALSE(after.contains("\"old\""));
    RegValue got;
    ASSERT_EQ(r.readValue("HKCU\\Kalvoss", "LocalDB", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::string("new"));
    ASSERT_EQ(r.readValue("HKCU\\Kalvoss", "Calendar", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::string("buddhist"));
    // "big", of unknown type, is not listed. The escaped Calendar text reads as plain text while
    // its escape stays in the file.
    EXPECT_EQ(r.valueNames("HKCU\\Kalvoss"), (QStringList{"LocalDB", "Calendar", "added"}));
}

// Unknown entries nested as deep as the reader takes them stay as compact as they were
// written: a save leaves a file of about the same size that every program reads.
TEST_F(RegistryTest, DeeplyNestedEntriesKeepTheFileReadableAfterASave)
{
    // Five members each hold 1000 nested arrays, 10000 bracket bytes in all. After the save the
    // file may grow by less than 1000 bytes and must hold each nested run verbatim, so they cannot
    // be re-laid-out with per-level indentation.
    const QByteArray deep = QByteArray(1000, '[') + QByteArray(1000, ']');
    QByteArray text = "{\"keys\": [{\"key\": \"HKCU\\\\Kalvoss\", \"values\": []";
    for (int i = 0; i < 5; ++i)
        text += ", \"layout" + QByteArray::number(i) + "\": " + deep;
    text += "}]}\n";
    writeFile(text);
    Registry r = reg();
    ASSERT_FALSE(r.damage());
    ASSERT_EQ(r.writeValues("HKCU\\Kalvoss", {{"LocalDB", RegValue::string("x")}}), RegResult::Ok);
    EXPECT_FALSE(r.damage());
    EXPECT_LT(QFileInfo(path_).size(), text.size() + 1000);
    EXPECT_EQ(fileBytes(path_).count(deep), 5);
    RegValue got;
    ASSERT_EQ(Registry().readValue("HKCU\\Kalvoss", "LocalDB", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::string("x"));
}

// A write whose result the reader would refuse writes nothing and says why: the file
// stays as it was, still readable, and a write that fits is stored.
TEST_F(RegistryTest, AWriteThatTheReaderWouldRefuseWritesNothing)
{
    constexpr qsizetype kReaderCap = 16 * 1024 * 1024;  // the largest file the reader takes
    const QByteArray head = "{\"padding\": \"";
    const QByteArray tail = "\", \"keys\": []}\n";
    // The file is padded to exactly 400 bytes below the reader's cap. A 1000-character value would
    // push the saved file past the cap.
    const QByteArray text = head + QByteArray(kReaderCap - 400 - head.size() - tail.size(), 'x') + tail;
    writeFile(text);
    Registry r = reg();
    ASSERT_FALSE(r.damage());

    EXPECT_EQ(r.writeValues("HKCU\\Kalvoss", {{"big", RegValue::string(QString(1000, 'y'))}}),
              RegResult::WriteFailed);
    EXPECT_TRUE(Registry::lastFailure().contains("The settings file " + path_ + " was not written"))
        << Registry::lastFailure().toStdString();
    EXPECT_TRUE(Registry::lastFailure().contains("larger than a settings file can be"))
        << Registry::lastFailure().toStdString();
    // The refused write leaves the file byte for byte as it was, and no temporary file remains
    // beside it.
    EXPECT_EQ(fileBytes(path_), text);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"registry.json", "registry.json.lock"}));

    ASSERT_EQ(r.writeValues("HKCU\\Kalvoss", {{"small", RegValue::string("y")}}), RegResult::Ok);
    // A successful write clears the earlier failure message.
    EXPECT_TRUE(Registry::lastFailure().isEmpty());
    EXPECT_LE(QFileInfo(path_).size(), kReaderCap);
    // The refused value left nothing behind in memory either: only "small" is listed.
    EXPECT_EQ(r.valueNames("HKCU\\Kalvoss"), QStringList{"small"});
}

namespace {

// The file's number in its file system: a save replaces the file, so a new number.
ino_t fileNumber(const QString& path)
{
    // Returns 0 when the path cannot be examined.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

const QByteArray kMark = "\xEF\xBB\xBF";  // the UTF-8 byte-order mark

}  // namespace

// A file that an editor saved with a byte-order mark holds what the same file without
// the mark holds; a save keeps the mark and every other entry, and a file of nothing but
// the mark holds no settings. A place of damage is told as an editor shows the file.
TEST_F(RegistryTest, AByteOrderMarkIsReadPastAndKept)
{
    // The same settings are run once without a byte-order mark and once with one. Subkeys come
    // back in file order. A save keeps the mark exactly once, and only when the file had it.
    const QByteArray settings = "{\"version\": 3, \"keys\": [\n"
                                "  {\"key\": \"HKCU\\\\SOFTWARE\\\\Other\", \"values\": [\n"
                                "    {\"name\": \"kept\", \"type\": \"REG_SZ\", \"data\": \"keepme\"}]},\n"
                                "  {\"key\": \"HKCU\\\\Kalvoss\", \"values\": [\n"
                                "    {\"name\": \"LocalDB\", \"type\": \"REG_SZ\", \"data\": \"old\"}]}]}\n";
    for (const QByteArray& mark : {QByteArray(), kMark}) {
        SCOPED_TRACE(mark.isEmpty() ? "without the mark" : "with the mark");
        writeFile(mark + settings);
        Registry r = reg();
        ASSERT_FALSE(r.damage());
        RegValue got;
        ASSERT_EQ(r.readValue("HKCU\\SOFTWARE\\Other", "kept", &got), RegResult::Ok);
        EXPECT_EQ(got, RegValue::string("keepme"));
        EXPECT_EQ(r.subKeyNames("HKCU"), (QStringList{"SOFTWARE", "Kalvoss"}));

        ASSERT_EQ(r.writeValues("HKCU\\Kalvoss", {{"LocalDB", RegValue::string("new")}}), RegResult::Ok);
        const QByteArray after = fileBytes(path_);
        EXPECT_EQ(after.startsWith(kMark), !mark.isEmpty());
        EXPECT_EQ(after.count(kMark), mark.isEmpty() ? 0 : 1);
        EXPECT_TRUE(after.contains("\"version\": 3"));
        ASSERT_EQ(Registry().readValue("HKCU\\SOFTWARE\\Other", "kept", &got), RegResult::Ok);
        EXPECT_EQ(got, RegValue::string("keepme"));
        ASSERT_EQ(Registry().readValue("HKCU\\Kalvoss", "LocalDB", &got), RegResult::Ok);
        EXPECT_EQ(got, RegValue::string("new"));

        // A file holding only the mark and a line end is an empty store; a save keeps the mark.
        writeFile(mark + "\n");
        // damage() reflects the file as it is now, which the test changed after this object was
        // made.
        EXPECT_FALSE(r.damage());
        EXPECT_EQ(r.readValue("HKCU\\Kalvoss", "LocalDB", nullptr), RegResult::NotFound);
        ASSERT_EQ(r.writeValues("HKCU\\Kalvoss", {{"LocalDB", RegValue::string("x")}}), RegResult::Ok);
        EXPECT_EQ(fileBytes(path_).startsWith(kMark), !mark.isEmpty());
        ASSERT_EQ(Registry().readValue("HKCU\\Kalvoss", "LocalDB", &got), RegResult::Ok);
        EXPECT_EQ(got, RegValue::string("x"));

        const QByteArray slip = mark + "{\"keys\": [],}\n";
        writeFile(slip);
        const auto damage = r.damage();
        ASSERT_TRUE(damage);
        // Places are counted after the mark: { " keys " : space [ ] , brings the stray "}" to
        // column 13 whether or not the mark is present.
        EXPECT_EQ(std::pair(damage->line, damage->column), std::pair(1, 13));
        EXPECT_EQ(r.writeValues("HKCU\\Kalvoss", {{"LocalDB", RegValue::string("x")}}), RegResult::Damaged);
        EXPECT_EQ(fileBytes(path_), slip);
    }
}

// A save that changes no value leaves the file alone: the same bytes in the same file
// (a save replaces the file, so a written one has another file number). Names are
// matched without regard to case, so a value written again under another spelling of
// its name or key is no change either.
TEST_F(RegistryTest, ASaveThatChangesNothingWritesNothing)
{
    // Each case must leave the file with the same bytes and the same inode. Repeating stored
    // values, a case-changed key or value name, an empty list of values and creating an existing
    // key are all no change.
    const QString key = "HKCU\\SOFTWARE\\Kalvoss";
    const QList<NamedRegValue> stored = {{"LocalDB", RegValue::string("x")},
                                         {"Port", RegValue::dword(3306)},
                                         {"Hosts", RegValue::multiString({"a", "b"})},
                                         {"Mask", RegValue::binary("\x01\xff")}};
    for (const QByteArray& mark : {QByteArray(), kMark}) {
        SCOPED_TRACE(mark.isEmpty() ? "without the mark" : "with the mark");
        // Starts each round from an empty file, or from one holding only the mark.
        writeFile(mark);
        ASSERT_EQ(reg().writeValues(key, stored), RegResult::Ok);
        const struct Case {
            const char* name;
            std::function<RegResult(Registry&)> save;
        } cases[] = {
            {"the same values together", [&](Registry& r) { return r.writeValues(key, stored); }},
            {"one of them", [&](Registry& r) { return r.writeValue(key, "Port", RegValue::dword(3306)); }},
            {"another spelling of the names",
             [&](Registry& r) { return r.writeValues("hkey_current_user\\software\\KALVOSS", {{"localdb", RegValue::string("x")}}); }},
            {"none at all", [&](Registry& r) { return r.writeValues(key, {}); }},
            {"a key that exists", [&](Registry& r) { return r.createKey("HKCU\\software"); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QByteArray before = fileBytes(path_);
            const ino_t number = fileNumber(path_);
            Registry r = reg();
            ASSERT_EQ(c.save(r), RegResult::Ok);
            EXPECT_EQ(fileBytes(path_), before);
            EXPECT_EQ(fileNumber(path_), number) << "the file was replaced";
        }
        // A change is written, in a new file.
        const ino_t number = fileNumber(path_);
        // A real change replaces the file, so the inode differs afterwards.
        ASSERT_EQ(reg().writeValue(key, "Port", RegValue::dword(3307)), RegResult::Ok);
        EXPECT_NE(fileNumber(path_), number);
    }
}

// Control characters in a name or a value are written as JSON escapes, so the file stays
// strict JSON (which takes no raw control character inside a string), and are read back
// as they were. The writer's own line ends are the only raw control characters left, and
// they stand outside every string: the file without them reads the same.
TEST_F(RegistryTest, ControlCharactersAreWrittenEscaped)
{
    QList<NamedRegValue> values;
    QStringList all;
    // Control characters 0x01 to 0x1F give 31 names and 31 values, plus one list holding all of
    // them. The key name contains one too.
    for (char16_t c = 0x01; c < 0x20; ++c) {
        const QString ch(QChar{c});
        values.append({"name" + ch + "end", RegValue::string("a" + ch + "b")});
        all << ch;
    }
    values.append({"list", RegValue::multiString(all)});
    ASSERT_EQ(reg().writeValues("HKCU\\Kal\x01voss", values), RegResult::Ok);

    const QByteArray text = fileBytes(path_);
    // Only line ends may appear raw; every other control character must be escaped.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (uchar(text[i]) < 0x20 && text[i] != '\n')
            ADD_FAILURE() << "a raw control character " << int(text[i]) << " at byte " << i;
    QByteArray oneLine = text;
    oneLine.replace('\n', "");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // Removing every line end must leave the same document, so the writer's line ends fall only
    // between tokens, never inside a string.
    EXPECT_EQ(QJsonDocument::fromJson(oneLine), doc) << "a line end inside a string";
    for (const char* escape : {"\\u0001", "\\u001f", "\\u000b", "\\n", "\\t", "\\r", "\\b", "\\f"})
        EXPECT_TRUE(text.contains(escape)) << escape;

    Registry again = reg();
    EXPECT_EQ(again.subKeyNames("HKCU"), QStringList{"Kal\x01voss"});
    for (const NamedRegValue& v : values) {
        SCOPED_TRACE(v.name.toStdString());
        RegValue got;
        ASSERT_EQ(again.readValue("HKCU\\Kal\x01voss", v.name, &got), RegResult::Ok);
        EXPECT_EQ(got, v.value);
    }
    // 31 single values plus the list make 32 names.
    EXPECT_EQ(again.valueNames("HKCU\\Kal\x01voss").size(), values.size());
}

namespace {

QByteArray readLink(const QString& link)
{
    // Returns the link's raw target text, or an empty array when the path is no link or cannot be
    // read.
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buf, sizeof buf);
    return n < 0 ? QByteArray() : QByteArray(buf, n);
}

void makeLink(const QByteArray& target, const QString& link)
{
    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(link).constData()), 0) << link.toStdString();
}

}  // namespace

// A settings file that is a link (or a chain of links) is read and written where the
// links end: the links stay, the file they end at takes the new settings in one step,
// and no other file is left in either folder.
TEST_F(RegistryTest, ASaveThroughALinkWritesTheFileItEndsAt)
{
    // Links are made inside the fixture folder; the file they end at is seeded directly before the
    // save through registry.json.
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> links;  // link in the fixture's folder, its target
        QString file;                                 // where they end, in the fixture's folder
    };
    const QByteArray absolute = QFile::encodeName(dir_.filePath("kept/settings.json"));
    // In the last case, deep points to kept/inner, so "deep/../settings.json" must resolve to
    // kept/settings.json. Applying ".." before following the link would give a file beside
    // registry.json instead.
    const Case cases[] = {
        {"relative", {{"registry.json", "kept/settings.json"}}, "kept/settings.json"},
        {"absolute", {{"registry.json", absolute}}, "kept/settings.json"},
        {"chain", {{"registry.json", "chain.json"}, {"chain.json", "kept/../kept/settings.json"}}, "kept/settings.json"},
        // ".." after a linked folder leads out of the folder the link leads to
        {"through a linked folder", {{"registry.json", "deep/../settings.json"}, {"deep", "kept/inner"}},
         "kept/settings.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the folder with the last case's links and files; mkpath then makes it again.
        QDir(dir_.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("kept/inner")));
        for (const auto& [link, target] : c.links)
            makeLink(target, dir_.filePath(link));
        const QString file = dir_.filePath(c.file);
        {
            Registry at(file);
            ASSERT_EQ(at.writeValues("HKCU\\Kalvoss", {{"kept", RegValue::string("before")}}), RegResult::Ok);
            // The lock made by the direct write is removed, so the later check shows which lock
            // the save through the link makes.
            QFile::remove(file + ".lock");
        }
        Registry r = reg();
        RegValue got;
        ASSERT_EQ(r.readValue("HKCU\\Kalvoss", "kept", &got), RegResult::Ok);
        ASSERT_EQ(r.writeValues("HKCU\\Kalvoss", {{"added", RegValue::string("after")}}), RegResult::Ok);

        for (const auto& [link, target] : c.links)
            EXPECT_EQ(readLink(dir_.filePath(link)), target) << link.toStdString();
        // The save replaced the end file with a regular file; the links themselves keep their
        // targets.
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_EQ(fileMode(file), 0600);
        ASSERT_EQ(Registry(file).readValue("HKCU\\Kalvoss", "added", &got), RegResult::Ok);
        EXPECT_EQ(got, RegValue::string("after"));
        EXPECT_EQ(Registry(file).valueNames("HKCU\\Kalvoss"), (QStringList{"kept", "added"}));
        // The lock is made beside the path given, registry.json.lock, not beside the end file, and
        // no temporary file is left in either folder.
        EXPECT_EQ(QDir(dir_.filePath("kept")).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
        QStringList inFolder{"registry.json", "registry.json.lock"};
        // The chain case also leaves its intermediate link, which sorts first by name.
        if (c.links.size() > 1 && c.links[1].first == "chain.json")
            inFolder.insert(0, "chain.json");
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), inFolder);
    }
}

// A link that leads nowhere (a missing file, a missing folder, a loop) is no absent
// file: every call fails naming the link, and nothing is made at either end.
TEST_F(RegistryTest, ALinkThatLeadsNowhereIsAFaultAndIsNeverReplaced)
{
    // Each case makes registry.json a link that leads nowhere. A missing end is reported through
    // its resolved absolute path, which must end the reason; a loop is reported with the system's
    // error text.
    struct Case {
        const char* name;
        QByteArray target;
        const char* reasonPart;
    } cases[] = {
        {"a missing file", "gone.json", "it is a link to "},
        {"a missing folder", "missing/settings.json", "it is a link to "},
        {"a loop", "registry.json", "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path_);
        makeLink(c.target, path_);
        Registry r = reg();
        const auto damage = r.damage();
        ASSERT_TRUE(damage);
        EXPECT_EQ(damage->file, path_);
        EXPECT_EQ(damage->line, 0);
        EXPECT_TRUE(damage->reason.contains(QLatin1String(c.reasonPart))) << damage->reason.toStdString();
        EXPECT_TRUE(damage->message().contains(path_));
        if (c.target != "registry.json") {
            EXPECT_TRUE(damage->reason.endsWith("/" + QString::fromUtf8(c.target) + ", which does not exist"))
                << damage->reason.toStdString();
        }

        // Every call fails as Damaged and carries the same message as damage(), writes included.
        EXPECT_EQ(r.readValue("HKCU\\Kalvoss", "LocalDB", nullptr), RegResult::Damaged);
        EXPECT_EQ(Registry::lastFailure(), damage->message());
        EXPECT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Damaged);
        EXPECT_EQ(r.writeValues("HKCU\\Kalvoss", {{"LocalDB", RegValue::string("x")}}), RegResult::Damaged);
        EXPECT_EQ(Registry::lastFailure(), damage->message());

        // The link keeps its target, and the folder holds only the link and the lock: nothing was
        // created at its end.
        EXPECT_EQ(readLink(path_), c.target);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  (QStringList{"registry.json", "registry.json.lock"}));
    }
}

// A new file gets mode 0600. A file later found at 0644 is narrowed on the next call, even a read,
// and a file replaced by a write is 0600 too.
TEST_F(RegistryTest, FileIsPrivateToItsOwner)
{
    const OpenUmask openUmask;
    Registry r = reg();
    ASSERT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Ok);
    EXPECT_EQ(fileMode(path_), 0600);

    // A file found wider is narrowed on the next use, reads included.
    ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0644), 0);
    EXPECT_TRUE(r.keyExists("HKCU\\Kalvoss"));
    EXPECT_EQ(fileMode(path_), 0600);

    // A replacement by a later write is private too.
    ASSERT_EQ(r.writeValue("HKCU\\Kalvoss", "a", RegValue::dword(1)), RegResult::Ok);
    EXPECT_EQ(fileMode(path_), 0600);
}

// Missing folders on the way to the file are created with mode 0700, and the file itself with
// 0600.
TEST_F(RegistryTest, FolderIsCreatedForTheOwnerOnly)
{
    const OpenUmask openUmask;
    const QString nested = dir_.filePath(QStringLiteral("config/attendance/registry.json"));
    Registry r(nested);
    ASSERT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Ok);
    EXPECT_EQ(fileMode(nested), 0600);
    EXPECT_EQ(fileMode(dir_.filePath(QStringLiteral("config/attendance"))), 0700);
}

// 4 threads each write 40 distinct names, so 160 names must be stored. No write may be lost to
// another written from a stale copy of the file.
TEST_F(RegistryTest, ConcurrentThreadsLoseNoWrites)
{
    ASSERT_EQ(reg().createKey("HKCU\\Kalvoss"), RegResult::Ok);
    constexpr int kThreads = 4;
    constexpr int kWrites = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            Registry r;  // each thread with its own object, as separate programs would be
            for (int i = 0; i < kWrites; ++i)
                r.writeValue("HKCU\\Kalvoss", QStringLiteral("t%1_%2").arg(t).arg(i), RegValue::dword(quint32(i)));
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(reg().valueNames("HKCU\\Kalvoss").size(), kThreads * kWrites);
}

TEST_F(RegistryTest, ConcurrentProcessesLoseNoWrites)
{
    ASSERT_EQ(reg().createKey("HKCU\\Kalvoss"), RegResult::Ok);
    // Two helper processes each write 60 names with their own prefix, so 120 names must be stored,
    // from a0 through b59.
    constexpr int kWrites = 60;
    QProcess a, b;
    for (auto [proc, prefix] : {std::pair{&a, "a"}, std::pair{&b, "b"}})
        proc->start(QStringLiteral(ATT_PLATFORM_TESTHELPER),
                    {"regwrite", path_, "HKCU\\Kalvoss", QString::fromLatin1(prefix), QString::number(kWrites)});
    for (QProcess* proc : {&a, &b}) {
        // Each helper gets up to 120 seconds and must end normally with code 0; its error output
        // is shown otherwise.
        ASSERT_TRUE(proc->waitForFinished(120000)) << proc->errorString().toStdString();
        EXPECT_EQ(proc->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(proc->exitCode(), 0) << proc->readAllStandardError().toStdString();
    }
    const QStringList names = reg().valueNames("HKCU\\Kalvoss");
    EXPECT_EQ(names.size(), 2 * kWrites);
    EXPECT_TRUE(names.contains("a0") && names.contains("b59"));

    // Nothing but the registry and its lock file is left in the folder.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files),
              (QStringList{"registry.json", "registry.json.lock"}));
}

}  // namespace
