#include "platform/Registry.h"
#include "shared/app/modRegistry.h"
#include "timeclock/ClockOptions.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using namespace att::timeclock;
using att::platform::RegValue;
using att::platform::Registry;

namespace {

const QString kFolder = QStringLiteral("/opt/clock");

class ClockOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(Registry::defaultPath()); }
    static void put(const char* name, const RegValue& v)
    {
        Registry r;
        r.createKey(kClockKey);
        r.writeValue(kClockKey, QString::fromLatin1(name), v);
    }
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

struct LoadCase {
    const char* name;
    RegValue stored;
    std::function<QString(const ClockOptions&)> read;
    QString expected;
};

TEST_F(ClockOptionsTest, StoredValuesOverTheDefaults)
{
    auto n = [](qint16 ClockOptions::*m) { return [m](const ClockOptions& o) { return QString::number(o.*m); }; };
    auto b = [](bool ClockOptions::*m) { return [m](const ClockOptions& o) { return QString::number(o.*m); }; };
    auto t = [](QString ClockOptions::*m) { return [m](const ClockOptions& o) { return o.*m; }; };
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
        SetUp();
        put(c.name, c.stored);
        EXPECT_EQ(c.read(loaded()), c.expected) << c.name << " " << c.stored.text.toStdString() << c.stored.number;
    }
}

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
    EXPECT_EQ(loaded().language, "Default (English)");
}

TEST_F(ClockOptionsTest, OptionsPasswordIsHashedAndAnOlderClearValueStillOpens)
{
    put("optAppPwd", RegValue::string("old-clear"));
    const ClockOptions o = loaded();
    EXPECT_TRUE(checkAppPassword(o.appPwd, "old-clear"));
    EXPECT_FALSE(checkAppPassword(o.appPwd, "Old-clear"));
    EXPECT_FALSE(checkAppPassword(o.appPwd, "vorlu"));

    const QString stored = storeAppPassword("new secret");
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    const ClockOptions after = loaded();
    EXPECT_EQ(after.appPwd, stored);
    EXPECT_TRUE(checkAppPassword(after.appPwd, "new secret"));
    EXPECT_FALSE(checkAppPassword(after.appPwd, "old-clear"));
    EXPECT_FALSE(checkAppPassword(after.appPwd, stored));  // the hash itself is no password

    // An empty new password is a password too.
    storeAppPassword("");
    EXPECT_TRUE(checkAppPassword(loaded().appPwd, ""));
    EXPECT_FALSE(checkAppPassword(loaded().appPwd, "vorlu"));
}

TEST_F(ClockOptionsTest, InstallSettingsDefaultBesideTheClockAndCanBeSet)
{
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

TEST(ClockOptionBoxes, TypedTextIsFiltered)
{
    const std::pair<const char*, const char*> delay[] = {
        {"75", "59"}, {"60", "59"}, {"59", "59"}, {"5", "5"}, {"1a2", "12"}, {"123", "12"}, {"", ""}, {"-3", "3"},
    };
    for (const auto& [in, out] : delay)
        EXPECT_EQ(filterDelayText(in), out) << in;
    EXPECT_EQ(filterPromptTimeText("123456"), "12345");
    EXPECT_EQ(filterPromptTimeText("5 000"), "5000");
    EXPECT_EQ(numberBoxValue("32767"), 32767);
    EXPECT_EQ(numberBoxValue("32768"), -1);
    EXPECT_EQ(numberBoxValue(""), -1);
    EXPECT_EQ(numberBoxValue("0"), 0);
}

}  // namespace
