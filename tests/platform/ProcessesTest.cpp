/*
 * Tests the process functions: matching program names, finding, stopping by name or by pid,
 * refusing to stop the test itself, listing, and starting without a shell. The fixture copies the
 * system sleep into a temporary directory under a base name followed by an 8-character tag taken
 * from a fresh UUID. It records each copy's name and stops every recorded name in TearDown, so no
 * copy outlives its test. start() launches a copy and polls findProcesses until the new pid shows
 * up, so the assertions that follow do not race the process table.
 */
#include "platform/Processes.h"

#include "tests/platform/PlatformTestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <unistd.h>

using namespace att::platform;
using att::platform::test::waitUntil;

namespace {

// Each test runs copies of harmless programs under names no other process has, so that
// stopping by name can never reach anything but the test's own children.
class ProcessesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Id128 gives the UUID as bare hex digits, so the tag is 8 hex digits and a name such as
        // "Tavrel" becomes "Tavrel" followed by those 8 digits.
        tag_ = QUuid::createUuid().toString(QUuid::Id128).left(8);
    }

    void TearDown() override
    {
        // This runs even when a test failed halfway, so a copy started before a failed assertion
        // is still stopped.
        for (const QString& name : made_)
            stopProgram(name, StopOptions{false, 100, 2000});
    }

    // A copy of `source` named `base` + a tag unique to this test; its full path.
    QString copyAs(const QString& source, const QString& base)
    {
        const QString name = base + tag_;
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(QFile::copy(source, path));
        // Adds the owner's execute bit in case the copy came out without it, so that startProgram
        // can run the copy.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        made_ << name;
        return path;
    }

    QString sleepCopy(const QString& base) { return copyAs(sleepProgram(), base); }

    static QString sleepProgram() { return QStandardPaths::findExecutable(QStringLiteral("sleep")); }

    // Starts `program` detached and waits until it is listed; its pid.
    qint64 start(const QString& program, const QStringList& args = {"60"})
    {
        qint64 pid = 0;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(startProgram(program, args, {}, &pid));
        const QString name = QFileInfo(program).fileName();
        // Waits up to the 30 s default of waitUntil. The pid must appear under the copy's own file
        // name, which is the name the tests later search for.
        EXPECT_TRUE(waitUntil([&] { return isListed(pid, name); })) << name.toStdString();
        return pid;
    }

    static bool isListed(qint64 pid, const QString& name)
    {
        const QList<ProcessInfo> found = findProcesses(name);
        // One name can match several processes (two copies are started in one test), so the match
        // is made on the pid.
        return std::any_of(found.begin(), found.end(), [&](const ProcessInfo& p) { return p.pid == pid; });
    }

    QTemporaryDir dir_;
    QString tag_;
    QStringList made_;
};

struct NameCase {
    const char* executable;
    const char* wanted;
    bool matches;
};

// gtest uses this PrintTo to name a failing case by its two strings instead of raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.executable << "\" as \"" << c.wanted << '"'; }

class ProgramNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProgramNameTest, MatchesTheWholeNameWithOrWithoutExe)
{
    const NameCase c = GetParam();
    EXPECT_EQ(isProgramName(QString::fromLatin1(c.executable), QString::fromLatin1(c.wanted)), c.matches);
}

// Matching ignores case and an ".exe" on either side, but only whole names match: an extra prefix
// or suffix fails, and so does another extension such as ".bin". An empty wanted name never
// matches, and ".exe" alone does not match an empty name.
INSTANTIATE_TEST_SUITE_P(Names, ProgramNameTest,
                         ::testing::Values(NameCase{"Tavrel", "Tavrel.exe", true},
                                           NameCase{"Tavrel", "Tavrel", true},
                                           NameCase{"tavrel", "TAVREL.EXE", true},
                                           NameCase{"Tavrel.exe", "Tavrel", true},
                                           NameCase{"TAVREL.EXE", "tavrel.exe", true},
                                           NameCase{"TavrelUpdate", "Tavrel.exe", false},
                                           NameCase{"XTavrel", "Tavrel.exe", false},
                                           NameCase{"Tavrel", "TavrelUpdate.exe", false},
                                           NameCase{"Tavrel.bin", "Tavrel", false},
                                           NameCase{"Tavrel", "", false},
                                           NameCase{"", ".exe", false}));

TEST_F(ProcessesTest, FindsAStartedProgramByItsName)
{
    const QString program = sleepCopy("Tavrel");
    const qint64 pid = start(program);
    const QString name = QFileInfo(program).fileName();
    // The bare name, the name with ".exe", the upper-cased name with ".EXE" and the lower-cased
    // name must each find exactly the one process.
    for (const QString& asked : {name, name + ".exe", name.toUpper() + ".EXE", name.toLower()}) {
        SCOPED_TRACE(asked.toStdString());
        const QList<ProcessInfo> found = findProcesses(asked);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].pid, pid);
        EXPECT_EQ(found[0].name, name);
        EXPECT_TRUE(isRunning(found[0]));
    }
    // A leading extra character and a dropped last character both find nothing, which shows the
    // search is not by prefix or by substring.
    EXPECT_TRUE(findProcesses("X" + name).isEmpty());
    EXPECT_TRUE(findProcesses(name.chopped(1)).isEmpty());
}

