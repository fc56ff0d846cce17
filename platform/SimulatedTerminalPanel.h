#pragma once
// A small window beside the terminal tool when it drives the simulated terminal: a person
// chooses a finger number, lays that finger on the terminal's sensor ("Put finger") and
// lifts it again ("Lift finger"); the finger stays on the sensor until lifted, so each
// sample of an enrolment takes one put and one lift.

#include "platform/SimulatedDevicePanel.h"

namespace att::platform {

class SimulatedTerminal;

class SimulatedTerminalPanel : public SimulatedDevicePanel {
    Q_OBJECT
public:
    explicit SimulatedTerminalPanel(SimulatedTerminal& terminal, QWidget* parent = nullptr);

protected:
    QString state() const override;

private:
    SimulatedTerminal& terminal_;
};

}  // namespace att::platform
