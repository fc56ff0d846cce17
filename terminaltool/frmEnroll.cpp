/*
 * A child window that drives one fingerprint terminal through the platform terminal API: it
 * connects by address and port, captures and shows an image, verifies, enrols and identifies a
 * finger, opens the door and exchanges a key. Every command shares the handle hTerminal_, which is
 * replaced after a successful connect and released through terminate. Finger operations run
 * through runBusy, which disables the commands, runs a body that polls the terminal while events
 * keep being processed, and then shows the body's text. Stop and closing the window only set
 * StopRequested, which the wait loop checks on each pass.
 */
#include "terminaltool/frmEnroll.h"

#include "platform/Prompt.h"
#include "platform/TerminalApi.h"
#include "shared/ui/GreyImageView.h"
#include "terminaltool/MDIForm1.h"
#include "terminaltool/TerminalText.h"
#include "terminaltool/ToolHelpers.h"
#include "terminaltool/ToolWindows.h"
#include "terminaltool/frmUser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace att::terminaltool {

namespace {

using platform::currentTerminalApi;
using platform::Icon;
namespace qm44 = platform::qm44;

// The text shown for any finger operation ended by Stop or by closing the window.
const QString kCanceled = QStringLiteral("Operation canceled by user!");

// The object name lets the button be found by name; a tooltip is set only when one is given.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip = {})
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

}  // namespace

frmEnroll::frmEnroll(MDIForm1& shell, QWidget* parent) : QWidget(parent), shell_(shell)
{
    setObjectName(QStringLiteral("frmEnroll"));
    setWindowTitle(QStringLiteral("QM44 Enroll User & Finger"));
    // askUser_ can be replaced by another function; by default it runs frmUser modally and returns
    // the dialog's request, which is empty when there is no request.
    askUser_ = [this](bool enrol) -> std::optional<UserRequest> {
        frmUser dialog(enrol, this);
        dialog.exec();
        return dialog.request();
    };

    auto* root = new QVBoxLayout(this);
    // The doubled ampersand is collapsed to one before the label gets its text.
    auto* heading = new QLabel(QStringLiteral("Add User && Enroll finger").replace(QLatin1String("&&"), QLatin1String("&")), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 6);
    hf.setBold(true);
    heading->setFont(hf);
    heading->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, "
                                          "stop:1 #8fb3e0); color: white; padding: 6px;"));
    root->addWidget(heading);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* conn = new QGridLayout;
    txtIP = new QLineEdit(this);
    txtIP->setObjectName(QStringLiteral("txtIP"));
    txtPort = new QLineEdit(this);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    btnconnect = button(this, "btnconnect", QStringLiteral("Connect"));
    conn->addWidget(new QLabel(QStringLiteral("ZOF44 IP :"), this), 0, 0);
    conn->addWidget(txtIP, 0, 1);
    conn->addWidget(new QLabel(QStringLiteral("Port :"), this), 1, 0);
    conn->addWidget(txtPort, 1, 1);
    conn->addWidget(btnconnect, 2, 1, Qt::AlignRight);
    left->addLayout(conn);
    cmdCapture = button(this, "cmdCapture", QStringLiteral("ดูภาพลายนิ้วมือ"));
    cmdVerify = button(this, "cmdVerify", QStringLiteral("ตรวจสอบ"), QStringLiteral("ตรวจสอบลายนิ้วมือของรหัสนั้น"));
    cmdEnroll = button(this, "cmdEnroll", QStringLiteral("เพิ่มลายนิ้วมือ"));
    cmdIdentify = button(this, "cmdIdentify", QStringLiteral("ค้นหา"), QStringLiteral("ตรวจสอบว่ามีลายนิ้วมืออยู่ไหม"));
    cmdOpenDoor = button(this, "cmdOpenDoor", QStringLiteral("เปิดประตู"));
    cmdExchangeKey = button(this, "cmdExchangeKey", QStringLiteral("Exchange &Key"));
    cmdStop = button(this, "cmdStop", QStringLiteral("หยุด"));
    // Every command starts disabled; btnconnect_Click enables them once a terminal handle is held.
    for (QPushButton* b : {cmdCapture, cmdVerify, cmdEnroll, cmdIdentify, cmdOpenDoor, cmdExchangeKey, cmdStop}) {
        b->setEnabled(false);
        left->addWidget(b);
    }
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    left->addWidget(Label2);
    barEnroll = new QProgressBar(this);
    barEnroll->setObjectName(QStringLiteral("barEnroll"));
    // The range 0-5 matches the "n/5" text shown during enrolment.
    barEnroll->setRange(0, 5);
    barEnroll->hide();
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->hide();
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(barEnroll, 1);
    progressRow->addWidget(lblProgress);
    left->addLayout(progressRow);
    left->addStretch();
    body->addLayout(left);
    picImage = new shared::GreyImageView(this);
    picImage->setObjectName(QStringLiteral("picImage"));
    // The view shows the image at three quarters of the terminal image size.
    picImage->setFixedSize(qm44::kImageWidth * 3 / 4, qm44::kImageHeight * 3 / 4);
    body->addWidget(picImage);
    root->addLayout(body);
    auto* msgRow = new QHBoxLayout;
    msgRow->addWidget(new QLabel(QStringLiteral("ข้อความ"), this));
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    msgRow->addWidget(lblMsg, 1);
    root->addLayout(msgRow);

    connect(btnconnect, &QPushButton::clicked, this, &frmEnroll::btnconnect_Click);
    connect(cmdCapture, &QPushButton::clicked, this, &frmEnroll::cmdCapture_Click);
    connect(cmdVerify, &QPushButton::clicked, this, &frmEnroll::cmdVerify_Click);
    connect(cmdEnroll, &QPushButton::clicked, this, &frmEnroll::cmdEnroll_Click);
    connect(cmdIdentify, &QPushButton::clicked, this, &frmEnroll::cmdIdentify_Click);
    connect(cmdOpenDoor, &QPushButton::clicked, this, &frmEnroll::cmdOpenDoor_Click);
    connect(cmdExchangeKey, &QPushButton::clicked, this, &frmEnroll::cmdExchangeKey_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmEnroll::cmdStop_Click);

    // Load.
    prepared_ = picImage->prepare(qm44::kImageWidth, qm44::kImageHeight, 8);
    // When the view cannot be prepared, the saved address and port are not loaded, and because
    // prepared_ stays false, showImage never draws.
    if (!prepared_) {
        platform::message(kProgramTitle, QStringLiteral("PrepareView Failed!"), Icon::None);
        return;
    }
    const QString settings = shell_.folder().settingsFile();
    txtIP->setText(ReadIniValue(kSection, key::IP, QString(), settings));
    // The port defaults to 5001 when the settings file holds none.
    txtPort->setText(ReadIniValue(kSection, key::Port, QStringLiteral("5001"), settings));
}

