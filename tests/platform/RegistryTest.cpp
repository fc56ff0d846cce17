#include "platform/Registry.h"

#include "tests/platform/PlatformTestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>
#include <vector>

using namespace att::platform;
using att::platform::test::fileMode;
using att::platform::test::OpenUmask;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("registry.json"));
        qputenv("ATT_REGISTRY", QFile::encodeName(path_));
    }

    // A Registry on the fixture's file, found through $ATT_REGISTRY.
    Registry reg() const { return Registry(); }

    void writeFile(const QByteArray& content) const
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    QTemporaryDir dir_;
    QString path_;
};

TEST_F(RegistryTest, UsesTheFileNamedByTheEnvironment)
{
    EXPECT_EQ(Registry::defaultPath(), path_);
    ASSERT_EQ(reg().createKey(QStringLiteral("HKCU\\Kalvoss")), RegResult::Ok);
    EXPECT_TRUE(QFile::exists(path_));
}

struct RootCase {
    const char* writeKey;
    const char* readKey;
};

void PrintTo(const RootCase& c, std::ostream* os)
{
    *os << QString::fromLatin1(c.writeKey).replace('\\', '/').toStdString() << " as "
        << QString::fromLatin1(c.readKey).replace('\\', '/').toStdString();
}

class RegistryRootTest : public RegistryTest, public ::testing::WithParamInterface<RootCase> {};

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

TEST_F(RegistryTest, UnknownRootWordIsAnErrorEverywhere)
{
    Registry r = reg();
    for (const QString& key : {QStringLiteral("HKXX\\Kalvoss"), QStringLiteral(""),
                              QStringLiteral("Kalvoss"), QStringLiteral("\\HKCU\\Kalvoss")}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(Registry::canonicalKey(key));
        EXPECT_EQ(r.createKey(key), RegResult::BadKeyName);
        EXPECT_FALSE(r.keyExists(key));
        EXPECT_EQ(r.readValue(key, "v", nullptr), RegResult::BadKeyName);
        EXPECT_EQ(r.writeValue(key, "v", RegValue::dword(1)), RegResult::BadKeyName);
        EXPECT_EQ(r.deleteValue(key, "v"), RegResult::BadKeyName);
        EXPECT_EQ(r.deleteKey(key), RegResult::BadKeyName);
    }
    EXPECT_FALSE(QFile::exists(path_));
}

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
    EXPECT_EQ(r.subKeyNames("HKCU"), QStringList{"Software"});
    EXPECT_EQ(r.subKeyNames("hkcu\\software"), QStringList{"Kalvoss"});
    EXPECT_EQ(r.subKeyNames("HKCU\\Software\\Kalvoss"), QStringList{"Sub"});
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAcrossReopening)
{
    const std::vector<std::pair<QString, RegValue>> values = {
        {"text", RegValue::string(QString::fromUtf8("ไม่พบข้อมูล DSN=QIVZN;UID=;PWD=;"))},
        {"empty", RegValue::string("")},
        {"digits", RegValue::string("1")},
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
    again.readValue("HKCU\\Kalvoss", "one", &one);
    again.readValue("HKCU\\Kalvoss", "digits", &digits);
    EXPECT_FALSE(one == digits);
}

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

TEST_F(RegistryTest, CreatingAKeyCreatesItsParents)
{
    Registry r = reg();
    ASSERT_EQ(r.createKey("HKCU\\SOFTWARE\\QIV Zentilo\\Mesqin"), RegResult::Ok);
    EXPECT_TRUE(r.keyExists("HKCU\\SOFTWARE"));
    EXPECT_TRUE(r.keyExists("HKCU\\SOFTWARE\\QIV Zentilo"));
    EXPECT_EQ(r.createKey("HKCU\\SOFTWARE\\QIV Zentilo\\Mesqin"), RegResult::Ok);  // exists: fine
}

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

TEST_F(RegistryTest, DeletingAValueLeavesTheOthers)
{
    Registry r = reg();
    ASSERT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Ok);
    for (const char* n : {"a", "b", "c"})
        ASSERT_EQ(r.writeValue("HKCU\\Kalvoss", QString::fromLatin1(n), RegValue::string(n)), RegResult::Ok);
    ASSERT_EQ(r.deleteValue("HKCU\\Kalvoss", "B"), RegResult::Ok);
    EXPECT_EQ(r.valueNames("HKCU\\Kalvoss"), (QStringList{"a", "c"}));
}

