#include "platform/Processes.h"
#include "shared/app/modKillProcess.h"
#include "tests/shared/ProcessTestUtil.h"

#include <gtest/gtest.h>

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

}  // namespace
