/*
 * Wraps the engine runs for a window. runInWindow refuses a new run while one is under way,
 * disables the calling window and shows the wait window during the run, then turns the result into
 * at most one message box in Thai. The underWay flag, set and cleared by the UnderWay guard, is
 * the state the entry points share. ProcessMultiPeriod, ProcessOnePeriodOT and ProcessTwoPeriods
 * each pass their engine call to runInWindow as a lambda that receives the progress callback.
 */
#include "engine/RunCommand.h"

#include "engine/OnePeriod.h"
#include "engine/TwoPeriod.h"
#include "engine/objProcess.h"
#include "platform/Prompt.h"
#include "shared/db/FailureText.h"
#include "shared/db/LockedSave.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace att::engine {

namespace {

const QString kNotice = QStringLiteral("แจ้งเตือน");
const QString kError = QStringLiteral("ผิดพลาด");

// UnderWay's destructor clears this even when the run throws, so an exception does not leave later
// runs refused.
bool underWay = false;

// Disables a window for the lifetime of this object and then gives it back its state.
class DisabledWindow {
public:
    // wasEnabled_ is read before disabling, so a window that was already disabled stays disabled
    // afterwards.
    explicit DisabledWindow(QWidget* window) : window_(window), wasEnabled_(window && window->isEnabled())
    {
        if (window_)
            window_->setEnabled(false);
    }
    ~DisabledWindow()
    {
        if (window_)
            window_->setEnabled(wasEnabled_);
    }
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;

private:
    // A QPointer becomes null if the window is deleted during the run, so the destructor does not
    // touch a destroyed widget.
    QPointer<QWidget> window_;
    bool wasEnabled_;
};

class UnderWay {
public:
    // runInWindow creates this only after checking the flag.
    UnderWay() { underWay = true; }
    ~UnderWay() { underWay = false; }
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;
};

}  // namespace

bool runUnderWay()
{
    return underWay;
}

QString runRefusedMessage()
{
    return QStringLiteral("การประมวลผลครั้งก่อนยังไม่เสร็จ กรุณารอสักครู่");
}

QString otherRunWaitText(int upToSeconds)
{
    return QStringLiteral("กำลังรอให้การประมวลผลอื่นบนฐานข้อมูลนี้เสร็จ\n(ไม่เกิน %1)...").arg(waitBound(upToSeconds));
}

QString runFailedMessage(const RunResult& result)
{
    return (QStringList{QStringLiteral("การประมวลผลหยุดลงเพราะเกิดข้อผิดพลาด")} + runFailureAccount(result) +
            QStringList{result.failure})
        .join(QLatin1Char('\n'));
}

QString daysSkippedMessage(const RunResult& result)
{
    // At most twenty skipped days are listed. For example, 25 skipped days give twenty lines
    // followed by "...".
    constexpr int kShown = 20;
    QString text = QStringLiteral("ไม่ได้ประมวลผล %1 วัน เพราะอ่านเวลาไม่ได้ ข้อมูลของวันเหล่านี้ยังเป็นข้อมูลเดิม")
                       .arg(result.daysSkipped);
    for (qsizetype i = 0; i < result.skipped.size() && i < kShown; ++i)
        text += QLatin1Char('\n') + result.skipped[i];
    if (result.skipped.size() > kShown)
        text += QStringLiteral("\n...");
    return text;
}

