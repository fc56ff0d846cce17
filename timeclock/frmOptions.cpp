/*
 * Builds the options dialog over the shared clock environment, loads the stored options into it
 * and mirrors them into five tabs of controls. OK runs ApplyOptions, which checks the four typed
 * number boxes, copies every control back into the shared options, applies the language and saves.
 * If the save fails, it restores the earlier options. The result is left in outcome_ for whoever
 * ran the dialog. The date tab stores a requested date and time as a setting of its own, and two
 * buttons start outside programs.
 */
#include "timeclock/frmOptions.h"

#include "platform/Clock.h"
#include "platform/FileChooser.h"
#include "platform/Processes.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "shared/app/modKillProcess.h"
#include "shared/app/modRegistry.h"
#include "shared/lang/DateText.h"
#include "shared/ui/WindowUtil.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace att::timeclock {

namespace {

// Sets the Qt object name and hands back the same pointer with its own type, so a widget can be
// made, named and stored in one expression.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Length caps match the ranges ApplyOptions enforces: two characters for the 0..59 delay, five for
// boxes that go up to 32767.
QLineEdit* numberBox(QWidget* parent, const char* name, int maxLength)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setMaxLength(maxLength);
    return e;
}

}  // namespace

frmOptions::frmOptions(ClockEnv& env, QWidget* parent) : QDialog(parent), env_(env)
{
    // Object names here and in named() let widgets be found by name, for example with findChild.
    setObjectName(QStringLiteral("frmOptions"));
    const ClockTexts& tx = env_.texts;
    setWindowTitle(tx(203));
    tabOptions = named(new QTabWidget(this), "tabOptions");

    // Program
    auto* program = new QWidget;
    optWinFormat = named(new QRadioButton(tx(353)), "optWinFormat");
    optCustom = named(new QRadioButton(tx(328)), "optCustom");
    cboLanguage = named(new QComboBox, "cboLanguage");
    txtTerminalID = named(new QLineEdit, "txtTerminalID");
    chkFullscreen = named(new QCheckBox(tx(325)), "chkFullscreen");
    cmdPellisar = named(new QPushButton(QStringLiteral("Pellisar")), "cmdPellisar");
    cmdClose = named(new QPushButton(tx(330)), "cmdClose");
    auto* langBox = new QGroupBox(tx(354));
    auto* langLay = new QVBoxLayout(langBox);
    langLay->addWidget(optWinFormat);
    langLay->addWidget(optCustom);
    langLay->addWidget(cboLanguage);
    auto* programLay = new QFormLayout(program);
    programLay->addRow(langBox);
    programLay->addRow(tx(312), txtTerminalID);
    programLay->addRow(chkFullscreen);
    programLay->addRow(cmdPellisar, cmdClose);

    // Fingerprint
    auto* finger = new QWidget;
    chkAutoScan = named(new QCheckBox(tx(326)), "chkAutoScan");
    chkKeyPad = named(new QCheckBox(tx(327)), "chkKeyPad");
    chkCardScan = named(new QCheckBox(tx(317)), "chkCardScan");
    chkCardScan->hide();
    chkCardScan->setEnabled(false);
    txtLevelFP = named(new QSpinBox, "txtLevelFP");
    txtLevelFP->setRange(0, 3);
    txtDigitNum = named(new QSpinBox, "txtDigitNum");
    txtDigitNum->setRange(1, 32);
    // Typing into the spin boxes' inner editors is blocked, so the level (0..3) and digit count
    // (1..32) change only through the spin box's own stepping and stay inside their ranges.
    for (QSpinBox* s : {txtLevelFP, txtDigitNum})
        s->findChild<QLineEdit*>()->setReadOnly(true);
    txtTmrDelay = numberBox(this, "txtTmrDelay", 2);
    txtTmrStatePrompt = numberBox(this, "txtTmrStatePrompt", 5);
    txtTmrAutoScan = numberBox(this, "txtTmrAutoScan", 5);
    txtTmrLiveCap = numberBox(this, "txtTmrLiveCap", 5);
    txtTmrAutoScan->setEnabled(false);
    txtTmrLiveCap->setEnabled(false);
    // textEdited fires only on user edits, not on setText, so writing the filtered text back
    // cannot set off this handler again.
    connect(txtTmrDelay, &QLineEdit::textEdited, this,
            [this](const QString& t) { txtTmrDelay->setText(filterDelayText(t)); });
    connect(txtTmrStatePrompt, &QLineEdit::textEdited, this,
            [this](const QString& t) { txtTmrStatePrompt->setText(filterPromptTimeText(t)); });
    auto* fingerLay = new QFormLayout(finger);
    fingerLay->addRow(chkAutoScan);
    fingerLay->addRow(chkKeyPad);
    fingerLay->addRow(tx(314), txtLevelFP);
    fingerLay->addRow(tx(315), txtDigitNum);
    fingerLay->addRow(tx(555), txtTmrDelay);
    fingerLay->addRow(tx(318), txtTmrStatePrompt);
    fingerLay->addRow(tx(316), txtTmrAutoScan);
    fingerLay->addRow(QStringLiteral("Live capture"), txtTmrLiveCap);

    // Config
    auto* config = new QWidget;
    txtWallpaper = named(new QLineEdit, "txtWallpaper");
    txtFpIden = named(new QLineEdit, "txtFpIden");
    txtFpIdenFail = named(new QLineEdit, "txtFpIdenFail");
    txtFpSearch = named(new QLineEdit, "txtFpSearch");
    txtFpFake = named(new QLineEdit, "txtFpFake");
    txtClock = named(new QLineEdit, "txtClock");
    txtUserImgPath = named(new QLineEdit, "txtUserImgPath");
    txtUserImgPath->hide();
    chkStampStat = named(new QCheckBox(tx(324)), "chkStampStat");
    chkStampStat->setEnabled(false);
    txtStampStat = named(new QLineEdit, "txtStampStat");
    // chkStampStat is disabled, so only fill() changes it; this link keeps the text box enabled
    // only while the box is ticked.
    connect(chkStampStat, &QCheckBox::toggled, txtStampStat, &QLineEdit::setEnabled);
    dtpAlarm = named(new QTimeEdit, "dtpAlarm");
    dtpAlarm->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    cmdDBConfig = named(new QPushButton(QStringLiteral("Database Config ")), "cmdDBConfig");
    cmdPassword = named(new QPushButton(tx(329)), "cmdPassword");
    // Each file box with its "..." button.
    const QString wave = QStringLiteral("Wave file (*.WAV *.wav)");
    const QString pictures = QStringLiteral("Picture Files (*.GIF *.JPG *.BMP *.gif *.jpg *.bmp);;All Files (*)");
    // Each file row starts its chooser in the folder of the path already in the box, and a chooser
    // that returns an empty string leaves the box unchanged.
    auto browse = [this](QLineEdit* box, const char* name, const QString& filter) {
        auto* row = new QWidget;
        auto* lay = new QHBoxLayout(row);
        lay->setContentsMargins(0, 0, 0, 0);
        auto* button = named(new QPushButton(QStringLiteral("...")), name);
        button->setFixedWidth(32);
        lay->addWidget(box);
        lay->addWidget(button);
        connect(button, &QPushButton::clicked, this, [box, filter] {
            const QString chosen =
                platform::chooseOpenFile(QString(), QFileInfo(box->text()).absolutePath(), filter);
            if (!chosen.isEmpty())
                box->setText(chosen);
        });
        return row;
    };
    auto* configLay = new QFormLayout(config);
    configLay->addRow(tx(319), browse(txtWallpaper, "cmdBrowseWallpaper", pictures));
    configLay->addRow(tx(320), browse(txtFpIden, "cmdBrowseIden", wave));
    configLay->addRow(tx(321), browse(txtFpIdenFail, "cmdBrowseIdenFail", wave));
    configLay->addRow(tx(322), browse(txtFpSearch, "cmdBrowseSearch", wave));
    configLay->addRow(tx(323), browse(txtFpFake, "cmdBrowseFake", wave));
    configLay->addRow(tx(562), browse(txtClock, "cmdBrowseClock", wave));
    configLay->addRow(tx(561), dtpAlarm);
    configLay->addRow(chkStampStat, txtStampStat);
    configLay->addRow(cmdDBConfig, cmdPassword);

    // DateTime
    auto* date = new QWidget;
    calDate = named(new QCalendarWidget, "calDate");
    dtpTime = named(new QTimeEdit, "dtpTime");
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    lbMonthYear = named(new QLabel, "lbMonthYear");
    lbSelDate = named(new QLabel, "lbSelDate");
    cmdEdit = named(new QPushButton(tx(333)), "cmdEdit");
    auto* dateLay = new QVBoxLayout(date);
    dateLay->addWidget(lbMonthYear);
    dateLay->addWidget(calDate);
    dateLay->addWidget(lbSelDate);
    dateLay->addWidget(dtpTime);
    dateLay->addWidget(cmdEdit);

    // About
    auto* about = new QWidget;
    lbProduct = named(new QLabel(env_.productName() + QStringLiteral("  ") + QLatin1String(kProductVersion)),
                      "lbProduct");
    auto* aboutLay = new QVBoxLayout(about);
    aboutLay->addWidget(lbProduct);
    aboutLay->addStretch();

    // The tab order follows the constructor's sections; ApplyOptions finds a box's tab by
    // ancestry, not by this index.
    tabOptions->addTab(program, tx(301));
    tabOptions->addTab(finger, tx(302));
    tabOptions->addTab(config, tx(303));
    tabOptions->addTab(date, tx(304));
    tabOptions->addTab(about, tx(305));
    cmdOK = named(new QPushButton(tx(331)), "cmdOK");
    cmdCancel = named(new QPushButton(tx(332)), "cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tabOptions);
    lay->addLayout(buttons);

    // The language list is usable only while the custom choice is on.
    connect(optWinFormat, &QRadioButton::toggled, cboLanguage, [this](bool on) { cboLanguage->setEnabled(!on); });
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::ApplyOptions);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Close is a reject that also marks closeRequested, which the caller reads from outcome() to
    // end the clock.
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        outcome_.closeRequested = true;
        reject();
    });
    connect(cmdPassword, &QPushButton::clicked, this, [this] {
        // The change-password dialog writes the new password into the shared options itself, so
        // nothing is read back here.
        frmChgPassword dlg(env_, this);
        dlg.exec();
    });
    connect(cmdEdit, &QPushButton::clicked, this, &frmOptions::editDateTime);
    // Both the selected day and the shown month feed the two labels, so paging the calendar
    // without picking a day still updates the month line.
    connect(calDate, &QCalendarWidget::selectionChanged, this, &frmOptions::showSelectedDate);
    connect(calDate, &QCalendarWidget::currentPageChanged, this, &frmOptions::showSelectedDate);
    connect(cmdPellisar, &QPushButton::clicked, this, &frmOptions::startPellisar);
    connect(cmdDBConfig, &QPushButton::clicked, this, &frmOptions::startDbConfig);

    // The stored options are reloaded into the shared copy first, so the auto-scan snapshot and
    // every control start from what is stored.
    LoadOptions(env_.options, env_.programFolder);
    // Kept to compare against the new setting on OK: the change message and
    // outcome_.autoScanChanged depend on it.
    oldAutoScan_ = env_.options.autoScan;
    fill();
    shared::centreOnScreen(this);
}

