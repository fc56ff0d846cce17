#pragma once
// One pass of the updater: the check of the clock's file, master data, templates, punch
// upload and the picture folder, then the balloon, the final message (closed by itself
// after the final wait) and the stop of the time clock. A failing step ends the pass
// through the error handler.

#include "updater/ServerSettings.h"
#include "updater/UpdateErrors.h"
#include "updater/UpdaterTexts.h"

#include <QMap>
#include <QObject>

#include <functional>
#include <optional>

namespace att::updater {

// The window side of the run beyond the tray and the programs.
class UpdateRunHost : public UpdaterHost {
public:
    // Takes the one-instance lock; false when another updater runs.
    virtual bool acquireInstance() = 0;
    // Closes the final message when nobody answered it in time.
    virtual void dismissFinalMessage() = 0;
};

struct UpdateRunSettings {
    QString programPath;         // this program's file, for UpdateEXE
    int finalWaitMs = 30000;     // how long the final message waits for an answer
    // The updater's language table for a language name; nullopt when it has none.
    std::function<std::optional<QMap<int, QString>>(const QString& language)> loadLanguage;
    // The name of the system's user language ("Use Window format").
    std::function<QString()> systemLanguage;
};

enum class RunEnd {
    SecondInstance,  // another updater runs: nothing was written
    Completed,       // every step ran; the clock was stopped
    Failed,          // a step failed: its message was shown, the clock keeps running
    ImagesFailed,    // the picture step ended the run with its message
};

class UpdateRun : public QObject {
    Q_OBJECT
public:
    UpdateRun(UpdateRunHost& host, UpdateRunSettings settings);
    RunEnd run();
    const RunFlags& flags() const { return flags_; }
    const UpdaterTexts& texts() const { return texts_; }
    // True when the final message was closed by the final wait.
    bool finalMessageTimedOut() const { return timedOut_; }

private:
    void loadTexts();
    void finish();

    UpdateRunHost& host_;
    UpdateRunSettings settings_;
    UpdaterTexts texts_;
    RunFlags flags_;
    int unsentPunches_ = 0;  // clock punches kept back: no run could read their day
    bool timedOut_ = false;
};

}  // namespace att::updater
