/*
 * Drives the time clock's main window and its password, options and change-password dialogs
 * through real widgets against a fresh SQLite test database. Each test checks what the screen
 * shows, which rows land in tblTransaction, what reaches the settings, and which prompts and
 * sounds are requested. The fixture fixes the clock and puts scripted prompt, file chooser, sound
 * and scanner objects in place through scope members. It seeds one position and two employees,
 * saves options with the keypad on and terminal GATE, and builds the window only on first use.
 * Modal dialogs are worked by onNextModal, armed before the blocking call that opens them. Time
 * moves only through clock_ and explicit ClockTick calls.
 */
#include "platform/Clock.h"
#include "platform/RecordingSound.h"
#include "platform/Registry.h"
#include "platform/SimulatedScanner.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/ScriptedPrompt.h"
#include "platform/SingleInstance.h"
#include "shared/app/modRegistry.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/TestDb.h"
#include "timeclock/ClockPlaceholder.h"
#include "timeclock/ClockRestart.h"
#include "timeclock/frmMain.h"
#include "timeclock/frmOptions.h"
#include "timeclock/frmPassword.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace att;
using namespace att::timeclock;
using platform::Button;

namespace {

// Runs `step` on the next modal dialog as soon as it shows.
void onNextModal(std::function<void(QWidget*)> step)
{
    // The timer has no parent and is freed with deleteLater once it finds a modal widget. It polls
    // every 10 ms because the dialog appears only after the caller has entered the blocking call
    // that opens it.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // The timer is stopped before step runs so the same dialog is never handled twice. A
            // step that opens another modal dialog arms a fresh onNextModal with its own timer.
            timer->stop();
            timer->deleteLater();
            step(w);
        }
    });
    timer->start();
}

// Opens the clock's options behind the right password and lets `inOptions` work them.
void optionsThroughThePassword(frmMain& w, std::function<void(QWidget*)> inOptions)
{
    // This is armed before OpenOptions because OpenOptions does not return until the dialogs
    // close. The password dialog's widgets are found by their object names txtPwd and cmdConfirm.
    onNextModal([inOptions](QWidget* pwd) {
        pwd->findChild<QLineEdit*>("txtPwd")->setText("vorlu");
        // The options dialog opens modally from inside the confirm click, so its handler must be
        // armed before the click is sent.
        onNextModal(inOptions);
        QTest::mouseClick(pwd->findChild<QPushButton*>("cmdConfirm"), Qt::LeftButton);
    });
    w.OpenOptions();
}

class ClockWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing the settings file first keeps options saved by an earlier test, such as a
        // changed password or terminal ID, out of this one.
        QFile::remove(platform::Registry::defaultPath());
        db_ = std::make_unique<test::TestDb>(test::Backend::SQLite);
        // One position with its department, shared by both employees; the user panel takes its
        // position and department names from this row.
        db_->conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('101', 'ช่างเทคนิค', "
                         "'ฝ่ายผลิต')");
        // Employee 0001 has UseKeys 1 and may punch by typed ID alone. Employee 0002 has UseKeys
        // 0, and UnknownIdAndFingerRequired shows that typing its ID asks for a finger instead.
        db_->conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, UseKeys) VALUES "
                         "('0001', 'นาย', 'สมชาย ใจดี', '101', 1), ('0002', 'นาง', 'สมศรี', '101', 0)");
        // Install settings are read from the test database's folder. The options start from their
        // defaults with the install's default application password.
        env_.programFolder = db_->dir();
        env_.install = readInstallSettings(env_.programFolder);
        env_.options = ClockOptions::defaults(env_.programFolder, env_.install.defaultAppPwd);
        env_.options.keyPad = true;
        env_.options.terminalId = "GATE";
        // Saving here writes the keypad and GATE choices to the settings. OptionsCancelAndClose
        // reads optKeyPad back as 1 to show that a cancel changed nothing.
        SaveOptions(env_.options, false);
        // The window gets two connections of its own to the same database. The restart test
        // expects RestartClock to leave both of them empty.
        env_.record = db_->openAnother();
        env_.lookup = db_->openAnother();
    }

    frmMain& window()
    {
        // The window is built on first use so a test can change env_ or write a language file
        // before the window reads them. Resetting main_ makes the next call build a new window.
        if (!main_) {
            main_ = std::make_unique<frmMain>(env_);
            main_->resize(900, 680);
            main_->show();
        }
        return *main_;
    }
    void type(const QString& id)
    {
        // This sets the box directly rather than through the keypad buttons, so it replaces any
        // text left from an earlier press.
        window().lbKeyPad->txtUserID->setText(id);
    }
    // Counts rows through the fixture's own connection, apart from the window's record connection.
    int punchCount() { return db_->conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(); }

    // Members are destroyed in reverse order, so main_ goes first while the database and every
    // scripted object still exist. Each scope is built from the member declared just before it and
    // is destroyed before that member. The clock starts at 2026-03-05 08:00:00, the time the first
    // punch shows.
    platform::TestClock clock_{QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0))};
    platform::ClockScope clockScope_{clock_};
    platform::ScriptedPrompt prompt_;
    platform::PromptScope promptScope_{prompt_};
    std::unique_ptr<test::TestDb> db_;
    ClockEnv env_;
    platform::ScriptedFileChooser chooser_;
    platform::FileChooserScope chooserScope_{chooser_};
    platform::RecordingSound sound_;
    platform::SoundScope soundScope_{sound_};
    platform::SimulatedScanner scanner_;
    platform::ScannerScope scannerScope_{scanner_};
    std::unique_ptr<frmMain> main_;
};

