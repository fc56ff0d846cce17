/*
 * Exercises three windows of the shared interface against a scripted prompt: the login dialog on
 * each database backend the fixture is instantiated with, the startup splash with shortened
 * timings, and the About box with its system-information launcher read from the file-backed
 * registry. Each fixture holds a ScriptedPrompt and a PromptScope, so a message a window raises is
 * recorded as a request rather than shown; tests clear it between cases and check its last
 * request. Login results are read through the global login values, which SetUp resets before the
 * users are inserted.
 */
#include "platform/Registry.h"
#include "platform/ScriptedPrompt.h"
#include "shared/app/Login.h"
#include "shared/app/SysInfo.h"
#include "shared/db/Database.h"
#include "shared/ui/frmAbout.h"
#include "shared/ui/frmStartup.h"
#include "shared/ui/frmlogin.h"
#include "tests/shared/LoginTestUtil.h"
#include "tests/shared/UiTestUtil.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace att::shared;
namespace platform = att::platform;
using att::test::insertAdmins;

namespace {

// ------------------------------------------------------------------ login window

class LoginWindow : public att::test::DbTest {
protected:
    // The global login values are reset first so that a flag left by an earlier test cannot pass
    // for this test's login. admin and viewer carry level 2 and enrol level 0; the cases below
    // pair them with kPrivilegeBackOffice and kPrivilegeEnrolment. Only viewer has a department
    // and position, and only viewer has "R" access.
    void SetUp() override
    {
        DbTest::SetUp();
        resetLoginValues();
        insertAdmins(conn(), {
            {"admin", "pw", 2, "RW"},
            {"viewer", "pw", 2, "R", "บัญชี", "พนักงาน"},
            {"enrol", "pw", 0, "RW"},
        });
    }

    // Types the user and password and presses Enter in the password box.
    static void enter(frmlogin& w, const QString& user, const QString& password)
    {
        // Both boxes are cleared first because keyClicks appends to any text already there. Return
        // goes to the password box because Return in the user box does nothing, as the messages
        // test checks.
        auto* txtUser = w.findChild<QLineEdit*>("txtUser");
        auto* txtPwd = w.findChild<QLineEdit*>("txtPwd");
        txtUser->clear();
        QTest::keyClicks(txtUser, user);
        txtPwd->clear();
        QTest::keyClicks(txtPwd, password);
        QTest::keyClick(txtPwd, Qt::Key_Return);
    }

