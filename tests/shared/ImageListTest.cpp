/*
 * Exercises the image list and the system image list through their public calls, checking pictures
 * by single pixels. The fixture builds a list of three 16 x 16 tiles (red, green and blue), and
 * blue has an empty key. Items can be reached by key or by a number counted from 1, while
 * ItemIndex answers with the position counted from 0. The tests change keys, order, masks and
 * sizes and read them back, and the system list maps file names, extensions or file content to
 * icon positions. Create must succeed before anything is added, and after Destroy adding fails.
 */
#include "shared/app/ImageList.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

using namespace att::shared;

namespace {

// A 16 x 16 picture of one colour on a magenta back colour at the top-left pixel.
QImage tile(QColor colour)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(colour);
    // The magenta corner lets the mask tests tell the corner apart from the body.
    img.setPixel(0, 0, qRgb(255, 0, 255));
    return img;
}

class ImageListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(list_.Create());
        ASSERT_TRUE(list_.AddFromImage(tile(Qt::red), ImageType::Bitmap, "red"));
        ASSERT_TRUE(list_.AddFromImage(tile(Qt::green), ImageType::Bitmap, "green"));
        ASSERT_TRUE(list_.AddFromImage(tile(Qt::blue), ImageType::Bitmap, ""));
    }
    // Alpha is forced to 255 so that a masked pixel still compares equal to an opaque QColor rgb
    // value.
    QRgb centre(const QVariant& key) { return list_.ItemPicture(key).pixel(8, 8) | 0xFF000000; }

    cVBALImageList list_;
};

TEST_F(ImageListFixture, KeysAndPositions)
{
    EXPECT_EQ(list_.ImageCount(), 3);
    EXPECT_EQ(list_.ItemIndex("red"), 0);
    EXPECT_EQ(list_.ItemIndex("green"), 1);
    EXPECT_EQ(list_.ItemIndex(3), 2);  // numbers count from 1
    EXPECT_TRUE(list_.KeyExists("green"));
    // An empty key is never stored as a key, so it cannot be looked up either.
    EXPECT_FALSE(list_.KeyExists(""));
    EXPECT_EQ(list_.ItemKey(3), "");

    struct Bad {
        QVariant key;
    } bad[] = {{0}, {4}, {-1}, {"missing"}, {""}};
    for (const Bad& b : bad) {
        try {
            list_.ItemIndex(b.key);
            ADD_FAILURE() << b.key.toString().toStdString();
        } catch (const ImageListError& e) {
            EXPECT_EQ(e.number(), kErrBadIndex);
            EXPECT_TRUE(e.source().endsWith(".cVBALImageList"));
        }
    }
    // A key already used by another picture is refused; the picture's own key is not.
    try {
        list_.setItemKey(3, "red");
        ADD_FAILURE();
    } catch (const ImageListError& e) {
        EXPECT_EQ(e.number(), kErrKeyInUse);
    }
    // A refused add leaves the list unchanged, as the count of 3 shows.
    EXPECT_THROW(list_.AddFromImage(tile(Qt::black), ImageType::Bitmap, "green"), ImageListError);
    EXPECT_EQ(list_.ImageCount(), 3);
    // Giving a picture its own key again is allowed.
    list_.setItemKey(1, "red");
    list_.setItemKey(3, "blue");
    EXPECT_EQ(list_.ItemIndex("blue"), 2);
}

TEST_F(ImageListFixture, RemoveInsertAfterSwapAndCopy)
{
    // The last argument is the key to insert after, so yellow lands at position 1 and pushes green
    // to 2.
    ASSERT_TRUE(list_.AddFromImage(tile(Qt::yellow), ImageType::Bitmap, "yellow", {}, "red"));
    EXPECT_EQ(list_.ItemIndex("yellow"), 1);
    EXPECT_EQ(list_.ItemIndex("green"), 2);

    list_.RemoveImage("yellow");
    EXPECT_EQ(list_.ItemIndex("green"), 1);
    EXPECT_EQ(list_.ImageCount(), 3);

    // Passing true swaps both the pictures and the keys of the two items.
    list_.SwapOrCopyImage("red", "green", true);
    EXPECT_EQ(centre(1), QColor(Qt::green).rgb());
    EXPECT_EQ(centre(2), QColor(Qt::red).rgb());
    EXPECT_EQ(list_.ItemKey(1), "green");
    EXPECT_EQ(list_.ItemKey(2), "red");

    // A copy puts the source picture on the target and swaps the keys as well.
    list_.SwapOrCopyImage(1, 3, false);
    // After the copy, item 3 holds green's picture and key, while item 1 takes item 3's empty key.
    EXPECT_EQ(centre(3), QColor(Qt::green).rgb());
    EXPECT_EQ(list_.ItemKey(1), "");
    EXPECT_EQ(list_.ItemKey(3), "green");

    // Nothing happens for an unknown key.
    list_.SwapOrCopyImage("nothing", 1, true);
    EXPECT_EQ(list_.ItemKey(3), "green");
}

