#pragma once
// The windows' form of the save wait notice (db::SaveWaitNotice). While a save waits for
// the save lock that another save on the database holds, or for rows that another client
// of the server keeps locked (on an SQLite file, for another program's write on the file),
// the program shows the wait
// cursor and says in Thai what it waits for and for how long at most: in the status bar
// of the active window when that is a main window with a status bar shown, otherwise in a
// small label at the foot of the active window (lblSaveWait). With no window active (a
// question's message box closed just before the save), in the modal window, else in the
// window that was active last and is still to be seen. Both are painted before the
// save starts to wait, and painted again as the wait goes on (what another window or a
// closed question's box uncovered meanwhile included), without running the event loop
// (nothing else of the program runs in the middle of a save); they are taken away when the
// wait ends, and the status bar shows its earlier message again. A save on another thread
// than the windows' shows nothing.
//
// The back-office programs have it installed by their start-up (shared/ui/Startup.h) for
// their whole run; another program installs it as InstalledSaveWaitNotice does.

#include "shared/db/LockedSave.h"

#include <QString>

#include <memory>

namespace att::shared {

class QtSaveWaitNotice : public db::SaveWaitNotice {
public:
    QtSaveWaitNotice();
    ~QtSaveWaitNotice() override;
    QtSaveWaitNotice(const QtSaveWaitNotice&) = delete;
    QtSaveWaitNotice& operator=(const QtSaveWaitNotice&) = delete;

    void waitBegins(int upToSeconds) override;
    void stillWaiting() override;
    void waitEnded() override;

    // What the window says while it waits at most `upToSeconds`.
    static QString waitingText(int upToSeconds);

private:
    void takeAway();
    // Paints the window that shows the wait, now.
    void paint();

    struct Shown;
    struct Activations;
    std::unique_ptr<Activations> activations_;  // made on the window thread only
    std::unique_ptr<Shown> shown_;  // what the wait under way shows; none between waits
    int waits_ = 0;                 // waits begun on the window thread and not ended
};

// A QtSaveWaitNotice that is the process's notice while this object lives (the one it
// replaced comes back after).
class InstalledSaveWaitNotice {
public:
    InstalledSaveWaitNotice() : scope_(notice_) {}
    const QtSaveWaitNotice& notice() const { return notice_; }

private:
    QtSaveWaitNotice notice_;
    db::SaveWaitNoticeScope scope_;
};

}  // namespace att::shared
