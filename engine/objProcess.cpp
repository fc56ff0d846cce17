/*
 * Provides the please-wait window: a centred label whose font shrinks and whose window grows until
 * the text fits. WaitInProcessWindow is a save wait notice. waitBegins swaps in the wait text and
 * the wait cursor, stillWaiting pumps non-input events, and waitEnded puts the window's own line
 * and the cursor back. ProcessWindowScope creates the window, shows it, and makes its own
 * WaitInProcessWindow the process's notice until it goes. PleaseWaitForOther does the same for the
 * other-work notice.
 */
#include "engine/objProcess.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace att::engine {

namespace {

// Sizes in twips, 15 to the pixel.
constexpr int px(int twips)
{
    // The division truncates: px(4575) = 305, px(975) = 65, px(5235) = 349 and px(5790) = 386.
    return twips / 15;
}

}  // namespace

objProcess::objProcess(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      label_(new QLabel(this))
{
    setObjectName(QStringLiteral("objProcess"));
    setWindowTitle(QStringLiteral("กรุณารอสักครู่"));
    setWindowModality(Qt::NonModal);
    move(px(5235), px(5790));

    label_->setObjectName(QStringLiteral("Label1"));
    label_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label_);
    // The first showText also fixes the window's size, because showText always calls setFixedSize.
    showText(workingText());
}

QString objProcess::workingText()
{
    return QStringLiteral("ระบบกำลังทำการประมวลผล...");
}

void objProcess::showText(const QString& text)
{
    constexpr int kMargins = 8;
    QFont f = label_->font();
    // The families are tried in order, and the first one that is installed is used.
    f.setFamilies({QStringLiteral("AngsanaUPC"), QStringLiteral("Angsana New"), QStringLiteral("Garuda"),
                   QStringLiteral("Norasi"), QStringLiteral("Loma"), QStringLiteral("Tahoma")});
    f.setPointSize(24);
    // AngsanaUPC is a narrow face; a wider stand-in gets smaller until every line fits.
    const int room = px(4575) - 16;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto widest = [&lines](const QFont& font) {
        int w = 0;
        for (const QString& line : lines)
            w = std::max(w, QFontMetrics(font).horizontalAdvance(line));
        return w;
    };
    // The size drops one point at a time from 24. At 10 points it stops, even if a line is still
    // wider than the room.
    while (f.pointSize() > 10 && widest(f) > room)
        f.setPointSize(f.pointSize() - 1);
    label_->setFont(f);
    label_->setText(text);
    // One line keeps the window's own size; more make it taller as they need.
    const int needed = int(lines.size()) * QFontMetrics(f).lineSpacing() + 2 * kMargins;
    setFixedSize(px(4575), lines.size() > 1 ? std::max(px(975), needed) : px(975));
}

QString waitBound(int seconds)
{
    // 120 and 180 give minutes; 60 and 150 stay in seconds.
    if (seconds >= 120 && seconds % 60 == 0)
        return QStringLiteral("%1 นาที").arg(seconds / 60);
    return QStringLiteral("%1 วินาที").arg(seconds);
}

namespace {

// Widgets are touched only on the thread of the program's windows.
bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // This is true only under a QApplication (not a core-only application) and on that
    // application's thread.
    return qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread();
}

}  // namespace

QString objProcess::otherWriteText(int upToSeconds)
{
    return QStringLiteral("กำลังรอให้งานอื่นบนฐานข้อมูลนี้เขียนข้อมูลเสร็จ\n(ไม่เกิน %1)...").arg(waitBound(upToSeconds));
}

WaitInProcessWindow::WaitInProcessWindow(objProcess* window, std::function<QString(int)> text)
    : window_(window), text_(std::move(text))
{
}

WaitInProcessWindow::~WaitInProcessWindow()
{
    // Ends a wait still open, so the cursor override is popped even if no one called waitEnded.
    waitEnded();
}

void WaitInProcessWindow::waitBegins(int upToSeconds)
{
    // A second begin is ignored, so the override cursor is pushed once and the one restore in
    // waitEnded balances it.
    if (waiting_ || !onWindowThread())
        return;
    waiting_ = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The QPointer becomes null once the window is deleted (it closes with WA_DeleteOnClose); then
    // only the cursor changes.
    if (window_)
        window_->showText(text_(upToSeconds));
    // Pumps events once so that the new text is painted before the wait blocks.
    stillWaiting();
}

void WaitInProcessWindow::stillWaiting()
{
    // The work runs on the window thread: the windows are painted meanwhile, and nothing
    // the user does is taken.
    if (onWindowThread())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitInProcessWindow::waitEnded()
{
    // Only a begin that took effect sets waiting_, so repeated calls and the destructor's call do
    // nothing.
    if (!waiting_)
        return;
    waiting_ = false;
    QGuiApplication::restoreOverrideCursor();
    if (window_)
        window_->showText(objProcess::workingText());
    stillWaiting();
}

// Members start in declaration order: window_ must exist before writeWaits_ takes it, and the
// notice is installed only after writeWaits_ is built.
ProcessWindowScope::ProcessWindowScope(QWidget* owner)
    : window_(new objProcess(owner)),
      writeWaits_(window_, &objProcess::otherWriteText),
      previous_(db::setSaveWaitNotice(&writeWaits_))
{
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->show();
    window_->raise();
    // Lets the window paint before the caller's work blocks the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ProcessWindowScope::~ProcessWindowScope()
{
    // The previous notice goes back first, so no new wait reaches writeWaits_. An open wait is
    // then ended while the window still exists, and close() deletes the window.
    db::setSaveWaitNotice(previous_);
    writeWaits_.waitEnded();
    window_->close();
}

PleaseWaitForOther::PleaseWaitForOther(objProcess* window, std::function<QString(int)> text)
    : WaitInProcessWindow(window, std::move(text)), previous_(setOtherWorkWaitNotice(this))
{
}

PleaseWaitForOther::~PleaseWaitForOther()
{
    // Ends the wait before restoring the previous notice. The base destructor's second waitEnded
    // then does nothing.
    waitEnded();
    setOtherWorkWaitNotice(previous_);
}

}  // namespace att::engine