TEST_F(ClockWindowTest, KeypadAppendsDigitsAndClears)
{
    frmMain& w = window();
    // Digits are appended in click order, so btn1, btn2, btn3 give 123.
    for (const char* b : {"btn1", "btn2", "btn3"})
        QTest::mouseClick(w.findChild<QPushButton*>(b), Qt::LeftButton);
    EXPECT_EQ(w.lbKeyPad->txtUserID->text(), "123");
    QTest::mouseClick(w.findChild<QPushButton*>("btnC"), Qt::LeftButton);
    EXPECT_EQ(w.lbKeyPad->txtUserID->text(), "");
    // The box accepts at most 10 characters; 00021 in a later test fits within this.
    EXPECT_EQ(w.lbKeyPad->txtUserID->maxLength(), 10);
    EXPECT_TRUE(w.lbKeyPad->isVisible());
}

TEST_F(ClockWindowTest, TypedIdPunchWithoutFinger)
{
    // A solid 120x160 PNG is stored for 0001 so the panel has a real photo; the test only checks
    // that the pixmap is not null.
    QImage photo(120, 160, QImage::Format_RGB32);
    photo.fill(QColor(90, 140, 200));
    QByteArray png;
    QBuffer buf(&png);
    photo.save(&buf, "PNG");
    db_->conn().exec("INSERT INTO tbl_Userimage (HumanID, USR_Image, Image_Size) VALUES ('0001', ?, ?)",
                     {png, png.size()});
    frmMain& w = window();
    type("0001");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    EXPECT_EQ(w.picStatus->text(), "Verify your ID success");
    EXPECT_TRUE(w.picUserInfo->isVisible());
    EXPECT_EQ(w.picUserInfo->lbUserID->text(), "0001");
    EXPECT_EQ(w.picUserInfo->lbName->text(), "นายสมชาย ใจดี");
    EXPECT_EQ(w.picUserInfo->lbPosName->text(), "ช่างเทคนิค");
    EXPECT_EQ(w.picUserInfo->lbDepName->text(), "ฝ่ายผลิต");
    // This is the first punch of the day for 0001, so it is IN, stamped with the fixed clock's
    // 08:00:00.
    EXPECT_EQ(w.picUserInfo->lbStat->text(), "IN 08:00:00");
    EXPECT_EQ(w.lbKeyPad->txtUserID->text(), "");
    EXPECT_FALSE(w.picUserInfo->imgUser->pixmap().isNull());
    // The stored date reads 2569/03/05 even in English, while the panel shows only the time.
    // Process and Upload both start at 0.
    EXPECT_EQ(db_->conn().rows("SELECT TerminalID, HumanID, StampDateTime, StampStat, Process, Upload "
                               "FROM tblTransaction"),
              (std::vector<db::Row>{{"GATE", "0001", "2569/03/05 08:00:00", "IN", "0", "0"}}));
    // A successful typed-ID punch plays the identify sound file once.
    EXPECT_EQ(sound_.played(), QStringList{env_.options.txtFpIden});
    EXPECT_EQ(shared::GetSettingString(kClockKey, "UpdateTavrel"), "False");
    // The result stays up for a countdown of 10 ticks.
    EXPECT_EQ(w.promptCountdown(), 10);

    if (const QString dir = qEnvironmentVariable("ATT_SCREENSHOT_DIR"); !dir.isEmpty())
        w.grab().save(QDir(dir).filePath("timeclock-typed-id-punch.png"));

    // The panel stays for the prompt time, then the prompt comes back.
    for (int i = 0; i < 8; ++i)
        w.ClockTick();
    EXPECT_TRUE(w.picUserInfo->isVisible());
    // After eight ticks the panel is still up; the ninth removes it and restores the keypad
    // prompt.
    w.ClockTick();
    EXPECT_FALSE(w.picUserInfo->isVisible());
    EXPECT_EQ(w.picStatus->text(), "Type your ID and verify fingerprint");

    // Enter in the ID box does the same: the second punch of the day is OUT.
    clock_.advanceSecs(60);
    type("0001");
    // Return in the ID box records just as R does. With 60 seconds gone the punch is no repeat,
    // and as the second of the day it is OUT.
    QTest::keyClick(w.lbKeyPad->txtUserID, Qt::Key_Return);
    EXPECT_EQ(w.picUserInfo->lbStat->text(), "OUT 08:01:00");
    EXPECT_EQ(punchCount(), 2);
}

