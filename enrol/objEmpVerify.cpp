/*
 * A verification dialog. Pressing the verify button shows a prompt through the event filter. The
 * click then clears the results, opens the scanner and starts a match capture on runner_. The
 * runner's finished signal reaches captureFinished, which matches the template against store_. A
 * hit lists the employee's lines from the database and a miss lists kNoFingerFound, and the
 * scanner is then closed. Only one capture runs at a time, because SetVuqVerifyStart refuses while
 * the runner is busy.
 */
#include "enrol/objEmpVerify.h"

#include "enrol/CaptureScanner.h"
#include "enrol/FingerSession.h"
#include "enrol/TemplateStore.h"
#include "platform/Prompt.h"
#include "platform/ScannerSdk.h"
#include "shared/db/Database.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"
#include "shared/scanner/CaptureRunner.h"
#include "shared/scanner/ScannerTexts.h"
#include "shared/ui/GreyImageView.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace att::enrol {

using namespace att::platform;

objEmpVerify::objEmpVerify(ScannerSdk& sdk, const TemplateStore& store, db::Connection& conn, QWidget* parent)
    : QDialog(parent), sdk_(sdk), store_(store), conn_(conn)
{
    setObjectName(QStringLiteral("objEmpVerify"));
    setWindowTitle(QStringLiteral("ตรวจสอบลายนิ้วมือ"));
    runner_ = new scanner::CaptureRunner(sdk_, this);
    scanner_ = std::make_unique<CaptureScanner>(sdk_, *runner_);
    picture_ = new shared::GreyImageView(this);
    picture_->setObjectName(QStringLiteral("picFinger"));
    picture_->setFixedSize(134, 201);
    scan_ = new QLabel(this);
    scan_->setObjectName(QStringLiteral("lblScan"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    status_->setWordWrap(true);
    result_ = new QListWidget(this);
    result_->setObjectName(QStringLiteral("lstResult"));
    verify_ = new QPushButton(QStringLiteral("ตรวจสอบลายนิ้วมือ"), this);
    verify_->setObjectName(QStringLiteral("cmdVerify"));
    // The filter sees the press before clicked fires on release, so the prompt shows while the
    // button is held.
    verify_->installEventFilter(this);
    close_ = new QPushButton(QStringLiteral("จบการทำงาน"), this);
    close_->setObjectName(QStringLiteral("cmdClose"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(picture_, 0, 0, 4, 1);
    grid->addWidget(scan_, 0, 1, 1, 2);
    grid->addWidget(result_, 1, 1, 1, 2);
    grid->addWidget(status_, 2, 1, 1, 2);
    grid->addWidget(verify_, 3, 1);
    grid->addWidget(close_, 3, 2);
    grid->setColumnMinimumWidth(1, 140);
    grid->setColumnMinimumWidth(2, 140);

    // The results are cleared on every click, even when the start is then refused.
    connect(verify_, &QPushButton::clicked, this, [this] {
        result_->clear();
        if (!SetVuqVerifyStart())
            return;
        VerifyFinger();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(runner_, &scanner::CaptureRunner::fingerSignal, this, [this](int signal) {
        if (signal == kSignalPutFinger)
            PrintTextMsg(QStringLiteral("วางนิ้วมือบนเครื่องสแกน"));
        else if (signal == kSignalTakeOff)
            PrintTextMsg(QStringLiteral("ยกนิ้วมือออกจากเครื่องสแกน"));
    });
    connect(runner_, &scanner::CaptureRunner::finished, this, &objEmpVerify::captureFinished);
    runner_->setFrameSink([view = picture_](const uchar* pixels, int w, int h) { view->drawFrame(pixels, qsizetype(w) * h); });
}

objEmpVerify::~objEmpVerify() { endScanner(); }

void objEmpVerify::PrintTextMsg(const QString& text)
{
    status_->setText(text);
    QApplication::beep();
}

bool objEmpVerify::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verify_ && event->type() == QEvent::MouseButtonPress) {
        scan_->setText(QStringLiteral("วางนิ้วมือบนเครื่องสแกน...."));
        scan_->setStyleSheet(QStringLiteral("color: rgb(128, 128, 0);"));
    }
    // The event is passed on, so the button still receives the press and emits clicked.
    return QDialog::eventFilter(watched, event);
}

bool objEmpVerify::SetVuqVerifyStart()
{
    // A click during a running capture is ignored without a message.
    if (runner_->running())
        return false;  // a capture is already under way
    const auto opened = scanner_->open(*picture_, [this](const QString& text) { PrintTextMsg(text); });
    if (opened.init != kScannerOk) {
        scanner::showVuqErrorBox(opened.init);
        // This runs from a click, so the window is already shown and can be rejected at once.
        reject();
        return false;
    }
    return opened.prepared;
}

void objEmpVerify::VerifyFinger()
{
    qint64 largest = 0;
    // Unlike enrolment, a getParam failure here stops the capture from starting.
    if (const int code = sdk_.getParam(kParamMaxTemplateSize, largest); code != kScannerOk) {
        PrintTextMsg(scanner::GetVuqErrorText(code));
        return;
    }
    runner_->start(kPurposeMatch);
}

void objEmpVerify::captureFinished(int code, const QByteArray& templ)
{
    // On a capture or match error the scanner stays open and the result list stays empty until the
    // next click.
    if (code != kScannerOk) {
        PrintTextMsg(scanner::GetVuqErrorText(code));
        return;
    }
    const StoreMatch m = matchInStore(sdk_, store_, templ);
    if (m.code != kScannerOk) {
        PrintTextMsg(scanner::GetVuqErrorText(m.code));
        return;
    }
    result_->clear();
    // A non-negative m.index is a position in store_; a negative one means no template matched.
    if (m.index >= 0) {
        try {
            // A DbError leaves the list empty; the scanner is still closed below.
            result_->addItems(verifiedLines(conn_, store_.at(m.index).code));
        } catch (const db::DbError& e) {
            message(QStringLiteral("ข้อผิดพลาด"),
                    QStringLiteral("อ่านข้อมูลพนักงานของลายนิ้วมือนี้ไม่สำเร็จ\n") + db::failureReason(conn_, e),
                    Icon::Critical);
        }
    } else {
        result_->addItem(kNoFingerFound);
    }
    // Reached after a hit or a miss; the earlier error returns skip it, and done() and the
    // destructor close the scanner in any case.
    endScanner();
}

void objEmpVerify::endScanner()
{
    scanner_->close();
}

void objEmpVerify::done(int result)
{
    endScanner();
    QDialog::done(result);
}

}  // namespace att::enrol
