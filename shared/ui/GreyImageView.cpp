/*
 * Carries grey frames from any thread to the window thread. drawFrame stores the newest frame
 * under the mutex and queues one takePending at most; takePending hands that frame to GreyImage,
 * and paintEvent stretches the result over the control.
 */
#include "shared/ui/GreyImageView.h"

#include <QMetaObject>
#include <QPainter>

namespace att::shared {

GreyImageView::GreyImageView(QWidget* parent) : QWidget(parent)
{
    // Every paint covers the whole control, either with the image or with the window colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool GreyImageView::prepare(int width, int height, int bitsPerPixel)
{
    if (!grey_.prepare(width, height, bitsPerPixel))
        return false;
    update();
    return true;
}

void GreyImageView::drawFrame(const QByteArray& pixels)
{
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        pending_ = pixels;
        pending_.detach();  // the caller's buffer may be reused once this returns
        // Only the first frame since the last take queues a call; later frames overwrite pending_,
        // so the queued take draws the newest.
        post = !posted_;
        posted_ = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, &GreyImageView::takePending, Qt::QueuedConnection);
}

void GreyImageView::drawFrame(const uchar* pixels, qsizetype size)
{
    drawFrame(QByteArray(reinterpret_cast<const char*>(pixels), pixels ? size : 0));
}

void GreyImageView::takePending()
{
    QByteArray frame;
    {
        std::lock_guard lock(mutex_);
        frame.swap(pending_);
        posted_ = false;
    }
    if (grey_.draw(frame))
        update();
}

void GreyImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (grey_.isPrepared())
        painter.drawImage(rect(), grey_.image());
    else
        painter.fillRect(rect(), palette().window());
}

}  // namespace att::shared