    // Declared before scope_ so the prompt exists when the scope takes it and is destroyed after
    // the scope, since members are destroyed in reverse order.
    platform::ScriptedPrompt prompt_;
    platform::PromptScope scope_{prompt_};
};

// The first window gets only the connection and shows the default title; the second passes a
// privilege and a title of its own, and that title is used as given.
TEST_P(LoginWindow, Layout)
{
    frmlogin w(conn());
    EXPECT_EQ(w.windowTitle(), "Login Horvane");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    auto* txtPwd = w.findChild<QLineEdit*>("txtPwd");
    ASSERT_TRUE(txtPwd);
    EXPECT_EQ(txtPwd->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(w.findChild<QLineEdit*>("txtUser"));
    frmlogin p(conn(), kPrivilegeEnrolment, "Login Pellisar");
    EXPECT_EQ(p.windowTitle(), "Login Pellisar");
}

TEST_P(LoginWindow, MessagesEmptyBothBoxesAndFocusTheUser)
{
    frmlogin w(conn());
    w.show();
    auto* txtUser = w.findChild<QLineEdit*>("txtUser");
    auto* txtPwd = w.findChild<QLineEdit*>("txtPwd");

    struct Case {
        const char* user;
        const char* password;
        QString message;
    } cases[] = {
        {"admin", "wrong", kUserNotFound},
        {"nobody", "pw", kUserNotFound},
        {"enrol", "pw", kNoRight},
    };
    // A wrong password and an unknown user both give kUserNotFound, so the message does not say
    // which one failed. A known user without the requested privilege gets kNoRight. After each
    // case both boxes are empty, focus is back in the user box and the window stays open.
    for (const Case& c : cases) {
        // Cleared per case so that requests().size() counts only this case's messages.
        prompt_.clear();
        enter(w, c.user, c.password);
        ASSERT_EQ(prompt_.requests().size(), 1) << c.user;
        EXPECT_EQ(prompt_.last().title, "แจ้งเตือน");
        EXPECT_EQ(prompt_.last().text, c.message);
        EXPECT_EQ(prompt_.last().icon, platform::Icon::Critical);
        EXPECT_EQ(prompt_.last().buttons, platform::Buttons(platform::Button::Ok));
        EXPECT_EQ(txtUser->text(), "");
        EXPECT_EQ(txtPwd->text(), "");
        EXPECT_EQ(w.focusWidget(), txtUser);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(gLoginOK);
    }

    // Enter in the user box does nothing.
    prompt_.clear();
    // The user box is typed into directly, without enter(). Return here must raise no message and
    // must leave the typed text as it is.
    QTest::keyClicks(txtUser, "admin");
    QTest::keyClick(txtUser, Qt::Key_Return);
    EXPECT_TRUE(prompt_.requests().isEmpty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(txtUser->text(), "admin");
    // Nor does Escape close the window.
    QTest::keyClick(txtUser, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
}

TEST_P(LoginWindow, SuccessClosesTheWindowWithTheRight)
{
    struct Case {
        const char* user;
        int privilege;
        bool readOnly;
        const char* department;
        const char* position;
    } cases[] = {
        {"admin", kPrivilegeBackOffice, false, "All", "All"},
        {"viewer", kPrivilegeBackOffice, true, "บัญชี", "พนักงาน"},
        {"enrol", kPrivilegeEnrolment, false, "All", "All"},
    };
    // resetLoginValues runs per case because the globals keep the previous case's success. A fresh
    // window is needed each time because a successful login hides it. A user stored without a
    // department or position reads back as "All" for both.
    for (const Case& c : cases) {
        resetLoginValues();
        frmlogin w(conn(), c.privilege);
        w.show();
        // The spy is made before Enter because acceptance happens during the key click itself.
        QSignalSpy accepted(&w, &QDialog::accepted);
        enter(w, c.user, "pw");
        EXPECT_EQ(accepted.count(), 1) << c.user;
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(prompt_.requests().isEmpty());
        EXPECT_TRUE(gLoginOK);
        EXPECT_EQ(gReadOnly, c.readOnly);
        EXPECT_EQ(gReadWrite, !c.readOnly);
        EXPECT_EQ(gDepartmentName, c.department);
        EXPECT_EQ(gPositionName, c.position);
    }
}

// A failed attempt followed by close(): true means nothing vetoes closing. databaseFailed stays
// false because this failure came from the password, not from the database.
TEST_P(LoginWindow, ClosingWithoutSuccessLeavesTheFlagFalse)
{
    frmlogin w(conn());
    w.show();
    enter(w, "admin", "bad");
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(gLoginOK);
    EXPECT_FALSE(w.databaseFailed());
}

TEST_P(LoginWindow, DatabaseFailingMidLoginIsToldAndEndsTheWindow)
{
    frmlogin w(conn());
    w.show();
    // The table is dropped after the window is built, so the failure comes from the login query
    // and not from construction. The test expects one critical message, and the window must end
    // hidden with databaseFailed set.
    conn().exec("DROP TABLE Admin");
    enter(w, "admin", "pw");
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().icon, platform::Icon::Critical);
    EXPECT_FALSE(prompt_.last().text.isEmpty());
    EXPECT_TRUE(w.databaseFailed());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(gLoginOK);
}

// The window changes no table: a database made before the scope columns is brought up to
// date by the program's start or attdb init.
TEST_P(LoginWindow, LoadLeavesAnOlderAdminTableAsItIs)
{
    // A second database of the same backend (GetParam) is used so the fixture's conn() stays
    // whole. Its Admin table loses both scope columns, and building the window must not add them
    // back.
    auto older = std::make_unique<att::test::TestDb>(GetParam());
    for (const char* column : {"DepartmentName", "PositionName"})
        older->conn().exec(QString("ALTER TABLE Admin DROP COLUMN %1").arg(column));
    frmlogin w(older->conn());
    EXPECT_FALSE(older->conn().columnExists("Admin", "DepartmentName"));
    EXPECT_FALSE(older->conn().columnExists("Admin", "PositionName"));
}

// Instantiates the LoginWindow tests with their parameters; GetParam() supplies each run's backend
// to TestDb.
ATT_INSTANTIATE_DB_TEST(LoginWindow);

// ------------------------------------------------------------------ splash

TEST(Splash, RefusesToCloseUntilLoadedThenClosesItself)
{
    // Short timings keep the test quick; exec() must not return before 200 ms have passed, which
    // the elapsed clock checks below.
    frmStartup splash("Horvane", false, SplashTimings{30, 200});
    QStringList captions;
    QObject::connect(&splash, &QWidget::windowTitleChanged, [&](const QString& t) { captions << t; });
    bool triedWhileLocked = false;
    // At 10 ms the splash is still loading and locked. close(), reject() and Escape are each
    // tried, and the window must still be visible afterward.
    QTimer::singleShot(10, &splash, [&] {
        EXPECT_TRUE(splash.LockMe());
        EXPECT_FALSE(splash.close());
        splash.reject();
        QTest::keyClick(&splash, Qt::Key_Escape);
        triedWhileLocked = splash.isVisible();
    });
    QElapsedTimer clock;
    clock.start();
    // exec() runs the event loop, so the single shot above fires inside it; the splash then ends
    // by itself with Accepted.
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    EXPECT_TRUE(triedWhileLocked);
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_FALSE(splash.LockMe());
    // Exactly two title changes occur: the loading caption, then the completion caption.
    EXPECT_EQ(captions, (QStringList{"Horvane Loading ...", "Loading complete"}));
    EXPECT_EQ(splash.findChild<QProgressBar*>("Prog")->value(), 100);
    EXPECT_EQ(splash.findChild<QLabel*>("Lbprog")->text(), "100 %");
}

TEST(Splash, Captions)
{
    // Timings of 100000 keep the splash from advancing on its own during the test, so only
    // LoadDBFinger moves it to 100 %. A true second argument, as in b, gives the database caption
    // instead.
    frmStartup a("Horvane", false, SplashTimings{100000, 100000});
    a.show();
    EXPECT_EQ(a.windowTitle(), "Horvane Loading ...");
    EXPECT_EQ(a.findChild<QLabel*>("Lbprog")->text(), "0 %");
    frmStartup b("Horvane", true, SplashTimings{100000, 100000});
    b.show();
    EXPECT_EQ(b.windowTitle(), "Database Loading ...");
    auto* label = a.findChild<QLabel*>("Lbprog");
    a.LoadDBFinger();
    EXPECT_EQ(label->text(), "100 %");
    EXPECT_EQ(a.windowTitle(), "Loading complete");
}

// ------------------------------------------------------------------ About box

class AboutBox : public ::testing::Test {
public:
    // Each test starts with no registry file, so nothing configured by an earlier test can make
    // the system-information program be found.
    void SetUp() override { QFile::remove(platform::Registry::defaultPath()); }

    // The key is created under HKLM before its string value is written.
    static void setHklm(const QString& key, const QString& name, const QString& value)
    {
        platform::Registry r;
        r.createKey("HKLM\\" + key);
        r.writeValue("HKLM\\" + key, name, platform::RegValue::string(value));
    }

    // A program that writes a mark file when it runs.
    QString markingProgram(const QString& folder, const QString& fileName)
    {
        // Writes a shell script that touches mark() and makes it executable by the owner so it can
        // be started directly.
        const QString path = QDir(folder).filePath(fileName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark()).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }
    QString mark() const { return dir_.filePath("ran"); }
    bool ran() const
    {
        // Polls for the mark file for up to 30 s, because the started program may write it after
        // the click has already returned.
        return QTest::qWaitFor([&] { return QFile::exists(mark()); }, 30000);
    }

    QTemporaryDir dir_;
    platform::ScriptedPrompt prompt_;
    platform::PromptScope scope_{prompt_};
};

TEST_F(AboutBox, BackOfficeForm)
{
    // Without the trailing true in AboutInfo, the form has neither the OK button nor the
    // system-information button.
    frmAbout about(AboutInfo{"About Horvane", "Horvane", 3, 2, 1});
    EXPECT_EQ(about.windowTitle(), "About Horvane");
    EXPECT_EQ(about.findChild<QLabel*>("lblTitle")->text(), "Horvane");
    EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text(), "Version 3.2.1");
    EXPECT_FALSE(about.findChild<QPushButton*>("cmdOK"));
    EXPECT_FALSE(about.findChild<QPushButton*>("cmdSysInfo"));
}

TEST_F(AboutBox, ButtonsCloseAndStartSystemInformation)
{
    AboutInfo info{"About Tavrel", "Tavrel", 1, 0, 7, true};
    frmAbout about(info);
    about.show();
    auto* ok = about.findChild<QPushButton*>("cmdOK");
    auto* sys = about.findChild<QPushButton*>("cmdSysInfo");
    ASSERT_TRUE(ok && sys);

    // Nothing configured: the message, and the box stays open.
    QTest::mouseClick(sys, Qt::LeftButton);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().text, "System Information Is Unavailable At This Time");
    EXPECT_EQ(prompt_.last().icon, platform::Icon::None);
    EXPECT_TRUE(about.isVisible());

    // The configured path starts, without a message.
    setHklm(kSysInfoKey, "PATH", markingProgram(dir_.path(), "sysinfo.sh"));
    prompt_.clear();
    QTest::mouseClick(sys, Qt::LeftButton);
    EXPECT_TRUE(ran());
    EXPECT_TRUE(prompt_.requests().isEmpty());

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutBox, SystemInformationLookUp)
{
    // A program starts only when it exists and is reached through the location folder or an
    // absolute PATH. A folder lacking the program, a missing file, a relative name, and a value
    // holding a shell command separator each give kSysInfoUnavailable, titled with the name passed
    // to StartSysInfo.
    struct Case {
        const char* what;
        std::function<void(AboutBox&)> setup;
        bool starts;
    } cases[] = {
        {"folder with the program",
         [](AboutBox& t) {
             // The script is placed in the folder under kSysInfoProgram's name, and MSINFO under
             // the location key points to that folder.
             t.markingProgram(t.dir_.path(), kSysInfoProgram);
             setHklm(kSysInfoLocationKey, "MSINFO", t.dir_.path());
         },
         true},
        {"folder without the program",
         [](AboutBox& t) { setHklm(kSysInfoLocationKey, "MSINFO", t.dir_.filePath("nothing")); }, false},
        {"path of a missing program", [](AboutBox& t) { setHklm(kSysInfoKey, "PATH", t.dir_.filePath("gone")); },
         false},
        {"relative path", [](AboutBox&) { setHklm(kSysInfoKey, "PATH", "sysinfo"); }, false},
        {"path with shell words",
         [](AboutBox& t) { setHklm(kSysInfoKey, "PATH", "/bin/true; touch " + t.mark()); }, false},
    };
    // Each case starts with no registry file and no mark, so a previous case cannot make this one
    // pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(platform::Registry::defaultPath());
        QFile::remove(mark());
        prompt_.clear();
        c.setup(*this);
        StartSysInfo("Tavrel");
        if (c.starts) {
            EXPECT_TRUE(ran());
            EXPECT_TRUE(prompt_.requests().isEmpty());
        } else {
            ASSERT_EQ(prompt_.requests().size(), 1);
            EXPECT_EQ(prompt_.last().text, kSysInfoUnavailable);
            EXPECT_EQ(prompt_.last().title, "Tavrel");
            // Waits 100 ms before checking, so that a program started in spite of the message
            // would have had time to write the mark.
            QTest::qWait(100);
            EXPECT_FALSE(QFile::exists(mark()));
        }
    }
}

// A DWORD value is not read as a string. GetKeyValue returns false and empties the out value, just
// as it does for a missing key; v is set to "old" beforehand so the emptying can be seen.
TEST_F(AboutBox, KeyValues)
{
    setHklm("SOFTWARE\\X", "s", "text");
    platform::Registry().writeValue("HKLM\\SOFTWARE\\X", "n", platform::RegValue::dword(3));
    QString v = "old";
    EXPECT_TRUE(GetKeyValue("HKLM", "SOFTWARE\\X", "s", v));
    EXPECT_EQ(v, "text");
    EXPECT_FALSE(GetKeyValue("HKLM", "SOFTWARE\\X", "n", v));
    EXPECT_EQ(v, "");
    v = "old";
    EXPECT_FALSE(GetKeyValue("HKLM", "SOFTWARE\\Missing", "s", v));
    EXPECT_EQ(v, "");
}

}  // namespace