namespace {

// The failure of a run as a window tells it in Thai: a lock that another's work on the same
// rows held past the wait, a deadlock with it, a lost connection, else the database's
// refusal with its own text on a last line (db::failureReason). What the run stored and
// undid is told before it (runFailureAccount).
QString toldFailure(const db::Connection& conn, const RunResult& result)
{
    // Only a failure whose text ends with the database's own error text is reworded. A failure
    // built another way, or one without an error, is shown as it stands.
    if (!result.error || !result.failure.endsWith(result.error->text()))
        return result.failure;
    QString reason;
    if (db::lockWaitRanOut(conn, *result.error))
        reason = QStringLiteral("ข้อมูลที่จะบันทึกถูกงานอื่นบนฐานข้อมูล เช่น การบันทึกจากหน้าต่างอื่นหรือโปรแกรมอื่น "
                                "ล็อกไว้นานเกินเวลาที่รอได้ กรุณาประมวลผลอีกครั้งเมื่องานนั้นเสร็จแล้ว");
    else if (db::endedByDeadlock(conn, *result.error))
        reason = QStringLiteral("ฐานข้อมูลยกเลิกงานนี้ เพราะมีงานอื่น เช่น การบันทึกจากหน้าต่างอื่น "
                                "เขียนข้อมูลเดียวกันอยู่ในเวลาเดียวกัน กรุณาประมวลผลอีกครั้ง");
    else
        reason = db::failureReason(conn, *result.error);
    // chopped removes exactly the database text from the end, keeping the run's account before it,
    // and the Thai reason takes its place.
    return result.failure.chopped(result.error->text().size()) + reason;
}

RunResult runInWindow(db::Connection& conn, QWidget* window, const std::function<RunResult(const RunProgress&)>& run)
{
    // The flag is checked before anything is disabled, so a refused click leaves the window as it
    // was.
    if (underWay) {
        RunResult refused;
        refused.ok = false;
        refused.failure = runRefusedMessage();
        platform::message(kNotice, refused.failure, platform::Icon::Information);
        return refused;
    }
    RunResult result;
    {
        UnderWay guard;
        DisabledWindow disabled(window);
        ProcessWindowScope wait(window);
        const PleaseWaitForOther otherRun(wait.window(), otherRunWaitText);
        // The callback ignores its counts and only processes events, so the windows can repaint
        // during the run.
        result = run([](int, int) { QApplication::processEvents(); });
    }
    // Classifying the error needs the connection, so this runs after the run has returned.
    result.failure = toldFailure(conn, result);
    // The first matching case picks the box. A missing time-window setup or another run on the
    // database gives a notice, any other failure an error, and a successful run with skipped days
    // a warning; a run with none of these shows nothing.
    if (result.noTimeWindows || result.otherRun)
        platform::message(kNotice, result.failure, platform::Icon::Information);
    else if (!result.ok)
        platform::message(kError, runFailedMessage(result), platform::Icon::Critical);
    else if (result.daysSkipped > 0)
        platform::message(kNotice, daysSkippedMessage(result), platform::Icon::Warning);
    return result;
}

}  // namespace

RunResult ProcessMultiPeriod(db::Connection& conn, QWidget* window, const Selection& selection,
                             const QDate& first, const QDate& last)
{
    return runInWindow(conn, window, [&](const RunProgress& progress) {
        return runMultiPeriod(conn, selection, first, last, systemCalendar(), progress);
    });
}

RunResult ProcessOnePeriodOT(db::Connection& conn, QWidget* window, const Selection& selection, const QDate& first,
                             const QDate& last)
{
    return runInWindow(conn, window, [&](const RunProgress& progress) {
        // This calls the overload that takes progress and no window, so it is not a recursive
        // call.
        return ProcessOnePeriodOT(conn, selection, first, last, progress);
    });
}

RunResult ProcessTwoPeriods(db::Connection& conn, QWidget* window, const Selection& selection, const QDate& first,
                            const QDate& last)
{
    return runInWindow(conn, window, [&](const RunProgress& progress) {
        return ProcessTwoPeriods(conn, selection, first, last, progress);
    });
}

RunResult ProcessMultiPeriod(db::Connection& conn, QWidget* window)
{
    // The selection and range come from the handed-over globals gSelection and gPeriod.
    return ProcessMultiPeriod(conn, window, selectionFromHandOver(gSelection), gPeriod.dStart, gPeriod.dStop);
}

}  // namespace att::engine
