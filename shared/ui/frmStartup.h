#pragma once
// The splash window shown at start: a progress run from "1 %" to "100 %", then
// "Loading complete"; it closes itself and refuses to be closed before.

#include <QDialog>

#include <functional>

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

    // Work to run in place of the plain progress run (a program's load at start); it
    // reports through setProgress and lets the window repaint.
    using LoadStep = std::function<void(frmStartup&)>;
    void setLoadStep(LoadStep step) { loadStep_ = std::move(step); }
    // A caption of the program's own in place of "<programTitle> Loading ...".
    void setCaption(const QString& caption) { caption_ = caption; }
    // Sets the bar and the label and repaints at once.
    void setProgress(int value, int maximum, const QString& label);

    // The progress run, or the load step when there is one.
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
    LoadStep loadStep_;
};

}  // namespace att::shared
