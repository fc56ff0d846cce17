/*
 * Checks that a photo stored in tbl_Userimage together with its byte count loads, through
 * LoadPictureFromField, only when that count matches the bytes and the bytes decode, into either a
 * QImage or a QLabel. It also checks that no temporary file is left behind, and that
 * NewTempFileName makes distinct, empty, owner-only files whose names start with "per" in TMPDIR.
 * The Pictures fixture points TMPDIR at its own QTemporaryDir for each test and restores it
 * afterwards, so leftovers() sees only what the code under test left there. storeAndLoad inserts a
 * row and reads it back through a query's record, the same way the windows read it.
 */
#include "shared/app/ModPicture.h"
#include "shared/db/Database.h"
#include "shared/ui/PictureControl.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace att::shared;

namespace {

// A PNG of about `bytes` bytes: a picture of noise, so that it does not compress.
QByteArray pngOfAbout(int bytes)
{
    // The side starts at 8 pixels and grows by 4 until the PNG reaches at least `bytes`, so the
    // result can be somewhat larger than asked but never smaller.
    int side = 8;
    QByteArray data;
    for (;;) {
        QImage img(side, side, QImage::Format_RGB32);
        // The seed is reset for each attempt, so a given side always produces the same noise and
        // the same PNG on every run.
        quint32 x = 12345;
        for (int y = 0; y < side; ++y)
            for (int c = 0; c < side; ++c) {
                x = x * 1103515245u + 12345u;
                img.setPixel(c, y, x >> 8);
            }
        // The buffer is cleared first because the PNG from the previous, too small side must not
        // stay in front of the new one.
        data.clear();
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        if (data.size() >= bytes)
            return data;
        side += 4;
    }
}

// The temporary folder points at a folder of this test, to see what is left behind.
class Pictures : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The old TMPDIR is kept so TearDown can put it back before the base fixture tears down;
        // later tests then see their usual temporary folder.
        oldTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp_.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("TMPDIR", oldTmp_);
        DbTest::TearDown();
    }

    // Lists only files, not subfolders, in the folder this fixture made TMPDIR point at.
    QStringList leftovers() const { return QDir(tmp_.path()).entryList(QDir::Files); }

    // Stores a photo row and loads it back through the record of a query.
    bool storeAndLoad(const QString& id, const QVariant& bytes, const QVariant& size, QImage& image,
                      const char* binary = "USR_Image")
    {
        conn().exec("INSERT INTO tbl_Userimage (HumanID, USR_Image, Image_Size) VALUES (?, ?, ?)", {id, bytes, size});
        bool ok = false;
        bool seen = false;
        // `seen` makes a missing row fail the test on its own, instead of passing for an ordinary
        // failed load.
        conn().forEach("SELECT * FROM tbl_Userimage WHERE HumanID = ?", {id}, [&](const QSqlQuery& q) {
            seen = true;
            ok = LoadPictureFromField(q.record(), binary, "Image_Size", image);
            return false;
        });
        EXPECT_TRUE(seen);
        return ok;
    }

    QTemporaryDir tmp_;
    QByteArray oldTmp_;
};

TEST_P(Pictures, LoadsFromMemoryWhenTheSizeMatches)
{
    // Sizes around the 10000-byte pieces the photos are written in.
    for (int about : {9999, 20000, 25000}) {
        const QByteArray png = pngOfAbout(about);
        QImage image;
        // The stored size is the exact byte count, so every size here must load.
        EXPECT_TRUE(storeAndLoad(QString::number(about), png, png.size(), image)) << about;
        EXPECT_FALSE(image.isNull());
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();
}

TEST_P(Pictures, MismatchOrBadBytesGiveNoPicture)
{
    const QByteArray png = pngOfAbout(3000);
    struct Case {
        const char* id;
        QVariant bytes;
        QVariant size;
        const char* binaryField;
    } cases[] = {
        {"larger", png, png.size() + 10, "USR_Image"},
        {"smaller", png, png.size() - 10, "USR_Image"},
        {"zero", png, 0, "USR_Image"},
        {"negative", png, -1, "USR_Image"},
        {"nullsize", png, QVariant(), "USR_Image"},
        {"empty", QByteArray(), 0, "USR_Image"},
        {"nullbytes", QVariant(QMetaType(QMetaType::QByteArray)), 100, "USR_Image"},
        {"notapicture", QByteArray(5000, 'x'), 5000, "USR_Image"},
        {"truncated", png.left(1000), 1000, "USR_Image"},
        {"nocolumn", png, png.size(), "NoSuchColumn"},
    };
    for (const Case& c : cases) {
        // The image starts out non-null, so the isNull check below proves that a failed load
        // clears it rather than leaving it untouched.
        QImage image(4, 4, QImage::Format_RGB32);
        EXPECT_FALSE(storeAndLoad(c.id, c.bytes, c.size, image, c.binaryField)) << c.id;
        EXPECT_TRUE(image.isNull()) << c.id;
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_P(Pictures, PictureControlShowsOrEmpties)
{
    const QByteArray png = pngOfAbout(500);
    // DESC puts "good" before "bad", which is why the expected results are {true, false}.
    conn().exec("INSERT INTO tbl_Userimage (HumanID, USR_Image, Image_Size) VALUES (?, ?, ?), (?, ?, ?)",
                {"good", png, png.size(), "bad", png, png.size() + 1});
    QLabel control;
    std::vector<bool> results;
    conn().forEach("SELECT * FROM tbl_Userimage ORDER BY HumanID DESC", {}, [&](const QSqlQuery& q) {
        results.push_back(LoadPictureFromField(q.record(), "USR_Image", "Image_Size", &control));
        // One label is reused for both rows, so the failing second load must also empty the
        // picture that the first load set.
        EXPECT_EQ(control.pixmap().isNull(), !results.back());
        return true;
    });
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

ATT_INSTANTIATE_DB_TEST(Pictures);

TEST(NewTempFileName, NewEmptyPrivateFileStartingWithPer)
{
    QTemporaryDir tmp;
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const QString a = NewTempFileName();
    const QString b = NewTempFileName();
    // TMPDIR is restored before any assertion runs, so a failing ASSERT cannot leave it changed
    // for later tests.
    qputenv("TMPDIR", old);
    for (const QString& path : {a, b}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.isFile()) << path.toStdString();
        EXPECT_EQ(info.size(), 0);
        EXPECT_TRUE(info.fileName().startsWith("per"));
        // Canonical paths are compared so that a temporary folder reached through a symbolic link
        // still counts as the same folder.
        EXPECT_EQ(QDir(info.path()).canonicalPath(), QDir(tmp.path()).canonicalPath());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // 0600 means only the owner may read or write the file.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_NE(a, b);
}

}  // namespace