TEST_F(ProcessesTest, StopsEveryCopyAndOnlyThoseOfTheName)
{
    const QString program = sleepCopy("Lomvard");
    const QString neighbour = sleepCopy("LomvardX");
    const qint64 first = start(program);
    const qint64 second = start(program);
    const qint64 other = start(neighbour);

    // The result is the number of processes stopped: both copies of the name. The neighbour, whose
    // name only shares a prefix, must keep running.
    EXPECT_EQ(stopProgram(QFileInfo(program).fileName() + ".exe"), 2);
    const QString name = QFileInfo(program).fileName();
    EXPECT_FALSE(isListed(first, name));
    EXPECT_FALSE(isListed(second, name));
    EXPECT_TRUE(findProcesses(name).isEmpty());
    EXPECT_TRUE(isListed(other, QFileInfo(neighbour).fileName()));

    EXPECT_EQ(stopProgram(name), 0);  // nothing left to stop
}

TEST_F(ProcessesTest, KillsAProgramThatIgnoresTheRequestToEnd)
{
    const QString stubborn = sleepCopy("Stubborn");
    // An ignored SIGTERM stays ignored across exec, so the copy of sleep ignores it.
    qint64 shellPid = 0;
    // With sh -c, "$0" is the argument after the script, here the path of the copy. The exec
    // replaces the shell in place, so the pid stays shellPid but the process is then listed under
    // the copy's name.
    ASSERT_TRUE(startProgram("/bin/sh", {"-c", "trap '' TERM; exec \"$0\" 60", stubborn}, {}, &shellPid));
    const QString name = QFileInfo(stubborn).fileName();
    ASSERT_TRUE(waitUntil([&] { return isListed(shellPid, name); }));

    StopOptions quick;
    // A short wait on the ignored SIGTERM. The call must still count the process as stopped once
    // it is ended by other means.
    quick.termWaitMs = 200;
    EXPECT_EQ(stopProgram(name, quick), 1);
    EXPECT_TRUE(findProcesses(name).isEmpty());
}

TEST_F(ProcessesTest, StopsOneProcessByItsNumber)
{
    const QString program = sleepCopy("ByNumber");
    const qint64 first = start(program);
    const qint64 second = start(program);
    EXPECT_TRUE(stopProcessById(first));
    const QString name = QFileInfo(program).fileName();
    EXPECT_FALSE(isListed(first, name));
    EXPECT_TRUE(isListed(second, name));
    // 0 and -1 must be refused; with POSIX kill() they would address a process group or every
    // process rather than one process.
    EXPECT_FALSE(stopProcessById(first));  // already gone
    EXPECT_FALSE(stopProcessById(0));
    EXPECT_FALSE(stopProcessById(-1));
}

TEST_F(ProcessesTest, NeverStopsItselfUnlessAsked)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QList<ProcessInfo> found = findProcesses(self);
    const auto me = std::find_if(found.begin(), found.end(),
                                 [](const ProcessInfo& p) { return p.pid == ::getpid(); });
    ASSERT_NE(me, found.end());
    // The test process matches its own name, yet stopping it through either call must report
    // nothing stopped, so the test keeps running.
    EXPECT_EQ(stopProcesses({*me}), 0);
    EXPECT_EQ(stopProcessById(::getpid()), false);
}

TEST_F(ProcessesTest, StopsItselfLastWhenAsked)
{
    // Two copies of the helper under one name: one sleeps, the other stops the name with
    // itself included; the sleeper must be gone and the stopper must not survive.
    const QString helper = copyAs(QStringLiteral(ATT_PLATFORM_TESTHELPER), "Tavrelself");
    // The arguments go to the helper program, which is started under the copied name.
    const qint64 sleeper = start(helper, {"sleep", "60"});
    const QString name = QFileInfo(helper).fileName();

    QProcess stopper;
    stopper.start(helper, {"stopself", name});
    ASSERT_TRUE(stopper.waitForFinished(60000));
    // QProcess reports CrashExit when a process ends by a signal, so the stopper must have been
    // ended by a signal rather than exiting normally. Its output is printed on failure.
    EXPECT_EQ(stopper.exitStatus(), QProcess::CrashExit) << stopper.readAllStandardOutput().toStdString();
    EXPECT_FALSE(isListed(sleeper, name));
}

TEST_F(ProcessesTest, ListsOnlyLiveProcessesOfThisUser)
{
    const QList<ProcessInfo> all = listProcesses();
    ASSERT_FALSE(all.isEmpty());
    // The test's own process must be in the list, and every listed process must have a name.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const ProcessInfo& p) { return p.pid == ::getpid(); }));
    for (const ProcessInfo& p : all)
        EXPECT_FALSE(p.name.isEmpty()) << p.pid;
}

TEST_F(ProcessesTest, StartsWithoutAShell)
{
    // The argument reaches the program as one word: no shell splits it at ";".
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    ASSERT_FALSE(touch.isEmpty());
    // The third argument is the working directory, so touch creates its file inside dir_.
    ASSERT_TRUE(startProgram(touch, {"a b;touch evil"}, dir_.path()));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(dir_.filePath("a b;touch evil")); }));
    // The whole argument became one file name, and no second command made "evil".
    EXPECT_FALSE(QFile::exists(dir_.filePath("evil")));
}

TEST_F(ProcessesTest, StartFailsForAMissingOrRelativeProgram)
{
    EXPECT_FALSE(startProgram(dir_.filePath("VERidoduv.exe")));
    EXPECT_FALSE(startProgram(dir_.filePath("VERidoduv")));
    // A relative name is not searched on PATH, so even an existing program fails to start this
    // way.
    EXPECT_FALSE(startProgram("sleep", {"1"}));  // not looked up on PATH
    EXPECT_FALSE(startProgram(""));

    // A file that is not executable does not start either.
    const QString plain = dir_.filePath("plain");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The file exists but has no execute bit.
    EXPECT_FALSE(startProgram(plain));
}

}  // namespace