frmEnroll::~frmEnroll()
{
    // Sets StopRequested so that a wait loop still polling ends at its next check.
    StopRequested = true;
    terminate();
}

void frmEnroll::terminate()
{
    // A zero handle means no terminal is held, so terminate can be called any number of times.
    if (hTerminal_ == 0)
        return;
    const std::uint32_t h = hTerminal_;
    // The handle is cleared before the call, so even a throwing Qm44Terminate leaves no stale
    // handle; the error itself is dropped.
    hTerminal_ = 0;
    try {
        currentTerminalApi().Qm44Terminate(h);
    } catch (const platform::TerminalApiError&) {
    }
}

void frmEnroll::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        // The wait ends first; the window closes when the operation has ended.
        StopRequested = true;
        // runBusy sees this flag when the body returns and closes the window then; ignoring the
        // event keeps the form alive until that happens.
        closeAfterOperation_ = true;
        event->ignore();
        return;
    }
    terminate();
    QWidget::closeEvent(event);
}

void frmEnroll::EnableCommands(bool idle)
{
    // Stop is enabled only while busy; Exchange Key is not in the idle list, so its state is left
    // as it was.
    cmdStop->setEnabled(!idle);
    for (QPushButton* b : {cmdCapture, cmdVerify, cmdEnroll, cmdIdentify, cmdOpenDoor})
        b->setEnabled(idle);
    (idle ? cmdCapture : cmdStop)->setFocus();
}