// An employee without a usable photo gets the placeholder: the program folder's
// Images/EmpFalse.jpg, or the clock's own drawing when that file is missing; never the
// previous employee's photo.
TEST_F(ClockWindowTest, PlaceholderPhotoForAnEmployeeWithoutOne)
{
    // Converting to RGB32 lets the shown pixmap be compared pixel for pixel with a source image of
    // the same format.
    auto shownPhoto = [this] {
        return window().picUserInfo->imgUser->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto punch = [this](const char* id) {
        // Each punch comes 60 seconds after the last so it is never a repeat. The countdown is run
        // out so the next punch starts from the prompt.
        clock_.advanceSecs(60);
        type(QString::fromLatin1(id));
        QTest::mouseClick(window().lbKeyPad->btnR, Qt::LeftButton);
        while (window().promptCountdown() > 0)
            window().ClockTick();
    };
    QImage own(120, 160, QImage::Format_RGB32);
    own.fill(QColor(90, 140, 200));
    QByteArray png;
    QBuffer buf(&png);
    own.save(&buf, "PNG");
    db_->conn().exec("INSERT INTO Employee (HumanID, Name, PosID, UseKeys) VALUES ('0005', 'มีรูป', '101', 1), "
                     "('0006', 'รูปเสีย', '101', 1)");
    // 0005 gets a valid PNG. 0006 gets four bytes that are no image, stored with an Image_Size of
    // 4.
    db_->conn().exec("INSERT INTO tbl_Userimage (HumanID, USR_Image, Image_Size) VALUES ('0005', ?, ?), ('0006', ?, 4)",
                     {png, png.size(), QByteArray("junk")});
    // The clock's own drawing, converted once, is compared exactly against the shown pixmap.
    const QImage drawn = placeholderPicture().convertToFormat(QImage::Format_RGB32);

    // The placeholder file must be absent at first, so the drawn fallback is checked before the
    // file-based one.
    ASSERT_FALSE(QFile::exists(env_.placeholderPhoto()));
    punch("0005");
    EXPECT_EQ(shownPhoto(), own);
    punch("0001");  // no photo row
    EXPECT_EQ(shownPhoto(), drawn);
    // This punch is made by hand rather than with punch, so the screenshot catches the panel while
    // it is still shown.
    if (const QString dir = qEnvironmentVariable("ATT_SCREENSHOT_DIR"); !dir.isEmpty()) {
        clock_.advanceSecs(60);
        type("0001");
        QTest::mouseClick(window().lbKeyPad->btnR, Qt::LeftButton);
        window().grab().save(QDir(dir).filePath("timeclock-placeholder-photo.png"));
        while (window().promptCountdown() > 0)
            window().ClockTick();
    }
    // This follows a real photo and the drawn placeholder; a broken row must still give the
    // drawing, not the last real photo.
    punch("0006");  // a row that is no picture
    EXPECT_EQ(shownPhoto(), drawn);

    QImage file(60, 80, QImage::Format_RGB32);
    file.fill(Qt::white);
    QDir().mkpath(QFileInfo(env_.placeholderPhoto()).absolutePath());
    // JPEG is lossy even at quality 100, so only the size and the centre pixel at 30,40 are
    // compared.
    ASSERT_TRUE(file.save(env_.placeholderPhoto(), "JPG", 100));
    punch("0001");
    EXPECT_EQ(shownPhoto().size(), file.size());
    EXPECT_EQ(shownPhoto().pixelColor(30, 40), QColor(Qt::white));

    // The build puts the placeholder beside the programs: the same drawing as a JPEG.
    const QImage shipped(QDir(QCoreApplication::applicationDirPath()).filePath("Images/EmpFalse.jpg"));
    // The file is looked for beside the test binary, so the build must copy it there.
    ASSERT_FALSE(shipped.isNull());
    ASSERT_EQ(shipped.size(), drawn.size());
    // The red, green and blue differences are summed at four sample points and may total 12 to
    // allow for JPEG loss. For example, a difference of 4 in every channel still passes.
    for (const QPoint at : {QPoint(5, 5), QPoint(75, 80), QPoint(75, 190), QPoint(140, 20)}) {
        const QColor a = shipped.pixelColor(at), b = drawn.pixelColor(at);
        EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 12)
            << at.x() << "," << at.y();
    }
}

