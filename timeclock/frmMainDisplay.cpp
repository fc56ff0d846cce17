// The clock window's frame: layout and glass panels, window states, corner icons, tray
// icon, hot keys and the alarm. The punch road is in frmMain.cpp.

#include "platform/Clock.h"
#include "platform/OpenFiles.h"
#include "platform/Sound.h"
#include "timeclock/ClockLayout.h"
#include "timeclock/ClockPictures.h"
#include "timeclock/frmMain.h"
#include "timeclock/frmPassword.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>

namespace att::timeclock {

namespace {
// The controls' sizes and the places the layout keeps.
const QRect kFingerImg(8, 8, 110, 170);
// Starting sizes only. LayoutWindow reads the widgets' sizes back and passes them to
// ArrangeMainWindow, so these values are the first layout's input.
constexpr int kStatusHeight = 90;
constexpr int kMessageHeight = 60;
constexpr QSize kKeypadFrame(200, 296);
constexpr QSize kIdBox(184, 44);
constexpr QSize kKeypadButton(56, 48);
constexpr QSize kTimePanel(200, 64);
constexpr int kDateLeft = 216;
constexpr QSize kStateButton(96, 48);
constexpr int kStateButtonsTop = 130;
constexpr int kStateButtonsGap = 104;  // from IN's left to OUT's left
constexpr QSize kCornerIcon(32, 32);
constexpr QPoint kPhoto(12, 12);
constexpr int kUserIdHeight = 28;
constexpr int kNameTop = 12;
constexpr int kLabelHeight = 36;
constexpr int kDarken = -80;

const QString kHoverBorder = QStringLiteral("border: 1px solid white;");
}  // namespace

void frmMain::setUpDisplay()
{
    // Set before the window icon below is drawn, since its picture comes from state_.windowIcon().
    state_ = ClockWindowState(env_.options.fullscreen);
    setMinimumSize(kMinimumClockSize);
    imgMainBk->lower();
    imgMainBk->setScaledContents(false);

    // The places the first layout starts from.
    FingerImg->setGeometry(kFingerImg);
    picStatus->resize(width(), kStatusHeight);
    // The message label takes the panel's full width and 60 of its 90 pixels of height.
    picStatus->label()->resize(width(), kMessageHeight);
    lbKeyPad->resize(kKeypadFrame);
    picDateTime->setGeometry(QRect(QPoint(8, 0), kTimePanel));
    // The date panel is 100 wide at x 216. The time panel ends at 8 + 200 = 208, which leaves an 8
    // pixel gap.
    picDate->setGeometry(kDateLeft, 0, 100, kTimePanel.height());
    btIN->setGeometry(QRect(QPoint(0, kStateButtonsTop), kStateButton));
    // OUT sits at x 104 and IN is 96 wide, which leaves an 8 pixel gap.
    btOUT->setGeometry(QRect(QPoint(kStateButtonsGap, kStateButtonsTop), kStateButton));
    picUserInfo->imgUser->move(kPhoto);
    picUserInfo->lbUserID->resize(100, kUserIdHeight);
    picUserInfo->lbName->move(0, kNameTop);
    for (QLabel* l : {picUserInfo->lbPosName, picUserInfo->lbDepName, picUserInfo->lbStat})
        l->resize(100, kLabelHeight);

    // The picture is 28 pixels inside a centred 32 pixel label, which leaves room for the 1 pixel
    // hover border.
    imgOptions->setPixmap(optionsPicture(kCornerIcon.width() - 4));
    for (QLabel* l : {imgOptions, imgWindow}) {
        l->resize(kCornerIcon);
        l->setAlignment(Qt::AlignCenter);
        // Routes hover and clicks on the icons to frmMain::eventFilter.
        l->installEventFilter(this);
        l->setVisible(!cornerIconsHidden());
    }
    imgWindow->setPixmap(clockPicture(state_.windowIcon(), kCornerIcon.width() - 4));

    loadWallpaper();

    // Without a tray, tray_ stays null, and ChangeIcon and DelIcon then only record or skip.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(this);
        tray_->setObjectName(QStringLiteral("frmtray"));
        tray_->setToolTip(env_.productName() + QLatin1Char(' ') + QLatin1String(kProductVersion));
        connect(tray_, &QSystemTrayIcon::activated, this, &frmMain::TrayActivated);
    }
    // The icon is set before the tray icon is shown.
    ChangeIcon(PicTrayWaiting);
    if (tray_)
        tray_->show();

