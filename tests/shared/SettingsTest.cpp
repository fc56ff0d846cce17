/*
 * Checks how passwords are coded for the settings, how ODBC connection strings are built from the
 * stored parts, and how those settings are read back. Encoding appends the key as the last byte or
 * character, and decoding reads the key from that last one, so each case checks the length and the
 * key before the round trip. The connection-string cases pass ConnectionParts in directly. The
 * last test goes through RegWritePath and GetConnectionString, which also fill gPWD and gDSN.
 */
#include "shared/db/Database.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/PasswordCode.h"
#include "shared/settings/RegEdit.h"

#include <gtest/gtest.h>

using namespace att::settings;

TEST(PasswordCode, EveryByteSurvivesEveryKey)
{
    // Codes 0 and 255 are left out here because the next test shows both of them decode to 0, so
    // they would not come back as they went in.
    QByteArray all;
    for (int c = 1; c <= 254; ++c)
        all += char(c);
    for (int key = 1; key <= 254; ++key) {
        const QByteArray enc = EncodePasswordBytes(all, quint8(key));
        ASSERT_EQ(enc.size(), all.size() + 1);
        ASSERT_EQ(quint8(enc.back()), key);
        ASSERT_EQ(DecodePasswordBytes(enc), all) << "key " << key;
    }
}

TEST(PasswordCode, WrapSubtracts255AndEdgeCodes)
{
    // 200 + 100 = 300 -> 300 - 255 = 45 (not 44).
    EXPECT_EQ(EncodePasswordBytes(QByteArray(1, char(200)), 100), QByteArray("\x2d\x64", 2));
    // Codes 0 and 255 both encode to the key itself and decode to 0.
    const QByteArray enc = EncodePasswordBytes(QByteArray("\x00\xff", 2), 9);
    EXPECT_EQ(enc, QByteArray("\x09\x09\x09", 3));
    EXPECT_EQ(DecodePasswordBytes(enc), QByteArray("\x00\x00", 2));
    // An empty input and a single byte, which holds a key but no data, both decode to nothing.
    EXPECT_EQ(DecodePasswordBytes({}), QByteArray());
    EXPECT_EQ(DecodePasswordBytes(QByteArray(1, char(5))), QByteArray());
}

TEST(PasswordCode, TextRoundTripAndKeys)
{
    struct Case {
        QString plain;
        quint8 key;
        bool random;
        quint8 expectKey;  // 0: any key from 1 to 254
    } cases[] = {
        {"secret", 0, false, kDefaultPasswordKey},
        {"secret", 255, false, kDefaultPasswordKey},
        {"รหัสผ่าน;}", 200, false, 200},
        {"", 10, false, 10},
        {"pa;ss}word", 3, true, 0},
    };
    for (auto c : cases) {
        // EncodePassword writes the key it used back into key: 0 and 255 become
        // kDefaultPasswordKey, as the first two cases show, and with random set it picks its own
        // key.
        quint8 key = c.key;
        const QString enc = EncodePassword(c.plain, key, c.random);
        if (c.expectKey) {
            EXPECT_EQ(key, c.expectKey);
        }
        EXPECT_GE(key, 1);
        EXPECT_LE(key, 254);
        // Sizes and the last code are counted in QChars, so the Thai case grows by one character,
        // not by one byte.
        EXPECT_EQ(enc.size(), c.plain.size() + 1);
        EXPECT_EQ(enc.back().unicode(), key);
        EXPECT_EQ(DecodePassword(enc), c.plain) << c.plain.toStdString();
    }
    EXPECT_EQ(DecodePassword(""), "");
}

TEST(ConnectionString, ThreeFormsTranslatedForUnixOdbc)
{
    // The parts run DSN, UID, PWD, database, driver, server, port, as the expected strings show. A
    // DSN of "(None)" with spaces around it counts as no DSN. The old MySQL driver becomes MariaDB
    // Unicode, and SQL Server in any letter case becomes FreeTDS.
    struct Case {
        ConnectionParts parts;
        QString expected;
    } cases[] = {
        {{}, ""},  // nothing stored: the open fails with the driver's message
        {{"VIREZ", "", "", "", "Microsoft Access Driver (*.mdb)", "", ""}, "DSN=VIREZ;NoCreat=1"},
        {{"", "", "", "", "SQLite3", "", ""}, "NoCreat=1"},
        {{"  (None) ", "sa", "p;w}d", "att", "MySQL ODBC 3.51 Driver", "db.local", "3306"},
         "Driver=MariaDB Unicode;Server=db.local;Port=3306;UID=sa;PWD={p;w}}d};Database=att"},
        {{"(None)", "", "", "", "SQL Server", "srv", "1433"}, "Driver=FreeTDS;Server=srv;Port=1433"},
        {{"HR", "u", "", "", "SQL Server", "srv", "1433"}, "Driver=FreeTDS;DSN=HR;Server=srv;Port=1433;UID=u"},
        {{"HR", "u", "", "", "sql server", "srv", "1433"}, "Driver=FreeTDS;DSN=HR;Server=srv;Port=1433;UID=u"},
        {{"HR", "u", "x", "db", "MariaDB Unicode", "srv", "3306"}, "DSN=HR;UID=u;PWD=x;Database=db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectionStringFrom(c.parts), c.expected) << c.expected.toStdString();
}

TEST(ConnectionString, PasswordCannotAddAnAttribute)
{
    // The password's semicolon is quoted, so reading the string back gives the stored driver and
    // the whole password.
    ConnectionParts p{"(None)", "u", "x;Driver=/tmp/evil.so", "", "MariaDB Unicode", "h", ""};
    const QString cs = connectionStringFrom(p);
    EXPECT_EQ(att::db::connectionAttribute(cs, "Driver"), "MariaDB Unicode");
    EXPECT_EQ(att::db::connectionAttribute(cs, "PWD"), "x;Driver=/tmp/evil.so");
}

TEST(ConnectionString, ReadsTheStoredSettings)
{
    quint8 key = 0;
    RegWritePath(kMesqinKey + "\\DSN", "(None)");
    RegWritePath(kMesqinKey + "\\Driver", "MySQL ODBC 3.51 Driver");
    RegWritePath(kMesqinKey + "\\Server", "10.0.0.5");
    RegWritePath(kMesqinKey + "\\UID", "att");
    RegWritePath(kMesqinKey + "\\PWD", EncodePassword("ลับ;1", key, true));
    const QString cs = GetConnectionString();
    EXPECT_EQ(gPWD, "ลับ;1");
    EXPECT_EQ(gDSN, "(None)");
    EXPECT_EQ(att::db::connectionAttribute(cs, "PWD"), "ลับ;1");
    EXPECT_EQ(att::db::connectionAttribute(cs, "Server"), "10.0.0.5");
    // A number stored as a DWORD reads back as its decimal text.
    RegWriteDWordPath(kMesqinKey + "\\Port", 3306);
    EXPECT_EQ(RegReadPath(kMesqinKey + "\\Port"), "3306");
    RegDeletePath(kMesqinKey + "\\Port");
    EXPECT_EQ(RegReadPath(kMesqinKey + "\\Port"), "");
    // A path under an unknown root reads as empty instead of failing.
    EXPECT_EQ(RegReadPath("HKXX\\nothing\\x"), "");
}