TEST_F(ClockWindowTest, OutButtonAndDuplicate)
{
    frmMain& w = window();
    // The delay is set to 10 before any punch, and the second punch comes 5 seconds after the
    // first.
    env_.options.tmrDelay = 10;
    w.btOUT->setChecked(true);
    type("0001");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    EXPECT_EQ(w.picUserInfo->lbStat->text(), "OUT 08:00:00");
    // A checked OUT button forces OUT for one punch, and both direction buttons are unchecked
    // afterwards.
    EXPECT_FALSE(w.btOUT->isChecked());
    EXPECT_FALSE(w.btIN->isChecked());
    // 5 s later, by the day's history: a repeat.
    clock_.advanceSecs(5);
    type("0001");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    // The repeat reports the record as saved but adds no row.
    EXPECT_EQ(w.picStatus->text(), "Your record has been saved");
    EXPECT_EQ(punchCount(), 1);
}

TEST_F(ClockWindowTest, UnknownIdAndFingerRequired)
{
    frmMain& w = window();
    type("9999");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    // An unknown ID brings a prompt titled Tavrel, keeps the typed text and marks the box red.
    EXPECT_EQ(prompt_.last().text, "Employee ID not found!! Try again");
    EXPECT_EQ(prompt_.last().title, "Tavrel");
    EXPECT_EQ(w.lbKeyPad->txtUserID->text(), "9999");
    EXPECT_TRUE(w.lbKeyPad->txtUserID->styleSheet().contains("red"));

    type("0002");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    // 0002 has UseKeys 0, so typing its ID waits for a fingerprint, disables R and stores nothing.
    EXPECT_EQ(w.picStatus->text(), "Put your finger on scaner");
    EXPECT_FALSE(w.lbKeyPad->btnR->isEnabled());
    EXPECT_EQ(punchCount(), 0);
    // Changing the box's text enables R again.
    type("00021");
    EXPECT_TRUE(w.lbKeyPad->btnR->isEnabled());
}

TEST_F(ClockWindowTest, FailedInsertShowsFailureNeverSuccess)
{
    // The condition 1 = 1 holds for every row, so every insert into tblTransaction is refused.
    test::refuseInserts(db_->conn(), "tblTransaction", "1 = 1");
    frmMain& w = window();
    type("0001");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    // A refused insert shows the not-saved status, no user panel and the failure sound.
    EXPECT_EQ(w.picStatus->text(), "Your record has not been saved");
    EXPECT_FALSE(w.picUserInfo->isVisible());
    EXPECT_EQ(sound_.played(), QStringList{env_.options.txtFpIdenFail});
    EXPECT_EQ(punchCount(), 0);
}

// A failing look-up of a typed ID says which file failed.
TEST_F(ClockWindowTest, TypedIdLookupFailureNamesTheLocalFile)
{
    frmMain& w = window();
    // Renaming the table makes the ID lookup fail with the SQLite error "no such table: Employee".
    db_->conn().exec("ALTER TABLE Employee RENAME TO Employee_gone");
    type("0001");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().title, "Tavrel");
    EXPECT_TRUE(prompt_.last().text.contains("no such table: Employee")) << prompt_.last().text.toStdString();
    // The message ends with the full path of localdb.db in the database folder.
    EXPECT_TRUE(prompt_.last().text.endsWith("\nDatabase file: " + QDir(db_->dir()).filePath("localdb.db")));
    EXPECT_EQ(punchCount(), 0);
}

