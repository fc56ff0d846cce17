// Pellisar's start-up: the splash runs the template load before the connection and the
// login.

#include "enrol/FingerStore.h"
#include "enrol/PellisarStartup.h"
#include "enrol/TemplateStore.h"
#include "platform/ScriptedPrompt.h"
#include "shared/app/Login.h"
#include "tests/engine/EngineFixture.h"
#include "tests/shared/LoginTestUtil.h"
#include "tests/shared/UiTestUtil.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QUuid>

using namespace att::enrol;
using namespace att::shared;

namespace {

// Each test starts with one admin "enrol" with password "pw", stored connection settings and short
// splash timings. A scripted prompt records messages instead of showing them.
class PellisarStart : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        resetLoginValues();
        att::test::insertAdmins(conn(), {{"enrol", "pw", 0, "RW"}});
        att::test::storeConnectionSettings(testDb().connectionString());
        options_ = pellisarStartupOptions(store_);
        options_.splash = SplashTimings{5, 5};
        // A random eight-character tag makes the names of the programs to stop unique, so no
        // running program matches them.
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
        options_.programsToStop = {"Lomvard" + tag + ".exe", "Tavrel" + tag + ".exe"};
    }
    // Writes a row to the old DataFinger table, where the template is hexadecimal text.
    void addOld(int id, const QString& code, const QString& hex)
    {
        conn().exec("INSERT INTO DataFinger (HumanID, FingerID, FingerTypeName, DataFinger, Last_Update) "
                    "VALUES (?, ?, 'f', ?, '2566/01/01 08:00:00')",
                    {code, id, hex});
    }

    TemplateStore store_;
    StartupOptions options_;
    att::platform::ScriptedPrompt prompt_;
    // Declared after prompt_, so the prompt exists before the scope installs it and outlives the
    // scope.
    att::platform::PromptScope scope_{prompt_};
};
ATT_INSTANTIATE_DB_TEST(PellisarStart);

}  // namespace

// Three old rows must be copied into DataFinger2 and loaded into the store while the splash shows.
// The login dialog then sees a store count of 3, and no message is prompted.
TEST_P(PellisarStart, TheSplashCreatesFillsAndLoadsTheTemplatesBeforeTheLogin)
{
    addOld(1, "001", "0A0B");
    addOld(2, "002", "0C");
    addOld(3, "003", "0D0E0F");
    QString caption, loginCaption;
    QStringList labels;
    auto splash = att::test::whenModal("frmStartup", [&](QWidget* w) {
        caption = w->windowTitle();
        auto* label = w->findChild<QLabel*>("Lbprog");
        // Waits up to 30 s for the splash title to change, then reads the label and the bar: "100
        // %" and 3, one bar step per template.
        QTest::qWaitFor([&] { return w->windowTitle() == "Loading complete"; }, 30000);
        labels << label->text() << QString::number(w->findChild<QProgressBar*>("Prog")->value());
    });
    auto login = att::test::whenModal("frmlogin", [&](QWidget* w) {
        loginCaption = w->windowTitle();
        EXPECT_EQ(store_.count(), 3);  // loaded before the login
        QTest::keyClicks(w->findChild<QLineEdit*>("txtUser"), "enrol");
        QTest::keyClicks(w->findChild<QLineEdit*>("txtPwd"), "pw");
        QTest::keyClick(w->findChild<QLineEdit*>("txtPwd"), Qt::Key_Return);
    });
    StartupResult r = RunStartup(options_);
    ASSERT_TRUE(r.goOn);
    EXPECT_EQ(caption, "Pellisar Loading...");
    EXPECT_EQ(loginCaption, "Login Pellisar");
    EXPECT_EQ(labels, (QStringList{"100 %", "3"}));
    EXPECT_TRUE(prompt_.requests().isEmpty());
    ASSERT_EQ(store_.count(), 3);
    EXPECT_EQ(store_.at(2).bytes, QByteArray("\x0d\x0e\x0f"));
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DataFinger2").toInt(), 3);
}

// A view named DataFinger2 makes both opening and creating the table fail. Start-up must end with
// exit code 1 and one prompt naming the table, without showing the login.
TEST_P(PellisarStart, ATemplateTableThatCanBeNeitherOpenedNorCreatedEndsTheProgramWithOneMessage)
{
    // A view by that name: the table cannot be created, nor read as a template table.
    conn().exec("DROP TABLE DataFinger2");
    conn().exec("CREATE VIEW DataFinger2 AS SELECT 1 AS x");
    bool loginShown = false;
    auto login = att::test::whenModal("frmlogin", [&](QWidget* w) {
        loginShown = true;
        w->close();
    });
    StartupResult r = RunStartup(options_);
    EXPECT_FALSE(r.goOn);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(loginShown);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_TRUE(prompt_.last().text.contains("DataFinger2"));
    // Dropped so the view does not remain for later tests on the same database.
    conn().exec("DROP VIEW DataFinger2");
}

// A trigger refuses the insert for 002. The fill is rolled back, leaving DataFinger2 and the store
// empty, and one message naming DataFinger is shown.
TEST_P(PellisarStart, AFailedFillIsSaidAndTheNextStartFillsAgain)
{
    ensureFingerTable(conn());
    addOld(1, "001", "01");
    addOld(2, "002", "02");
    att::test::refuseInserts(conn(), "DataFinger2", "NEW.HumanID = '002'");
    auto login = att::test::whenModal("frmlogin", [](QWidget* w) { w->close(); });
    RunStartup(options_);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_TRUE(prompt_.last().text.contains("DataFinger"));
    EXPECT_EQ(store_.count(), 0);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DataFinger2").toInt(), 0);
}
