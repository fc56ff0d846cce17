/*
 * Declares the options dialog, built over the shared clock environment it edits in place. Its
 * widgets are public members so other code can reach the controls directly. The owner runs the
 * dialog and then reads outcome() to learn whether OK or Close ended it and whether auto scan
 * flipped. Filling, date handling and program starts stay private and are wired up in the
 * constructor.
 */
#pragma once
// The options window: five tabs over the clock's settings, reached through the password.

#include "timeclock/ClockEnv.h"
#include "timeclock/frmPassword.h"

#include <QDialog>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;

namespace att::timeclock {

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(ClockEnv& env, QWidget* parent = nullptr);
    OptionsOutcome outcome() const { return outcome_; }

    // OK: the controls into the options, saved, and what follows from a change.
    void ApplyOptions();

    QTabWidget* tabOptions;
    // Program
    QRadioButton* optWinFormat;
    QRadioButton* optCustom;
    QComboBox* cboLanguage;
    QLineEdit* txtTerminalID;
    QCheckBox* chkFullscreen;
    QPushButton* cmdPellisar;
    QPushButton* cmdClose;
    // Fingerprint
    QCheckBox* chkAutoScan;
    QCheckBox* chkKeyPad;
    QCheckBox* chkCardScan;
    QSpinBox* txtLevelFP;
    QSpinBox* txtDigitNum;
    QLineEdit* txtTmrDelay;
    QLineEdit* txtTmrStatePrompt;
    QLineEdit* txtTmrAutoScan;
    QLineEdit* txtTmrLiveCap;
    // Config
    QLineEdit* txtWallpaper;
    QLineEdit* txtFpIden;
    QLineEdit* txtFpIdenFail;
    QLineEdit* txtFpSearch;
    QLineEdit* txtFpFake;
    QLineEdit* txtClock;
    QLineEdit* txtUserImgPath;
    QCheckBox* chkStampStat;
    QLineEdit* txtStampStat;
    QTimeEdit* dtpAlarm;
    QPushButton* cmdDBConfig;
    QPushButton* cmdPassword;
    // DateTime
    QCalendarWidget* calDate;
    QTimeEdit* dtpTime;
    QLabel* lbMonthYear;
    QLabel* lbSelDate;
    QPushButton* cmdEdit;
    // About
    QLabel* lbProduct;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void fill();
    void editDateTime();
    void showSelectedDate();
    void startPellisar();
    void startDbConfig();

    // The shared options and texts, edited in place; the environment must outlive the dialog.
    ClockEnv& env_;
    // Auto-scan value as loaded when the dialog opened.
    bool oldAutoScan_ = false;
    // Stays at its defaults when the dialog is cancelled.
    OptionsOutcome outcome_;
};

}  // namespace att::timeclock
