#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/ScriptedPrompt.h"
#include "shared/app/Login.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"
#include "shared/db/SchemaUpdate.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/ui/Startup.h"
#include "tests/shared/LoginTestUtil.h"
#include "tests/shared/ProcessTestUtil.h"
#include "tests/shared/UiTestUtil.h"
#include "tests/support/SettingsFiles.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace att::shared;
namespace platform = att::platform;
namespace settings = att::settings;

namespace {

class Startup : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        resetLoginValues();
        att::test::insertAdmins(conn(), {{"admin", "pw", 2, "RW", "ผลิต", "หัวหน้า"}, {"enrol", "pw", 0, "RW"}});
        att::test::storeConnectionSettings(testDb().connectionString());
        tag_ = QUuid::createUuid().toString(QUuid::Id128).left(8);
        options_.splash = SplashTimings{5, 5};
        options_.programsToStop = {"Lomvard" + tag_ + ".exe", "Tavrel" + tag_ + ".exe"};
    }

    void TearDown() override
    {
        for (const QString& p : options_.programsToStop)
            platform::stopProgram(p, platform::StopOptions{false, 100, 2000});
        DbTest::TearDown();
    }

    // Runs a copy of sleep under the name of `program` ("X.exe" runs as "X").
    qint64 startProgram(const QString& program)
    {
        const qint64 pid = att::test::startSleepCopy(dir_.path(), program.chopped(4));
        EXPECT_NE(pid, 0);
        return pid;
    }
    static bool running(qint64 pid) { return att::test::isListed(pid); }

    // Logs in through the login window once it shows.
    [[nodiscard]] static att::test::ModalWatch loginWith(const QString& user, const QString& password,
                                                         const std::function<void()>& before = {})
    {
        return att::test::whenModal("frmlogin", [=](QWidget* w) {
            if (before)
                before();
            QTest::keyClicks(w->findChild<QLineEdit*>("txtUser"), user);
            auto* pwd = w->findChild<QLineEdit*>("txtPwd");
            QTest::keyClicks(pwd, password);
            QTest::keyClick(pwd, Qt::Key_Return);
        });
    }

    QTemporaryDir dir_;
    QString tag_;
    StartupOptions options_;
    platform::ScriptedPrompt prompt_;
    platform::PromptScope scope_{prompt_};
};

TEST_P(Startup, LogsInAndStopsTheClockPrograms)
{
    const qint64 clock = startProgram(options_.programsToStop[1]);
    const qint64 other = startProgram(options_.programsToStop[0]);
    bool splashShown = false;
    const auto splash = att::test::whenModal("frmStartup", [&](QWidget*) { splashShown = true; });
    const auto login = loginWith("admin", "pw");

    StartupResult r = RunStartup(options_);
    EXPECT_TRUE(splashShown);
    ASSERT_TRUE(r.goOn);
    ASSERT_TRUE(r.conn);
    EXPECT_TRUE(prompt_.requests().isEmpty());
    EXPECT_TRUE(gLoginOK);
    EXPECT_TRUE(gReadWrite);
    EXPECT_EQ(gDepartmentName, "ผลิต");
    EXPECT_EQ(gPositionName, "หัวหน้า");
    EXPECT_FALSE(running(clock));
    EXPECT_FALSE(running(other));
    // The connection is the one the settings name.
    EXPECT_EQ(r.conn->scalar("SELECT COUNT(*) FROM Admin WHERE userid = ?", {"admin"}).toInt(), 1);
    EXPECT_EQ(settings::gDSN, "(None)");
}

TEST_P(Startup, EnrolmentProgramLogsInWithPrivilegeZero)
{
    options_.loginCaption = "Login Pellisar";
    options_.privilege = kPrivilegeEnrolment;
    QString caption;
    const auto login = att::test::whenModal("frmlogin", [&](QWidget* w) {
        caption = w->windowTitle();
        QTest::keyClicks(w->findChild<QLineEdit*>("txtUser"), "admin");
        QTest::keyClicks(w->findChild<QLineEdit*>("txtPwd"), "pw");
        QTest::keyClick(w->findChild<QLineEdit*>("txtPwd"), Qt::Key_Return);
        // The back-office user has no enrolment row: the message, then the enrolment user.
        QTest::keyClicks(w->findChild<QLineEdit*>("txtUser"), "enrol");
        QTest::keyClicks(w->findChild<QLineEdit*>("txtPwd"), "pw");
        QTest::keyClick(w->findChild<QLineEdit*>("txtPwd"), Qt::Key_Return);
    });
    StartupResult r = RunStartup(options_);
    EXPECT_EQ(caption, "Login Pellisar");
    EXPECT_TRUE(r.goOn);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().text, kNoRight);
    EXPECT_EQ(gDepartmentName, "All");
}