void frmEnroll::btnconnect_Click()
{
    TerminalTarget target;
    // A refused target shows the problem's own title, or the program title when it has none, with
    // a critical icon only for a port that is not a number.
    if (const auto problem = checkTarget(txtIP->text(), txtPort->text(), target)) {
        platform::message(problem->title.isEmpty() ? kProgramTitle : problem->title, problem->text,
                          problem->kind == TargetProblem::PortNotNumber ? Icon::Critical : Icon::Question);
        return;
    }
    try {
        std::uint32_t handle = 0;
        const int r = currentTerminalApi().Qm44Initialize(handle, target.address, target.port);
        // A non-zero result leaves any terminal already held connected; the error text goes to the
        // message line.
        if (r != 0) {
            platform::message(kProgramTitle, QStringLiteral("Failed to connect to QM44!"), Icon::Critical);
            lblMsg->setText(GetErrorText(r));
            return;
        }
        // The old handle is released only after the new one is obtained.
        terminate();
        hTerminal_ = handle;
    } catch (const platform::TerminalApiError& e) {
        platform::message(QStringLiteral("connect"), e.text(), Icon::Critical);
        return;
    }
    btnconnect->setEnabled(false);
    for (QPushButton* b : {cmdEnroll, cmdIdentify, cmdOpenDoor, cmdVerify, cmdCapture, cmdExchangeKey})
        b->setEnabled(true);
    lblMsg->clear();
    const QString settings = shell_.folder().settingsFile();
    // The address and port are saved as typed, without trimming, and only after a successful
    // connection.
    WriteIniValue(kSection, key::IP, txtIP->text(), settings);
    WriteIniValue(kSection, key::Port, txtPort->text(), settings);
}

frmEnroll::Wait frmEnroll::waitForFinger(bool lifted)
{
    lblMsg->setText(lifted ? QStringLiteral("ยกนิ้วมือขึ้นออกจาก QM44...") : QStringLiteral("วางนิ้วมือลงบน QM44..."));
    for (;;) {
        const int r = currentTerminalApi().Qm44CheckFinger(hTerminal_);
        // Waiting for a lift ends on kNoImage; waiting for a placement ends on any other result,
        // errors included.
        if (lifted ? r == qm44::kNoImage : r != qm44::kNoImage)
            return Wait::Done;
        // Processing events keeps the window responsive and lets Stop or a close set StopRequested
        // during the wait; the 1 ms sleep keeps the poll from running flat out.
        QApplication::processEvents(QEventLoop::AllEvents);
        if (StopRequested)
            return Wait::Stopped;
        QThread::msleep(1);
    }
}

void frmEnroll::runBusy(const std::function<QString()>& body)
{
    // Clearing StopRequested first means an earlier Stop does not end this operation.
    StopRequested = false;
    busy_ = true;
    EnableCommands(false);
    QString text;
    try {
        text = body();
    } catch (const platform::TerminalApiError& e) {
        text = e.text();
    }
    lblMsg->setText(text);
    busy_ = false;
    EnableCommands(true);
    // operationEnded is emitted only after the commands are enabled again.
    emit operationEnded();
    if (closeAfterOperation_) {
        closeAfterOperation_ = false;
        // The close is queued with a zero-delay timer, so it runs after runBusy and the click
        // handler have returned.
        QTimer::singleShot(0, this, [this] { closeChild(this); });
    }
}

int frmEnroll::showImage()
{
    // The buffer has one byte beyond the image size for the download; only kImageBytes of it are
    // drawn.
    QByteArray buffer(qm44::kImageBytes + 1, '\0');
    const int r = currentTerminalApi().Qm44DownloadRawImage(hTerminal_, reinterpret_cast<unsigned char*>(buffer.data()));
    if (r == 0 && prepared_)
        picImage->drawFrame(buffer.left(qm44::kImageBytes));
    return r;
}

std::optional<QString> frmEnroll::captureAndProcess(bool againWithoutImage)
{
    auto& api = currentTerminalApi();
    int r = 0;
    // With againWithoutImage, a capture returning kNoImage waits for a finger and captures again;
    // without it, kNoImage is reported as an error.
    do {
        if (waitForFinger(false) == Wait::Stopped)
            return kCanceled;
        r = api.Qm44CaptureImage(hTerminal_);
    } while (againWithoutImage && r == qm44::kNoImage);
    if (r != 0)
        return GetErrorText(r);
    // The download result is not checked here, and processing goes ahead either way.
    showImage();
    r = api.Qm44ProcessImage(hTerminal_);
    if (r != 0)
        return GetErrorText(r);
    return std::nullopt;
}