// Writes the scrambled master of a language with the given plain lines (code page 874).
void writeLanguageMaster(const QString& programFolder, const QString& name, const QStringList& lines)
{
    // The lines are joined with CRLF and encoded in windows-874. Each byte b is then written as
    // three bytes: 0, then 255-b twice, so 0x41 becomes 00 BE BE.
    QStringEncoder cp874("windows-874");
    const QByteArray plain = cp874.encode(lines.join("\r\n"));
    QByteArray master;
    for (char c : plain) {
        const quint8 b = quint8(c);
        master.append(char(0)).append(char(255 - b)).append(char(255 - b));
    }
    // The file is written to zuvuzavir/bin/<name>.lng under the program folder.
    QDir().mkpath(programFolder + "/zuvuzavir/bin");
    QFile f(programFolder + "/zuvuzavir/bin/" + name + ".lng");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(master);
}

TEST_F(ClockWindowTest, TextsAndDateLineFromALanguageFile)
{
    // With no language file, the date line is English in the form "weekday ,day month year".
    EXPECT_EQ(window().lbDate->text(), "Thursday ,5 March 2026");
    // Dropping the window means the next one is built after the language has been applied.
    main_.reset();

    // Each line holds an entry number and its text, apart from the ";" line. With entry 527 the
    // date line shows 2569, which is 2026 + 543.
    QStringList lines{"; the clock in Thai", "345 บันทึกด้วยรหัส_สำเร็จ", "351 เข้า", "352 ออก", "527 +543", "505 พฤหัสบดี",
                      "510 มีนาคม"};
    writeLanguageMaster(env_.programFolder, "Thai", lines);
    env_.options.language = "Thai";
    ASSERT_TRUE(applyClockLanguage(env_, true));
    frmMain& w = window();
    EXPECT_EQ(w.btIN->text(), "เข้า");
    EXPECT_EQ(w.lbDate->text(), "พฤหัสบดี ,5 มีนาคม 2569");
    type("0001");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    // The underscore in entry 345 shows as a carriage return in the status line.
    EXPECT_EQ(w.picStatus->text(), "บันทึกด้วยรหัส\rสำเร็จ");
    EXPECT_EQ(w.picUserInfo->lbStat->text(), "เข้า 08:00:00");
    // The stored status stays the system's own word.
    EXPECT_EQ(db_->conn().scalar("SELECT StampStat FROM tblTransaction"), "IN");
    // No prompt means the language file was read without error.
    EXPECT_TRUE(prompt_.requests().isEmpty());
}

// The message line at start, for every combination of the two input options, in English
// and from a language file (entries 347 "Put your finger on scaner" and 350 "Type your ID
// and verify fingerprint").
TEST_F(ClockWindowTest, FirstPromptAtStartInEveryOptionCombination)
{
    writeLanguageMaster(env_.programFolder, "Thai", {"347 วางนิ้วบนเครื่องสแกน", "350 ใส่รหัสแล้ววางนิ้ว"});
    // The two input options are tried with both languages. With both options off the message line
    // is empty.
    const struct {
        bool autoScan, keyPad, thai;
        const char* shown;
    } cases[] = {
        {false, true, false, "Type your ID and verify fingerprint"},
        {true, true, false, "Put your finger on scaner"},
        {true, false, false, "Put your finger on scaner"},
        {false, false, false, ""},
        {false, true, true, "ใส่รหัสแล้ววางนิ้ว"},
        {true, true, true, "วางนิ้วบนเครื่องสแกน"},
        {true, false, true, "วางนิ้วบนเครื่องสแกน"},
        {false, false, true, ""},
    };
    // Each case applies its language and options, then rebuilds the window, so the start-up
    // message comes from a window built under that case.
    for (const auto& c : cases) {
        env_.options.autoScan = c.autoScan;
        env_.options.keyPad = c.keyPad;
        env_.options.language = c.thai ? QStringLiteral("Thai") : kDefaultLanguage;
        ASSERT_TRUE(applyClockLanguage(env_, true));
        main_.reset();
        const QString shown = window().picStatus->text();
        EXPECT_EQ(shown, QString::fromUtf8(c.shown))
            << "autoScan " << c.autoScan << " keyPad " << c.keyPad << " thai " << c.thai;
        // The keypad is shown exactly when the keyPad option is on.
        EXPECT_EQ(window().lbKeyPad->isVisibleTo(main_.get()), c.keyPad);
    }
    main_.reset();
    // No case reported a language error.
    EXPECT_TRUE(prompt_.requests().isEmpty());
}

