#pragma once
// The password dialog before the options (options mode) and before leaving full screen
// (window mode), with its 20-second countdown.

#include "timeclock/ClockEnv.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace att::timeclock {

// What happened in the options window.
struct OptionsOutcome {
    bool accepted = false;         // closed with OK
    bool closeRequested = false;   // "Close": the clock ends
    bool autoScanChanged = false;  // the clock ends at its next activation
};

class frmPassword : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Options, Window };
    frmPassword(ClockEnv& env, Mode mode, QWidget* parent = nullptr);

    // Window mode: true when the right password was confirmed.
    bool accepted() const { return accepted_; }
    // Options mode: set once the options window has been shown.
    const std::optional<OptionsOutcome>& optionsResult() const { return outcome_; }
    int countdown() const { return countdown_; }
    // One tick of the countdown (every second).
    void tick();

    QLineEdit* txtPwd;
    QLabel* lbCount;
    QPushButton* cmdBack;
    QPushButton* cmdConfirm;

private:
    void confirm();

    ClockEnv& env_;
    Mode mode_;
    int countdown_ = 20;
    bool accepted_ = false;
    std::optional<OptionsOutcome> outcome_;
    QTimer* timer_;
};

// The change-password dialog of the options window.
class frmChgPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmChgPassword(ClockEnv& env, QWidget* parent = nullptr);
    QLineEdit* txtNew;
    QLineEdit* txtConfirm;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void ok();
    ClockEnv& env_;
};

}  // namespace att::timeclock
