#pragma once
// A small window beside a program that uses the simulated scanner: a person chooses a
// finger number and puts that finger on the scanner (one sample per press), or puts an
// unreadable finger, and can pull the scanner's plug. It stays usable while the
// program's enrolment, verify or any other modal window waits for a finger.

#include "platform/SimulatedDevicePanel.h"

namespace att::platform {

class SimulatedScanner;

class SimulatedScannerPanel : public SimulatedDevicePanel {
    Q_OBJECT
public:
    explicit SimulatedScannerPanel(SimulatedScanner& scanner, QWidget* parent = nullptr);

protected:
    QString state() const override;

private:
    SimulatedScanner& scanner_;
};

}  // namespace att::platform
