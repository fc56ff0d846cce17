/*
 * Reads and writes the clock's settings under kClockKey: installation paths, the options and the
 * options password, plus filters for the options dialog's number boxes. Loading changes a
 * ClockOptions in place and replaces only what the settings hold in range; saving writes the
 * options in one SaveSettings call. The password is kept out of that call and stored hashed by
 * storeAppPassword.
 */
#include "timeclock/ClockOptions.h"

#include "shared/app/modRegistry.h"
#include "shared/security/PasswordHash.h"

#include <QDir>
#include <QSysInfo>

namespace att::timeclock {

using shared::GetSettingLong;
using shared::GetSettingString;
using shared::SaveSettingString;

namespace {

QString settingOr(const QString& name, const QString& fallback)
{
    // An empty stored string counts as unset, so the fallback is used.
    const QString v = GetSettingString(kClockKey, name);
    return v.isEmpty() ? fallback : v;
}

QString beside(const QString& folder, const QString& relative)
{
    return QDir(folder).filePath(relative);
}

void takeNumber(const char* name, qint16& target, qint32 highest = 32767)
{
    const qint32 v = GetSettingLong(kClockKey, QString::fromLatin1(name));
    // Only 1..highest is taken; zero, negatives and larger values keep the target's current value,
    // so an optTmrDelay of 75 leaves the delay as it was.
    if (v > 0 && v <= highest)
        target = qint16(v);
}

void takeText(const char* name, QString& target)
{
    const QString v = GetSettingString(kClockKey, QString::fromLatin1(name));
    if (!v.isEmpty())
        target = v;
}

bool onOff(const char* name)
{
    // Any positive number counts as on.
    return GetSettingLong(kClockKey, QString::fromLatin1(name)) > 0;
}

}  // namespace

InstallSettings readInstallSettings(const QString& programFolder)
{
    InstallSettings s;
    // Paths default to folders beside the program folder when the setting is empty.
    s.pellisarPath = settingOr(QStringLiteral("PellisarPath"), beside(programFolder, QStringLiteral("Pellisar")));
    s.dbConfigPath =
        settingOr(QStringLiteral("DBConfigPath"), beside(programFolder, QStringLiteral("Database Config/Config")));
    s.defaultAppPwd = settingOr(QStringLiteral("DefaultAppPwd"), QStringLiteral("vorlu"));
    s.localDbPassword = settingOr(QStringLiteral("LocalDBPwd"), QStringLiteral("korventalim"));
    return s;
}

QString computerName()
{
    return QSysInfo::machineHostName();
}

ClockOptions ClockOptions::defaults(const QString& programFolder, const QString& defaultAppPwd)
{
    ClockOptions o;
    o.terminalId = computerName();
    o.txtUserImgPath = beside(programFolder, QStringLiteral("Images"));
    o.txtFpIden = beside(programFolder, QStringLiteral("Sound/Iden.wav"));
    o.txtFpIdenFail = beside(programFolder, QStringLiteral("Sound/IdenFail.wav"));
    o.txtFpSearch = beside(programFolder, QStringLiteral("Sound/Search.wav"));
    o.txtFpFake = beside(programFolder, QStringLiteral("Sound/PullFp.wav"));
    o.appPwd = defaultAppPwd;
    return o;
}

QString ClockOptions::languageInUse(const QString& systemLanguage) const
{
    return winsLang > 0 ? systemLanguage : language;
}

void LoadOptions(ClockOptions& o, const QString& programFolder)
{
    o.language = settingOr(QStringLiteral("optLanguage"), kDefaultLanguage);
    // winsLang is taken as stored, with no range check.
    o.winsLang = GetSettingLong(kClockKey, QStringLiteral("optWinsLang"));

    o.autoScan = onOff("optAutoScan");
    o.cardScan = onOff("optCardScan");
    o.keyPad = onOff("optKeyPad");
    o.fullscreen = onOff("optFullscreen");
    o.stampStat = onOff("optStampStat");

    takeNumber("optTmrAutoScan", o.tmrAutoScan);
    takeNumber("optTmrStatePrompt", o.tmrStatePrompt);
    takeNumber("optTmrDelay", o.tmrDelay, 59);
    takeNumber("optTmrLiveCap", o.tmrLiveCap);
    takeNumber("optDigitNum", o.digitNum);
    takeNumber("optLevelFP", o.levelFP);

    // Read directly, so an empty stored text clears the status text instead of keeping it.
    o.txtStampStat = GetSettingString(kClockKey, QStringLiteral("optTxtStampStat"));
    takeText("optTerminalID", o.terminalId);
    takeText("optTxtUserImgPath", o.txtUserImgPath);
    // An empty image path after loading, from the settings or the starting value, falls back to
    // the Images folder.
    if (o.txtUserImgPath.isEmpty())
        o.txtUserImgPath = beside(programFolder, QStringLiteral("Images"));
    takeText("optTxtWallpaper", o.txtWallpaper);
    takeText("optTxtFpIden", o.txtFpIden);
    takeText("optTxtFpIdenFail", o.txtFpIdenFail);
    takeText("optTxtFpSearch", o.txtFpSearch);
    takeText("optTxtFpFake", o.txtFpFake);
    takeText("optTxtClock", o.txtClock);
    takeText("optTimeClock", o.timeClock);
    takeText("optAppPwd", o.appPwd);
}

bool SaveOptions(const ClockOptions& o, bool languageFailed)
{
    QList<platform::NamedRegValue> values;
    auto num = [&](const char* name, qint32 v) {
        values.append({QString::fromLatin1(name), platform::RegValue::dword(quint32(v))});
    };
    auto text = [&](const char* name, const QString& v) {
        values.append({QString::fromLatin1(name), platform::RegValue::string(v)});
    };
    num("optWinsLang", o.winsLang);
    // After a failed language the English default is written, so the next run does not try it
    // again.
    text("optLanguage", languageFailed ? kDefaultLanguage : o.language);
    num("optAutoScan", o.autoScan ? 1 : 0);
    num("optCardScan", o.cardScan ? 1 : 0);
    num("optKeyPad", o.keyPad ? 1 : 0);
    num("optFullscreen", o.fullscreen ? 1 : 0);
    num("optTmrAutoScan", o.tmrAutoScan);
    num("optTmrStatePrompt", o.tmrStatePrompt);
    num("optTmrDelay", o.tmrDelay);
    num("optTmrLiveCap", o.tmrLiveCap);
    num("optStampStat", o.stampStat ? 1 : 0);
    text("optTerminalID", o.terminalId);
    text("optTxtStampStat", o.txtStampStat);
    num("optDigitNum", o.digitNum);
    num("optLevelFP", o.levelFP);
    text("optTxtWallpaper", o.txtWallpaper);
    text("optTxtUserImgPath", o.txtUserImgPath);
    text("optTxtFpIden", o.txtFpIden);
    text("optTxtFpIdenFail", o.txtFpIdenFail);
    text("optTxtFpSearch", o.txtFpSearch);
    text("optTxtFpFake", o.txtFpFake);
    text("optTxtClock", o.txtClock);
    text("optTimeClock", o.timeClock);
    // appPwd is not among these values; it is written only by storeAppPassword.
    return shared::SaveSettings(kClockKey, values);
}

bool checkAppPassword(const QString& stored, const QString& typed)
{
    // Stored values with the argon2 prefix are verified as hashes; any other is compared as plain
    // text.
    if (stored.startsWith(QLatin1String("$argon2")))
        return security::verifyPassword(stored, typed);
    return stored == typed;
}

QString storeAppPassword(const QString& password, QString* failure)
{
    const QString hash = security::hashPassword(password);
    // An empty hash means hashing failed; nothing is saved and the caller gets an empty string,
    // with the reason if it asked for one.
    if (hash.isEmpty()) {
        if (failure)
            *failure = QStringLiteral("The password could not be hashed.");
        return {};
    }
    if (!SaveSettingString(kClockKey, QStringLiteral("optAppPwd"), hash)) {
        if (failure)
            *failure = platform::Registry::lastFailure();
        return {};
    }
    return hash;
}

namespace {
QString digitsOnly(const QString& typed, int maxLength)
{
    QString out;
    for (QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && out.size() < maxLength)
            out += c;
    return out;
}
}  // namespace

QString filterDelayText(const QString& typed)
{
    QString out = digitsOnly(typed, 2);
    // Two digits of 60 or more clamp to 59: "75" and "7x5" both give "59".
    if (!out.isEmpty() && out.toInt() >= 60)
        out = QStringLiteral("59");
    return out;
}

QString filterPromptTimeText(const QString& typed)
{
    return digitsOnly(typed, 5);
}

int numberBoxValue(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Values outside 0..32767 and non-numbers give -1; " 42 " gives 42.
    return ok && v >= 0 && v <= 32767 ? v : -1;
}

}  // namespace att::timeclock
