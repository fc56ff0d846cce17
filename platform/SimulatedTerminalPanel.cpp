/*
 * Drives a SimulatedTerminal through its default presence. "Put finger" selects the chosen finger
 * and leaves it on the sensor for every later poll, "Lift finger" takes it off, and state()
 * reports which of the two holds.
 */
#include "platform/SimulatedTerminalPanel.h"

#include "platform/SimulatedTerminal.h"

namespace att::platform {

SimulatedTerminalPanel::SimulatedTerminalPanel(SimulatedTerminal& terminal, QWidget* parent)
    : SimulatedDevicePanel(QStringLiteral("SimulatedTerminalPanel"), QStringLiteral("Simulated terminal"), parent),
      terminal_(terminal)
{
    addButton(QStringLiteral("btnPresent"), QStringLiteral("Put finger"), [this] {
        terminal_.setFinger(finger());
        terminal_.setDefaultPresence(true);
    });
    addButton(QStringLiteral("btnLift"), QStringLiteral("Lift finger"), [this] { terminal_.setDefaultPresence(false); });
    refresh();
}

QString SimulatedTerminalPanel::state() const
{
    return terminal_.defaultPresence() ? QStringLiteral("Finger %1 on the sensor").arg(terminal_.finger())
                                       : QStringLiteral("No finger on the sensor");
}

}  // namespace att::platform
