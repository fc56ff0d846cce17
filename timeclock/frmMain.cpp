/*
 * Runs the clock window's punch path. The constructor builds the widgets, links the IN/OUT buttons
 * and the keypad, wires the scanner, and starts a 500 ms clock timer and a one-second alarm timer.
 * A typed ID goes through onRecord, which looks up the employee and then either records the punch
 * at once through LiveScanAndVerify or hands the ID to the scanner. LiveScanAndVerify records the
 * punch with recordPunch and routes the result's kind to one of the State* display methods.
 * currentMessage_ keeps the numbered message on show so it can be redrawn after a language change,
 * and countdown_, counted down by ClockTick, returns the window to its waiting prompt after a
 * result.
 */
#include "timeclock/frmMain.h"

#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/Sound.h"
#include "shared/app/ModPicture.h"
#include "shared/app/modRegistry.h"
#include "shared/ui/GreyImageView.h"
#include "timeclock/ClockPlaceholder.h"
#include "timeclock/frmOptions.h"
#include "timeclock/frmPassword.h"
#include "timeclock/ScanControl.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace att::timeclock {

namespace {
// White is the idle or prompt line, green is success and numbered messages, yellow is searching
// and a duplicate punch, and red is failure.
const QColor kWhite(Qt::white);
const QColor kGreen(0, 200, 0);
const QColor kYellow(255, 220, 0);
const QColor kRed(230, 0, 0);
}  // namespace

frmMain::frmMain(ClockEnv& env, QWidget* parent) : QWidget(parent), env_(env)
{
    setObjectName(QStringLiteral("frmMain"));
    imgMainBk = new QLabel(this);
    imgMainBk->setObjectName(QStringLiteral("imgMainBk"));

    FingerImg = new shared::GreyImageView(this);
    FingerImg->setObjectName(QStringLiteral("FingerImg"));
    FingerImg->setFixedSize(110, 170);
    picStatus = new MessageLine(this);
    picUserInfo = new UserPanel(this);
    lbKeyPad = new KeypadPanel(this);
    picDateTime = new GlassPanel(this, "picDateTime");
    lbTime = makeLabel(picDateTime, "lbTime", 28);
    picDate = new GlassPanel(this, "picDate");
    lbDate = makeLabel(picDate, "lbDate", 16);
    for (QLabel* l : {lbTime, lbDate})
        l->setAlignment(Qt::AlignCenter);
    btIN = new QPushButton(this);
    btIN->setObjectName(QStringLiteral("btIN"));
    btOUT = new QPushButton(this);
    btOUT->setObjectName(QStringLiteral("btOUT"));
    // Checkable so the chosen direction stays pressed until the punch uses it; NoFocus so a click
    // does not take focus from the other controls.
    for (QPushButton* b : {btIN, btOUT}) {
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // Together with the handler below, this keeps IN and OUT exclusive while still allowing
    // neither to be checked: checking one unchecks the other, and unchecking does nothing. For
    // example, with IN checked a click on OUT leaves only OUT checked.
    connect(btIN, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            btOUT->setChecked(false);
    });
    connect(btOUT, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            btIN->setChecked(false);
    });
    imgOptions = new QLabel(this);
    imgOptions->setObjectName(QStringLiteral("imgOptions"));
    imgWindow = new QLabel(this);
    imgWindow->setObjectName(QStringLiteral("imgWindow"));
    // Runs after every widget above exists, because it sizes and places them and installs the
    // event filter on the corner icons.
    setUpDisplay();

    connect(lbKeyPad->txtUserID, &QLineEdit::textChanged, this, &frmMain::onIdChanged);
    connect(lbKeyPad, &KeypadPanel::recordPressed, this, &frmMain::onRecord);
    // Each digit button appends its digit to the ID box. QLineEdit cuts the text to the max length
    // set in applyKeypadOption, and textChanged then runs onIdChanged.
    for (int d = 0; d < 10; ++d)
        connect(lbKeyPad->digit[d], &QPushButton::clicked, this,
                [this, d] { lbKeyPad->txtUserID->setText(lbKeyPad->txtUserID->text() + QString::number(d)); });
    connect(lbKeyPad->btnC, &QPushButton::clicked, this, [this] {
        lbKeyPad->txtUserID->clear();
        // Resets the red colour that onRecord sets when an ID is submitted.
        lbKeyPad->txtUserID->setStyleSheet(QStringLiteral("color: black;"));
    });

    applyKeypadOption();
    ApplyTexts();
    setWindowTitle(env_.productName() + QLatin1Char(' ') + QLatin1String(kProductVersion));
    picUserInfo->hide();
    // scan_ starts null, and ClockTick and onRecord dereference it, so the scanner is wired before
    // the first tick below.
    wireScanner();
    StatePrompt();
    showFirstPrompt();
    // Recorded now so the first ClockTick sees no language change. OpenOptions clears this value
    // to force the texts to be applied again.
    systemLanguage_ = shared::desktopLanguageName();

    tmrClock = new QTimer(this);
    tmrClock->setInterval(500);
    connect(tmrClock, &QTimer::timeout, this, &frmMain::ClockTick);
    // Ticked once before start so the time and date appear at once instead of 500 ms later.
    ClockTick();
    tmrClock->start();
    tmrAlarm = new QTimer(this);
    tmrAlarm->setInterval(1000);
    connect(tmrAlarm, &QTimer::timeout, this, &frmMain::CheckAlarm);
    tmrAlarm->start();
}

