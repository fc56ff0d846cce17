#pragma once
// The please-wait window of long work on the window thread: "กรุณารอสักครู่", kept above
// the other windows, not modal. It shows while the object lives.

#include <QPointer>

class QDialog;
class QWidget;

namespace att::records {

class PleaseWait {
public:
    explicit PleaseWait(QWidget* parent);
    ~PleaseWait();
    PleaseWait(const PleaseWait&) = delete;
    PleaseWait& operator=(const PleaseWait&) = delete;
    void hide();

private:
    QPointer<QDialog> window_;
};

}  // namespace att::records
