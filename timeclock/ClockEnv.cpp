/*
 * Derives the clock's file locations from the program folder and applies the chosen language to
 * the texts, falling back to English when a language file cannot be read.
 */
#include "timeclock/ClockEnv.h"

#include "platform/Prompt.h"
#include "shared/app/modRegistry.h"
#include "shared/lang/DateText.h"
#include "shared/lang/LangFile.h"

#include <QDir>

#include <cmath>

namespace att::timeclock {

QString ClockEnv::placeholderPhoto() const
{
    return QDir(programFolder).filePath(QStringLiteral("Images/EmpFalse.jpg"));
}

QString ClockEnv::localFile() const
{
    return QDir(programFolder).filePath(db::localFileName(db::LocalFile::ClockDatabase));
}

QString ClockEnv::languageFolder() const
{
    return QDir(programFolder).filePath(shared::kLanguageFolderName);
}

shared::LanguageChoice ClockEnv::languageChoice() const
{
    return {options.language, options.winsLang, shared::desktopLanguageName()};
}

bool applyClockLanguage(ClockEnv& env, bool report)
{
    const QString used = env.languageChoice().used();
    // Texts are cleared first so a failed read leaves none of an earlier language behind.
    env.texts.table().clearTexts();
    const bool read = used != kDefaultLanguage && !env.languageFailed
                      && shared::LanguageFolder(env.languageFolder()).prepare(used, env.texts.table()) == shared::kRead;
    env.texts.setFromLanguage(read);
    // True also when the options ask for English but the desktop language was used and could not
    // be read; nothing is reported then.
    if (read || used == kDefaultLanguage || env.options.language == kDefaultLanguage)
        return true;
    if (report && !env.languageFailed) {
        platform::message(QStringLiteral("Language"), used + QStringLiteral(" Language file path not found!!"),
                          platform::Icon::Critical);
        env.options.language = kDefaultLanguage;
        shared::SaveSettingString(kClockKey, QStringLiteral("optLanguage"), kDefaultLanguage);
    }
    // Set even without report, so later calls neither retry the file nor show the message.
    env.languageFailed = true;
    return false;
}

QString withLocalFile(const ClockEnv& env, const QString& text)
{
    return text + QStringLiteral("\nDatabase file: ") + env.localFile();
}

QString clockDateLine(const ClockEnv& env, const QDate& date)
{
    return env.texts.fromLanguage() ? shared::dateTextLanguage(date, false, env.texts.table())
                                    : shared::dateTextEnglish(date, false, env.languageChoice());
}

int promptTicks(int promptMs)
{
    // 1250 ms gives 2.5 and rounds to 2; 1750 ms gives 3.5 and rounds to 4.
    return int(std::nearbyint(promptMs / 1000.0 * 2));
}

}  // namespace att::timeclock
