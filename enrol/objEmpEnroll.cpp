/*
 * An enrolment dialog for one finger of one employee. The first show opens the scanner through
 * CaptureScanner and starts a timer. The timer's second tick runs EnrollFinger, which asks the SDK
 * for four samples and starts an enrol capture on runner_. The runner's fingerSignal drives the
 * place and lift pictures and the sample count. Its finished signal passes the template to
 * captureFinished, which checks the size and files it through session_.addEnrolledTemplate,
 * emitting fingerFiled on success. endScanner stops the timer and closes the scanner, and runs
 * from done() and the destructor.
 */
#include "enrol/objEmpEnroll.h"

#include "enrol/CaptureScanner.h"
#include "enrol/FingerSession.h"
#include "enrol/Pictures.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/ScannerSdk.h"
#include "shared/scanner/CaptureRunner.h"
#include "shared/scanner/ScannerTexts.h"
#include "shared/ui/GreyImageView.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace att::enrol {

using namespace att::platform;

objEmpEnroll::objEmpEnroll(ScannerSdk& sdk, FingerSession& session, const QString& code, int gIndex,
                           QWidget* parent, int startDelayMs)
    : QDialog(parent), sdk_(sdk), session_(session), code_(code), gIndex_(gIndex)
{
    setObjectName(QStringLiteral("objEmpEnroll"));
    setWindowTitle(QStringLiteral("ลงทะเบียนลายนิ้วมือ"));

    // runner_ must exist first: CaptureScanner is built on it. As a Qt child, it is deleted with
    // the dialog.
    runner_ = new scanner::CaptureRunner(sdk_, this);
    scanner_ = std::make_unique<CaptureScanner>(sdk_, *runner_);
    picture_ = new shared::GreyImageView(this);
    picture_->setObjectName(QStringLiteral("picFinger"));
    picture_->setFixedSize(134, 201);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    status_->setWordWrap(true);
    finger_ = new QLabel(fingerName(gIndex), this);
    finger_->setObjectName(QStringLiteral("lblFinger"));
    putF_ = new QLabel(this);
    putF_->setObjectName(QStringLiteral("imgPutFinger"));
    putF_->setPixmap(putFingerPicture());
    putF_->hide();
    takeOff_ = new QLabel(this);
    takeOff_->setObjectName(QStringLiteral("imgTakeOff"));
    takeOff_->setPixmap(liftFingerPicture());
    takeOff_->hide();
    close_ = new QPushButton(QStringLiteral("จบการทำงาน"), this);
    close_->setObjectName(QStringLiteral("cmdClose"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(picture_, 0, 0, 4, 1);
    grid->addWidget(finger_, 0, 1, 1, 2);
    grid->addWidget(putF_, 1, 1);
    grid->addWidget(takeOff_, 1, 2);
    grid->addWidget(status_, 2, 1, 1, 2);
    grid->addWidget(close_, 3, 1, 1, 2, Qt::AlignBottom | Qt::AlignRight);
    grid->setColumnMinimumWidth(1, 120);
    grid->setColumnMinimumWidth(2, 120);

    timer_ = new QTimer(this);
    timer_->setInterval(startDelayMs);
    // ticks_ only grows and the timer stops when it reaches 2, so enrolment starts once per
    // dialog. For example, with the default 500 ms it starts about 1000 ms after the show.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (++ticks_ < 2)
            return;
        timer_->stop();
        EnrollFinger();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(runner_, &scanner::CaptureRunner::fingerSignal, this, &objEmpEnroll::fingerSignal);
    connect(runner_, &scanner::CaptureRunner::finished, this, &objEmpEnroll::captureFinished);
    // The cast makes w*h multiply in qsizetype, giving the frame's byte count to drawFrame.
    runner_->setFrameSink([view = picture_](const uchar* pixels, int w, int h) { view->drawFrame(pixels, qsizetype(w) * h); });
}

objEmpEnroll::~objEmpEnroll() { endScanner(); }

QString objEmpEnroll::Fgtypename() const { return fingerName(gIndex_); }

void objEmpEnroll::PrintTextMsg(const QString& text)
{
    status_->setText(text);
    QApplication::beep();
}

void objEmpEnroll::PrintEnrollcount(const QString& text)
{
    finger_->setText(text);
    QApplication::beep();
}

void objEmpEnroll::PutF()
{
    putF_->show();
    takeOff_->hide();
    QApplication::beep();
}

void objEmpEnroll::Takeoff()
{
    putF_->hide();
    takeOff_->show();
    QApplication::beep();
}

void objEmpEnroll::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // started_ keeps a later re-show from opening the scanner again.
    if (started_)
        return;
    started_ = true;
    // Without a prepared scanner the timer never starts, so no capture runs.
    if (!SetVuqStart())
        return;
    sampleCounter_ = 1;
    timer_->start();
}

bool objEmpEnroll::SetVuqStart()
{
    const auto opened = scanner_->open(*picture_, [this](const QString& text) { PrintTextMsg(text); });
    if (opened.init != kScannerOk) {
        // The scanner cannot start: say so and close this window; the program goes on.
        scanner::showVuqErrorBox(opened.init);
        // The close is deferred to the event loop, so showEvent finishes before the dialog is
        // rejected.
        QTimer::singleShot(0, this, &QDialog::reject);
        return false;
    }
    // When init succeeds but the scanner is not prepared, the window stays open with no capture;
    // texts arrive through the callback.
    return opened.prepared;
}

void objEmpEnroll::EnrollFinger()
{
    // A failed setParam or getParam is only reported; the capture below starts anyway.
    if (const int code = sdk_.setParam(kParamSamples, 4); code != kScannerOk)
        PrintTextMsg(scanner::GetVuqErrorText(code));
    qint64 largest = 0;
    if (const int code = sdk_.getParam(kParamMaxTemplateSize, largest); code != kScannerOk)
        PrintTextMsg(scanner::GetVuqErrorText(code));
    runner_->start(kPurposeEnroll);
}

void objEmpEnroll::fingerSignal(int signal)
{
    // The count is shown on each lift before it increments, so after the first lift "1" is
    // displayed and the counter becomes 2.
    if (signal == kSignalPutFinger) {
        PrintTextMsg(QStringLiteral("วางนิ้วมือบนเครื่องสแกน"));
        PutF();
    } else if (signal == kSignalTakeOff) {
        PrintTextMsg(QStringLiteral("ยกนิ้วมือออกจากเครื่องสแกน"));
        Takeoff();
        PrintEnrollcount(QStringLiteral("สแกนลายนิ้วมือครั้งที่ ") + QString::number(sampleCounter_));
        ++sampleCounter_;
    }
}

void objEmpEnroll::captureFinished(int code, const QByteArray& templ)
{
    // A capture error leaves the window open; nothing restarts the capture here.
    if (code != kScannerOk) {
        PrintTextMsg(scanner::GetVuqErrorText(code));
        return;
    }
    PrintEnrollcount(QStringLiteral("สิ้นสุดการสแกน"));
    sampleCounter_ = 1;
    // A template over kMaxTemplateBytes is refused before the session sees it.
    if (templ.size() > kMaxTemplateBytes) {
        message(QStringLiteral("ข้อผิดพลาด"),
                QStringLiteral("ลายนิ้วมือที่สแกนได้ยาวเกิน %1 ไบต์ จึงไม่ได้บันทึก").arg(kMaxTemplateBytes),
                Icon::Critical);
        return;
    }
    const auto result = session_.addEnrolledTemplate(sdk_, gIndex_, code_, templ, platform::now());
    switch (result.outcome) {
    case FingerSession::AddOutcome::ScannerError:
        PrintTextMsg(scanner::GetVuqErrorText(result.code));
        break;
    // A duplicate closes the scanner but leaves the window open.
    case FingerSession::AddOutcome::Duplicate:
        PrintTextMsg(QStringLiteral("Fail!!!"));
        PrintEnrollcount(QStringLiteral("Try Again"));
        message(kDuplicateTitle, kDuplicateText, Icon::Critical);
        endScanner();
        break;
    case FingerSession::AddOutcome::Refused:
        PrintTextMsg(scanner::GetVuqErrorText(kInvalidArgument));
        break;
    // The window stays open after filing; filed() reports it to the caller.
    case FingerSession::AddOutcome::Filed:
        filed_ = true;
        emit fingerFiled(gIndex_);
        PrintTextMsg(QStringLiteral("ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น"));
        break;
    }
}

void objEmpEnroll::endScanner()
{
    timer_->stop();
    scanner_->close();
    runner_->setLastSignal(kSignalTakeOff);
}

// done() runs for both accept and reject, so the scanner closes before the dialog finishes; the
// destructor repeats endScanner.
void objEmpEnroll::done(int result)
{
    endScanner();
    QDialog::done(result);
}

}  // namespace att::enrol
