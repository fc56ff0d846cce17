/*
 * Splash dialog that runs the program's loading step while closing is locked. The first show locks
 * it and starts Timer2. Timer2 runs LoadDBFinger once, which runs the given load step or counts
 * the bar from 1 to 100. LoadDBFinger then starts Timer1, which unlocks and accepts the dialog. A
 * load step must be set before exec, since it is read when Timer2 fires.
 */
#include "shared/ui/frmStartup.h"

#include "shared/ui/WindowUtil.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace att::shared {

frmStartup::frmStartup(const QString& programTitle, bool databaseLoading, SplashTimings timings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      caption_(databaseLoading ? QStringLiteral("Database Loading ...") : programTitle + QStringLiteral(" Loading ..."))
{
    setObjectName(QStringLiteral("frmStartup"));

    prog_ = new QProgressBar(this);
    prog_->setObjectName(QStringLiteral("Prog"));
    prog_->setTextVisible(false);
    prog_->setFixedSize(twips(4335, 375));

    lbprog_ = new QLabel(QStringLiteral("0 %"), this);
    lbprog_->setObjectName(QStringLiteral("Lbprog"));
    lbprog_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = lbprog_->font();
    f.setBold(true);
    f.setPointSize(12);
    lbprog_->setFont(f);
    // Wide enough for "100 %" plus 6 pixels, so the label does not resize as the number grows.
    lbprog_->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("100 %")) + 6);

    auto* row = new QHBoxLayout(this);
    row->addWidget(prog_);
    row->addWidget(lbprog_, 1);

    timer2_ = new QTimer(this);
    timer2_->setObjectName(QStringLiteral("Timer2"));
    timer2_->setInterval(timings.loadDelayMs);
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(timings.closeDelayMs);

    // Stops itself, so the loading runs once although the timer is not single-shot.
    connect(timer2_, &QTimer::timeout, this, [this] {
        timer2_->stop();
        LoadDBFinger();
        QCoreApplication::processEvents();
    });
    connect(timer1_, &QTimer::timeout, this, [this] {
        timer1_->stop();
        lockMe_ = false;
        accept();
    });

    setFixedSize(twips(5445, 660).expandedTo(sizeHint()));
}

void frmStartup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A later show event changes nothing, so the loading never restarts.
    if (loaded_)
        return;
    loaded_ = true;
    setWindowTitle(caption_);
    lockMe_ = true;
    centreOnOwner(this);
    timer2_->start();
}

void frmStartup::setProgress(int value, int maximum, const QString& label)
{
    prog_->setMaximum(maximum);
    prog_->setValue(value);
    lbprog_->setText(label);
    // repaint() paints at once. The loading runs without the event loop, so a queued update would
    // not show until it ends.
    repaint();
}

void frmStartup::LoadDBFinger()
{
    if (loadStep_) {
        loadStep_(*this);
    } else {
        prog_->setValue(0);
        prog_->setMaximum(100);
        for (int i = 1; i <= 100; ++i)
            setProgress(i, 100, QStringLiteral("%1 %").arg(i));
    }
    QCoreApplication::processEvents();
    setWindowTitle(QStringLiteral("Loading complete"));
    // Timer1's handler clears lockMe_ before accept(), or its own close would be refused.
    timer1_->start();
}

void frmStartup::reject()
{
    // While locked, Escape and other rejects do nothing.
    if (!lockMe_)
        QDialog::reject();
}

void frmStartup::closeEvent(QCloseEvent* event)
{
    // While locked, closing from the title bar is ignored.
    if (lockMe_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace att::shared
