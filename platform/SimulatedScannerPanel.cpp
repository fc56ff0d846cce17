#include "platform/SimulatedScannerPanel.h"

#include "platform/SimulatedScanner.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace att::platform {

SimulatedScannerPanel::SimulatedScannerPanel(SimulatedScanner& scanner, QWidget* parent)
    : QWidget(parent, Qt::Window), scanner_(scanner)
{
    setObjectName(QStringLiteral("SimulatedScannerPanel"));
    setWindowTitle(QStringLiteral("Simulated scanner"));

    finger_ = new QSpinBox(this);
    finger_->setObjectName(QStringLiteral("spnFinger"));
    finger_->setRange(1, 9999);
    auto* present = new QPushButton(QStringLiteral("Put finger"), this);
    present->setObjectName(QStringLiteral("btnPresent"));
    auto* unreadable = new QPushButton(QStringLiteral("Unreadable finger"), this);
    unreadable->setObjectName(QStringLiteral("btnUnreadable"));
    connected_ = new QCheckBox(QStringLiteral("Connected"), this);
    connected_->setObjectName(QStringLiteral("chkConnected"));
    connected_->setChecked(scanner.connected());
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("lblState"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Finger number"), this), 0, 0);
    grid->addWidget(finger_, 0, 1);
    grid->addWidget(present, 1, 0);
    grid->addWidget(unreadable, 1, 1);
    grid->addWidget(connected_, 2, 0, 1, 2);
    grid->addWidget(state_, 3, 0, 1, 2);

    connect(present, &QPushButton::clicked, this, [this] {
        scanner_.present(finger_->value());
        refresh();
    });
    connect(unreadable, &QPushButton::clicked, this, [this] {
        scanner_.presentError(kUnableToCapture);
        refresh();
    });
    connect(connected_, &QCheckBox::toggled, this, [this](bool on) { scanner_.setConnected(on); });

    timer_ = new QTimer(this);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &SimulatedScannerPanel::refresh);
    timer_->start();
    refresh();
}

void SimulatedScannerPanel::refresh()
{
    const int queued = scanner_.pendingPresentations();
    QString text = scanner_.waitingForFinger() ? QStringLiteral("Waiting for a finger")
                                               : QStringLiteral("No capture under way");
    if (queued > 0)
        text += QStringLiteral(" (%1 queued)").arg(queued);
    state_->setText(text);
}

}  // namespace att::platform
