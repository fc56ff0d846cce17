/*
 * Checks how the clock's options move between the registry file, ClockOptions and the options
 * window. LoadOptions fills a ClockOptions that starts from ClockOptions::defaults, and keeps a
 * stored value only when it is in range. SaveOptions writes the options back in one step, so a
 * refused write leaves the file as it was. The window tests click through frmOptions and
 * frmChgPassword while a ScriptedPrompt records every message box. forEachRegistryFault makes the
 * registry file refuse writes, and a failed OK must then leave both the typed entries and
 * env_.options unchanged.
 */
#include "platform/Registry.h"
#include "platform/ScriptedPrompt.h"
#include "shared/app/modRegistry.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/RegistryFaults.h"
#include "timeclock/ClockOptions.h"
#include "timeclock/frmOptions.h"
#include "timeclock/frmPassword.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace att::timeclock;
using att::platform::Button;
using att::platform::RegValue;
using att::platform::Registry;

namespace {

// Program folder passed to defaults and LoadOptions; the expected paths below are built under it,
// as /opt/clock/Images and /opt/clock/Sound/Iden.wav.
const QString kFolder = QStringLiteral("/opt/clock");

// Each test starts with no registry file at all, so every value read comes either from a put in
// that test or from the defaults.
class ClockOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(Registry::defaultPath()); }
    // Creates kClockKey before writing, so a single value can be placed under an otherwise empty
    // key.
    static void put(const char* name, const RegValue& v)
    {
        Registry r;
        r.createKey(kClockKey);
        r.writeValue(kClockKey, QString::fromLatin1(name), v);
    }
    // Loads over the defaults, as the clock does: a value that is absent or refused by LoadOptions
    // leaves the default in place, which many rows below rely on.
    static ClockOptions loaded()
    {
        ClockOptions o = ClockOptions::defaults(kFolder, QStringLiteral("vorlu"));
        LoadOptions(o, kFolder);
        return o;
    }
};

TEST_F(ClockOptionsTest, DefaultsWithNothingStored)
{
    const ClockOptions o = loaded();
    EXPECT_EQ(o.language, "Default (English)");
    // With nothing stored, the terminal id falls back to the machine name, which must not be empty
    // for this check to mean anything.
    EXPECT_EQ(o.terminalId, computerName());
    EXPECT_FALSE(o.terminalId.isEmpty());
    EXPECT_EQ(o.txtUserImgPath, "/opt/clock/Images");
    EXPECT_EQ(o.txtFpIden, "/opt/clock/Sound/Iden.wav");
    EXPECT_EQ(o.txtFpIdenFail, "/opt/clock/Sound/IdenFail.wav");
    EXPECT_EQ(o.txtFpSearch, "/opt/clock/Sound/Search.wav");
    EXPECT_EQ(o.txtFpFake, "/opt/clock/Sound/PullFp.wav");
    EXPECT_EQ(o.txtClock, "");
    EXPECT_EQ(o.timeClock, "00:00:00");
    EXPECT_EQ(o.tmrAutoScan, 2000);
    EXPECT_EQ(o.tmrStatePrompt, 5000);
    EXPECT_EQ(o.tmrLiveCap, 5000);
    EXPECT_EQ(o.tmrDelay, 0);
    EXPECT_EQ(o.digitNum, 10);
    EXPECT_EQ(o.levelFP, 0);
    EXPECT_FALSE(o.autoScan || o.keyPad || o.fullscreen || o.stampStat || o.cardScan);
    // With no options password stored the default one opens the options.
    EXPECT_TRUE(checkAppPassword(o.appPwd, "vorlu"));
}

// One row of the table below: the registry value name, what is stored under it, a reader that
// turns the matching field into text, and the text expected after loading.
struct LoadCase {
    const char* name;
    RegValue stored;
    std::function<QString(const ClockOptions&)> read;
    QString expected;
};

