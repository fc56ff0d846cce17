/*
 * Runs the start-up of a back-office program and reports in a StartupResult whether the caller
 * should go on. The steps run in a fixed order: install the save wait notice, check the settings
 * file, run the splash, open the connection, update the schema, log in, stop other programs. A
 * failure shows a message and returns at once with exit code 1, dropping any open connection. A
 * login closed without success returns exit code 0 and no connection.
 */
#include "shared/ui/Startup.h"

#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "shared/app/modKillProcess.h"
#include "shared/db/Database.h"
#include "shared/db/SchemaUpdate.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/ui/frmlogin.h"

namespace att::shared {

// Lists only settings that are not blank, in a fixed order, each quoted as stored. For example,
// server "db1" with an empty port gives one part. The password is not among the fields read.
QString describeConnectionTarget()
{
    using namespace att::settings;
    QStringList parts;
    auto add = [&](const char* what, const QString& value) {
        if (!value.trimmed().isEmpty())
            parts << QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(what), value);
    };
    add("แหล่งข้อมูล", gDSN);
    add("ไดรเวอร์", gDriver);
    add("เซิร์ฟเวอร์", gServer);
    add("พอร์ต", gPort);
    add("ฐานข้อมูล", gDatabase);
    add("ผู้ใช้", gUID);
    if (parts.isEmpty())
        return QStringLiteral("ยังไม่ได้บันทึกการตั้งค่าการเชื่อมต่อ");
    return parts.join(QStringLiteral(", "));
}

bool settingsFileReadable()
{
    // An empty result means the file can be read, which includes an absent file.
    const auto damage = platform::Registry().damage();
    if (!damage)
        return true;
    // The Thai text comes first, then a blank line, then the English message.
    platform::message(QStringLiteral("ผิดพลาด"), damage->thaiMessage() + QStringLiteral("\n\n") + damage->message(),
                      platform::Icon::Critical);
    return false;
}

StartupResult RunStartup(const StartupOptions& options)
{
    StartupResult result;
    // Made before anything else so a save during the splash's load step already shows its wait. It
    // stays in the result so the notice lives through the program's run.
    result.saveWaits = std::make_unique<InstalledSaveWaitNotice>();
    if (!settingsFileReadable()) {
        result.exitCode = 1;
        return result;
    }
    {
        bool loaded = true;
        // Scoped so the splash is gone before the connection opens. `loaded` stays true when no
        // load step is given.
        frmStartup splash(options.programTitle, options.databaseLoading, options.splash);
        if (!options.splashCaption.isEmpty())
            splash.setCaption(options.splashCaption);
        if (options.load)
            splash.setLoadStep([&](frmStartup& s) { loaded = options.load(s); });
        splash.exec();
        if (!loaded) {
            result.exitCode = 1;
            return result;
        }
    }

    const QString connectionString = settings::GetConnectionString();
    try {
        // open() reports failure by throwing DbError; the message adds the stored target and the
        // error's text.
        result.conn = db::Connection::open(connectionString);
    } catch (const db::DbError& e) {
        platform::message(QStringLiteral("ผิดพลาด"),
                          QStringLiteral("ไม่สามารถเชื่อมต่อฐานข้อมูลได้\n\n"
                                         "เปิดฐานข้อมูลตามการตั้งค่าการเชื่อมต่อที่บันทึกไว้ไม่ได้ (%1) "
                                         "กรุณาตรวจสอบการตั้งค่าการเชื่อมต่อด้วยโปรแกรม Mesqin\nรายละเอียด: %2")
                              .arg(describeConnectionTarget(), e.text()),
                          platform::Icon::Critical);
        result.exitCode = 1;
        return result;
    }

    // A database made before the parts the programs write now is brought up to date here,
    // waiting only briefly for a table another PC uses; the program goes on either way.
    if (const db::SchemaUpdateResult update =
            db::updateSchemaAtStart(*result.conn, connectionString, db::kStartupSchemaWaitSeconds);
        !update.missing.isEmpty())
        platform::message(QStringLiteral("แจ้งเตือน"), db::schemaNotUpdatedText(update), platform::Icon::Warning);

    {
        frmlogin login(*result.conn, options.privilege, options.loginCaption);
        login.exec();
        // A database failure during login ends with exit code 1 and drops the connection.
        if (login.databaseFailed()) {
            result.exitCode = 1;
            result.conn.reset();
            return result;
        }
    }
    // A login closed without success keeps exit code 0.
    if (!gLoginOK) {
        result.conn.reset();
        return result;
    }

    bool killed = false;
    // Stopped one after another in the order of the list.
    for (const QString& program : options.programsToStop)
        KillProcess(program, killed);
    result.goOn = true;
    return result;
}

}  // namespace att::shared
