// The clock window's side of the scanner: the driver's signals into the finger picture,
// the message line, the punch display and the prompt countdown.

#include "timeclock/frmMain.h"

#include "platform/ScannerSdk.h"
#include "shared/ui/GreyImageView.h"
#include "timeclock/ScanControl.h"

#include <QLineEdit>
#include <QPushButton>

namespace att::timeclock {

void frmMain::wireScanner()
{
    scan_ = new ScanControl(env_, platform::currentScanner(), this);
    connect(scan_, &ScanControl::pictureReset, FingerImg, [this](int w, int h) { FingerImg->prepare(w, h, 8); });
    connect(scan_, &ScanControl::frame, FingerImg, [this](const QByteArray& pixels) { FingerImg->drawFrame(pixels); });
    connect(scan_, &ScanControl::message, this, &frmMain::PrintTextMsg);
    connect(scan_, &ScanControl::numberedMessage, this, &frmMain::PrintMessage);
    connect(scan_, &ScanControl::searching, this, [this] { StateSearching(); });
    connect(scan_, &ScanControl::matched, this, &frmMain::LiveScanAndVerify);
    connect(scan_, &ScanControl::identificationFailed, this, &frmMain::StateIdenFail);
    connect(scan_, &ScanControl::promptCountdown, this,
            [this] { countdown_ = promptTicks(env_.options.tmrStatePrompt); });
    connect(scan_, &ScanControl::verifyEnded, this, [this] {
        lbKeyPad->txtUserID->setStyleSheet(QStringLiteral("color: black;"));
        lbKeyPad->btnR->setEnabled(true);
    });
    // Queued: a failure while the window is still being made ends the program from the
    // event loop.
    connect(
        scan_, &ScanControl::deviceFailed, this,
        [this] {
            tmrClock->stop();
            allowClose_ = true;
            emit closeClock();
        },
        Qt::QueuedConnection);

    scan_->SetVuqStart();
    if (env_.options.autoScan)
        scan_->startAutoScan();
}

void frmMain::scannerOptionsApplied(bool autoScanSwitchedOff)
{
    scan_->optionsApplied(autoScanSwitchedOff);
    if (autoScanSwitchedOff)
        tmrClock->stop();
}

}  // namespace att::timeclock
