#pragma once
// The scanner's live frames as a picture: raw 8-bit grey pixels, top row first, kept in
// a buffer made once per preparation and shown with the first row at the top.

#include <QByteArray>
#include <QImage>

namespace att::shared {

class GreyImage {
public:
    // Makes the buffer for frames of `width` x `height` pixels at `bitsPerPixel`. Only 8
    // bits per pixel and a size of at least one pixel are accepted; otherwise false, and
    // the earlier size and picture stay as they were.
    bool prepare(int width, int height, int bitsPerPixel);

    bool isPrepared() const { return !image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // Bytes of one frame (width x height); 0 before a preparation.
    qsizetype frameSize() const { return qsizetype(image_.width()) * image_.height(); }

    // Copies one frame, top row first, into the buffer. A frame of another size than the
    // prepared one (or any frame before a preparation) is refused and changes nothing.
    bool draw(const uchar* pixels, qsizetype size);
    bool draw(const QByteArray& pixels)
    {
        return draw(reinterpret_cast<const uchar*>(pixels.constData()), pixels.size());
    }

    // The current picture (grey, first row at the top); null before a preparation, black
    // after one until a frame is drawn.
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

}  // namespace att::shared