void frmMain::showFirstPrompt()
{
    // Automatic scan takes precedence over the keypad when both are on.
    if (env_.options.autoScan)
        PrintMessage(MsgPutFinger);
    else if (env_.options.keyPad)
        PrintMessage(MsgTypeIdVerify);
    else
        picStatus->show(QString(), kWhite);
}

void frmMain::applyKeypadOption()
{
    lbKeyPad->setVisible(env_.options.keyPad);
    // A digitNum of 0 or less still allows one character.
    lbKeyPad->txtUserID->setMaxLength(std::max<int>(1, env_.options.digitNum));
}

StatusCaptions frmMain::captions() const
{
    // These are the same text entries the IN/OUT buttons show in ApplyTexts.
    return {env_.texts(351), env_.texts(352)};
}

QString frmMain::messageText(int number) const
{
    // Numbers outside 1..8 give an empty text, so MsgNone or 0 shows a blank line.
    return number >= 1 && number <= 8 ? env_.texts(messageEntry(number)) : QString();
}

void frmMain::ApplyTexts()
{
    btIN->setText(env_.texts(351));
    btOUT->setText(env_.texts(352));
}

void frmMain::PrintMessage(int number)
{
    // Kept so RetryPrintMsg can redraw this message in a new language.
    currentMessage_ = number;
    picStatus->show(messageText(number), kGreen);
}

void frmMain::PrintTextMsg(const QString& message)
{
    picStatus->show(message, kGreen);
    // repaint paints now instead of queueing, so the text shows even while the caller keeps the
    // event loop busy.
    picStatus->repaint();
}

void frmMain::LiveScanAndVerify(const QString& humanId)
{
    // With an empty ID or no recorder nothing is shown or recorded.
    if (humanId.isEmpty() || !env_.record)
        return;
    // OUT is checked first, so it wins if both are set. When neither button is checked, None is
    // passed and recordPunch decides the direction.
    const PressedButton pressed = btOUT->isChecked() ? PressedButton::Out
                                  : btIN->isChecked() ? PressedButton::In
                                                      : PressedButton::None;
    const PunchResult r =
        recordPunch(*env_.record, humanId, pressed, env_.options, captions(), platform::currentClock());
    switch (r.kind) {
    case PunchResult::Kind::NoEmployee:
        StateIdenFail();
        break;
    case PunchResult::Kind::Duplicate:
        StateIdenSuccess1();
        break;
    case PunchResult::Kind::Failed:
        // An explicit message makes StateIdenFail keep MsgNone, so RetryPrintMsg will not redraw
        // this line.
        StateIdenFail(QStringLiteral("Your record has not been saved"));
        break;
    case PunchResult::Kind::Recorded: {
        StateIdenSuccess();
        // The status line adds r.stamp.mid(11, 8): for a stamp laid out as yyyy-MM-dd HH:mm:ss,
        // that takes the eight characters HH:mm:ss.
        picUserInfo->fill({r.info.humanId, r.info.title + r.info.name, r.info.position, r.info.department,
                           r.info.statusText + QLatin1Char(' ') + r.stamp.mid(11, 8)},
                          kGreen);
        QImage photo;
        // Photo fallback chain: the stored photo, then the environment's placeholder file, then
        // the built-in placeholderPicture if that file loads nothing.
        if (!r.info.hasPhotoRow || !shared::LoadPictureFromBytes(r.info.photo, r.info.photoSize, photo))
            photo = QImage(env_.placeholderPhoto());
        if (photo.isNull())
            photo = placeholderPicture();
        picUserInfo->setPhoto(photo);
        picUserInfo->show();
        platform::playSound(env_.options.txtFpIden);
        raise();
        // Both buttons are cleared so the next punch needs a fresh IN/OUT choice.
        btIN->setChecked(false);
        btOUT->setChecked(false);
        break;
    }
    }
}

