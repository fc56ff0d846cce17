#include "shared/ui/QtSaveWaitNotice.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace att::shared {

namespace {

// Widgets are touched only on the thread of the program's windows.
bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread();
}

// The status bar of a main window, when it has one shown (asking QMainWindow::statusBar()
// would give every main window one).
QStatusBar* shownStatusBar(QWidget* window)
{
    auto* main = qobject_cast<QMainWindow*>(window);
    QStatusBar* bar = main ? main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return bar && bar->isVisible() ? bar : nullptr;
}

// Whether `window` is there to show the wait: a window on the screen.
bool canShow(const QWidget* window)
{
    return window && window->isVisible() && !window->isMinimized();
}

// A small label at the foot of `window`, over what is there.
QLabel* footLabel(QWidget* window, const QString& text)
{
    constexpr int kMargin = 8;
    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("lblSaveWait"));
    label->setWordWrap(true);
    label->setMargin(6);
    label->setFrameShape(QFrame::Box);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setForegroundRole(QPalette::ToolTipText);
    const int width = std::clamp(label->sizeHint().width(), 1, std::max(window->width() - 2 * kMargin, 1));
    const int height = label->heightForWidth(width);
    label->resize(width, height > 0 ? height : label->sizeHint().height());
    label->move(kMargin, std::max(0, window->height() - label->height() - kMargin));
    label->raise();
    label->show();
    return label;
}

}  // namespace

struct QtSaveWaitNotice::Shown {
    QString text;
    QPointer<QWidget> window;
    QPointer<QStatusBar> bar;
    QString barBefore;  // the status bar's message before
    QPointer<QLabel> label;
};

// The program's windows in the order they were last made active, the latest last. Right
// after a question's message box closed, no window is active yet (on an X display the
// window under it becomes active only once the event loop runs again), while a save that
// follows the answer may already wait: it is shown in the latest one still to be seen.
struct QtSaveWaitNotice::Activations {
    QObject context;  // ends the connection with the notice
    std::vector<QPointer<QWidget>> windows;

    void activated(QWindow* handle)
    {
        if (!handle)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == handle) {
                std::erase_if(windows, [w](const QPointer<QWidget>& p) { return !p || p == w; });
                windows.emplace_back(w);
                return;
            }
    }
    QWidget* latestShown() const
    {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (*it && canShow(*it))
                return *it;
        return nullptr;
    }
};

QtSaveWaitNotice::QtSaveWaitNotice()
{
    if (!onWindowThread())
        return;
    activations_ = std::make_unique<Activations>();
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &activations_->context,
                     [a = activations_.get()](QWindow* handle) { a->activated(handle); });
    if (QWidget* active = QApplication::activeWindow())
        activations_->windows.emplace_back(active);
}

QtSaveWaitNotice::~QtSaveWaitNotice()
{
    takeAway();
}

QString QtSaveWaitNotice::waitingText(int upToSeconds)
{
    return QStringLiteral("กำลังรอให้การบันทึกอื่นบนฐานข้อมูลนี้เสร็จ (ไม่เกิน %1 วินาที)...").arg(upToSeconds);
}

void QtSaveWaitNotice::waitBegins(int upToSeconds)
{
    if (!onWindowThread() || waits_++ > 0)
        return;
    shown_ = std::make_unique<Shown>();
    shown_->text = waitingText(upToSeconds);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* window = QApplication::activeWindow();
    if (!canShow(window))
        window = QApplication::activeModalWidget();
    if (!canShow(window) && activations_)
        window = activations_->latestShown();
    if (!canShow(window))
        return;
    shown_->window = window;
    if (QStatusBar* bar = shownStatusBar(window)) {
        shown_->bar = bar;
        shown_->barBefore = bar->currentMessage();
        bar->showMessage(shown_->text);
    } else {
        shown_->label = footLabel(window, shown_->text);
    }
    // Painted now: the save blocks the window thread until the wait ends.
    paint();
}

void QtSaveWaitNotice::stillWaiting()
{
    if (onWindowThread() && shown_)
        paint();
}

void QtSaveWaitNotice::paint()
{
    QWidget* window = shown_->window;
    if (!window)
        return;
    // Every widget of the window: a repaint of the window alone paints only what is marked
    // dirty, while the screen may have lost any part of it (a question's box that the
    // window manager took away after the window last painted).
    for (QWidget* w : window->findChildren<QWidget*>())
        w->update();
    window->repaint();
    // A label shown just now is not part of its window's repaint on every platform (on an
    // X display it waits for the event loop): it paints itself too.
    if (shown_->label)
        shown_->label->repaint();
}

void QtSaveWaitNotice::waitEnded()
{
    if (onWindowThread() && waits_ > 0 && --waits_ == 0)
        takeAway();
}

void QtSaveWaitNotice::takeAway()
{
    if (!shown_)
        return;
    const std::unique_ptr<Shown> shown = std::move(shown_);
    QGuiApplication::restoreOverrideCursor();
    if (shown->bar && shown->bar->currentMessage() == shown->text) {
        if (shown->barBefore.isEmpty())
            shown->bar->clearMessage();
        else
            shown->bar->showMessage(shown->barBefore);
    }
    delete shown->label.data();
    // The save goes on without the event loop: painted now, as the wait's text was.
    if (shown->window)
        shown->window->repaint();
}

}  // namespace att::shared
