/*
 * Wires the panel's controls to a SimulatedScanner. Each press of "Put finger" queues one sample
 * of the chosen finger, "Unreadable finger" queues a sample that fails with kUnableToCapture, and
 * the Connected box plugs or unplugs the scanner. state() reports whether a capture waits and how
 * many samples are queued.
 */
#include "platform/SimulatedScannerPanel.h"

#include "platform/SimulatedScanner.h"

#include <QCheckBox>

namespace att::platform {

SimulatedScannerPanel::SimulatedScannerPanel(SimulatedScanner& scanner, QWidget* parent)
    : SimulatedDevicePanel(QStringLiteral("SimulatedScannerPanel"), QStringLiteral("Simulated scanner"), parent),
      scanner_(scanner)
{
    addButton(QStringLiteral("btnPresent"), QStringLiteral("Put finger"), [this] { scanner_.present(finger()); });
    addButton(QStringLiteral("btnUnreadable"), QStringLiteral("Unreadable finger"),
              [this] { scanner_.presentError(kUnableToCapture); });
    auto* connected = new QCheckBox(QStringLiteral("Connected"), this);
    connected->setObjectName(QStringLiteral("chkConnected"));
    // Set before the toggled connection is made, so building the panel never calls setConnected
    // and the box starts from the scanner's own state.
    connected->setChecked(scanner.connected());
    connect(connected, &QCheckBox::toggled, this, [this](bool on) { scanner_.setConnected(on); });
    addRow(connected);
    refresh();
}

QString SimulatedScannerPanel::state() const
{
    const int queued = scanner_.pendingPresentations();
    QString text = scanner_.waitingForFinger() ? QStringLiteral("Waiting for a finger")
                                               : QStringLiteral("No capture under way");
    // For example, two presses with no capture under way read "No capture under way (2 queued)".
    if (queued > 0)
        text += QStringLiteral(" (%1 queued)").arg(queued);
    return text;
}

}  // namespace att::platform