TEST_F(ImageListFixture, MaskingAndDrawing)
{
    // The top-left colour of a bitmap is transparent; an icon keeps its own pixels.
    EXPECT_EQ(qAlpha(list_.ItemPicture("red").pixel(0, 0)), 0);
    ASSERT_TRUE(list_.AddFromImage(tile(Qt::red), ImageType::Icon, "icon"));
    EXPECT_EQ(qAlpha(list_.ItemPicture("icon").pixel(0, 0)), 255);
    // A given back colour masks that colour instead.
    ASSERT_TRUE(list_.AddFromImage(tile(Qt::red), ImageType::Bitmap, "nored", QColor(Qt::red)));
    // With red as the back colour, the red body is masked and the magenta corner stays opaque.
    EXPECT_EQ(qAlpha(list_.ItemPicture("nored").pixel(8, 8)), 0);
    EXPECT_EQ(qAlpha(list_.ItemPicture("nored").pixel(0, 0)), 255);

    QImage canvas(40, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        list_.DrawImage("red", p, 0, 0);
        // This DrawStyle draws a grey version, which the equal channels at (28, 8) inside the
        // second drawing confirm.
        list_.DrawImage("red", p, 20, 0, DrawStyle{false, false, true, {}});
    }
    EXPECT_EQ(canvas.pixel(8, 8) | 0xFF000000, QColor(Qt::red).rgb());
    EXPECT_EQ(canvas.pixel(0, 0) | 0xFF000000, QColor(Qt::white).rgb());  // transparent corner
    const QRgb grey = canvas.pixel(28, 8);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));

    // The strip starts at "red" and lays 3 pictures side by side, 3 · 16 = 48 wide. Pixel 40 lies
    // in the third picture, which is blue.
    const QImage strip = list_.ImagePictureStrip("red", 3, Qt::black);
    EXPECT_EQ(strip.size(), QSize(48, 16));
    EXPECT_EQ(strip.pixel(8 + 32, 8) | 0xFF000000, QColor(Qt::blue).rgb());
    EXPECT_EQ(strip.pixel(16, 0) | 0xFF000000, QColor(Qt::black).rgb());  // masked corner shows the back colour
    // A missing key gives a null icon rather than the ImageListError that ItemIndex throws.
    EXPECT_FALSE(list_.ItemCopyOfIcon("red").isNull());
    EXPECT_TRUE(list_.ItemCopyOfIcon("missing").isNull());
}

TEST_F(ImageListFixture, PictureBoxFilesAndRecreate)
{
    QImage box(64, 64, QImage::Format_RGB32);
    box.fill(Qt::white);
    {
        QPainter p(&box);
        p.fillRect(32, 16, 16, 16, Qt::darkCyan);
    }
    // The 16 x 16 cut at (32, 16) is the dark cyan square. With three pictures already held the
    // result is 4, and a null image gives 0.
    EXPECT_EQ(list_.AddFromPictureBox(box, "cut", 32, 16), 4);
    EXPECT_EQ(centre("cut"), QColor(Qt::darkCyan).rgb());
    EXPECT_EQ(list_.AddFromPictureBox(QImage(), "none", 0, 0), 0);

    QTemporaryDir dir;
    const QString file = dir.filePath("pic.png");
    ASSERT_TRUE(tile(Qt::cyan).scaled(32, 32).save(file));
    ASSERT_TRUE(list_.AddFromFile(file, ImageType::Icon, "file"));
    // A picture read from a file is scaled to the list's icon size, here 32 x 32 down to 16 x 16.
    EXPECT_EQ(list_.ItemPicture("file").size(), QSize(16, 16));  // scaled to the icon size
    EXPECT_FALSE(list_.AddFromFile(dir.filePath("missing.png"), ImageType::Icon, "x"));

    list_.setIconSizeX(32);
    list_.setIconSizeY(24);
    // Clear drops the pictures and keys, and pictures added afterwards take the icon size set
    // before the Clear.
    list_.Clear();
    EXPECT_EQ(list_.ImageCount(), 0);
    EXPECT_FALSE(list_.KeyExists("red"));
    ASSERT_TRUE(list_.AddFromImage(tile(Qt::red), ImageType::Bitmap, "red"));
    EXPECT_EQ(list_.ItemPicture("red").size(), QSize(32, 24));

    list_.Destroy();
    EXPECT_EQ(list_.ImageCount(), 0);
    EXPECT_FALSE(list_.AddFromImage(tile(Qt::red), ImageType::Bitmap, "red"));
}

TEST(SysImageList, FileTypesByNameOrExtension)
{
    cVBALSysImageList sys;
    ASSERT_TRUE(sys.Create());
    // A full name, a dotted extension or a bare extension in any case all give the same position.
    // Unknown extensions and empty names give 0, and numbers pass through unchanged.
    const int txt = sys.ItemIndex("notes.txt");
    EXPECT_GT(txt, 0);
    EXPECT_EQ(sys.ItemIndex(".txt"), txt);
    EXPECT_EQ(sys.ItemIndex("TXT"), txt);
    EXPECT_EQ(sys.ItemIndex("other.txt"), txt);
    const int png = sys.ItemIndex("photo.png");
    EXPECT_GT(png, 0);
    EXPECT_NE(png, txt);
    EXPECT_EQ(sys.ItemIndex("file.unknownextensionxyz"), 0);
    EXPECT_EQ(sys.ItemIndex(""), 0);
    EXPECT_EQ(sys.ItemIndex(7), 7);  // numbers as they are

    // With force-load the content decides: a PNG under a .txt name.
    QTemporaryDir dir;
    const QString disguised = dir.filePath("picture.txt");
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(disguised, "PNG"));
    // With force-load true the file content decides, so a PNG named .txt gets the PNG icon. With
    // false the name decides.
    EXPECT_EQ(sys.ItemIndex(disguised, true), png);
    EXPECT_EQ(sys.ItemIndex(disguised, false), txt);

    EXPECT_EQ(sys.ItemPicture("a.txt").size(), QSize(16, 16));
    sys.setIconSizeX(32);
    // Setting only the width gives a square picture, 32 x 32.
    EXPECT_EQ(sys.ItemPicture("a.txt").size(), QSize(32, 32));
    // Two 32-pixel pictures side by side make 64 x 32.
    EXPECT_EQ(sys.ImagePictureStrip({"a.txt", "b.png"}, Qt::white).size(), QSize(64, 32));
    EXPECT_THROW(sys.ItemPicture(999), ImageListError);
}

}  // namespace
