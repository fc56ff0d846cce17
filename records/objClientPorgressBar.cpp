/*
 * Shows a frameless, centred progress dialog whose bar a 100 ms timer advances by a fixed step.
 * When the bar reaches its maximum, the timer stops and the dialog accepts itself. The step is set
 * once in the constructor from passMs; a passMs under 100 gives a step of 70001, which closes the
 * dialog on the first tick.
 */
#include "records/objClientPorgressBar.h"

#include "shared/ui/WindowUtil.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace att::records {

namespace {
constexpr int kMaximum = 70001;
constexpr int kTickMs = 100;
}  // namespace

objClientPorgressBar::objClientPorgressBar(QWidget* parent, int passMs)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("objClientPorgressBar"));
    setWindowTitle(QStringLiteral("กำลังประมวลผล......."));
    auto* frame = new QGroupBox(QStringLiteral("กำลังประมวลผล..."), this);
    frame->setFont(shared::thaiFont(frame->font()));
    process1_ = new QProgressBar(frame);
    process1_->setObjectName(QStringLiteral("process1"));
    process1_->setRange(0, kMaximum);
    process1_->setValue(0);
    process1_->setTextVisible(false);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(process1_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    setFixedSize(shared::twips(5415, 1380));
    shared::centreOnScreen(this);

    // One pass of the bar, then the window closes: it never waits on anything else.
    step_ = std::max(1, kMaximum / std::max(1, passMs / kTickMs));
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(kTickMs);
    connect(Timer1_, &QTimer::timeout, this, &objClientPorgressBar::Timer1_Timer);
    Timer1_->start();
}

void objClientPorgressBar::Timer1_Timer()
{
    // The value is clamped so the last tick lands exactly on kMaximum. With passMs 3000 the step
    // is 70001 / 30 = 2333. Thirty ticks reach 69990, and the thirty-first clamps to 70001 and
    // closes the dialog.
    const int value = std::min(kMaximum, process1_->value() + step_);
    process1_->setValue(value);
    if (value >= kMaximum) {
        Timer1_->stop();
        accept();
    }
}

}  // namespace att::records
