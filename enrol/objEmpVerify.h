#pragma once
// The verify window: one capture on a capture thread, matched against every template in
// memory; it names the employee of the first match.

#include <QDialog>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace att::db {
class Connection;
}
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

class TemplateStore;

class objEmpVerify : public QDialog {
    Q_OBJECT
public:
    objEmpVerify(platform::ScannerSdk& sdk, const TemplateStore& store, db::Connection& conn,
                 QWidget* parent = nullptr);
    ~objEmpVerify() override;

    void PrintTextMsg(const QString& text);

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool SetVuqVerifyStart();
    void VerifyFinger();
    void captureFinished(int code, const QByteArray& templ);
    void endScanner();

    platform::ScannerSdk& sdk_;
    const TemplateStore& store_;
    db::Connection& conn_;
    scanner::CaptureRunner* runner_;
    std::unique_ptr<CaptureScanner> scanner_;
    shared::GreyImageView* picture_;
    QLabel* status_;
    QLabel* scan_;
    QListWidget* result_;
    QPushButton* verify_;
    QPushButton* close_;
};

}  // namespace att::enrol
