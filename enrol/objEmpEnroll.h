#pragma once
// The enrolment window: takes four samples of one finger with the scanner on a capture
// thread, refuses a print that matches any template in memory, and files the new
// template (FingerSession). Closing it cancels the capture.

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace att::platform {
class ScannerSdk;
}
namespace att::shared {
class GreyImageView;
}
namespace att::scanner {
class CaptureRunner;
}

namespace att::enrol {

class CaptureScanner;

class FingerSession;

class objEmpEnroll : public QDialog {
    Q_OBJECT
public:
    // Enrols finger `gIndex` of the employee `code`. `startDelayMs`: the timer's interval;
    // the capture starts on its second tick.
    objEmpEnroll(platform::ScannerSdk& sdk, FingerSession& session, const QString& code, int gIndex,
                 QWidget* parent = nullptr, int startDelayMs = 500);
    ~objEmpEnroll() override;

    int gIndex() const { return gIndex_; }
    QString Fgtypename() const;
    // True once a template was filed.
    bool filed() const { return filed_; }

    void PrintTextMsg(const QString& text);
    void PrintEnrollcount(const QString& text);
    void PutF();
    void Takeoff();

signals:
    void fingerFiled(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool SetVuqStart();
    void EnrollFinger();
    void captureFinished(int code, const QByteArray& templ);
    void fingerSignal(int signal);
    void endScanner();

    platform::ScannerSdk& sdk_;
    FingerSession& session_;
    QString code_;
    int gIndex_;
    int sampleCounter_ = 1;
    int ticks_ = 0;
    bool started_ = false;
    bool filed_ = false;
    scanner::CaptureRunner* runner_;
    std::unique_ptr<CaptureScanner> scanner_;
    shared::GreyImageView* picture_;
    QLabel* status_;
    QLabel* finger_;
    QLabel* putF_;
    QLabel* takeOff_;
    QPushButton* close_;
    QTimer* timer_;
};

}  // namespace att::enrol
