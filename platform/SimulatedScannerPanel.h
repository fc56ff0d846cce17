#pragma once
// A small window beside a program that uses the simulated scanner: a person chooses a
// finger number and puts that finger on the scanner (one sample per press), or puts an
// unreadable finger, and can pull the scanner's plug.

#include <QWidget>

class QCheckBox;
class QLabel;
class QSpinBox;
class QTimer;

namespace att::platform {

class SimulatedScanner;

class SimulatedScannerPanel : public QWidget {
    Q_OBJECT
public:
    explicit SimulatedScannerPanel(SimulatedScanner& scanner, QWidget* parent = nullptr);

private:
    void refresh();

    SimulatedScanner& scanner_;
    QSpinBox* finger_;
    QCheckBox* connected_;
    QLabel* state_;
    QTimer* timer_;
};

}  // namespace att::platform
