/*
 * Builds the enrolment program's start-up options and the load its splash window runs. The load
 * works in a fixed order on one connection it opens and owns: make DataFinger2 ready, copy the old
 * templates, then load every template into the store while driving the splash progress. Only a
 * failure to make the table ready or to load ends the program; an unopened connection or a failed
 * copy lets start-up go on.
 */
#include "enrol/PellisarStartup.h"

#include "enrol/FingerStore.h"
#include "enrol/TemplateStore.h"
#include "platform/Prompt.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"
#include "shared/settings/ConnectionSettings.h"

#include <QCoreApplication>

namespace att::enrol {

using namespace att::platform;

namespace {
const QString kErrorTitle = QStringLiteral("ข้อผิดพลาด");
}

bool LoadFingerDatabase(shared::frmStartup& splash, TemplateStore& store, const QString& connectionString)
{
    std::unique_ptr<db::Connection> conn;
    try {
        conn = db::Connection::open(connectionString);
    } catch (const db::DbError&) {
        // The program's own connection comes next and says why the database cannot be opened.
        splash.setProgress(1, 1, progressLabel(1, 1));
        return true;
    }
    // Must come before the copy and the load, which both need DataFinger2 to exist.
    try {
        ensureFingerTable(*conn);
    } catch (const db::DbError& e) {
        message(kErrorTitle,
                QStringLiteral("ไม่สามารถเปิดหรือสร้างตาราง DataFinger2 ได้ โปรแกรมจะปิดตัวลง\n%1").arg(db::saveFailureText(*conn, e)),
                Icon::Critical);
        return false;
    }
    try {
        // Handling pending events during the copy keeps the splash window painted and responsive;
        // a failure is only warned about because the next start tries the copy again.
        migrateOldTemplates(*conn, [] { QCoreApplication::processEvents(); });
    } catch (const db::DbError& e) {
        message(kErrorTitle,
                QStringLiteral("คัดลอกลายนิ้วมือจากตาราง DataFinger ไม่สำเร็จ ระบบจะลองใหม่เมื่อเปิดโปรแกรมครั้งถัดไป\n%1")
                    .arg(db::saveFailureText(*conn, e)),
                Icon::Warning);
    }
    try {
        const auto loaded = store.load(*conn, [&splash](int value, int maximum, const QString& label) {
            splash.setProgress(value, maximum, label);
            QCoreApplication::processEvents();
        });
        // Rows the store left out are counted, not refused, so start-up still goes on and names
        // their number once.
        if (loaded.leftOut > 0)
            message(kErrorTitle,
                    QStringLiteral("ลายนิ้วมือ %1 รายการยาวเกิน %2 ไบต์ จึงไม่ได้โหลดเข้าหน่วยความจำ")
                        .arg(loaded.leftOut)
                        .arg(kTemplateRowBytes),
                    Icon::Warning);
    } catch (const db::DbError& e) {
        message(kErrorTitle,
                QStringLiteral("ไม่สามารถเปิดหรือสร้างตาราง DataFinger2 ได้ โปรแกรมจะปิดตัวลง\n%1").arg(db::saveFailureText(*conn, e)),
                Icon::Critical);
        return false;
    }
    return true;
}

shared::StartupOptions pellisarStartupOptions(TemplateStore& store)
{
    shared::StartupOptions options;
    options.programTitle = QStringLiteral("Pellisar");
    options.loginCaption = QStringLiteral("Login Pellisar");
    options.privilege = shared::kPrivilegeEnrolment;
    options.splashCaption = QStringLiteral("Pellisar Loading...");
    // The load captures `store` by reference, so the store must outlive these options; the
    // connection string is read when the load runs, not here.
    options.load = [&store](shared::frmStartup& splash) {
        return LoadFingerDatabase(splash, store, settings::GetConnectionString());
    };
    return options;
}

}  // namespace att::enrol