TEST_F(ClockOptionsTest, StoredValuesOverTheDefaults)
{
    // n, b and t turn a pointer to a qint16, bool or QString member into a reader that returns
    // text, so rows of different field types fit one table; a bool reads as 1 or 0.
    auto n = [](qint16 ClockOptions::*m) { return [m](const ClockOptions& o) { return QString::number(o.*m); }; };
    auto b = [](bool ClockOptions::*m) { return [m](const ClockOptions& o) { return QString::number(o.*m); }; };
    auto t = [](QString ClockOptions::*m) { return [m](const ClockOptions& o) { return o.*m; }; };
    // A value out of range falls back to the default. tmrStatePrompt keeps 32767 but turns 0,
    // 32768 and 0xFFFFFFFF into 5000. tmrDelay keeps 59 but turns 60 into the default 0, and
    // digitNum turns 70000 into 10. A string of digits is read as a number, as 750 shows. autoScan
    // reads 7 as on but 0xFFFFFFFF as off. An empty text gives the default for the terminal id,
    // image path and language, but stays empty for txtStampStat.
    const LoadCase cases[] = {
        {"optTmrStatePrompt", RegValue::dword(0), n(&ClockOptions::tmrStatePrompt), "5000"},
        {"optTmrStatePrompt", RegValue::dword(3000), n(&ClockOptions::tmrStatePrompt), "3000"},
        {"optTmrStatePrompt", RegValue::dword(32767), n(&ClockOptions::tmrStatePrompt), "32767"},
        {"optTmrStatePrompt", RegValue::dword(32768), n(&ClockOptions::tmrStatePrompt), "5000"},
        {"optTmrStatePrompt", RegValue::dword(0xFFFFFFFFu), n(&ClockOptions::tmrStatePrompt), "5000"},
        {"optTmrStatePrompt", RegValue::string("750"), n(&ClockOptions::tmrStatePrompt), "750"},
        {"optTmrDelay", RegValue::dword(10), n(&ClockOptions::tmrDelay), "10"},
        {"optTmrDelay", RegValue::dword(59), n(&ClockOptions::tmrDelay), "59"},
        {"optTmrDelay", RegValue::dword(60), n(&ClockOptions::tmrDelay), "0"},
        {"optDigitNum", RegValue::dword(6), n(&ClockOptions::digitNum), "6"},
        {"optDigitNum", RegValue::dword(70000), n(&ClockOptions::digitNum), "10"},
        {"optLevelFP", RegValue::dword(5), n(&ClockOptions::levelFP), "5"},
        {"optAutoScan", RegValue::dword(1), b(&ClockOptions::autoScan), "1"},
        {"optAutoScan", RegValue::dword(7), b(&ClockOptions::autoScan), "1"},
        {"optAutoScan", RegValue::dword(0xFFFFFFFFu), b(&ClockOptions::autoScan), "0"},
        {"optKeyPad", RegValue::dword(1), b(&ClockOptions::keyPad), "1"},
        {"optTerminalID", RegValue::string(""), t(&ClockOptions::terminalId), computerName()},
        {"optTerminalID", RegValue::string("GATE-2"), t(&ClockOptions::terminalId), "GATE-2"},
        {"optTxtStampStat", RegValue::string(""), t(&ClockOptions::txtStampStat), ""},
        {"optTxtStampStat", RegValue::string("เข้า"), t(&ClockOptions::txtStampStat), "เข้า"},
        {"optTxtUserImgPath", RegValue::string(""), t(&ClockOptions::txtUserImgPath), "/opt/clock/Images"},
        {"optTimeClock", RegValue::string("12:00:00"), t(&ClockOptions::timeClock), "12:00:00"},
        {"optLanguage", RegValue::string(""), t(&ClockOptions::language), "Default (English)"},
        {"optLanguage", RegValue::string("Thai"), t(&ClockOptions::language), "Thai"},
    };
    for (const LoadCase& c : cases) {
        // Deletes the registry file again, so the value put by the previous row does not remain
        // under the key.
        SetUp();
        put(c.name, c.stored);
        // Both the text and the number of the stored value are printed, because a row stores only
        // one of them.
        EXPECT_EQ(c.read(loaded()), c.expected) << c.name << " " << c.stored.text.toStdString() << c.stored.number;
    }
}

