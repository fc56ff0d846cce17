#pragma once
// The splash window shown at start: a progress run from "1 %" to "100 %", then
// "Loading complete"; it closes itself and refuses to be closed before.

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

namespace att::shared {

struct SplashTimings {
    int loadDelayMs = 1200;   // from showing to the progress run
    int closeDelayMs = 1800;  // from "Loading complete" to closing
};

class frmStartup : public QDialog {
    Q_OBJECT
public:
    // The caption reads "<programTitle> Loading ...", or "Database Loading ..." with
    // `databaseLoading`.
    explicit frmStartup(const QString& programTitle = QStringLiteral("Horvane"), bool databaseLoading = false,
                        SplashTimings timings = {}, QWidget* parent = nullptr);

    // The progress run.
    void LoadDBFinger();
    // While true the window refuses to close.
    bool LockMe() const { return lockMe_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* prog_;
    QLabel* lbprog_;
    QTimer* timer1_;
    QTimer* timer2_;
    bool lockMe_ = false;
    bool loaded_ = false;
    QString caption_;
};

}  // namespace att::shared
