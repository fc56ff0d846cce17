#pragma once
// The clock window: message line, status buttons, ID keypad, user panel with photo, time
// and date, and the two corner icons for the options and the window state.

#include "timeclock/ClockEnv.h"
#include "timeclock/ClockPanels.h"
#include "timeclock/PunchRecorder.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace att::timeclock {

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(ClockEnv& env, QWidget* parent = nullptr);

    // Records or refuses the punch of `humanId` and shows the result.
    void LiveScanAndVerify(const QString& humanId);

    // Display states; an empty message gives the state's own text.
    void StateIdenSuccess(const QString& message = {});
    void StateIdenSuccess1();
    void StateIdenFail(const QString& message = {});
    void StateSearching(const QString& message = {});
    void StatePrompt(const QString& message = {});
    // Shows a numbered message (1..8) in green and keeps its number.
    void PrintMessage(int number);
    // The main-window texts, after a language change too.
    void ApplyTexts();

    // One tick of the clock timer (every 500 ms).
    void ClockTick();
    int promptCountdown() const { return countdown_; }
    // True when the options asked the clock to close.
    bool closeRequested() const { return flagCloseApp_; }
    bool restartRequested() const { return restart_; }
    // Opens the options behind the password (the options icon).
    void OpenOptions();

    MessageLine* picStatus;
    UserPanel* picUserInfo;
    KeypadPanel* lbKeyPad;
    QLabel* FingerImg;
    QLabel* picDateTime;
    QLabel* lbTime;
    QLabel* lbDate;
    QPushButton* btIN;
    QPushButton* btOUT;
    QLabel* imgOptions;
    QLabel* imgWindow;
    QTimer* tmrClock;

signals:
    // Emitted when the options close with the close request set.
    void closeClock();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onIdChanged();
    void onRecord();
    void showWindowForResult();
    StatusCaptions captions() const;
    QString messageText(int number) const;
    void applyKeypadOption();

    ClockEnv& env_;
    bool keyinout_ = false;        // the punch under way was made by typed ID alone
    bool typedEmployee_ = false;   // the next capture is matched against the typed employee
    int currentMessage_ = 0;
    int countdown_ = 0;
    bool flagCloseApp_ = false;
    bool restart_ = false;
    bool allowClose_ = false;
    QString systemLanguage_;
};

}  // namespace att::timeclock