// Sets many fields away from their defaults, so a field that SaveOptions skipped would come back
// different.
TEST_F(ClockOptionsTest, SaveThenLoadKeepsEveryOption)
{
    ClockOptions o = ClockOptions::defaults(kFolder, "vorlu");
    o.language = "Thai";
    o.winsLang = 1;
    o.autoScan = o.keyPad = o.fullscreen = o.stampStat = true;
    o.tmrStatePrompt = 7000;
    o.tmrDelay = 12;
    o.digitNum = 6;
    o.levelFP = 2;
    o.terminalId = "GATE";
    o.txtStampStat = "X";
    o.txtWallpaper = "/w.jpg";
    o.txtClock = "/a.wav";
    o.timeClock = "07:30:00";
    // With false, the language is stored as given.
    SaveOptions(o, false);
    const ClockOptions back = loaded();
    EXPECT_EQ(back.language, "Thai");
    EXPECT_EQ(back.winsLang, 1);
    EXPECT_TRUE(back.autoScan && back.keyPad && back.fullscreen && back.stampStat);
    EXPECT_EQ(back.tmrStatePrompt, 7000);
    EXPECT_EQ(back.tmrDelay, 12);
    EXPECT_EQ(back.digitNum, 6);
    EXPECT_EQ(back.levelFP, 2);
    EXPECT_EQ(back.terminalId, "GATE");
    EXPECT_EQ(back.txtStampStat, "X");
    EXPECT_EQ(back.txtWallpaper, "/w.jpg");
    EXPECT_EQ(back.txtClock, "/a.wav");
    EXPECT_EQ(back.timeClock, "07:30:00");
    // The options password is not among the saved options.
    EXPECT_EQ(att::shared::GetSettingString(kClockKey, "optAppPwd"), "");

    // A language that failed is stored as the built-in one.
    SaveOptions(o, true);
    // With true, the Thai language set in o is replaced on save by the built-in name.
    EXPECT_EQ(loaded().language, "Default (English)");
}

// The options are stored in one write: a registry file that takes a small change but not
// the whole of the new options keeps every earlier one.
TEST_F(ClockOptionsTest, OptionsAreStoredTogetherOrNotAtAll)
{
    // A first save gives the file every option at its default; this is the state a failed save
    // must leave behind.
    const ClockOptions earlier = ClockOptions::defaults(kFolder, "vorlu");
    ASSERT_TRUE(SaveOptions(earlier, false));
    const QString path = Registry::defaultPath();
    // pathState takes a snapshot of the file, so the comparison below proves the file was not
    // touched at all.
    const auto before = att::test::pathState(path);

    // The first options change without growing the file; the texts then grow it by far
    // more than the limit leaves room for.
    ClockOptions o = earlier;
    o.winsLang = 1;
    o.autoScan = o.keyPad = true;
    o.tmrStatePrompt = 7000;
    // The 300-character texts make the new options too large for the 64 spare bytes allowed below.
    o.terminalId = QString(300, QLatin1Char('T'));
    o.txtWallpaper = "/" + QString(300, QLatin1Char('w')) + ".jpg";
    bool stored = true;
    ASSERT_TRUE(att::test::withFileSizeLimit(QFileInfo(path).size() + 64, [&] { stored = SaveOptions(o, false); }));
    // The save must report failure, and Registry::lastFailure must name the file it could not
    // write.
    EXPECT_FALSE(stored);
    EXPECT_TRUE(Registry::lastFailure().contains(path)) << Registry::lastFailure().toStdString();
    EXPECT_EQ(att::test::pathState(path), before);
    // Even the small changes made before the long texts read back at their earlier values, so no
    // part of the save reached the file.
    const ClockOptions back = loaded();
    EXPECT_EQ(back.winsLang, 0);
    EXPECT_FALSE(back.autoScan || back.keyPad);
    EXPECT_EQ(back.tmrStatePrompt, 5000);
    EXPECT_EQ(back.terminalId, earlier.terminalId);
    EXPECT_EQ(back.txtWallpaper, "");
}

TEST_F(ClockOptionsTest, OptionsPasswordIsHashedAndAnOlderClearValueStillOpens)
{
    // A plain text stored under optAppPwd is compared exactly and is case sensitive. Once any
    // value is stored, the install default no longer opens the options.
    put("optAppPwd", RegValue::string("old-clear"));
    const ClockOptions o = loaded();
    EXPECT_TRUE(checkAppPassword(o.appPwd, "old-clear"));
    EXPECT_FALSE(checkAppPassword(o.appPwd, "Old-clear"));
    EXPECT_FALSE(checkAppPassword(o.appPwd, "vorlu"));

    // storeAppPassword writes to the registry the hash it returns, which is why loaded() gives
    // back the same string.
    const QString stored = storeAppPassword("new secret");
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    const ClockOptions after = loaded();
    EXPECT_EQ(after.appPwd, stored);
    EXPECT_TRUE(checkAppPassword(after.appPwd, "new secret"));
    EXPECT_FALSE(checkAppPassword(after.appPwd, "old-clear"));
    EXPECT_FALSE(checkAppPassword(after.appPwd, stored));  // the hash itself is no password

    // An empty new password is a password too.
    storeAppPassword("");
    // After an empty password is stored, only the empty text opens, and the install default does
    // not.
    EXPECT_TRUE(checkAppPassword(loaded().appPwd, ""));
    EXPECT_FALSE(checkAppPassword(loaded().appPwd, "vorlu"));
}

