#pragma once
// The progress window of the client update: a bar that a timer fills once over a few
// seconds; the window then closes itself.

#include <QDialog>

class QProgressBar;
class QTimer;

namespace att::records {

class objClientPorgressBar : public QDialog {
    Q_OBJECT
public:
    explicit objClientPorgressBar(QWidget* parent = nullptr, int passMs = 3000);

private:
    void Timer1_Timer();

    QProgressBar* process1_;
    QTimer* Timer1_;
    int step_;
};

}  // namespace att::records
