#include "shared/image/GreyImage.h"
#include "shared/ui/GreyImageView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>

#include <thread>

using namespace att::shared;

namespace {

// A frame of `w` x `h` bytes, top row first, whose row r is grey `rowGrey(r)`.
template <typename F>
QByteArray frame(int w, int h, F rowGrey)
{
    QByteArray bytes;
    for (int r = 0; r < h; ++r)
        bytes.append(QByteArray(w, char(rowGrey(r))));
    return bytes;
}

// First row black, last row white, a ramp between.
QByteArray blackToWhite(int w, int h)
{
    return frame(w, h, [h](int r) { return r * 255 / (h - 1); });
}

int greyAt(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

void waitForPaintQueue(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(GreyImage, OnlyEightBitFramesOfSomeSizeArePrepared)
{
    struct Case {
        int width, height, bits;
        bool accepted;
    };
    const Case cases[] = {
        {320, 480, 8, true}, {1, 1, 8, true},   {320, 480, 16, false}, {320, 480, 1, false},
        {320, 480, 24, false}, {0, 480, 8, false}, {320, -1, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.bits);
        GreyImage grey;
        EXPECT_EQ(grey.prepare(c.width, c.height, c.bits), c.accepted);
        EXPECT_EQ(grey.isPrepared(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(grey.frameSize(), qsizetype(c.width) * c.height);
            EXPECT_EQ(greyAt(grey.image(), 0, 0), 0);
        }
    }
}

TEST(GreyImage, FirstRowOfTheFrameIsAtTheTop)
{
    GreyImage grey;
    ASSERT_TRUE(grey.prepare(4, 6, 8));
    ASSERT_TRUE(grey.draw(blackToWhite(4, 6)));
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(greyAt(grey.image(), x, 0), 0);
        EXPECT_EQ(greyAt(grey.image(), x, 5), 255);
    }
    EXPECT_EQ(greyAt(grey.image(), 0, 1), 51);
}

TEST(GreyImage, RefusedPreparationOrFrameKeepsTheEarlierPicture)
{
    GreyImage grey;
    ASSERT_TRUE(grey.prepare(4, 6, 8));
    ASSERT_TRUE(grey.draw(blackToWhite(4, 6)));
    const QImage before = grey.image().copy();

    EXPECT_FALSE(grey.prepare(8, 8, 16));
    EXPECT_EQ(grey.image(), before);
    EXPECT_EQ(grey.width(), 4);

    // Short, long and empty frames are refused whole: nothing is read past what was given.
    for (const QByteArray& bad : {QByteArray(23, '\x80'), QByteArray(25, '\x80'), QByteArray()}) {
        EXPECT_FALSE(grey.draw(bad));
        EXPECT_EQ(grey.image(), before);
    }
    EXPECT_FALSE(grey.draw(nullptr, 24));

    // The earlier size still takes frames.
    EXPECT_TRUE(grey.draw(QByteArray(24, '\x40')));
    EXPECT_EQ(greyAt(grey.image(), 3, 5), 0x40);
}

TEST(GreyImage, NothingIsDrawnBeforeAPreparation)
{
    GreyImage grey;
    EXPECT_FALSE(grey.draw(QByteArray()));
    EXPECT_FALSE(grey.draw(QByteArray(1, '\0')));
    EXPECT_TRUE(grey.image().isNull());
}

TEST(GreyImageView, FrameIsStretchedOverTheControlWithBlackAtTheTop)
{
    GreyImageView view;
    view.resize(134, 201);
    ASSERT_TRUE(view.prepare(32, 48, 8));
    // Left half of every row dark, right half light, rows from black to white.
    QByteArray bytes = blackToWhite(32, 48);
    view.drawFrame(bytes);
    waitForPaintQueue([&] { return greyAt(view.image(), 31, 47) == 255; });

    const QImage shown = view.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(134, 201));
    EXPECT_EQ(greyAt(shown, 0, 0), 0);
    EXPECT_EQ(greyAt(shown, 133, 0), 0);
    // The last frame row reaches the control's bottom corner: stretched, not cropped.
    EXPECT_EQ(greyAt(shown, 0, 200), 255);
    EXPECT_EQ(greyAt(shown, 133, 200), 255);
    EXPECT_LT(greyAt(shown, 67, 40), greyAt(shown, 67, 160));
}

TEST(GreyImageView, RefusedPreparationKeepsThePictureShown)
{
    GreyImageView view;
    view.resize(40, 60);
    ASSERT_TRUE(view.prepare(4, 6, 8));
    view.drawFrame(blackToWhite(4, 6));
    waitForPaintQueue([&] { return greyAt(view.image(), 0, 5) == 255; });
    const QImage before = view.grab().toImage();

    EXPECT_FALSE(view.prepare(4, 6, 16));
    // A frame of another size is dropped on the window thread.
    view.drawFrame(QByteArray(10, '\x80'));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.grab().toImage(), before);
}

TEST(GreyImageView, FramesFromAnotherThreadArePaintedOnTheWindowThread)
{
    GreyImageView view;
    view.resize(20, 30);
    ASSERT_TRUE(view.prepare(2, 3, 8));

    // A capture thread hands over many frames through one reused buffer; the last one
    // must be the one shown, whole.
    std::thread capture([&view] {
        uchar buffer[6];
        for (int i = 1; i <= 200; ++i) {
            for (uchar& b : buffer)
                b = uchar(i);
            view.drawFrame(buffer, sizeof buffer);
        }
    });
    capture.join();
    waitForPaintQueue([&] { return greyAt(view.image(), 1, 2) == 200; });
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(greyAt(view.image(), x, y), 200);
}