struct CorruptCase {
    const char* name;
    QByteArray content;
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class RegistryCorruptTest : public RegistryTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(RegistryCorruptTest, ReadsAsEmptyAndTheNextWriteRepairsIt)
{
    writeFile(GetParam().content);
    Registry r = reg();
    EXPECT_FALSE(r.keyExists("HKCU\\Kalvoss"));
    EXPECT_TRUE(r.subKeyNames("HKCU").isEmpty());
    EXPECT_EQ(r.readValue("HKCU\\Kalvoss", "LocalDB", nullptr), RegResult::NotFound);

    ASSERT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Ok);
    ASSERT_EQ(r.writeValue("HKCU\\Kalvoss", "LocalDB", RegValue::string("x")), RegResult::Ok);
    RegValue got;
    ASSERT_EQ(Registry().readValue("HKCU\\Kalvoss", "LocalDB", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::string("x"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegistryCorruptTest,
    ::testing::Values(CorruptCase{"Empty", ""}, CorruptCase{"Truncated", "{\"keys\": [{\"key\": \"HKCU\\\\Kal"},
                      CorruptCase{"Binary", QByteArray("\x00\xff\xfe garbage", 11)},
                      CorruptCase{"ArrayAtTop", "[1, 2, 3]"}, CorruptCase{"KeysNotAList", "{\"keys\": 5}"},
                      CorruptCase{"KeyWithBadRoot", "{\"keys\": [{\"key\": \"NOPE\\\\Kalvoss\"}]}"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(RegistryTest, DamagedEntriesAreSkippedAndTheRestIsKept)
{
    writeFile(R"({"keys": [
        {"key": "HKCU\\Kalvoss", "values": [
            {"name": "good", "type": "REG_DWORD", "data": 5},
            {"name": "negative", "type": "REG_DWORD", "data": -1},
            {"name": "fraction", "type": "REG_DWORD", "data": 1.5},
            {"name": "tooBig", "type": "REG_DWORD", "data": 4294967296},
            {"name": "badHex", "type": "REG_BINARY", "data": "zz"},
            {"name": "wrongData", "type": "REG_SZ", "data": 12},
            {"name": "unknownType", "type": "REG_QWORD", "data": 1},
            {"type": "REG_SZ", "data": "no name"},
            {"name": "GOOD", "type": "REG_SZ", "data": "second of the same name"}
        ]},
        "not an object",
        {"key": "HKCU\\Kalvoss\\Deep\\Key"}
    ]})");
    Registry r = reg();
    EXPECT_EQ(r.valueNames("HKCU\\Kalvoss"), QStringList{"good"});
    RegValue got;
    ASSERT_EQ(r.readValue("HKCU\\Kalvoss", "good", &got), RegResult::Ok);
    EXPECT_EQ(got, RegValue::dword(5));
    EXPECT_TRUE(r.keyExists("HKCU\\Kalvoss\\Deep"));  // parents of stored keys exist
    EXPECT_EQ(r.subKeyNames("HKCU\\Kalvoss"), QStringList{"Deep"});
}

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

TEST_F(RegistryTest, FolderIsCreatedForTheOwnerOnly)
{
    const OpenUmask openUmask;
    const QString nested = dir_.filePath(QStringLiteral("config/attendance/registry.json"));
    Registry r(nested);
    ASSERT_EQ(r.createKey("HKCU\\Kalvoss"), RegResult::Ok);
    EXPECT_EQ(fileMode(nested), 0600);
    EXPECT_EQ(fileMode(dir_.filePath(QStringLiteral("config/attendance"))), 0700);
}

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
    constexpr int kWrites = 60;
    QProcess a, b;
    for (auto [proc, prefix] : {std::pair{&a, "a"}, std::pair{&b, "b"}})
        proc->start(QStringLiteral(ATT_PLATFORM_TESTHELPER),
                    {"regwrite", path_, "HKCU\\Kalvoss", QString::fromLatin1(prefix), QString::number(kWrites)});
    for (QProcess* proc : {&a, &b}) {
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