void frmEnroll::cmdCapture_Click()
{
    runBusy([this]() -> QString {
        if (waitForFinger(false) == Wait::Stopped)
            return kCanceled;
        int r = currentTerminalApi().Qm44CaptureImage(hTerminal_);
        if (r != 0)
            return GetErrorText(r);
        r = showImage();
        if (r != 0)
            return GetErrorText(r);
        return QStringLiteral("Capture successfully!");
    });
}

void frmEnroll::cmdVerify_Click()
{
    // The dialog is asked before runBusy, so the commands are still enabled while it is open;
    // dismissing it does nothing.
    const std::optional<UserRequest> user = askUser_(false);
    if (!user)
        return;
    // user is captured by reference, which holds because runBusy runs the body before this
    // function returns.
    runBusy([this, &user]() -> QString {
        if (const auto ended = captureAndProcess(false))
            return *ended;
        auto& api = currentTerminalApi();
        const int r = api.Qm44Verify(hTerminal_, user->uid.toLatin1(), user->group, user->finger);
        return r == 0 ? QStringLiteral("Verify successfully!") : GetErrorText(r);
    });
}

void frmEnroll::cmdEnroll_Click()
{
    const std::optional<UserRequest> user = askUser_(true);
    if (!user)
        return;
    Label2->setText(user->fingerName);
    barEnroll->setValue(0);
    lblProgress->clear();
    barEnroll->show();
    lblProgress->show();
    runBusy([this, &user]() -> QString {
        auto& api = currentTerminalApi();
        // For each sample, the finger is captured and processed, stored as sample n, the progress
        // is updated, and the finger must be lifted before the next sample.
        for (int n = 0; n < qm44::kSamples; ++n) {
            // No image: the same sample again.
            if (const auto ended = captureAndProcess(true))
                return *ended;
            const int r = api.Qm44StoreSample(hTerminal_, n);
            if (r != 0)
                return GetErrorText(r);
            barEnroll->setValue(n + 1);
            lblProgress->setText(QStringLiteral("%1/5").arg(n + 1));
            if (waitForFinger(true) == Wait::Stopped)
                return kCanceled;
        }
        // The template built from the stored samples is saved with the uid, group, finger and the
        // flags from checkUserDetails.
        const int r = api.Qm44StoreTemplate(hTerminal_, user->uid.toLatin1(), user->group, user->finger, user->flags);
        return r == 0 ? user->uid + QStringLiteral(" is enrolled successfully!") : GetErrorText(r);
    });
    // The bar is hidden once runBusy returns, whether the enrolment succeeded, failed or was
    // stopped.
    barEnroll->hide();
    lblProgress->hide();
}

void frmEnroll::cmdIdentify_Click()
{
    runBusy([this]() -> QString {
        if (const auto ended = captureAndProcess(false))
            return *ended;
        auto& api = currentTerminalApi();
        // The buffer is zero-filled, so identifiedUser finds a 0 byte when the answer is shorter
        // than 12 bytes.
        unsigned char answer[qm44::kIdentifyBytes] = {};
        const int r = api.Qm44Identify(hTerminal_, answer);
        if (r != 0)
            return GetErrorText(r);
        return QStringLiteral("รหัส  ") + identifiedUser(answer);
    });
}

void frmEnroll::cmdOpenDoor_Click()
{
    // Opening the door is a single call that does not go through runBusy, so the commands keep
    // their state.
    try {
        const int r = currentTerminalApi().Qm44OpenDoor(hTerminal_);
        lblMsg->setText(r == 0 ? QStringLiteral("เปิดประตูเรียบร้อย") : GetErrorText(r));
    } catch (const platform::TerminalApiError& e) {
        lblMsg->setText(e.text());
    }
}

void frmEnroll::cmdExchangeKey_Click()
{
    try {
        // Like opening the door, this is a single call outside runBusy, and any API error is shown
        // in the message line.
        const int r = currentTerminalApi().Qm44ExchangeKey(hTerminal_);
        lblMsg->setText(r == 0 ? QStringLiteral("Exchange Key successfully!") : GetErrorText(r));
    } catch (const platform::TerminalApiError& e) {
        lblMsg->setText(e.text());
    }
}

// This only sets the flag; the running wait loop sees it on its next pass.
void frmEnroll::cmdStop_Click() { StopRequested = true; }

}  // namespace att::terminaltool
