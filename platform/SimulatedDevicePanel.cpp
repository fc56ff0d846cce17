/*
 * Builds a tool window with a finger number box, a two-column grid of buttons and a state line
 * that is refreshed every 200 ms and after each button click. showBeside puts it where frameBeside
 * says, then a settle timer places it again every 50 ms until it has stood in place for ten steps
 * with both windows exposed, or until 100 steps have passed. While a modal window blocks it,
 * followModal makes it transient for that window and remembers the transient parent it had; letGo
 * gives that parent back once the modal window hides, or follows an outer modal window that is
 * still shown.
 */
#include "platform/SimulatedDevicePanel.h"

#include "platform/WindowPlacement.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace att::platform {

namespace {
// How long after showing the place is checked again: until the window manager has framed
// both windows and put the served one where it goes.
constexpr int kSettleStepMs = 50;
constexpr int kSettleSteps = 100;  // five seconds at most
// Ten steps of 50 ms: half a second.
constexpr int kSteadySteps = 10;   // in place this long with both windows shown: settled
}  // namespace

SimulatedDevicePanel::SimulatedDevicePanel(const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(objectName);
    setWindowTitle(title);

    finger_ = new QSpinBox(this);
    finger_->setObjectName(QStringLiteral("spnFinger"));
    // The lower bound keeps finger() at 1 or more.
    finger_->setRange(1, 9999);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("lblState"));

    auto* fingerRow = new QHBoxLayout;
    fingerRow->addWidget(new QLabel(QStringLiteral("Finger number"), this));
    fingerRow->addWidget(finger_);
    buttons_ = new QGridLayout;
    // The state line is added last and must stay last, because addRow inserts in front of the last
    // item.
    rows_ = new QVBoxLayout(this);
    rows_->addLayout(fingerRow);
    rows_->addLayout(buttons_);
    rows_->addWidget(state_);

    timer_ = new QTimer(this);
    // The timer shows changes not made through the panel's buttons, such as a capture starting or
    // ending.
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &SimulatedDevicePanel::refresh);
    timer_->start();

    settle_ = new QTimer(this);
    settle_->setInterval(kSettleStepMs);
    connect(settle_, &QTimer::timeout, this, &SimulatedDevicePanel::settle);
}

int SimulatedDevicePanel::finger() const { return finger_->value(); }

QPushButton* SimulatedDevicePanel::addButton(const QString& name, const QString& text, std::function<void()> action)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    // The grid holds only buttons, so n is the number added so far: the third button (n = 2) goes
    // to row 1, column 0.
    const int n = buttons_->count();
    buttons_->addWidget(button, n / 2, n % 2);
    // The refresh comes after the action, so the state line shows its effect at once instead of at
    // the next tick.
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        action();
        refresh();
    });
    return button;
}

void SimulatedDevicePanel::showBeside(QWidget& served)
{
    served_ = &served;
    // Before the first show there may be no window handle, so the place is taken with zero frame
    // margins; settle corrects it.
    move(wantedFrame().topLeft());  // a widget's position as a window is its frame's
    show();
    // Resetting the counts lets a repeated showBeside settle for the full five seconds again.
    settleTicks_ = 0;
    steadyTicks_ = 0;
    settle_->start();
}

QRect SimulatedDevicePanel::wantedFrame() const
{
    // The screen falls back from the served window's to this window's, then to the primary one;
    // with none, an empty area goes to frameBeside.
    QScreen* screen = served_ ? served_->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Without a served window, the panel's own frame is the reference.
    const QRect served = served_ ? served_->frameGeometry() : frameGeometry();
    return frameBeside(available, frame, size(), served);
}

void SimulatedDevicePanel::settle()
{
    // The count is raised before the comparison, so the 101st tick stops the timer; a hidden panel
    // stops it at once.
    if (!isVisible() || ++settleTicks_ > kSettleSteps) {
        settle_->stop();
        return;
    }
    const QRect wanted = wantedFrame();
    const bool framed = windowHandle() && windowHandle()->isExposed() && served_ && served_->windowHandle() &&
                        served_->windowHandle()->isExposed();
    // Any move resets the steady count, so the ten steps must follow one another: a shift by the
    // window manager after four steps starts the count again from 0.
    if (frameGeometry().topLeft() != wanted.topLeft()) {
        move(wanted.topLeft());
        steadyTicks_ = 0;
    } else if (framed && ++steadyTicks_ >= kSteadySteps) {
        settle_->stop();
    }
}

// With the rows finger row, buttons and state line the count is 3, so the widget goes in at 2,
// just above the state line.
void SimulatedDevicePanel::addRow(QWidget* widget) { rows_->insertWidget(rows_->count() - 1, widget); }

void SimulatedDevicePanel::refresh() { state_->setText(state()); }

bool SimulatedDevicePanel::event(QEvent* event)
{
    // WindowBlocked arrives when a modal window starts to block this one.
    if (event->type() == QEvent::WindowBlocked)
        followModal();
    return QWidget::event(event);
}

void SimulatedDevicePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    // A panel shown while a modal window is already open follows it at once instead of waiting for
    // a block.
    if (QGuiApplication::modalWindow())
        followModal();
}

void SimulatedDevicePanel::followModal()
{
    QWindow* own = windowHandle();
    QWindow* modal = QGuiApplication::modalWindow();
    // A modal window that is already a transient descendant of this one is not followed, since the
    // two would become transient for each other.
    if (!own || !modal || modal == own || !modal->isTopLevel() || own->isAncestorOf(modal, QWindow::IncludeTransients))
        return;
    // The original parent is saved only on the first follow, so nested modal windows never
    // overwrite it with a modal window.
    if (!following_)
        home_ = own->transientParent();
    following_ = true;
    // Only the modal window now followed may trigger letGo; the connection to the former one is
    // dropped.
    if (modal_)
        disconnect(modal_, nullptr, this, nullptr);
    modal_ = modal;
    // Let go once the modal window has left the program's list of modal windows.
    connect(modal, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            QTimer::singleShot(0, this, &SimulatedDevicePanel::letGo);
    });
    own->setTransientParent(modal);
}

void SimulatedDevicePanel::letGo()
{
    // modal_ is a guarded pointer: a destroyed modal window reads as null and letGo goes on.
    if (modal_ && modal_->isVisible())
        return;  // shown again meanwhile
    if (!following_)
        return;
    if (modal_)
        disconnect(modal_, nullptr, this, nullptr);
    modal_ = nullptr;
    QWindow* next = QGuiApplication::modalWindow();
    if (next && next->isVisible()) {
        // A nested dialog closed while its outer dialog stays open: the panel follows the outer
        // one instead of going home.
        followModal();  // an outer modal window still waits
        return;
    }
    following_ = false;
    if (QWindow* own = windowHandle())
        own->setTransientParent(home_);
}

}  // namespace att::platform
