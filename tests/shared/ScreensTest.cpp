// Pictures of the start-up windows on a real display, for a person to look at: runs only
// when ATT_SCREENSHOT_DIR names a folder (and QT_QPA_PLATFORM is not offscreen), e.g.
//   xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb ATT_SCREENSHOT_DIR=/tmp/shots
//   test_shared_screens
// (with a window manager running, the captions show as well).

#include "platform/QtPrompt.h"
#include "shared/ui/Startup.h"
#include "tests/shared/LoginTestUtil.h"
#include "tests/shared/UiTestUtil.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

using namespace att::shared;

namespace {

QString shotDir() { return qEnvironmentVariable("ATT_SCREENSHOT_DIR"); }

void shoot(const QString& name)
{
    const QString file = QDir(shotDir()).filePath(name + ".png");
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(file)) << file.toStdString();
}

bool isMessageBox(QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }

TEST(Screens, SplashAndLogin)
{
    if (shotDir().isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "set ATT_SCREENSHOT_DIR and run on a display";
    QDir().mkpath(shotDir());

    att::test::TestDb db(att::test::Backend::SQLite);
    att::test::insertAdmins(db.conn(), {{"admin", "pw", 2, "RW"}, {"enrol", "pw", 0, "RW"}});
    att::test::storeConnectionSettings(db.connectionString());

    att::platform::QtPrompt prompt;
    att::platform::PromptScope scope(prompt);

    QTimer::singleShot(900, [] { shoot("splash"); });
    QTimer::singleShot(2000, [] { shoot("splash-complete"); });
    // Three tries: an unknown user, a user without a right here, then the right one.
    std::vector<att::test::ModalWatch> watches;
    watches.push_back(att::test::whenModal("frmlogin", [&watches](QWidget* w) {
        QTest::qWait(400);
        auto* user = w->findChild<QLineEdit*>("txtUser");
        auto* pwd = w->findChild<QLineEdit*>("txtPwd");
        auto attempt = [user, pwd](const QString& u, const QString& p) {
            QTest::keyClicks(user, u);
            QTest::keyClicks(pwd, p);
            QTest::keyClick(pwd, Qt::Key_Return);
        };
        QTest::keyClicks(user, "somchai");
        QTest::keyClicks(pwd, "secret");
        QTest::qWait(200);
        shoot("login");
        watches.push_back(att::test::whenModal(isMessageBox, [&watches, w, attempt](QWidget* box) {
            QTest::qWait(400);
            shoot("login-message-user");
            static_cast<QMessageBox*>(box)->accept();
            watches.push_back(att::test::whenModal(isMessageBox, [w, attempt](QWidget* box2) {
                QTest::qWait(400);
                shoot("login-message-right");
                static_cast<QMessageBox*>(box2)->accept();
                QTimer::singleShot(200, w, [attempt] { attempt("admin", "pw"); });
            }));
            QTimer::singleShot(200, w, [attempt] { attempt("enrol", "pw"); });
        }));
        QTest::keyClick(pwd, Qt::Key_Return);
    }));
    StartupOptions options;
    options.programsToStop.clear();
    const StartupResult r = RunStartup(options);
    EXPECT_TRUE(r.goOn);
}

}  // namespace
