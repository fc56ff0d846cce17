#pragma once
// Driving modal windows from tests: the action runs from the event loop of the modal
// window once it shows.

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace att::test {

// Watches for a modal window while alive; an action that has not run by then never runs.
class ModalWatch {
public:
    explicit ModalWatch(QTimer* timer) : timer_(timer) {}
    ModalWatch(ModalWatch&& other) noexcept : timer_(other.timer_) { other.timer_.clear(); }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;
    ModalWatch& operator=(ModalWatch&&) = delete;
    ~ModalWatch() { delete timer_.data(); }
    bool done() const { return timer_.isNull() || !timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

// Runs `action` once on the active modal window that `matches`.
[[nodiscard]] inline ModalWatch whenModal(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, matches, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && matches(modal)) {
            timer->stop();
            action(modal);
        }
    });
    timer->start();
    return ModalWatch(timer);
}

// Runs `action` once on the modal window named `name`.
[[nodiscard]] inline ModalWatch whenModal(const QString& name, std::function<void(QWidget*)> action)
{
    return whenModal([name](QWidget* w) { return w->objectName() == name; }, std::move(action));
}

}  // namespace att::test