void frmOptions::fill()
{
    // Fills the controls from the shared options. Besides the constructor, nothing here calls it
    // again, so the controls keep what the user entered until the dialog closes.
    const ClockOptions& o = env_.options;
    cboLanguage->clear();
    cboLanguage->addItems(shared::LanguageFolder(env_.languageFolder()).languageList());
    // A winsLang of 1 means Windows format; any other value counts as the custom language.
    const bool windows = o.winsLang == 1;
    optWinFormat->setChecked(windows);
    optCustom->setChecked(!windows);
    cboLanguage->setEnabled(!windows);
    // The stored default language name shows as the first entry of the folder's language list, not
    // as its own text.
    cboLanguage->setCurrentText(o.language == kDefaultLanguage ? cboLanguage->itemText(0) : o.language);
    txtTerminalID->setText(o.terminalId);
    chkFullscreen->setChecked(o.fullscreen);
    chkAutoScan->setChecked(o.autoScan);
    chkKeyPad->setChecked(o.keyPad);
    chkCardScan->setChecked(o.cardScan);
    txtLevelFP->setValue(o.levelFP);
    txtDigitNum->setValue(o.digitNum);
    txtTmrDelay->setText(QString::number(o.tmrDelay));
    txtTmrStatePrompt->setText(QString::number(o.tmrStatePrompt));
    txtTmrAutoScan->setText(QString::number(o.tmrAutoScan));
    txtTmrLiveCap->setText(QString::number(o.tmrLiveCap));
    txtWallpaper->setText(o.txtWallpaper);
    txtFpIden->setText(o.txtFpIden);
    txtFpIdenFail->setText(o.txtFpIdenFail);
    txtFpSearch->setText(o.txtFpSearch);
    txtFpFake->setText(o.txtFpFake);
    txtClock->setText(o.txtClock);
    txtUserImgPath->setText(o.txtUserImgPath);
    chkStampStat->setChecked(o.stampStat);
    txtStampStat->setText(o.txtStampStat);
    // Set directly as well, because setChecked with the value the box already has emits no toggled
    // signal for the link made in the constructor.
    txtStampStat->setEnabled(o.stampStat);
    dtpAlarm->setTime(QTime::fromString(o.timeClock, QStringLiteral("HH:mm:ss")));
    // The date tab always opens on the current platform time, not on any stored value.
    const QDateTime now = platform::now();
    calDate->setSelectedDate(now.date());
    dtpTime->setTime(now.time());
    showSelectedDate();
}