    // Hot keys, while a window of the clock has the focus: F4 is taken and does nothing.
    auto hotKey = [this](const QKeySequence& keys, const char* name, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setObjectName(QString::fromLatin1(name));
        // ApplicationShortcut fires while any window of the application has the focus.
        s->setContext(Qt::ApplicationShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    hotKey(QKeySequence(Qt::Key_F4), "hotKey1", [] {});
    hotKey(QKeySequence(Qt::CTRL | Qt::Key_F4), "hotKey2", [this] { ToggleHide(); });
    hotKey(QKeySequence(Qt::CTRL | Qt::Key_F10), "hotKey3", [this] { ToggleBtImg(); });
}

frmMain::~frmMain()
{
    DelIcon();
}

void frmMain::loadWallpaper()
{
    QImage picture;
    const QString file = env_.options.txtWallpaper;
    // A file the clock holds open (its local database) is no picture: reading it here
    // would release the database's locks.
    if (!file.isEmpty() && QFileInfo(file).isFile() && !platform::isOpenInThisProcess(file))
        picture.load(file);
    // The default picture is used only when nothing loaded and no wallpaper was loaded before, so
    // a bad file keeps the previous wallpaper.
    if (picture.isNull() && wallpaper_.isNull())
        picture = defaultWallpaper(QSize(1024, 768));
    if (!picture.isNull())
        wallpaper_ = picture;
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A minimized window is not laid out.
    if (isMinimized())
        return;
    // Full screen takes the screen's size, whatever it is.
    const QSize wanted = isFullScreen() ? size() : clockWindowSize(size());
    // A windowed size that clockWindowSize changes is resized and not laid out here; the resulting
    // resizeEvent lays it out.
    if (wanted != size()) {
        resize(wanted);  // laid out on the resize that follows
        return;
    }
    LayoutWindow();
}

void frmMain::LayoutWindow()
{
    const QSize client = size();
    const QImage background =
        wallpaper_.scaled(client, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    imgMainBk->setGeometry(rect());
    imgMainBk->setPixmap(QPixmap::fromImage(background));

    ClockControls c;
    c.fingerImg = FingerImg->geometry();
    c.status = picStatus->size();
    c.messageHeight = picStatus->label()->height();
    c.keypad = lbKeyPad->size();
    c.time = picDateTime->geometry();
    c.date = picDate->geometry();
    c.btIN = btIN->geometry();
    c.btOUT = btOUT->geometry();
    c.windowIcon = imgWindow->size();
    c.keypadShown = env_.options.keyPad;
    UserPanel* u = picUserInfo;
    c.photo = u->imgUser->pos();
    c.userIdHeight = u->lbUserID->height();
    c.nameTop = u->lbName->y();
    c.labelHeight = u->lbPosName->height();
    // The arrangement is computed from the client size and the controls' current sizes, then
    // applied field by field.
    const ClockPlaces p = ArrangeMainWindow(client, c);

    picStatus->setGeometry(p.status);
    picStatus->label()->setGeometry(p.msgDisplay);
    lbKeyPad->place(PlaceKeypad(p.keypadFrame.topLeft(), lbKeyPad->size(), kIdBox, kKeypadButton));
    picDateTime->setGeometry(p.time);
    lbTime->setGeometry(picDateTime->rect());
    picDate->setGeometry(p.date);
    lbDate->setGeometry(picDate->rect());
    btIN->setGeometry(p.btIN);
    btOUT->setGeometry(p.btOUT);
    u->setGeometry(p.userPanel);
    u->imgUser->setGeometry(p.imgUser);
    u->lbUserID->setGeometry(p.lbUserID);
    QFont nameFont = u->lbName->font();
    // At least 1, since a point size must be positive.
    nameFont.setPointSize(std::max(1, p.nameFontSize));
    u->lbName->setFont(nameFont);
    u->lbName->setGeometry(p.lbName);
    u->lbPosName->setGeometry(p.lbPosName);
    u->lbDepName->setGeometry(p.lbDepName);
    u->lbStat->setGeometry(p.lbStat);
    imgWindow->setGeometry(p.imgWindow);
    imgOptions->setGeometry(p.imgOptions);
    // Reapplies the keypad's visibility and ID length after placing it.
    applyKeypadOption();

    // The glass: each panel shows the darkened background under it.
    picDateTime->setBackdrop(PanelCopy(background, p.time));
    picStatus->setBackdrop(PanelCopy(background, p.status));
    picDate->setBackdrop(PanelCopy(background, p.date));
    picUserInfo->setBackdrop(PanelCopy(background, p.userPanel));
    update();
}

void frmMain::ShowAtStart()
{
    imgWindow_cmd();
}

void frmMain::imgWindow_cmd()
{
    imgWindow->setPixmap(clockPicture(state_.windowIcon(), kCornerIcon.width() - 4));
    if (state_.windowed())
        showNormal();
    else
        showFullScreen();
}

void frmMain::WindowIconClicked()
{
    // The password dialog runs only when toggleWindowed calls this callback, and its acceptance
    // decides whether the flip happens.
    const bool flipped = state_.toggleWindowed(env_.options.fullscreen, [this] {
        frmPassword pwd(env_, frmPassword::Mode::Window, this);
        pwd.exec();
        return pwd.accepted();
    });
    if (flipped)
        imgWindow_cmd();
}

void frmMain::ToggleHide()
{
    // A false return means there is nothing to change.
    if (!state_.toggleShown(tray_ != nullptr))
        return;
    if (state_.shown()) {
        show();
        raise();
        activateWindow();
    } else {
        hide();
    }
}

void frmMain::ToggleBtImg()
{
    // toggleCornerIcons gets the current visibility and returns the new one, which is applied to
    // both icons.
    const bool shown = toggleCornerIcons(!imgOptions->isHidden());
    imgOptions->setVisible(shown);
    imgWindow->setVisible(shown);
}

void frmMain::RetryPrintMsg()
{
    // Only numbered messages are redrawn; a text message, kept as MsgNone, is not.
    if (currentMessage_ >= 1 && currentMessage_ <= 8)
        PrintMessage(currentMessage_);
    setWindowTitle(env_.productName() + QStringLiteral("  ") + QLatin1String(kProductVersion));
    // A window that should be full screen but is visible and not full screen is returned to full
    // screen.
    if (!state_.windowed() && isVisible() && !isFullScreen())
        showFullScreen();
    update();
}

void frmMain::hoverCornerIcon(QLabel* icon)
{
    imgOptions->setStyleSheet(icon == imgOptions ? kHoverBorder : QString());
    imgWindow->setStyleSheet(icon == imgWindow ? kHoverBorder : QString());
}

void frmMain::CheckAlarm()
{
    // Stopped around the check so the next check starts a second after the sound call returns.
    tmrAlarm->stop();
    // Sound plays only when the alarm is due and a sound file is set.
    if (alarm_.due(platform::now(), env_.options.timeClock) && !env_.options.txtClock.isEmpty())
        platform::playSound(env_.options.txtClock);
    tmrAlarm->start();
}

void frmMain::TrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        ToggleHide();
}

void frmMain::ChangeIcon(int picture)
{
    // Recorded even without a tray so trayPicture() still reports it.
    trayPicture_ = picture;
    if (tray_)
        tray_->setIcon(QIcon(clockPicture(picture)));
}

void frmMain::DelIcon()
{
    if (tray_)
        tray_->hide();
}

}  // namespace att::timeclock