// R (or Enter) pressed twice quickly: the second press finds the box the punch emptied and
// is part of the same punch while its result is shown; afterwards an empty box is an
// unknown ID again.
TEST_F(ClockWindowTest, ASecondRecordPressOnTheEmptiedBoxIsIgnoredWhileTheResultShows)
{
    frmMain& w = window();
    // The two ways to record, each tried in turn with its own punch.
    const std::function<void()> presses[] = {
        [&] { QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton); },
        [&] { QTest::keyClick(w.lbKeyPad->txtUserID, Qt::Key_Return); },
    };
    int punches = 0;
    for (const auto& press : presses) {
        // The clock moves 60 seconds so this punch is never a repeat of the previous one.
        clock_.advanceSecs(60);
        type("0001");
        press();
        // The second press meets the box the first punch emptied. It must add no row and raise no
        // unknown-ID prompt.
        press();
        EXPECT_EQ(punchCount(), ++punches);
        EXPECT_TRUE(prompt_.requests().isEmpty());
        EXPECT_EQ(w.picStatus->text(), "Verify your ID success");
        EXPECT_TRUE(w.picUserInfo->isVisible());
        EXPECT_FALSE(w.lbKeyPad->txtUserID->styleSheet().contains("red"));
        // Running out the countdown ends the shown result; after that, the press below on an empty
        // box is an unknown ID again.
        while (w.promptCountdown() > 0)
            w.ClockTick();
    }
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    EXPECT_EQ(prompt_.last().text, "Employee ID not found!! Try again");
    EXPECT_EQ(punchCount(), 2);
}

TEST_F(ClockWindowTest, UnreadableLanguageIsReportedOnceAndForgotten)
{
    env_.options.language = "Lao";
    // No Lao file exists, so applying the language fails and returns false.
    EXPECT_FALSE(applyClockLanguage(env_, true));
    EXPECT_EQ(prompt_.last().title, "Language");
    EXPECT_EQ(prompt_.last().text, "Lao Language file path not found!!");
    // The failed choice is replaced in the settings by the default language.
    EXPECT_EQ(shared::GetSettingString(kClockKey, "optLanguage"), "Default (English)");
    EXPECT_EQ(env_.texts(351), "IN");
    // Once per run: a later failure says nothing, and a language read later is not used.
    writeLanguageMaster(env_.programFolder, "Thai", {"351 เข้า"});
    env_.options.language = "Thai";
    // After one failure in this run, a later apply also returns false without a new prompt, and
    // entry 351 stays English even though Thai now exists.
    EXPECT_FALSE(applyClockLanguage(env_, true));
    EXPECT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(env_.texts(351), "IN");
}

TEST_F(ClockWindowTest, PasswordCountdownAndWrongPassword)
{
    frmPassword dlg(env_, frmPassword::Mode::Options);
    dlg.show();
    // The password countdown starts at 20.
    EXPECT_EQ(dlg.lbCount->text(), "20");
    for (int i = 0; i < 5; ++i)
        dlg.tick();
    EXPECT_EQ(dlg.countdown(), 15);
    dlg.txtPwd->setText("wrong");
    QTest::mouseClick(dlg.cmdConfirm, Qt::LeftButton);
    // A wrong password clears the box and restarts the countdown at 20, leaving the dialog open.
    EXPECT_EQ(dlg.txtPwd->text(), "");
    EXPECT_EQ(dlg.countdown(), 20);
    EXPECT_TRUE(dlg.isVisible());
    // Twenty ticks bring the countdown to 0 while the dialog is still open.
    for (int i = 0; i < 20; ++i)
        dlg.tick();
    EXPECT_TRUE(dlg.isVisible());
    dlg.tick();  // the first tick that finds 0 closes it
    EXPECT_FALSE(dlg.isVisible());

    // Window mode: time-out counts as cancelled; the right password accepts.
    frmPassword win(env_, frmPassword::Mode::Window);
    win.show();
    // Twenty-one ticks take the countdown to 0 and then close the dialog without accepting.
    for (int i = 0; i < 21; ++i)
        win.tick();
    EXPECT_FALSE(win.accepted());
    frmPassword win2(env_, frmPassword::Mode::Window);
    win2.show();
    win2.txtPwd->setText("wrong");
    QTest::mouseClick(win2.cmdConfirm, Qt::LeftButton);
    EXPECT_FALSE(win2.accepted());
    EXPECT_TRUE(win2.isVisible());
    // The same dialog still accepts the right password after a wrong one.
    win2.txtPwd->setText("vorlu");
    QTest::mouseClick(win2.cmdConfirm, Qt::LeftButton);
    EXPECT_TRUE(win2.accepted());
}