// A database made before wDravole.wSumtime: the start brings it up to date; while another
// connection keeps the table in use it gives up at its short wait (its own, not the far
// longer wait the settings give the programs' other statements), tells in Thai what is
// missing and what to run with the database's reason on a last line, leaves nothing
// waiting on the server and goes on to the login.
TEST_P(Startup, AnOlderDatabaseIsBroughtUpToDateOrTheUserIsToldWhatIsMissing)
{
    settings::RegWritePath(settings::kMesqinKey + "\\LockTimeout", "20");
    conn().exec("ALTER TABLE wDravole DROP COLUMN wSumtime");
    std::unique_ptr<att::db::Connection> other = testDb().openAnother();
    if (conn().dialect() == att::db::Dialect::MariaDB) {
        other->begin();
        other->rows("SELECT COUNT(*) FROM wDravole");
    } else {
        other->beginWrite();
    }
    {
        const auto login = loginWith("admin", "pw");
        QElapsedTimer clock;
        clock.start();
        StartupResult r = RunStartup(options_);
        EXPECT_LE(clock.elapsed(), (att::db::kStartupSchemaWaitSeconds + 6) * 1000);
        EXPECT_TRUE(r.goOn);
        ASSERT_EQ(prompt_.requests().size(), 1);
        EXPECT_EQ(prompt_.last().title, "แจ้งเตือน");
        EXPECT_TRUE(prompt_.last().text.split('\n').last().startsWith("รายละเอียด: "))
            << prompt_.last().text.toStdString();
        EXPECT_TRUE(prompt_.last().text.contains("wDravole.wSumtime")) << prompt_.last().text.toStdString();
        EXPECT_TRUE(prompt_.last().text.contains("attdb init")) << prompt_.last().text.toStdString();
        if (conn().dialect() == att::db::Dialect::MariaDB) {
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE id <> CONNECTION_ID() "
                                    "AND db = DATABASE() AND (state LIKE '%metadata lock%' OR info LIKE '%ALTER TABLE%')")
                          .toInt(),
                      0);
        }
        EXPECT_FALSE(conn().columnExists("wDravole", "wSumtime"));
    }
    other->rollback();
    resetLoginValues();
    const auto login = loginWith("admin", "pw");
    StartupResult r = RunStartup(options_);
    EXPECT_TRUE(r.goOn);
    EXPECT_EQ(prompt_.requests().size(), 1);  // nothing more to tell
    EXPECT_TRUE(conn().columnExists("wDravole", "wSumtime"));
}

// The process's notice of save waits, as installed now.
att::db::SaveWaitNotice* installedNotice()
{
    att::db::SaveWaitNotice* notice = att::db::setSaveWaitNotice(nullptr);
    att::db::setSaveWaitNotice(notice);
    return notice;
}

// The back-office programs keep their start-up's result for their whole run: from the
// splash on, a save that waits for another says so in the windows, and the notice that was
// installed before comes back once the result is gone.
TEST_P(Startup, TheWindowsSaveWaitNoticeIsInstalledFromTheSplashOnWhileTheResultLives)
{
    att::db::SaveWaitNotice* before = installedNotice();
    const auto isTheWindows = [] { return dynamic_cast<QtSaveWaitNotice*>(installedNotice()) != nullptr; };
    bool duringSplash = false;
    const auto splash = att::test::whenModal("frmStartup", [&](QWidget*) { duringSplash = isTheWindows(); });
    const auto login = loginWith("admin", "pw");
    {
        StartupResult r = RunStartup(options_);
        ASSERT_TRUE(r.goOn);
        EXPECT_TRUE(duringSplash);
        ASSERT_TRUE(r.saveWaits);
        EXPECT_EQ(installedNotice(), &r.saveWaits->notice());
        // Moved to where the program keeps it, it stays installed.
        const StartupResult kept = std::move(r);
        EXPECT_EQ(installedNotice(), &kept.saveWaits->notice());
    }
    EXPECT_EQ(installedNotice(), before);
}

TEST_P(Startup, ClosedLoginEndsQuietlyAndStopsNothing)
{
    const qint64 clock = startProgram(options_.programsToStop[1]);
    const auto login = att::test::whenModal("frmlogin", [](QWidget* w) { w->close(); });
    StartupResult r = RunStartup(options_);
    EXPECT_FALSE(r.goOn);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.conn);
    EXPECT_TRUE(prompt_.requests().isEmpty());
    EXPECT_TRUE(running(clock));
}

TEST_P(Startup, DatabaseFailingDuringLoginEndsWithAnError)
{
    const auto login = loginWith("admin", "pw", [this] { conn().exec("DROP TABLE Admin"); });
    StartupResult r = RunStartup(options_);
    EXPECT_FALSE(r.goOn);
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().icon, platform::Icon::Critical);
}

ATT_INSTANTIATE_DB_TEST(Startup);

