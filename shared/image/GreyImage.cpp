/*
 * Holds a grey QImage that prepare sizes and fills black, and that draw fills from raw 8-bit
 * frames.
 */
#include "shared/image/GreyImage.h"

#include <cstring>

namespace att::shared {

bool GreyImage::prepare(int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel != 8 || width <= 0 || height <= 0)
        return false;
    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull())
        return false;
    image.fill(0);
    image_ = std::move(image);
    return true;
}

bool GreyImage::draw(const uchar* pixels, qsizetype size)
{
    if (!isPrepared() || pixels == nullptr || size != frameSize())
        return false;
    const int w = image_.width();
    for (int row = 0; row < image_.height(); ++row)
        std::memcpy(image_.scanLine(row), pixels + qsizetype(row) * w, size_t(w));
    return true;
}

}  // namespace att::shared