TEST_F(ClockWindowTest, OptionsThroughThePassword)
{
    // The queued answer is what the file chooser returns when cmdBrowseIden is clicked, and it
    // becomes txtFpIden.
    chooser_.queueAnswer("/snd/ok.wav");
    frmMain& w = window();
    onNextModal([](QWidget* pwd) {
        pwd->findChild<QLineEdit*>("txtPwd")->setText("vorlu");
        onNextModal([](QWidget* opts) {
            auto* delay = opts->findChild<QLineEdit*>("txtTmrDelay");
            delay->clear();
            // Typing 75 leaves 59 in the field, and 59 is also the value saved as optTmrDelay.
            QTest::keyClicks(delay, "75");
            EXPECT_EQ(delay->text(), "59");
            opts->findChild<QCheckBox*>("chkAutoScan")->setChecked(true);
            opts->findChild<QLineEdit*>("txtTerminalID")->setText("FRONT");
            QTest::mouseClick(opts->findChild<QPushButton*>("cmdBrowseIden"), Qt::LeftButton);
            QTest::mouseClick(opts->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        QTest::mouseClick(pwd->findChild<QPushButton*>("cmdConfirm"), Qt::LeftButton);
    });
    w.OpenOptions();
    // Turning automatic scan on shows the restart notice and sets restartRequested.
    EXPECT_EQ(prompt_.last().title, "Automatic Scan");
    EXPECT_EQ(prompt_.last().text, "Turn on automatic scan,  Tavrel 'll be restart");
    EXPECT_TRUE(w.restartRequested());
    EXPECT_EQ(shared::GetSettingLong(kClockKey, "optTmrDelay"), 59);
    EXPECT_EQ(shared::GetSettingLong(kClockKey, "optAutoScan"), 1);
    EXPECT_EQ(shared::GetSettingString(kClockKey, "optTerminalID"), "FRONT");
    EXPECT_EQ(env_.options.terminalId, "FRONT");
    EXPECT_EQ(env_.options.txtFpIden, "/snd/ok.wav");
    ASSERT_EQ(chooser_.requests().size(), 1);
    // The chooser is asked exactly once, with a filter that includes WAV files.
    EXPECT_TRUE(chooser_.requests()[0].filter.contains("*.WAV"));
}

TEST_F(ClockWindowTest, OptionsCancelAndClose)
{
    frmMain& w = window();
    bool closed = false;
    QObject::connect(&w, &frmMain::closeClock, [&] { closed = true; });
    onNextModal([](QWidget* pwd) {
        pwd->findChild<QLineEdit*>("txtPwd")->setText("vorlu");
        onNextModal([](QWidget* opts) {
            // The keypad box is unticked but the dialog is cancelled, so optKeyPad stays 1 and the
            // in-memory option stays on.
            opts->findChild<QCheckBox*>("chkKeyPad")->setChecked(false);
            QTest::mouseClick(opts->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        });
        QTest::mouseClick(pwd->findChild<QPushButton*>("cmdConfirm"), Qt::LeftButton);
    });
    w.OpenOptions();
    EXPECT_FALSE(closed);
    EXPECT_EQ(shared::GetSettingLong(kClockKey, "optKeyPad"), 1);  // nothing saved
    EXPECT_TRUE(env_.options.keyPad);

    onNextModal([](QWidget* pwd) {
        pwd->findChild<QLineEdit*>("txtPwd")->setText("vorlu");
        // Close emits closeClock and sets closeRequested on the window.
        onNextModal([](QWidget* opts) { QTest::mouseClick(opts->findChild<QPushButton*>("cmdClose"), Qt::LeftButton); });
        QTest::mouseClick(pwd->findChild<QPushButton*>("cmdConfirm"), Qt::LeftButton);
    });
    w.OpenOptions();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(w.closeRequested());
}

// Switching automatic scanning ends the clock at its next activation, as the message says,
// and the program starts itself again: the same program and arguments, once its local file
// is closed and its one-instance lock is free for the new clock to take.
TEST_F(ClockWindowTest, AutomaticScanChangeStartsTheClockAgain)
{
    frmMain& w = window();
    QSignalSpy closing(&w, &frmMain::closeClock);
    optionsThroughThePassword(w, [](QWidget* opts) {
        opts->findChild<QCheckBox*>("chkAutoScan")->setChecked(true);
        QTest::mouseClick(opts->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    EXPECT_EQ(prompt_.last().text, "Turn on automatic scan,  Tavrel 'll be restart");
    // The restart is not armed yet; it waits for the window's next activation.
    EXPECT_FALSE(w.restartOnClose());
    w.activateWindow();
    // closeClock may already have fired during activation. Otherwise the test waits up to 30
    // seconds for it.
    ASSERT_TRUE(!closing.isEmpty() || closing.wait(30000));
    EXPECT_TRUE(w.restartOnClose());
    EXPECT_TRUE(w.close());
    main_.reset();

    QTemporaryDir locks;
    // The old clock's lock is held in a temporary folder. RestartClock must release it before the
    // starter runs.
    platform::SingleInstance lock(locks.path());
    ASSERT_TRUE(lock.tryAcquire("Tavrel"));
    QStringList started;
    bool newClockMayStart = false, fileClosed = false;
    // The starter records what would be run. At that moment it also checks that the lock can be
    // taken and that both connections are gone.
    const auto starter = [&](const QString& program, const QStringList& arguments, const QString& folder) {
        started << program + " " + arguments.join(' ') + " in " + folder;
        platform::SingleInstance next(locks.path());
        newClockMayStart = next.tryAcquire("Tavrel");
        fileClosed = !env_.lookup && !env_.record;
        return true;
    };
    prompt_.clear();
    // The new clock is started with the same program and arguments, in the program folder.
    EXPECT_TRUE(RestartClock(env_, lock, "/opt/clock/Tavrel", {"-style", "fusion"}, starter));
    EXPECT_EQ(started, QStringList{"/opt/clock/Tavrel -style fusion in " + env_.programFolder});
    EXPECT_TRUE(newClockMayStart);
    EXPECT_TRUE(fileClosed);
    EXPECT_TRUE(prompt_.requests().isEmpty());

    // A start that fails says so: nothing else will start the clock.
    platform::SingleInstance again(locks.path());
    ASSERT_TRUE(again.tryAcquire("Tavrel"));
    // A starter that returns false makes RestartClock return false and show one critical prompt
    // naming the program.
    EXPECT_FALSE(RestartClock(env_, again, "/opt/clock/Tavrel", {}, [](auto&&...) { return false; }));
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_TRUE(prompt_.last().text.contains("/opt/clock/Tavrel"));
    EXPECT_EQ(prompt_.last().icon, platform::Icon::Critical);
}

// The options' Close ends the clock without starting it again, after an automatic-scan
// change too.
TEST_F(ClockWindowTest, CloseAfterAnAutomaticScanChangeDoesNotRestart)
{
    frmMain& w = window();
    optionsThroughThePassword(w, [](QWidget* opts) {
        opts->findChild<QCheckBox*>("chkAutoScan")->setChecked(true);
        QTest::mouseClick(opts->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    optionsThroughThePassword(
        w, [](QWidget* opts) { QTest::mouseClick(opts->findChild<QPushButton*>("cmdClose"), Qt::LeftButton); });
    EXPECT_TRUE(w.closeRequested());
    // Close wins over the earlier automatic-scan change: the window asks to close but not to
    // restart.
    EXPECT_FALSE(w.restartOnClose());
}

TEST_F(ClockWindowTest, ChangePassword)
{
    frmChgPassword dlg(env_);
    dlg.show();
    // Mismatched entries are rejected with a warning, both boxes are cleared and the old password
    // still works.
    dlg.txtNew->setText("abc");
    dlg.txtConfirm->setText("abd");
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    EXPECT_EQ(prompt_.last().title, "WARNING");
    EXPECT_EQ(prompt_.last().text, "Reject! Incorrect password");
    EXPECT_EQ(dlg.txtNew->text(), "");
    EXPECT_EQ(dlg.txtConfirm->text(), "");
    EXPECT_TRUE(checkAppPassword(env_.options.appPwd, "vorlu"));

    // '#' is in no hash text (base64 and "$,="), so the new password shows in the stored value
    // only when it was stored as it was typed.
    dlg.txtNew->setText("n3w#pw");
    dlg.txtConfirm->setText("n3w#pw");
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    EXPECT_TRUE(checkAppPassword(env_.options.appPwd, "n3w#pw"));
    EXPECT_FALSE(checkAppPassword(env_.options.appPwd, "vorlu"));
    const QString stored = shared::GetSettingString(kClockKey, "optAppPwd");
    // The new password is stored as an argon2id hash string, not as typed.
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_FALSE(stored.contains("n3w#pw"));
}

}  // namespace
