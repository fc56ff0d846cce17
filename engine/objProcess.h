#pragma once
// The please-wait window of long work on the window thread: caption "กรุณารอสักครู่",
// one line "ระบบกำลังทำการประมวลผล...", kept above the other windows, not modal, no
// progress shown. Its users show it when the work starts and close it when it ends; while
// the work waits for another's work on the database, it says so in that one line, in place
// of its own (a write that waits for another's write while the window shows, and
// PleaseWaitForOther).

#include "engine/RunLock.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace att::engine {

class objProcess : public QWidget {
    Q_OBJECT
public:
    explicit objProcess(QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

    // The window's own line.
    static QString workingText();
    // What it says while a write of the work waits, at most `upToSeconds`, for another's
    // write on the database (another program's on an SQLite file, a save on a server).
    static QString otherWriteText(int upToSeconds);
    // Shows `text` (lines split by '\n') in place of the line, the font made smaller and
    // the window taller until every line fits; workingText() puts the window back.
    void showText(const QString& text);

private:
    QLabel* label_;
};

// "N วินาที", or "N นาที" for whole minutes from two up: how long a wait lasts at most.
QString waitBound(int seconds);

// A wait told in a please-wait window: while it lasts the window's line says `text` of the
// longest wait, and the program shows the wait cursor; the window's own line and the
// cursor come back when it ends (at the latest when this object goes). Told on another
// thread than the windows', it shows nothing.
class WaitInProcessWindow : public db::SaveWaitNotice {
public:
    WaitInProcessWindow(objProcess* window, std::function<QString(int upToSeconds)> text);
    ~WaitInProcessWindow() override;
    WaitInProcessWindow(const WaitInProcessWindow&) = delete;
    WaitInProcessWindow& operator=(const WaitInProcessWindow&) = delete;

    void waitBegins(int upToSeconds) override;
    void stillWaiting() override;
    void waitEnded() override;

private:
    QPointer<objProcess> window_;
    std::function<QString(int)> text_;
    bool waiting_ = false;
};

// Shows an objProcess for the lifetime of this object (it closes even when the work
// throws), letting it paint before the work begins. Meanwhile it is the process's save
// wait notice (db::SaveWaitNotice): a write of the work that waits for another's write is
// told in the window's own line (objProcess::otherWriteText), never in a second text over
// it; the notice it replaced is the process's again when the object goes.
class ProcessWindowScope {
public:
    explicit ProcessWindowScope(QWidget* owner = nullptr);
    ~ProcessWindowScope();
    ProcessWindowScope(const ProcessWindowScope&) = delete;
    ProcessWindowScope& operator=(const ProcessWindowScope&) = delete;
    objProcess* window() const { return window_; }

private:
    objProcess* window_;
    WaitInProcessWindow writeWaits_;
    db::SaveWaitNotice* previous_;
};

// While the work behind a please-wait window waits for another's work on the database to
// end (OtherWorkWaitNotice), the window says so, with `text` of the longest wait (see
// WaitInProcessWindow). The process's notice for the lifetime of this object.
class PleaseWaitForOther : public WaitInProcessWindow {
public:
    PleaseWaitForOther(objProcess* window, std::function<QString(int upToSeconds)> text);
    ~PleaseWaitForOther() override;
    PleaseWaitForOther(const PleaseWaitForOther&) = delete;
    PleaseWaitForOther& operator=(const PleaseWaitForOther&) = delete;

private:
    OtherWorkWaitNotice* previous_;
};

}  // namespace att::engine