void frmMain::StateIdenSuccess(const QString& message)
{
    // A typed-ID punch (keyinout_) or a given message selects MsgIdSuccess; a fingerprint match
    // selects MsgFingerSuccess. The message text itself is not shown.
    const int number = !message.isEmpty() || keyinout_ ? MsgIdSuccess : MsgFingerSuccess;
    lbKeyPad->txtUserID->clear();
    // Reset so the next punch counts as a fingerprint one unless onRecord sets it again.
    keyinout_ = false;
    currentMessage_ = number;
    picStatus->show(messageText(number), kGreen);
    showWindowForResult();
    ChangeIcon(PicTraySuccess);
}

void frmMain::StateIdenSuccess1()
{
    lbKeyPad->txtUserID->clear();
    keyinout_ = false;
    picStatus->show(env_.texts(556), kYellow);
}

void frmMain::StateIdenFail(const QString& message)
{
    // Only the state's own text keeps a number that RetryPrintMsg can redraw.
    currentMessage_ = message.isEmpty() ? MsgNotFound : MsgNone;
    picStatus->show(message.isEmpty() ? messageText(MsgNotFound) : message, kRed);
    lbKeyPad->txtUserID->clear();
    keyinout_ = false;
    picUserInfo->clear();
    picUserInfo->setPhoto({});
    picUserInfo->hide();
    showWindowForResult();
    ChangeIcon(PicTrayFailure);
    platform::playSound(env_.options.txtFpIdenFail);
}

void frmMain::StateSearching(const QString& message)
{
    // Same rule as StateIdenFail: only the state's own text keeps its number.
    currentMessage_ = message.isEmpty() ? MsgSearching : MsgNone;
    picStatus->show(message.isEmpty() ? messageText(MsgSearching) : message, kYellow);
    platform::playSound(env_.options.txtFpSearch);
}

// Does not touch currentMessage_, so a later RetryPrintMsg can still redraw the previous numbered
// message.
void frmMain::StatePrompt(const QString& message)
{
    picStatus->show(message, kWhite);
    picUserInfo->clear();
    picUserInfo->hide();
    lbKeyPad->txtUserID->clear();
    ChangeIcon(PicTrayWaiting);
}

void frmMain::showWindowForResult()
{
    // The state object learns of the result first, then a hidden window is shown and a minimized
    // one restored.
    state_.showForResult();
    if (isHidden())
        show();
    if (isMinimized())
        showNormal();
}

void frmMain::onIdChanged()
{
    lbKeyPad->txtUserID->setStyleSheet(QStringLiteral("color: black;"));
    // Re-enables R, which onRecord disables while it waits for a finger.
    lbKeyPad->btnR->setEnabled(true);
}

void frmMain::onRecord()
{
    QLineEdit* box = lbKeyPad->txtUserID;
    const QString typed = box->text();
    // A second press of R or Enter just after a punch finds the box the punch emptied:
    // while that punch's result is shown it is the same punch, not an unknown ID.
    if (typed.isEmpty() && countdown_ > 0)
        return;
    // The red colour stays until the text changes (onIdChanged) or C is pressed.
    box->setStyleSheet(QStringLiteral("color: red;"));
    std::optional<TypedEmployee> emp;
    // A database error shows a critical box and records nothing. With no lookup, emp stays empty
    // and the not-found box (text 103) follows.
    try {
        if (env_.lookup)
            emp = findTypedEmployee(*env_.lookup, typed);
    } catch (const db::DbError& e) {
        platform::message(QStringLiteral("Tavrel"), withLocalFile(env_, e.text()), platform::Icon::Critical);
        return;
    }
    if (!emp) {
        platform::message(QStringLiteral("Tavrel"), env_.texts(103), platform::Icon::Information);
        return;
    }
    // With useKeys equal to 1 the typed ID is enough. keyinout_ makes the success line
    // MsgIdSuccess, and the countdown starts after the punch so the result stays on screen.
    if (emp->useKeys == 1) {
        scan_->stopLightTimer();
        keyinout_ = true;
        LiveScanAndVerify(emp->humanId);
        countdown_ = promptTicks(env_.options.tmrStatePrompt);
        shared::SaveSettingString(kClockKey, QStringLiteral("UpdateTavrel"), QStringLiteral("False"));
        return;
    }
    // Anyone else proves the code with a finger: at the next capture, or by a verification.
    if (env_.options.autoScan) {
        scan_->limitNextMatchTo(emp->humanId);
    } else {
        PrintMessage(MsgPutFinger);
        scan_->StartVerifyThread(emp->humanId);
    }
    // R stays disabled until the ID text changes or the countdown ends.
    lbKeyPad->btnR->setEnabled(false);
}

