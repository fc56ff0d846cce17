/*
 * Checks the updater's helpers one at a time: hex template decoding, time stamps read in either
 * era, the rule for refreshing fingerprint templates, and the English text table with a language
 * overlay. It also covers command-line splitting and building for the configuration program,
 * sealed storage of the ServerDB connection string and its display without a password, and the
 * image folder copy that follows no links. The ServerDB tests share a fixture that deletes the
 * registry file before each test. The image tests build their trees with the local write and read
 * helpers.
 */
#include "platform/Registry.h"
#include "tests/support/RegistryFaults.h"
#include "updater/FingerSync.h"
#include "updater/ImageFolder.h"
#include "updater/ServerSettings.h"
#include "updater/UpdateErrors.h"
#include "updater/UpdaterTexts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace att::updater;

namespace {

TEST(UpdaterHex, TwoCharactersAByte)
{
    // Upper- and lower-case digits decode alike, two characters to a byte; "0AFF" gives the bytes
    // 0x0A and 0xFF.
    const std::pair<const char*, QByteArray> cases[] = {
        {"0AFF", QByteArray::fromHex("0aff")},
        {"0aff", QByteArray::fromHex("0aff")},
        {"", QByteArray()},
        {"F", QByteArray::fromHex("0f")},          // an odd last character is a byte
        {"1G", QByteArray::fromHex("10")},         // no hex digit counts 0 in its place
        {"ZZ00", QByteArray::fromHex("0000")},
    };
    for (const auto& [hex, bytes] : cases)
        EXPECT_EQ(hexTemplateBytes(hex), bytes) << hex;
    // Any size: a template far beyond 9999 bytes.
    EXPECT_EQ(hexTemplateBytes(QString(30000, 'A')).size(), 15000);
}

TEST(UpdaterStamps, PointsInTimeByTheEraRule)
{
    // The years 2569 and 2026 are 543 apart and give the same moment, so a stamp in either era
    // compares equal.
    EXPECT_EQ(stampPoint("2569/03/05 08:00:00"), QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    EXPECT_EQ(stampPoint("2026/03/05 08:00:00"), QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    // An impossible date, a stamp without its time, or text that is no stamp at all gives no
    // value.
    EXPECT_FALSE(stampPoint("2569/02/30 08:00:00"));
    EXPECT_FALSE(stampPoint("2569/03/05"));
    EXPECT_FALSE(stampPoint("garbage text here!!"));
}

TEST(UpdaterStamps, WhenTheTemplatesAreRefreshed)
{
    // Each state holds two row counts and two optional stamps, the attendance stamp before the
    // clock stamp, as the case names show.
    struct Case {
        const char* name;
        FingerState s;
        bool refresh;
    };
    // The stamp ce is 09:00 in the other era, the same moment as later, and one hour after a.
    const QString a = "2569/03/05 08:00:00", later = "2569/03/05 09:00:00", ce = "2026/03/05 09:00:00";
    const Case cases[] = {
        {"row counts differ", {3, 2, a, a}, true},
        {"clock stamp row missing", {3, 3, a, std::nullopt}, true},
        {"clock templates empty", {0, 0, a, a}, true},
        {"equal, 19 characters", {3, 3, a, a}, false},
        {"no attendance stamp", {3, 3, std::nullopt, a}, false},
        {"clock stamp short", {3, 3, a, QString("2569/03/05 08:00")}, true},
        {"clock stamp with trailing blanks only", {3, 3, a, QString("2569/03/05   ")}, true},
        {"attendance later", {3, 3, later, a}, true},
        {"attendance earlier", {3, 3, a, later}, false},
        {"same moment in the other era", {3, 3, ce, later}, false},
        {"later in the other era", {3, 3, ce, a}, true},
    };
    // A short or blank-padded clock stamp forces a refresh; a full stamp is 19 characters, as in
    // a.
    for (const Case& c : cases)
        EXPECT_EQ(needsFingerRefresh(c.s), c.refresh) << c.name;
}

TEST(UpdaterTexts, EnglishAndLanguageEntries)
{
    UpdaterTexts t;
    // The table holds 18 numbered texts.
    EXPECT_EQ(UpdaterTexts::numbers().size(), 18);
    EXPECT_EQ(t(157), "Update successful");
    EXPECT_EQ(t(955), "Tavrel Update");
    // The language map replaces only the numbers it gives. Number 156 keeps its English text, and
    // 999 reads as empty because it is not in the table.
    t.useLanguage({{157, "สำเร็จ"}, {999, "not ours"}});
    EXPECT_EQ(t(157), "สำเร็จ");
    EXPECT_EQ(t(156), "Tavrel has been last update");
    EXPECT_EQ(t(999), "");

}

TEST(UpdaterCommands, ConfigurationProgramCommandLine)
{
    // The quotes keep "a b" together as one argument and are dropped from it.
    auto c = splitCommandLine("/opt/cfg/Config --mode \"a b\"");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->program, "/opt/cfg/Config");
    EXPECT_EQ(c->arguments, (QStringList{"--mode", "a b"}));
    EXPECT_FALSE(splitCommandLine(""));
    // Both commands start with a program that is not an absolute path, and neither is accepted.
    EXPECT_FALSE(splitCommandLine("Config.exe /x"));  // relative: refused
    EXPECT_FALSE(splitCommandLine("sh -c 'rm -rf /'"));
    // The configuration program's path is the folder followed by "Database Config/Config".
    EXPECT_EQ(configProgramBeside("/opt/clock/"), "/opt/clock/Database Config/Config");
    // The configuration program writes its own path as a command line the split gives back.
    for (const QString program : {"/opt/clock/Database Config/Config", "/opt/x\"q\" y/Config", "/opt/Config"}) {
        // A command line built for a path with spaces or quotes splits back into exactly that
        // program with no arguments.
        const auto own = splitCommandLine(commandLineFor(program));
        ASSERT_TRUE(own) << program.toStdString();
        EXPECT_EQ(own->program, program);
        EXPECT_TRUE(own->arguments.isEmpty());
    }
}

// ServerDB: sealed for the user by the configuration program, or a string by hand.
class UpdaterServerDB : public ::testing::Test {
protected:
    // Each test starts without a registry file, so no ServerDB value is left from a previous test.
    void SetUp() override { QFile::remove(att::platform::Registry::defaultPath()); }
    static att::platform::RegValue stored()
    {
        att::platform::RegValue v;
        att::platform::Registry().readValue("HKCU\\Kalvoss", "ServerDB", &v);
        return v;
    }
};

TEST_F(UpdaterServerDB, SealedValueHoldsNoPasswordAndReadsBack)
{
    EXPECT_EQ(readServerDB(), QString());  // missing
    // The server and password are written with letters that no hexadecimal text holds, so the
    // registry file shows them only when they were stored in the clear; the stored bytes are
    // searched as well, where a chance match of these long markers is out of reach.
    const QString cs = "Driver={MariaDB Unicode};Server=zq-dbhost;Port=3307;UID=att;PWD={pa;ss}}Wqrz7}";
    ASSERT_TRUE(storeServerDB(cs));
    const att::platform::RegValue value = stored();
    // A stored connection string is kept as a binary value rather than a string value.
    EXPECT_EQ(value.type, att::platform::RegType::Binary);
    for (const QByteArray plain : {"zq-dbhost", "ss}Wqrz7", "pa;ss}"})
        EXPECT_FALSE(value.bytes.contains(plain)) << plain.constData();
    QFile file(att::platform::Registry::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (const QByteArray plain : {"zq-dbhost", "ss}Wqrz7", "Wqrz", "PWD"})
        EXPECT_FALSE(text.contains(plain)) << plain.constData();
    // The registry file gives neither group nor others permission to read or write it.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(readServerDB(), cs);

    // Another user's key (or a lost key file) cannot open it: nothing is guessed.
    QTemporaryDir other;
    // ATT_KEYFILE names the key file. The test's own value is saved here and restored after
    // reading with another user's key.
    const QByteArray own = qgetenv("ATT_KEYFILE");
    qputenv("ATT_KEYFILE", other.filePath("other.key").toLocal8Bit());
    // A value the key cannot open reads as no value, whereas a missing ServerDB reads as an empty
    // string.
    EXPECT_EQ(readServerDB(), std::nullopt);
    qputenv("ATT_KEYFILE", own);
    EXPECT_EQ(readServerDB(), cs);
}

TEST_F(UpdaterServerDB, StringWrittenByHandIsTakenAsItStands)
{
    // A plain string value written directly into the registry is returned unchanged.
    const QString cs = "DSN=VIREZ;UID=att;PWD=secret";
    att::platform::Registry reg;
    ASSERT_EQ(reg.createKey("HKCU\\Kalvoss"), att::platform::RegResult::Ok);
    ASSERT_EQ(reg.writeValue("HKCU\\Kalvoss", "ServerDB", att::platform::RegValue::string(cs)),
              att::platform::RegResult::Ok);
    EXPECT_EQ(readServerDB(), cs);
}

// A connection string that cannot be stored is reported with the reason, and the earlier
// one stays.
TEST_F(UpdaterServerDB, AStoreThatFailsSaysWhyAndKeepsTheEarlierValue)
{
    ASSERT_TRUE(storeServerDB("DSN=old"));
    const QString path = att::platform::Registry::defaultPath();
    // For each registry fault the helper sets up on the file, the store fails and its message
    // names the registry file.
    att::test::forEachRegistryFault(path, [&] {
        QString failure;
        EXPECT_FALSE(storeServerDB("DSN=new", &failure));
        EXPECT_TRUE(failure.contains(path)) << failure.toStdString();
    });
    QTemporaryDir keys;
    const QByteArray own = qgetenv("ATT_KEYFILE");
    // A folder where the key file should be makes the store fail; the message names that path and
    // the earlier "DSN=old" stays readable.
    qputenv("ATT_KEYFILE", keys.path().toLocal8Bit());  // a folder where the key should be
    QString failure;
    EXPECT_FALSE(storeServerDB("DSN=new", &failure));
    qputenv("ATT_KEYFILE", own);
    EXPECT_TRUE(failure.contains(keys.path())) << failure.toStdString();
    EXPECT_EQ(readServerDB(), "DSN=old");
}

TEST(UpdaterServerDBText, ShownWithoutThePassword)
{
    // PWD and Password fields are dropped in any letter case. A braced value such as {a;b} goes as
    // one field, and the braces around the driver name are removed.
    const std::pair<const char*, const char*> cases[] = {
        {"Driver={MariaDB Unicode};Server=db;UID=att;PWD=secret;Database=att", "Driver=MariaDB Unicode;Server=db;UID=att;Database=att"},
        {"DSN=VIREZ;uid=att;pwd={a;b}", "DSN=VIREZ;uid=att"},
        {"DSN=VIREZ;Password=x;UID=a", "DSN=VIREZ;UID=a"},
        {"Driver=SQLite3;Database=/srv/att.db;NoCreat=1", "Driver=SQLite3;Database=/srv/att.db;NoCreat=1"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(withoutPassword(in), out) << in;
}

TEST(UpdaterImages, UsableSource)
{
    // The accepted paths end in a folder named images, in any letter case, after a slash or
    // backslash. A bare name, an empty path or a deeper folder is refused.
    const std::pair<const char*, bool> cases[] = {
        {"D:\\Share\\Images", true}, {"/srv/share/IMAGES", true}, {"D:\\images\\emp", false},
        {"images", false},           {"", false},                 {"/images", true},
    };
    for (const auto& [path, ok] : cases)
        EXPECT_EQ(isUsableImageSource(path), ok) << path;
}

// Creates the parent folders first. A failed open stops only this helper, not the calling test.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file reads as "<missing>", so it compares unequal to any expected content.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(UpdaterImages, CopiesFilesAndFoldersFollowsNoLinks)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath("share/images"), dst = tmp.filePath("clock/images");
    write(src + "/0001.jpg", "new1");
    write(src + "/sub/0002.jpg", "two");
    write(tmp.filePath("secret.txt"), "secret");
    // One link points at a file outside the source tree and the other points back to the source's
    // parent folder, forming a loop.
    ASSERT_TRUE(QFile::link(tmp.filePath("secret.txt"), src + "/link.jpg"));
    ASSERT_TRUE(QFile::link(tmp.filePath("share"), src + "/loop"));
    write(dst + "/0001.jpg", "old1");
    write(dst + "/keep.jpg", "kept");

    // Existing files are overwritten and files absent from the source, such as keep.jpg, are kept.
    // Neither link is copied.
    EXPECT_EQ(copyFolder(src, dst), FolderCopy::Copied);
    EXPECT_EQ(read(dst + "/0001.jpg"), "new1");
    EXPECT_EQ(read(dst + "/sub/0002.jpg"), "two");
    EXPECT_EQ(read(dst + "/keep.jpg"), "kept");
    EXPECT_FALSE(QFileInfo::exists(dst + "/link.jpg"));
    EXPECT_FALSE(QFileInfo::exists(dst + "/loop"));

    EXPECT_EQ(copyFolder(tmp.filePath("none/images"), dst), FolderCopy::SourceMissing);
}

TEST(UpdaterImages, TargetThatCannotBeWrittenOrIsALink)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath("share/images");
    write(src + "/0001.jpg", "new");
    // A link in the target's place is not written through.
    QDir().mkpath(tmp.filePath("elsewhere"));
    QDir().mkpath(tmp.filePath("clock"));
    // The target folder is itself a link to another folder.
    ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere"), tmp.filePath("clock/images")));
    EXPECT_EQ(copyFolder(src, tmp.filePath("clock/images")), FolderCopy::CannotReplace);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("elsewhere/0001.jpg")));

    // Root ignores folder permissions, so the read-only case cannot fail as root and is skipped.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString ro = tmp.filePath("ro/images");
    write(ro + "/0001.jpg", "old");
    // Mode 0555 makes the target folder read-only; the copy must leave the old file as it was.
    ASSERT_EQ(chmod(QFile::encodeName(ro).constData(), 0555), 0);
    EXPECT_EQ(copyFolder(src, ro), FolderCopy::CannotReplace);
    EXPECT_EQ(read(ro + "/0001.jpg"), "old");
    // Write permission is restored so the temporary folder can be removed.
    chmod(QFile::encodeName(ro).constData(), 0755);
}

}  // namespace