// The month line uses the month and year on the shown calendar page, while the lower label shows
// the selected day unpadded, day first (day 5 of month 3 reads 5/3/ followed by the year).
void frmOptions::showSelectedDate()
{
    const QDate d = calDate->selectedDate();
    const int month = calDate->monthShown(), year = calDate->yearShown();
    // With a language table loaded, the month name and year come from that table; otherwise the
    // English month name is used, with the year adjusted for the chosen language.
    lbMonthYear->setText(env_.texts.fromLanguage()
                             ? shared::monthNameLanguage(month, env_.texts.table()) + QLatin1Char(' ')
                                   + QString::number(shared::yearForLanguage(year, env_.texts.table().text(
                                                                                       shared::kYearOffsetEntry)))
                             : shared::monthNameEnglish(month) + QLatin1Char(' ')
                                   + QString::number(shared::yearForEnglish(year, false, env_.languageChoice())));
    lbSelDate->setText(QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year()));
}

// Asks for a Yes before storing, and does nothing more on any other answer.
void frmOptions::editDateTime()
{
    const QDate d = calDate->selectedDate();
    const QTime t = dtpTime->time();
    const QString text = env_.texts(112) + QLatin1Char(' ')
                         + QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year()) + QLatin1Char('\n')
                         + env_.texts(113) + QLatin1Char(' ')
                         + QStringLiteral("%1:%2:%3").arg(t.hour()).arg(t.minute()).arg(t.second());
    platform::PromptRequest req{env_.texts(903), text, platform::Icon::Question,
                                platform::Button::Yes | platform::Button::No};
    if (platform::ask(req) != platform::Button::Yes)
        return;
    // Only the clock setting optDateTime is written, as year/month/day then hour:minute:second
    // without zero padding (the question above shows day first). A failed write is reported with
    // the registry's last failure text.
    if (!shared::SaveSettingString(kClockKey, QStringLiteral("optDateTime"),
                                   QStringLiteral("%1/%2/%3 %4:%5:%6")
                                       .arg(d.year())
                                       .arg(d.month())
                                       .arg(d.day())
                                       .arg(t.hour())
                                       .arg(t.minute())
                                       .arg(t.second())))
        platform::message(env_.texts(903),
                          QStringLiteral("The date and time were not saved.\n") + platform::Registry::lastFailure(),
                          platform::Icon::Warning);
}