void frmMain::ClockTick()
{
    const QDateTime now = platform::now();
    const QString language = shared::desktopLanguageName();
    if (language != systemLanguage_) {
        systemLanguage_ = language;
        // Only a positive winsLang makes the clock follow the desktop language, but the texts are
        // reapplied either way.
        if (env_.options.winsLang > 0)
            applyClockLanguage(env_, false);
        ApplyTexts();
        RetryPrintMsg();
    }
    lbDate->setText(clockDateLine(env_, now.date()));
    btIN->show();
    lbTime->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    // The prompt comes back when the countdown reaches 1, not 0. A start of 10 therefore restores
    // it after 9 ticks, about 4.5 s, and the next tick takes it to 0 with no action.
    if (countdown_ > 0) {
        --countdown_;
        if (countdown_ == 1) {
            picUserInfo->hide();
            PrintMessage(env_.options.autoScan ? MsgPutFinger : MsgTypeIdVerify);
            if (env_.options.autoScan)
                scan_->startLightTimer();
            lbKeyPad->btnR->setEnabled(true);
        }
    }
    // With neither automatic scan nor keypad, the line is blanked on every tick, so a result shows
    // for at most 500 ms.
    if (!env_.options.autoScan && !env_.options.keyPad)
        picStatus->show(QString(), kWhite);
    scan_->clockTick();
}

void frmMain::OpenOptions()
{
    // Snapshots taken before the dialog so a change can be detected afterwards.
    const QString wallpaper = env_.options.txtWallpaper;
    const bool keyPad = env_.options.keyPad;
    frmPassword pwd(env_, frmPassword::Mode::Options, this);
    pwd.exec();
    // Only a dialog that yields a result sets the flags. restart_ is sticky, and changeEvent acts
    // on it at the next activation.
    if (pwd.optionsResult()) {
        flagCloseApp_ = pwd.optionsResult()->closeRequested;
        restart_ = restart_ || pwd.optionsResult()->autoScanChanged;
        const auto& o = *pwd.optionsResult();
        if (o.accepted) {
            // The scanner part learns whether automatic scan was just turned off.
            scannerOptionsApplied(o.autoScanChanged && !env_.options.autoScan);
            systemLanguage_.clear();  // the next tick applies the texts again
            if (!env_.options.autoScan)
                showFirstPrompt();
        }
    }
    // The keypad option is applied even on cancel. A relayout runs only when the wallpaper or the
    // keypad setting changed.
    applyKeypadOption();
    if (wallpaper != env_.options.txtWallpaper || keyPad != env_.options.keyPad) {
        loadWallpaper();
        LayoutWindow();
    }
    if (flagCloseApp_) {
        // Set before the signal so closeEvent accepts the close that follows.
        allowClose_ = true;
        emit closeClock();
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Hover outlines the icon under the mouse, and leaving clears both outlines.
    if (event->type() == QEvent::Enter && (watched == imgOptions || watched == imgWindow))
        hoverCornerIcon(static_cast<QLabel*>(watched));
    else if (event->type() == QEvent::Leave && (watched == imgOptions || watched == imgWindow))
        hoverCornerIcon(nullptr);
    // A left release on a corner icon is consumed. Other events go on to QWidget.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == imgOptions) {
            OpenOptions();
            return true;
        }
        if (watched == imgWindow) {
            WindowIconClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A close from program code (not spontaneous), or one allowed by the options, ends the clock:
    // the run flag is saved as 0 and the scanner is shut down.
    if (allowClose_ || event->spontaneous() == false) {
        shared::SaveSettingLong(kClockKey, QStringLiteral("optAppRun"), 0);
        scan_->shutdown();
        event->accept();
        return;
    }
    // The close box hides the clock into the tray where there is one.
    event->ignore();
    // Only a shown window is toggled, so a hidden one stays hidden.
    if (state_.shown())
        ToggleHide();
}

void frmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // A pending restart closes the window on its next activation, and restarting_ lets
        // restartOnClose report it.
        if (restart_) {
            allowClose_ = true;
            restarting_ = true;
            emit closeClock();
        } else {
            // The program folder is stored with native separators and a trailing '/'.
            shared::SaveSettingString(kClockKey, QStringLiteral("Tavrelpath"),
                                      QDir::toNativeSeparators(env_.programFolder) + QLatin1Char('/'));
            shared::SaveSettingString(kClockKey, QStringLiteral("UpdateFinger"), QStringLiteral("False"));
            btIN->show();
        }
    }
    QWidget::changeEvent(event);
}

}  // namespace att::timeclock