// The settings cannot be opened: a message naming what failed, never the password, and
// the login never shows.
TEST(StartupFailure, ConnectionFailuresAreToldWithoutThePassword)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.db");
    const QString secret = "s3cr;et}pw";
    // The user's data sources hold the one the time clock writes (in this process's own
    // odbc.ini): settings that name no data source must not open that one.
    QFile userIni(qEnvironmentVariable("ODBCINI"));
    ASSERT_TRUE(userIni.open(QIODevice::WriteOnly | QIODevice::Truncate));
    userIni.write(QStringLiteral("[QIVZN]\nDriver=SQLite3\nDatabase=%1\nNoCreat=1\n")
                      .arg(dir.filePath("localdb.db"))
                      .toUtf8());
    userIni.close();
    struct Case {
        const char* what;
        QString cs;
        QString named;  // a text the message names
    } cases[] = {
        {"missing file", "Driver=SQLite3;Database=" + att::db::quoteOdbcValue(missing) +
                             ";PWD=" + att::db::quoteOdbcValue(secret), missing},
        {"unknown driver", "Driver={No Such Driver};Server=db.invalid;UID=att;PWD=" + att::db::quoteOdbcValue(secret),
         "No Such Driver"},
        {"nothing stored", "", "ยังไม่ได้บันทึกการตั้งค่าการเชื่อมต่อ"},
    };
    platform::ScriptedPrompt prompt;
    platform::PromptScope scope(prompt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetLoginValues();
        if (c.cs.isEmpty())
            QFile::remove(platform::Registry::defaultPath());
        else
            att::test::storeConnectionSettings(c.cs);
        prompt.clear();
        bool loginShown = false;
        const auto login = att::test::whenModal("frmlogin", [&](QWidget* w) {
            loginShown = true;
            w->close();
        });
        StartupOptions options;
        options.splash = SplashTimings{1, 1};
        options.programsToStop.clear();
        StartupResult r = RunStartup(options);
        EXPECT_FALSE(r.goOn);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(loginShown);
        ASSERT_EQ(prompt.requests().size(), 1);
        const platform::PromptRequest& m = prompt.last();
        EXPECT_EQ(m.title, "ผิดพลาด");
        EXPECT_EQ(m.icon, platform::Icon::Critical);
        EXPECT_TRUE(m.text.contains(c.named)) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains("s3cr")) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains("PWD=")) << m.text.toStdString();
    }
    ASSERT_TRUE(userIni.open(QIODevice::WriteOnly | QIODevice::Truncate));
}

// A damaged settings file ends the start-up of the back office and the enrolment program
// before the splash or any other window: one message, in Thai and in English, naming the
// file and where reading stopped, exit code 1, and the file and its folder as they were
// (no default written back). Mode 000 stops only an unprivileged account: that case runs
// as one.
TEST(StartupSettings, ADamagedFileEndsTheStartBeforeAnyWindow)
{
    QTemporaryDir top;
    for (const att::test::DamagedSettings& c : att::test::damagedSettings(top.filePath("attendance.db"))) {
        SCOPED_TRACE(c.name);
        const att::test::DamagedPlace place = att::test::placeDamaged(top.path(), c);
        const QString& registry = place.registry;
        const att::test::RegistryFileScope scope(registry);
        const auto start = [] {
            platform::ScriptedPrompt prompt;
            platform::PromptScope promptScope(prompt);
            StartupOptions options;
            options.splash = SplashTimings{1, 1};
            options.programsToStop.clear();
            const StartupResult r = RunStartup(options);
            const platform::PromptRequest m = prompt.last();
            return QStringList{QString::number(r.exitCode), r.goOn ? "on" : "ended",
                               QString::number(prompt.requests().size()), m.title,
                               QString::number(int(m.icon)), m.text}
                .join(QChar(0x1f))
                .toUtf8();
        };
        const std::optional<QByteArray> seen = c.unprivileged ? att::test::runAsNobody(start) : start();
        ASSERT_TRUE(seen);
        const QStringList got = QString::fromUtf8(*seen).split(QChar(0x1f));
        ASSERT_EQ(got.size(), 6);
        // One message only: a splash that ran would go on to the database and its own message.
        EXPECT_EQ(got.mid(0, 5), (QStringList{"1", "ended", "1", "ผิดพลาด", QString::number(int(platform::Icon::Critical))}));
        const QString& text = got[5];
        EXPECT_TRUE(text.startsWith("ไฟล์การตั้งค่า " + registry + " เสียหาย (")) << text.toStdString();
        EXPECT_TRUE(text.contains("\n\nThe settings file " + registry + " is damaged (")) << text.toStdString();
        if (c.line > 0) {
            EXPECT_TRUE(text.contains(QString("(บรรทัดที่ %1 ตำแหน่งที่ %2: ").arg(c.line).arg(c.column)))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QString("(line %1, column %2: ").arg(c.line).arg(c.column))) << text.toStdString();
        }
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        EXPECT_EQ(att::test::pathState(place.folder), place.before);
    }
}

}  // namespace