TEST_F(ClockOptionsTest, InstallSettingsDefaultBesideTheClockAndCanBeSet)
{
    // With nothing stored, each install setting is either built from the program folder or is a
    // fixed default; values put under kClockKey replace them on the next read.
    InstallSettings s = readInstallSettings(kFolder);
    EXPECT_EQ(s.pellisarPath, "/opt/clock/Pellisar");
    EXPECT_EQ(s.dbConfigPath, "/opt/clock/Database Config/Config");
    EXPECT_EQ(s.defaultAppPwd, "vorlu");
    EXPECT_EQ(s.localDbPassword, "korventalim");
    put("LocalDBPwd", RegValue::string("other"));
    put("PellisarPath", RegValue::string("/usr/bin/P"));
    s = readInstallSettings(kFolder);
    EXPECT_EQ(s.localDbPassword, "other");
    EXPECT_EQ(s.pellisarPath, "/usr/bin/P");
}

// The options window and its Password button over a registry file that refuses writes.
class OptionsWindowTest : public ::testing::Test {
protected:
    // The program folder is a fresh temporary directory, and the options are saved once with
    // terminalId GATE. Each test can then tell the stored and in-use options apart from what the
    // window holds.
    void SetUp() override
    {
        QFile::remove(Registry::defaultPath());
        env_.programFolder = folder_.path();
        env_.install = readInstallSettings(env_.programFolder);
        env_.options = ClockOptions::defaults(env_.programFolder, env_.install.defaultAppPwd);
        env_.options.terminalId = "GATE";
        ASSERT_TRUE(SaveOptions(env_.options, false));
    }
    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        // Looks a widget up by object name; a missing one fails the test with its name but still
        // returns null.
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // What a refused save must show: one box (the last of `boxes`), in the clock's wording,
    // with the reason.
    void expectNotSaved(const char* title, const QString& firstLine, int boxes = 1)
    {
        // Counts every box shown since the last prompt_.clear(), so a caller that expects a
        // question first passes boxes = 2. The reason must start on a new line after the first
        // line and must name the registry file.
        ASSERT_EQ(prompt_.requests().size(), boxes);
        EXPECT_EQ(prompt_.last().title, title);
        EXPECT_TRUE(prompt_.last().text.startsWith(firstLine + "\n")) << prompt_.last().text.toStdString();
        EXPECT_TRUE(prompt_.last().text.contains(Registry::defaultPath())) << prompt_.last().text.toStdString();
    }

    QTemporaryDir folder_;
    ClockEnv env_;
    att::platform::ScriptedPrompt prompt_;
    // Declared after prompt_, so the scope that sends message boxes to prompt_ is built after it
    // and destroyed before it.
    att::platform::PromptScope promptScope_{prompt_};
};

TEST_F(OptionsWindowTest, OkThatCannotStoreSaysWhyAndKeepsTheEntriesAndTheOptionsInUse)
{
    frmOptions w(env_);
    w.show();
    child<QLineEdit>(&w, "txtTerminalID")->setText("FRONT");
    child<QCheckBox>(&w, "chkAutoScan")->setChecked(true);
    child<QLineEdit>(&w, "txtTmrDelay")->setText("12");
    // forEachRegistryFault runs the block once for each fault on the registry file. Each run must
    // leave the window open with the typed entries, and env_.options must still hold GATE,
    // autoScan off and tmrDelay 0.
    att::test::forEachRegistryFault(Registry::defaultPath(), [&] {
        prompt_.clear();
        QTest::mouseClick(child<QPushButton>(&w, "cmdOK"), Qt::LeftButton);
        // Not saved, and nothing said about the automatic scan that was not switched on.
        expectNotSaved("WARNING", "The options were not saved.");
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.outcome().accepted);
        EXPECT_EQ(child<QLineEdit>(&w, "txtTerminalID")->text(), "FRONT");
        EXPECT_TRUE(child<QCheckBox>(&w, "chkAutoScan")->isChecked());
        EXPECT_EQ(child<QLineEdit>(&w, "txtTmrDelay")->text(), "12");
        EXPECT_EQ(env_.options.terminalId, "GATE");
        EXPECT_FALSE(env_.options.autoScan);
        EXPECT_EQ(env_.options.tmrDelay, 0);
    });
    // Reads the stored options into a fresh ClockOptions to confirm that no fault run wrote part
    // of them.
    ClockOptions stored;
    LoadOptions(stored, env_.programFolder);
    EXPECT_EQ(stored.terminalId, "GATE");
    EXPECT_FALSE(stored.autoScan);

    prompt_.clear();
    // With the faults gone, the same OK succeeds. The only box now is the one titled Automatic
    // Scan, shown because chkAutoScan was switched on, and the window closes accepted.
    QTest::mouseClick(child<QPushButton>(&w, "cmdOK"), Qt::LeftButton);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().title, "Automatic Scan");
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.outcome().accepted);
    EXPECT_EQ(env_.options.terminalId, "FRONT");
    EXPECT_EQ(att::shared::GetSettingString(kClockKey, "optTerminalID"), "FRONT");
    EXPECT_EQ(att::shared::GetSettingLong(kClockKey, "optTmrDelay"), 12);
}

