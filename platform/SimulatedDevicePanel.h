#pragma once
// The frame of the small windows through which a person works a simulated fingerprint
// device: a finger number, the device's buttons, a state line kept up to date while the
// window shows.
//
// The window stays usable while a modal window of the program waits for a finger: when a
// modal window would block it, it becomes transient for that window (a window is never
// blocked by a modal window it belongs to), and lets go once that window hides.
//
// It opens beside the window it serves with its whole frame on the screen. The window
// manager frames a window only after it shows, so the place is taken again, by the frame
// margins and positions then known, while the two windows settle.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class QVBoxLayout;
class QGridLayout;
class QWindow;

namespace att::platform {

class SimulatedDevicePanel : public QWidget {
    Q_OBJECT
public:
    // The finger number chosen (any number from 1; equal numbers are the same finger).
    int finger() const;
    // Shows the window beside `served`, its frame inside the available area of the screen
    // `served` is on.
    void showBeside(QWidget& served);

protected:
    SimulatedDevicePanel(const QString& objectName, const QString& title, QWidget* parent);

    // A button named `name`; a click runs `action`, then refreshes the state line.
    QPushButton* addButton(const QString& name, const QString& text, std::function<void()> action);
    // Another row (below the buttons, above the state line).
    void addRow(QWidget* widget);
    // The state line's text.
    virtual QString state() const = 0;
    void refresh();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followModal();
    void letGo();
    QRect wantedFrame() const;
    void settle();

    QSpinBox* finger_;
    QGridLayout* buttons_;
    QVBoxLayout* rows_;
    QLabel* state_;
    QTimer* timer_;
    QPointer<QWindow> modal_;  // the modal window followed
    QPointer<QWindow> home_;   // the transient parent before that
    bool following_ = false;
    QPointer<QWidget> served_;  // the window beside which the panel opened
    QTimer* settle_;
    int settleTicks_ = 0;
    int steadyTicks_ = 0;
};

}  // namespace att::platform
