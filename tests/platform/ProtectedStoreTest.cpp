/*
 * Checks ProtectedStore, which seals bytes with a key kept in a file and opens them again. Each
 * test gets a fresh temporary folder and a key file path inside it; no key exists until the first
 * seal. Every store object is built from that path alone, so the key file is the only state that
 * separate objects share. The tests cover round trips, randomised output, rejection of any altered
 * blob, how the key file is created and its permissions, a damaged key file, first use from two
 * threads, and how the key file path follows the environment.
 */
#include "platform/ProtectedStore.h"

#include "tests/platform/PlatformTestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <thread>

using namespace att::platform;
using att::platform::test::fileMode;
using att::platform::test::OpenUmask;

namespace {

class ProtectedStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        keyFile_ = dir_.filePath(QStringLiteral("protect.key"));
    }

    // Each call seals through a new store, so only the key file links one call to the next. A
    // failed seal is flagged with EXPECT and still returns an empty array, so the calling test
    // runs on.
    QByteArray sealed(const QByteArray& data) const
    {
        const auto blob = ProtectedStore(keyFile_).protect(data);
        EXPECT_TRUE(blob);
        return blob.value_or(QByteArray());
    }

    QTemporaryDir dir_;
    QString keyFile_;
};

TEST_F(ProtectedStoreTest, RoundTrip)
{
    // The inputs cover an empty array, non-ASCII text, embedded NUL bytes and a 10000-byte
    // payload.
    const QByteArray big(10000, 'x');
    for (const QByteArray& data : {QByteArray(), QByteArray("secret"), QString::fromUtf8("รหัสผ่าน").toUtf8(),
                                   QByteArray("\x00\x01\x00", 3), big}) {
        const QByteArray blob = sealed(data);
        // Sealed bytes are random: a secret of a few bytes may turn up in them by chance, a
        // longer one cannot.
        if (data.size() >= 6)
            EXPECT_FALSE(blob.contains(data));
        const auto back = ProtectedStore(keyFile_).unprotect(blob);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, data);
    }
}

// Two seals of one secret must differ, so the sealed form carries fresh randomness on each call.
TEST_F(ProtectedStoreTest, SameSecretSealsDifferentlyEachTime)
{
    EXPECT_NE(sealed("secret"), sealed("secret"));
}

// The lowest bit of each byte is flipped in turn, and every result must fail to open. Dropping,
// adding or cutting bytes, an empty blob and text that was never sealed must fail as well.
TEST_F(ProtectedStoreTest, AnyChangedByteFails)
{
    const QByteArray blob = sealed("the server password");
    const ProtectedStore store(keyFile_);
    for (qsizetype i = 0; i < blob.size(); ++i) {
        QByteArray changed = blob;
        changed[i] = char(changed[i] ^ 0x01);
        EXPECT_FALSE(store.unprotect(changed)) << "byte " << i;
    }
    EXPECT_FALSE(store.unprotect(blob.chopped(1)));
    EXPECT_FALSE(store.unprotect(blob + 'x'));
    EXPECT_FALSE(store.unprotect(blob.left(10)));
    EXPECT_FALSE(store.unprotect(QByteArray()));
    EXPECT_FALSE(store.unprotect(QByteArray("plain text that was never sealed")));
}

// A second key file in the same folder stands for another user's key.
TEST_F(ProtectedStoreTest, AnotherUsersKeyCannotOpen)
{
    const QByteArray blob = sealed("secret");
    const ProtectedStore other(dir_.filePath(QStringLiteral("other.key")));
    ASSERT_TRUE(other.protect("x"));  // makes the other key
    EXPECT_FALSE(other.unprotect(blob));
}

// The key file appears only on the first seal: opening a blob never creates it. The file holds 32
// raw bytes and has mode 0600.
TEST_F(ProtectedStoreTest, KeyFileIsMadeOnceAndPrivate)
{
    const OpenUmask openUmask;
    const ProtectedStore store(keyFile_);
    EXPECT_FALSE(store.unprotect(QByteArray(60, 'a')));
    EXPECT_FALSE(QFile::exists(keyFile_));  // opening never makes a key

    const QByteArray blob = sealed("secret");
    EXPECT_EQ(fileMode(keyFile_), 0600);
    QFile f(keyFile_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray key = f.readAll();
    f.close();
    EXPECT_EQ(key.size(), 32);

    // A key file found readable by others is narrowed; the key itself stays.
    ASSERT_EQ(::chmod(QFile::encodeName(keyFile_).constData(), 0644), 0);
    EXPECT_EQ(store.unprotect(blob), QByteArray("secret"));
    EXPECT_EQ(fileMode(keyFile_), 0600);
    sealed("more");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), key);
}

// A key file of the wrong length makes both sealing and opening fail, and its bytes are left
// exactly as they were instead of being replaced by a new key.
TEST_F(ProtectedStoreTest, DamagedKeyFileFailsAndIsKept)
{
    {
        QFile f(keyFile_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("short");
    }
    const ProtectedStore store(keyFile_);
    EXPECT_FALSE(store.protect("secret"));
    EXPECT_FALSE(store.unprotect(QByteArray(60, 'a')));
    QFile f(keyFile_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "short");
}

// Both threads race to create the key. Each blob must still open with the key that is on disk
// afterwards, so both seals must have used that one key.
TEST_F(ProtectedStoreTest, FirstUseFromTwoThreadsAgreesOnOneKey)
{
    std::optional<QByteArray> a, b;
    std::thread ta([&] { a = ProtectedStore(keyFile_).protect("from a"); });
    std::thread tb([&] { b = ProtectedStore(keyFile_).protect("from b"); });
    ta.join();
    tb.join();
    ASSERT_TRUE(a && b);
    const ProtectedStore store(keyFile_);
    EXPECT_EQ(store.unprotect(*a), QByteArray("from a"));
    EXPECT_EQ(store.unprotect(*b), QByteArray("from b"));
}

// ATT_KEYFILE names the key file directly. Without it, the key file is protect.key in the folder
// of the file named by ATT_REGISTRY.
TEST_F(ProtectedStoreTest, KeyFileFollowsTheEnvironment)
{
    const QByteArray oldKeyFile = qgetenv("ATT_KEYFILE");
    const QByteArray oldRegistry = qgetenv("ATT_REGISTRY");
    qputenv("ATT_KEYFILE", QFile::encodeName(keyFile_));
    EXPECT_EQ(ProtectedStore().keyFile(), keyFile_);
    qunsetenv("ATT_KEYFILE");
    qputenv("ATT_REGISTRY", QFile::encodeName(dir_.filePath("cfg/registry.json")));
    EXPECT_EQ(ProtectedStore().keyFile(), dir_.filePath("cfg/protect.key"));
    qputenv("ATT_KEYFILE", oldKeyFile);
    qputenv("ATT_REGISTRY", oldRegistry);
}

}  // namespace
