/*
 * Implements the run's host with Qt widgets. Wupdate owns a window with a label and a progress
 * bar, plus a tray icon that trayAdd creates only when a system tray exists. Every later tray call
 * therefore checks tray_ and does nothing without it. It draws a green and a red dot as its icons,
 * and hands program starts and stops to the platform and shared helpers. UpdateLauncher starts the
 * updater from the path the updater recorded under UpdateEXE, passing the "hide" argument. It then
 * polls the running callback every second and closes once the updater has ended.
 */
#include "updater/Wupdate.h"

#include "platform/Processes.h"
#include "shared/app/modKillProcess.h"
#include "shared/settings/RegEdit.h"
#include "shared/ui/WindowUtil.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace att::updater {

namespace {
// Draws a 24-pixel circle with a 4-pixel margin on a transparent 32-pixel square, so the dot sits
// centred.
QIcon dot(const QColor& colour)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 24, 24);
    return QIcon(p);
}
}  // namespace

Wupdate::Wupdate(std::function<bool()> acquire, QWidget* parent) : QWidget(parent), acquire_(std::move(acquire))
{
    setObjectName(QStringLiteral("Wupdate"));
    setWindowTitle(QStringLiteral("TavrelUpdate"));
    // Imgone, green, is the normal icon; Imgtwo, red, is the one trayFailure switches to.
    Imgone = dot(QColor(0, 150, 0));
    Imgtwo = dot(QColor(200, 0, 0));
    setWindowIcon(Imgone);
    Label6 = new QLabel(QStringLiteral("Please Wait... System is Update"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label6);
    lay->addWidget(ProgressBar1);
}

bool Wupdate::acquireInstance()
{
    // Without an acquire callback no lock is taken and every run may proceed.
    return acquire_ ? acquire_() : true;
}

void Wupdate::dismissFinalMessage()
{
    // Closes whatever modal widget is active, which while finish() waits is the final message.
    if (QWidget* box = QApplication::activeModalWidget())
        box->close();
}

void Wupdate::trayAdd(const QString& tip)
{
    // The window is hidden even when no tray exists, so the run then shows nothing but its
    // messages.
    hide();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The icon is parented to this window, so it is deleted with the window.
    tray_ = new QSystemTrayIcon(Imgone, this);
    tray_->setToolTip(tip);
    tray_->show();
}

void Wupdate::traySetTip(const QString& tip)
{
    if (tray_)
        tray_->setToolTip(QStringLiteral("Update ") + tip.mid(tip.startsWith(QLatin1String("Update ")) ? 7 : 0));
}

void Wupdate::trayFailure(const QString& tip)
{
    if (!tray_)
        return;
    tray_->setIcon(Imgtwo);
    tray_->setToolTip(tip);
}

void Wupdate::trayBalloon(const QString& title, const QString& body)
{
    if (tray_)
        tray_->showMessage(title, body, QSystemTrayIcon::Information);
}

void Wupdate::trayRemove()
{
    // The icon is only hidden, not deleted; tray_ stays set.
    if (tray_)
        tray_->hide();
}

void Wupdate::setStatusLabel(const QString& text)
{
    Label6->setText(text);
}

void Wupdate::stopProgram(const QString& name)
{
    bool killed = false;
    shared::KillProcess(name, killed);
}

bool Wupdate::startProgram(const QString& program, const QStringList& arguments, bool)
{
    return platform::startProgram(program, arguments);
}

void Wupdate::openFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Wupdate::yield()
{
    QCoreApplication::processEvents();
}

UpdateLauncher::UpdateLauncher(Kind kind, std::function<bool()> running,
                               std::function<bool(const QString&, const QStringList&)> start, QWidget* parent)
    : QWidget(parent), kind_(kind), running_(std::move(running))
{
    auto* lay = new QVBoxLayout(this);
    if (kind == Kind::Wait) {
        setObjectName(QStringLiteral("frmUpdateWait"));
        setWindowTitle(QStringLiteral("กำลังโหลดข้อมูล..."));
        Label1 = new QLabel(QStringLiteral("Loading..."), this);
        Label1->setObjectName(QStringLiteral("Label1"));
        lay->addWidget(Label1);
    } else {
        setObjectName(QStringLiteral("frmUpdateProgress"));
        setWindowTitle(QStringLiteral("ระบบกำลังโหลดข้อมูล...."));
        setWindowIcon(QIcon());
        ProgressBar1 = new QProgressBar(this);
        ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
        // The bar runs from 0 to 2000, which poll() fills in steps of 100.
        ProgressBar1->setRange(0, 2000);
        cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
        cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
        lay->addWidget(ProgressBar1);
        lay->addWidget(cmdCancel);
        shared::centreOnScreen(this);
    }
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &UpdateLauncher::poll);
    // Only the Progress kind has a Cancel button; it stops polling and closes without waiting for
    // the updater.
    if (cmdCancel)
        connect(cmdCancel, &QPushButton::clicked, this, [this] {
            Timer1->stop();
            close();
        });
    // The updater's own program, as it recorded itself; started without a shell.
    const QString program = settings::RegReadPath(QStringLiteral("HKCU\\Kalvoss\\UpdateEXE"));
    // started_ is false when no path was recorded or the start failed; polling still begins, so
    // the window closes at the first poll that finds no updater running.
    started_ = !program.isEmpty() && start(program, {QStringLiteral("hide")});
    Timer1->start();
}

void UpdateLauncher::poll()
{
    if (kind_ == Kind::Progress) {
        raise();
        // Sets 0, 100, …, 2000 in one pass, so the bar shows full after every poll.
        for (int i = 0; i <= ProgressBar1->maximum(); i += 100)
            ProgressBar1->setValue(i);
    }
    // The window closes on the first poll where no updater runs.
    if (!running_()) {
        Timer1->stop();
        close();
    }
}

}  // namespace att::updater