// Works in three phases: range checks that can stop everything, a copy of all controls into the
// shared options with a rollback if the save fails, and then the messages and the outcome.
void frmOptions::ApplyOptions()
{
    // A number outside its box's range is refused before anything changes: the window
    // stays open with what was entered and the clock keeps its options.
    struct NumberBox {
        QLineEdit* box;
        int label;  // text number of the box's caption
        int first, last;
        // Member pointer to the qint16 option a box fills. Every upper bound is at most 32767, so
        // the narrowing in the copy loop keeps a value that passed the check.
        qint16 ClockOptions::*option;
    };
    const NumberBox boxes[] = {
        {txtTmrDelay, 555, 0, 59, &ClockOptions::tmrDelay},
        {txtTmrStatePrompt, 318, 1, 32767, &ClockOptions::tmrStatePrompt},
        {txtTmrAutoScan, 316, 1, 32767, &ClockOptions::tmrAutoScan},
        {txtTmrLiveCap, -1, 1, 32767, &ClockOptions::tmrLiveCap},
    };
    // The first box out of range stops the whole apply. For example, a delay whose value is 75
    // falls outside 0..59: the warning names that box's caption, its tab is brought forward, its
    // text is selected, and nothing in the options changes.
    for (const NumberBox& b : boxes) {
        const int v = numberBoxValue(b.box->text());
        if (v >= b.first && v <= b.last)
            continue;
        // The live-capture box has no text number (label -1), so it uses the same fixed caption as
        // its form row.
        const QString caption = b.label < 0 ? QStringLiteral("Live capture") : env_.texts(b.label);
        platform::message(env_.texts(905),
                          QStringLiteral("\"%1\" takes a whole number from %2 to %3; \"%4\" is not one.\n"
                                         "The options were not saved.")
                              .arg(caption)
                              .arg(b.first)
                              .arg(b.last)
                              .arg(b.box->text()),
                          platform::Icon::Warning);
        for (int tab = 0; tab < tabOptions->count(); ++tab)
            if (tabOptions->widget(tab)->isAncestorOf(b.box))
                tabOptions->setCurrentIndex(tab);
        b.box->setFocus();
        b.box->selectAll();
        return;
    }

    // The clock takes the new options only once they are stored; until then it keeps
    // working with the earlier ones, and the window keeps what was entered.
    const ClockOptions before = env_.options;
    // The language-failure flag is saved with the options because applyClockLanguage below may
    // change it, and a failed save has to put both back.
    const bool languageFailedBefore = env_.languageFailed;
    ClockOptions& o = env_.options;
    o.winsLang = optWinFormat->isChecked() ? 1 : 0;
    // With Windows format chosen, the stored custom language name is left as it was, ready for
    // when custom is chosen again.
    if (!optWinFormat->isChecked())
        o.language = cboLanguage->currentText();
    o.fullscreen = chkFullscreen->isChecked();
    o.autoScan = chkAutoScan->isChecked();
    o.keyPad = chkKeyPad->isChecked();
    o.cardScan = chkCardScan->isChecked();
    o.stampStat = chkStampStat->isChecked();
    o.levelFP = qint16(txtLevelFP->value());
    o.digitNum = qint16(txtDigitNum->value());
    for (const NumberBox& b : boxes)
        o.*b.option = qint16(numberBoxValue(b.box->text()));
    o.terminalId = txtTerminalID->text();
    o.txtStampStat = txtStampStat->text();
    o.txtWallpaper = txtWallpaper->text();
    o.txtFpIden = txtFpIden->text();
    o.txtFpIdenFail = txtFpIdenFail->text();
    o.txtFpSearch = txtFpSearch->text();
    o.txtFpFake = txtFpFake->text();
    o.txtClock = txtClock->text();
    o.txtUserImgPath = txtUserImgPath->text();
    o.timeClock = dtpAlarm->time().toString(QStringLiteral("HH:mm:ss"));
    // The language is applied before saving because SaveOptions is given the failure flag this
    // pass leaves behind.
    applyClockLanguage(env_, false);
    if (!SaveOptions(o, env_.languageFailed)) {
        // The failure text is read straight after the failed save, before the restore and the
        // second language pass run.
        const QString failure = platform::Registry::lastFailure();
        env_.options = before;
        env_.languageFailed = languageFailedBefore;
        // Applies the language again so the clock's texts match the restored options.
        applyClockLanguage(env_, false);
        platform::message(env_.texts(905), QStringLiteral("The options were not saved.\n") + failure,
                          platform::Icon::Warning);
        return;
    }

    // The auto-scan messages come only after a successful save and only when the setting actually
    // flipped compared with the value loaded when the dialog opened.
    if (o.autoScan && !oldAutoScan_)
        platform::message(env_.texts(904), env_.texts(105), platform::Icon::Information);
    else if (!o.autoScan && oldAutoScan_)
        platform::message(env_.texts(904), env_.texts(106), platform::Icon::Information);
    outcome_.accepted = true;
    outcome_.autoScanChanged = o.autoScan != oldAutoScan_;
    accept();
}

void frmOptions::startPellisar()
{
    // Starts the program at the install path, then ends the processes with the two executable
    // names. The flag filled by the kill calls is not read afterwards.
    platform::startProgram(env_.install.pellisarPath);
    bool killed = false;
    shared::KillProcess(QStringLiteral("Lomvard.exe"), killed);
    shared::KillProcess(QStringLiteral("Tavrel.exe"), killed);
}

void frmOptions::startDbConfig()
{
    // A warning naming the path is shown only when the start call reports failure.
    if (!platform::startProgram(env_.install.dbConfigPath))
        platform::message(QStringLiteral("Tavrel"),
                          QStringLiteral("The database configuration program cannot be started:\n")
                              + env_.install.dbConfigPath,
                          platform::Icon::Warning);
}

}  // namespace att::timeclock
