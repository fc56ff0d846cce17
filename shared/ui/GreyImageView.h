#pragma once
// A picture control for the scanner's live grey frames, stretched over the whole control.
// Frames may come from any thread (a capture thread, a scanner callback); they are painted
// on the window thread. When frames come faster than they are painted, only the newest
// waiting one is painted.

#include "shared/image/GreyImage.h"

#include <QByteArray>
#include <QWidget>

#include <mutex>

namespace att::shared {

class GreyImageView : public QWidget {
    Q_OBJECT
public:
    explicit GreyImageView(QWidget* parent = nullptr);

    // Window thread only. See GreyImage::prepare; on success the control shows black.
    bool prepare(int width, int height, int bitsPerPixel);

    // Any thread: copies the frame (width x height bytes, top row first) and has it
    // painted on the window thread. A frame of another size than the prepared one is
    // dropped there.
    void drawFrame(const uchar* pixels, qsizetype size);
    void drawFrame(const QByteArray& pixels);

    // The picture as it stands (window thread).
    const QImage& image() const { return grey_.image(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takePending();

    GreyImage grey_;
    std::mutex mutex_;
    QByteArray pending_;  // newest frame not yet taken; guarded by mutex_
    bool posted_ = false;  // a take is queued; guarded by mutex_
};

}  // namespace att::shared
