/*
 * Draws a percentage bar from two ProgressBox frames. The slide is a child of the bar, so its
 * geometry is in the bar's coordinates and it is clipped to the bar. Both boxes draw the same
 * label at the same place in swapped colours, so the part of the text over the fill shows
 * reversed. StartAndStopProgress shrinks the slide and hides both boxes; UpdateProgress shows
 * them, sizes the slide to the fraction and centres the label. The first showEvent resets the bar
 * and, given a connection, schedules the run that the gPeriod flags choose.
 */
#include "engine/objPorgressBar.h"

#include "engine/HandOver.h"
#include "engine/RunCommand.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace att::engine {

namespace {

constexpr int px(int twips)
{
    // Integer division truncates, for example px(4815) = 321 and px(1185) = 79; any value under 15
    // gives 0.
    return twips / 15;
}

}  // namespace

ProgressBox::ProgressBox(QWidget* parent) : QFrame(parent)
{
    // Both boxes get this font. UpdateProgress measures the label with the bar's font only and
    // gives the slide the same position, so the two texts line up only while the fonts match.
    QFont f(QStringLiteral("Microsoft Sans Serif"), 12);
    f.setBold(true);
    setFont(f);
    // Without auto fill, the Window colour that clear() puts in the palette would not be painted
    // as the box's background.
    setAutoFillBackground(true);
}

void ProgressBox::setText(const QString& text, const QPoint& at)
{
    text_ = text;
    at_ = at;
    update();
}

void ProgressBox::clear(const QColor& background, const QColor& foreground)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, foreground);
    setPalette(p);
    // An empty text makes paintEvent draw only the frame and background.
    setText(QString(), {});
}

void ProgressBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QPoint origin = contentsRect().topLeft();
    // at_ is the top-left of the text inside the contents rect, but drawText takes a baseline, so
    // the font's ascent is added to move the text down.
    painter.drawText(origin + at_ + QPoint(0, QFontMetrics(font()).ascent()), text_);
}

// picProgressSlide_ is parented to picProgress_, not to this window, which is what clips the fill
// to the bar.
objPorgressBar::objPorgressBar(db::Connection* conn, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      conn_(conn),
      picProgress_(new ProgressBox(this)),
      picProgressSlide_(new ProgressBox(picProgress_))
{
    setObjectName(QStringLiteral("objPorgressBar"));
    setWindowTitle(QStringLiteral("   กำลังประมวลผล . . ."));
    setFixedSize(px(4815), px(1185));
    move(px(5235), px(5460));
    picProgress_->setObjectName(QStringLiteral("picProgress"));
    picProgress_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picProgress_->setLineWidth(2);
    picProgress_->setGeometry(px(240), px(360), px(4365), px(405));
    picProgressSlide_->setObjectName(QStringLiteral("picProgressSlide"));
    picProgressSlide_->setFrameStyle(QFrame::NoFrame);
    // This first geometry is replaced by StartAndStopProgress when the window first shows, before
    // the slide is visible.
    picProgressSlide_->setGeometry(0, px(15), px(2040), px(345));
}

void objPorgressBar::StartAndStopProgress()
{
    const QPalette& p = palette();
    // The colours are the bar's own colours swapped: the bar gets the HighlightedText background
    // with Highlight text, and the slide gets the reverse.
    picProgress_->clear(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight));
    picProgress_->hide();
    picProgressSlide_->clear(p.color(QPalette::Highlight), p.color(QPalette::HighlightedText));
    const QRect inner = picProgress_->contentsRect();
    // The slide shrinks to one pixel wide at the bar's inner top-left, ready for the next
    // UpdateProgress.
    picProgressSlide_->setGeometry(inner.left(), inner.top(), 1, inner.height());
    picProgressSlide_->hide();
}

void objPorgressBar::UpdateProgress(float fraction)
{
    const QPalette& p = palette();
    picProgress_->show();
    picProgressSlide_->show();
    picProgress_->clear(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight));
    picProgressSlide_->clear(p.color(QPalette::Highlight), p.color(QPalette::HighlightedText));
    const QRect inner = picProgress_->contentsRect();
    // The fill width truncates, so a content width of 287 at 0.5 gives 143. A fraction over 1 is
    // cut off at the bar's edge, because the slide is the bar's child.
    picProgressSlide_->setGeometry(inner.left(), inner.top(), int(float(inner.width()) * fraction), inner.height());

    // The percentage as a single-precision number's text: at most seven digits.
    char digits[32];
    // The product is taken in float and then widened, so 0.123 gives 12.3 and prints as "12.3",
    // while 0.5 prints as "50".
    std::snprintf(digits, sizeof digits, "%.7g", double(fraction * 100.0f));
    const QString label = QString::fromLatin1(digits) + QStringLiteral(" %");
    const QFontMetrics fm(picProgress_->font());
    // Halves go to the even neighbour.
    const QPoint at(int(std::nearbyint((inner.width() - fm.horizontalAdvance(label)) / 2.0)),
                    int(std::nearbyint((inner.height() - fm.height()) / 2.0)));
    picProgress_->setText(label, at);
    // The slide sits at the bar's contents origin and has no frame, so the same `at` puts both
    // texts on the same screen pixels.
    picProgressSlide_->setText(label, at);
}

void objPorgressBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show resets the bar and starts a run; hiding and showing the window again
    // does neither.
    if (loaded_)
        return;
    loaded_ = true;
    StartAndStopProgress();
    if (!conn_)
        return;
    // chk_box1 wins over the others; the multi-period run needs chk_box3 with chk_box2 clear, and
    // any other mix starts nothing.
    if (gPeriod.chk_box1) {
        // The zero-delay timer runs the work from the event loop after the show has finished. With
        // `this` as its context, it is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            ProcessOnePeriodOT(*conn_, parentWidget(), selectionFromHandOver(gSelection), gPeriod.dStart,
                               gPeriod.dStop);
        });
    } else if (gPeriod.chk_box3 && !gPeriod.chk_box2) {
        QTimer::singleShot(0, this, [this] { ProcessMultiPeriod(*conn_, parentWidget()); });
    }
}

}  // namespace att::engine
