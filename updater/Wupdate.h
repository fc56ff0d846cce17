#pragma once
// The updater's hidden window: its tray icon (quiet where there is no tray), the status
// label, and the real program starts, stops and folder opens of the run.

#include "updater/UpdateRun.h"

#include <QIcon>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace att::updater {

class Wupdate : public QWidget, public UpdateRunHost {
    Q_OBJECT
public:
    // `acquire` takes the one-instance lock.
    explicit Wupdate(std::function<bool()> acquire, QWidget* parent = nullptr);

    bool acquireInstance() override;
    void dismissFinalMessage() override;
    void trayAdd(const QString& tip) override;
    void traySetTip(const QString& tip) override;
    void trayFailure(const QString& tip) override;
    void trayBalloon(const QString& title, const QString& body) override;
    void trayRemove() override;
    void setStatusLabel(const QString& text) override;
    void stopProgram(const QString& name) override;
    bool startProgram(const QString& program, const QStringList& arguments, bool minimised) override;
    void openFolder(const QString& path) override;
    void yield() override;

    QLabel* Label6;
    QProgressBar* ProgressBar1;
    QIcon Imgone;
    QIcon Imgtwo;

private:
    std::function<bool()> acquire_;
    QSystemTrayIcon* tray_ = nullptr;
};

// The two windows that start the updater and wait until it has ended.
class UpdateLauncher : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Wait, Progress };
    // `running` tells whether an updater still runs; `start` starts the program.
    UpdateLauncher(Kind kind, std::function<bool()> running,
                   std::function<bool(const QString&, const QStringList&)> start, QWidget* parent = nullptr);
    // One poll (every 1000 ms): closes the window once the updater has ended.
    void poll();
    bool started() const { return started_; }

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdCancel = nullptr;
    QTimer* Timer1;

private:
    Kind kind_;
    std::function<bool()> running_;
    bool started_ = false;
};

}  // namespace att::updater