// A number outside its box's range is refused with a message naming the box; the window
// keeps what was entered and the clock keeps its options, stored and in use.
TEST_F(OptionsWindowTest, NumberOutsideItsRangeIsRefusedWithAMessage)
{
    frmOptions w(env_);
    w.show();
    const ClockOptions before = env_.options;
    // Each row sets one box to a value outside its range or to empty text, with the caption the
    // message must name.
    const struct {
        const char* box;
        const char* text;
        const char* caption;
    } cases[] = {
        {"txtTmrStatePrompt", "99999", "User Info. and status Display"},
        {"txtTmrStatePrompt", "32768", "User Info. and status Display"},
        {"txtTmrStatePrompt", "0", "User Info. and status Display"},
        {"txtTmrStatePrompt", "", "User Info. and status Display"},
        {"txtTmrDelay", "", "Scan Delay"},
        {"txtTmrAutoScan", "0", "Automatic scan"},
        {"txtTmrLiveCap", "0", "Live capture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " = " + c.text);
        auto* box = child<QLineEdit>(&w, c.box);
        const QString kept = box->text();
        box->setText(c.text);
        // The terminal id is changed as well, so the checks below also prove that a refused OK
        // stores and applies no other option.
        child<QLineEdit>(&w, "txtTerminalID")->setText("FRONT");
        // Starts on the first tab; after the refusal the window must have moved to tab 1, which
        // holds these boxes.
        child<QTabWidget>(&w, "tabOptions")->setCurrentIndex(0);
        prompt_.clear();
        QTest::mouseClick(child<QPushButton>(&w, "cmdOK"), Qt::LeftButton);
        ASSERT_EQ(prompt_.requests().size(), 1);
        EXPECT_EQ(prompt_.last().title, "WARNING");
        EXPECT_EQ(prompt_.last().icon, att::platform::Icon::Warning);
        EXPECT_TRUE(prompt_.last().text.startsWith(QStringLiteral("\"%1\" takes a whole number from ").arg(c.caption)))
            << prompt_.last().text.toStdString();
        EXPECT_TRUE(prompt_.last().text.contains(QStringLiteral("\"%1\" is not one").arg(c.text)));
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.outcome().accepted);
        EXPECT_EQ(box->text(), c.text);
        EXPECT_EQ(child<QTabWidget>(&w, "tabOptions")->currentIndex(), 1);  // where the box is
        EXPECT_EQ(env_.options.tmrStatePrompt, before.tmrStatePrompt);
        EXPECT_EQ(env_.options.tmrDelay, before.tmrDelay);
        EXPECT_EQ(env_.options.tmrAutoScan, before.tmrAutoScan);
        EXPECT_EQ(env_.options.tmrLiveCap, before.tmrLiveCap);
        EXPECT_EQ(env_.options.terminalId, "GATE");
        EXPECT_EQ(att::shared::GetSettingLong(kClockKey, "optTmrStatePrompt"), before.tmrStatePrompt);
        EXPECT_EQ(att::shared::GetSettingLong(kClockKey, "optTmrAutoScan"), before.tmrAutoScan);
        EXPECT_EQ(att::shared::GetSettingLong(kClockKey, "optTmrLiveCap"), before.tmrLiveCap);
        EXPECT_EQ(att::shared::GetSettingString(kClockKey, "optTerminalID"), "GATE");
        // Restores the box, so the next row tests only its own box.
        box->setText(kept);
    }

    // The ends of the range are taken.
    child<QLineEdit>(&w, "txtTmrStatePrompt")->setText("32767");
    child<QLineEdit>(&w, "txtTmrDelay")->setText("0");
    // tmrAutoScan and tmrLiveCap accept 1, so 0 is the only value below their range tried above.
    child<QLineEdit>(&w, "txtTmrAutoScan")->setText("1");
    child<QLineEdit>(&w, "txtTmrLiveCap")->setText("1");
    prompt_.clear();
    QTest::mouseClick(child<QPushButton>(&w, "cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(prompt_.requests().isEmpty());
    EXPECT_TRUE(w.outcome().accepted);
    EXPECT_EQ(env_.options.tmrStatePrompt, 32767);
    EXPECT_EQ(att::shared::GetSettingLong(kClockKey, "optTmrStatePrompt"), 32767);
    EXPECT_EQ(env_.options.tmrAutoScan, 1);
    EXPECT_EQ(env_.options.tmrLiveCap, 1);
    EXPECT_EQ(att::shared::GetSettingLong(kClockKey, "optTmrAutoScan"), 1);
    EXPECT_EQ(att::shared::GetSettingLong(kClockKey, "optTmrLiveCap"), 1);
    EXPECT_EQ(env_.options.terminalId, "FRONT");
}

// While every registry fault refuses the write, the password dialog must keep both typed texts and
// leave the options in use on the install default.
TEST_F(OptionsWindowTest, PasswordThatCannotBeStoredSaysWhyAndKeepsTheDialog)
{
    frmChgPassword dlg(env_);
    dlg.show();
    dlg.txtNew->setText("n3w#pw");
    dlg.txtConfirm->setText("n3w#pw");
    att::test::forEachRegistryFault(Registry::defaultPath(), [&] {
        prompt_.clear();
        QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
        expectNotSaved("WARNING", "The password was not saved.");
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.txtNew->text(), "n3w#pw");
        EXPECT_EQ(dlg.txtConfirm->text(), "n3w#pw");
        EXPECT_TRUE(checkAppPassword(env_.options.appPwd, "vorlu"));
    });
    // No fault run left a value under optAppPwd.
    EXPECT_EQ(att::shared::GetSettingString(kClockKey, "optAppPwd"), "");

    prompt_.clear();
    // Once writes succeed, OK stores a hash of the new text, shows no box and closes the dialog.
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    EXPECT_TRUE(prompt_.requests().isEmpty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(checkAppPassword(att::shared::GetSettingString(kClockKey, "optAppPwd"), "n3w#pw"));
}

TEST_F(OptionsWindowTest, DateAndTimeThatCannotBeStoredSaySo)
{
    frmOptions w(env_);
    w.show();
    att::test::forEachRegistryFault(Registry::defaultPath(), [&] {
        prompt_.clear();
        // Answers Yes to the question that cmdEdit asks first, so the warning is the second box
        // recorded.
        prompt_.queueAnswer(Button::Yes);
        QTest::mouseClick(child<QPushButton>(&w, "cmdEdit"), Qt::LeftButton);
        expectNotSaved("DateTime Change", "The date and time were not saved.", 2);  // after the question
        EXPECT_TRUE(w.isVisible());
    });
    // optDateTime stays empty after every fault.
    EXPECT_EQ(att::shared::GetSettingString(kClockKey, "optDateTime"), "");
}

TEST(ClockOptionBoxes, TypedTextIsFiltered)
{
    // filterDelayText keeps only digits, at most two of them, and lowers anything above 59 to 59:
    // 75 gives 59, 1a2 gives 12, 123 gives 12 and -3 gives 3.
    const std::pair<const char*, const char*> delay[] = {
        {"75", "59"}, {"60", "59"}, {"59", "59"}, {"5", "5"}, {"1a2", "12"}, {"123", "12"}, {"", ""}, {"-3", "3"},
    };
    for (const auto& [in, out] : delay)
        EXPECT_EQ(filterDelayText(in), out) << in;
    // filterPromptTimeText keeps at most five digits and drops blanks; numberBoxValue gives -1 for
    // empty text or for a value above 32767.
    EXPECT_EQ(filterPromptTimeText("123456"), "12345");
    EXPECT_EQ(filterPromptTimeText("5 000"), "5000");
    EXPECT_EQ(numberBoxValue("32767"), 32767);
    EXPECT_EQ(numberBoxValue("32768"), -1);
    EXPECT_EQ(numberBoxValue(""), -1);
    EXPECT_EQ(numberBoxValue("0"), 0);
}

}  // namespace
