#pragma once
// The clock window: message line, status buttons, ID keypad, user panel with photo, time
// and date, and the two corner icons for the options and the window state.

#include "timeclock/ClockDisplay.h"
#include "shared/ui/GreyImageView.h"
#include "timeclock/ClockEnv.h"
#include "timeclock/ClockPanels.h"
#include "timeclock/PunchRecorder.h"

#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QShortcut;

namespace att::timeclock {

class ScanControl;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(ClockEnv& env, QWidget* parent = nullptr);
    ~frmMain() override;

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
    // Shows a message in green at once (the scanner's texts).
    void PrintTextMsg(const QString& message);
    // The scanner driver (identification, captures, lights).
    ScanControl* scanner() const { return scan_; }
    // The main-window texts, after a language change too.
    void ApplyTexts();

    // One tick of the clock timer (every 500 ms).
    void ClockTick();
    int promptCountdown() const { return countdown_; }
    // True when the options asked the clock to close.
    bool closeRequested() const { return flagCloseApp_; }
    bool restartRequested() const { return restart_; }
    // True once the window closed for that restart: the program starts itself again
    // (RestartClock) after the window is gone.
    bool restartOnClose() const { return restarting_; }
    // Opens the options behind the password (the options icon).
    void OpenOptions();

    // --- Window, layout, tray and hot keys (frmMainDisplay.cpp) ---
    // Shows the window as the options say: full screen or windowed.
    void ShowAtStart();
    // Hides the window when shown, else shows it (Ctrl+F4, the tray icon's double click).
    void ToggleHide();
    // Flips the corner icons and stores the choice (Ctrl+F10).
    void ToggleBtImg();
    // Applies the windowed flag: the window icon's picture and the window's state.
    void imgWindow_cmd();
    // The window icon: full screen that the options asked for needs the password to leave.
    void WindowIconClicked();
    // Shows the current message again and renews the caption.
    void RetryPrintMsg();
    // Lays the window out for its size: places, keypad, glass panels.
    void LayoutWindow();
    // One tick of the alarm timer (every second).
    void CheckAlarm();
    // A message of the tray icon: a double click toggles the window, the rest is ignored.
    void TrayActivated(QSystemTrayIcon::ActivationReason reason);
    // The tray icon; null where the desktop has no tray.
    QSystemTrayIcon* trayIcon() const { return tray_; }
    // The picture the tray icon shows (6, 7 or 8), also without a tray.
    int trayPicture() const { return trayPicture_; }
    const ClockWindowState& windowState() const { return state_; }

    MessageLine* picStatus;
    UserPanel* picUserInfo;
    KeypadPanel* lbKeyPad;
    shared::GreyImageView* FingerImg;
    GlassPanel* picDateTime;
    QLabel* lbTime;
    GlassPanel* picDate;
    QLabel* lbDate;
    QPushButton* btIN;
    QPushButton* btOUT;
    QLabel* imgMainBk;
    QLabel* imgOptions;
    QLabel* imgWindow;
    QTimer* tmrClock;
    QTimer* tmrAlarm;

signals:
    // Emitted when the options close with the close request set.
    void closeClock();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onIdChanged();
    void onRecord();
    void showWindowForResult();
    StatusCaptions captions() const;
    QString messageText(int number) const;
    void applyKeypadOption();
    // The prompt the options call for while the clock waits: "Put your finger on scaner"
    // with automatic scan, "Type your ID and verify fingerprint" with the keypad alone, an
    // empty message line with neither.
    void showFirstPrompt();
    // The scanner driver and its signals (frmMainScanner.cpp).
    void wireScanner();
    // The options closed with OK: the scanner's part (frmMainScanner.cpp).
    void scannerOptionsApplied(bool autoScanSwitchedOff);

    // Window, layout, tray and hot keys (frmMainDisplay.cpp).
    void setUpDisplay();
    void loadWallpaper();
    void ChangeIcon(int picture);
    void DelIcon();
    void hoverCornerIcon(QLabel* icon);
    ClockWindowState state_{false};
    AlarmCheck alarm_;
    QImage wallpaper_;
    QSystemTrayIcon* tray_ = nullptr;
    int trayPicture_ = 0;

    ClockEnv& env_;
    bool keyinout_ = false;        // the punch under way was made by typed ID alone
    ScanControl* scan_ = nullptr;
    int currentMessage_ = 0;
    int countdown_ = 0;
    bool flagCloseApp_ = false;
    bool restart_ = false;
    bool restarting_ = false;
    bool allowClose_ = false;
    QString systemLanguage_;
};

}  // namespace att::timeclock
