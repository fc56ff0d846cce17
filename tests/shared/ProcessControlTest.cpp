#include "platform/Processes.h"
#include "shared/app/modKillProcess.h"
#include "tests/shared/ProcessTestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

using namespace att::shared;
namespace platform = att::platform;

namespace {

// Copies of `sleep` under names that only this test uses, so that stopping by name can
// reach nothing but the test's own children.
class ProcessControl : public ::testing::Test {
protected:
    void SetUp() override { tag_ = QUuid::createUuid().toString(QUuid::Id128).left(8); }

    void TearDown() override
    {
        for (const QString& name : started_)
            platform::stopProgram(name, platform::StopOptions{false, 100, 2000});
    }

    // Starts a copy of sleep named `name`; its pid.
    qint64 start(const QString& name)
    {
        started_ << name;
        const qint64 pid = att::test::startSleepCopy(dir_.path(), name);
        EXPECT_NE(pid, 0) << name.toStdString();
        return pid;
    }

    static bool listed(qint64 pid) { return att::test::isListed(pid); }

    QString name(const char* base) const { return QLatin1String(base) + tag_; }

    QTemporaryDir dir_;
    QString tag_;
    QStringList started_;
};

TEST_F(ProcessControl, StopsEveryCopyByExactNameAndWaits)
{
    const qint64 a = start(name("Tavrel"));
    const qint64 b = start(name("Tavrel"));
    const qint64 caps = start(name("TAVREL"));
    const qint64 prefixed = start(name("xTavrel"));  // another program
    const qint64 longer = start(name("Tavrel") + "Up");

    bool killed = false;
    KillProcess(name("Tavrel") + ".exe", killed);
    EXPECT_TRUE(killed);
    // Gone when the call returns, not some time later.
    EXPECT_FALSE(listed(a));
    EXPECT_FALSE(listed(b));
    EXPECT_FALSE(listed(caps));
    EXPECT_TRUE(listed(prefixed));
    EXPECT_TRUE(listed(longer));
    EXPECT_FALSE(IsProcessRunning(name("Tavrel") + ".exe"));
    EXPECT_TRUE(IsProcessRunning(name("xtavrel") + ".EXE"));
}

TEST_F(ProcessControl, KilledFlagOnlyWhenAProcessStopped)
{
    struct Case {
        QString name;
        bool byNumber;
    } cases[] = {
        {"", false},
        {"", true},
        {name("Nothing") + ".exe", false},
        {"not a number", true},
        {"0", true},
        {"999999999", true},
    };
    for (const Case& c : cases) {
        bool killed = false;
        KillProcess(c.name, killed, c.byNumber);
        EXPECT_FALSE(killed) << c.name.toStdString();
    }
    // Once set, the flag stays set.
    bool killed = true;
    KillProcess(name("Nothing"), killed);
    EXPECT_TRUE(killed);
}

TEST_F(ProcessControl, StopsOneProcessByNumber)
{
    const qint64 a = start(name("Lomvard"));
    const qint64 b = start(name("Lomvard"));
    bool killed = false;
    KillProcess(QString::number(a), killed, true);
    EXPECT_TRUE(killed);
    EXPECT_FALSE(listed(a));
    EXPECT_TRUE(listed(b));
}

TEST_F(ProcessControl, IsProcessRunning)
{
    EXPECT_FALSE(IsProcessRunning(""));
    EXPECT_FALSE(IsProcessRunning(name("TavrelUpdate") + ".exe"));
    start(name("TavrelUpdate"));
    EXPECT_TRUE(IsProcessRunning(name("TavrelUpdate") + ".exe"));
    EXPECT_TRUE(IsProcessRunning(name("tavrelupdate")));
    EXPECT_FALSE(IsProcessRunning(name("Update") + ".exe"));
}

// A program that stops its own kind ends itself too, after the others: this test runs a
// copy of this test program under a new name, which stops that name.
TEST_F(ProcessControl, StopsItsOwnKindLast)
{
    const QString self = name("Selfstop");
    const qint64 sibling = start(self);
    ASSERT_TRUE(QDir(dir_.path()).mkpath("copy"));
    const QString copy = dir_.filePath("copy/" + self);
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    const QString mark = dir_.filePath("survived");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ATT_SELFSTOP_NAME", self);
    env.insert("ATT_SELFSTOP_MARK", mark);
    child.setProcessEnvironment(env);
    child.start(copy, {"--gtest_filter=SelfStop.*"});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFile::exists(mark));
    EXPECT_FALSE(listed(sibling));
}

// Runs only inside StopsItsOwnKindLast.
TEST(SelfStop, EndsItself)
{
    const QString name = qEnvironmentVariable("ATT_SELFSTOP_NAME");
    if (name.isEmpty())
        GTEST_SKIP() << "runs as the child of ProcessControl.StopsItsOwnKindLast";
    bool killed = false;
    KillProcess(name + ".exe", killed);
    QFile mark(qEnvironmentVariable("ATT_SELFSTOP_MARK"));
    mark.open(QIODevice::WriteOnly);
}

}  // namespace
