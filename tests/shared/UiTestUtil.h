#pragma once
// Driving modal windows from tests: the action runs from the event loop of the modal
// window once it shows.

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace att::test {

// Runs `action` on the modal window named `name` as soon as it is the active modal
// window; gives up after `ms`.
inline void whenModal(const QString& name, std::function<void(QWidget*)> action, int ms = 20000)
{
    auto* timer = new QTimer;
    const QDeadlineTimer deadline(ms);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

}  // namespace att::test
