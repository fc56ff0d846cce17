// The program folder and the one-instance lock.

#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace att::platform;

namespace {

// Sets or clears an environment variable for the lifetime of the object.
class EnvScope {
public:
    // Records the old value and whether the variable existed before overwriting it. Both are
    // needed because an empty variable and an unset one are restored differently.
    EnvScope(const char* name, const QString& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    // Puts back the exact state found at construction: the earlier value, even an empty one, if
    // the variable existed, and no variable at all otherwise.
    ~EnvScope()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

}  // namespace

// The folder comes first from setProgramFolder, then from ATT_PROGRAM_DIR, then from the
// executable's folder, and each result is a cleaned path. For example, b.path() + "/sub/../" comes
// back as b.path(), and a trailing slash is dropped. programFile joins a relative name onto
// whichever folder wins.
TEST(ProgramFolder, OverrideThenEnvironmentThenExecutableFolder)
{
    QTemporaryDir a, b;
    const QString exeFolder = QDir::cleanPath(QCoreApplication::applicationDirPath());
    {
        const EnvScope none("ATT_PROGRAM_DIR", QString());
        EXPECT_EQ(programFolder(), exeFolder);  // an empty variable counts as unset
    }
    const EnvScope env("ATT_PROGRAM_DIR", b.path() + "/sub/../");
    EXPECT_EQ(programFolder(), b.path());
    EXPECT_EQ(programFile("localdb.db"), b.filePath("localdb.db"));

    setProgramFolder(a.path() + "/");
    EXPECT_EQ(programFolder(), a.path());
    EXPECT_EQ(programFile("lang/English.lng"), a.filePath("lang/English.lng"));

    // An empty override counts as none, so the environment variable decides again.
    setProgramFolder({});
    EXPECT_EQ(programFolder(), b.path());
}

class OneInstance : public ::testing::Test {
protected:
    // Starts the helper that takes `name` in the test's lock folder; its first line.
    QString startHolder(QProcess& p, const QString& name)
    {
        // The helper gets the mode "lock", the lock folder and the name. If it fails to start or
        // writes nothing within 60 seconds, this returns an empty string, which fails the caller's
        // comparison.
        p.start(QStringLiteral(ATT_PLATFORM_TESTHELPER), {"lock", dir.path(), name});
        if (!p.waitForStarted() || !p.waitForReadyRead(60000))
            return {};
        return QString::fromLatin1(p.readLine()).trimmed();
    }
    QTemporaryDir dir;
};

// Within one process a name is held by one object at a time. A second object is refused that name,
// a different name is free, and release() lets the name be taken again.
TEST_F(OneInstance, SecondHolderInTheSameProcessIsRefused)
{
    SingleInstance first(dir.path()), second(dir.path()), other(dir.path());
    ASSERT_TRUE(first.tryAcquire("Tavrel"));
    EXPECT_TRUE(first.tryAcquire("Tavrel"));  // asking again changes nothing
    EXPECT_FALSE(second.tryAcquire("Tavrel"));
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(other.tryAcquire("TavrelUpdate"));
    first.release();
    EXPECT_TRUE(second.tryAcquire("Tavrel"));
}

TEST_F(OneInstance, NamesThatAreNoPlainFileNameAreRefused)
{
    for (const QString& name : QStringList{"", "../Tavrel", "a/b", ".hidden", QString(101, QLatin1Char('x')), "Tav rel"}) {
        SingleInstance instance(dir.path());
        EXPECT_FALSE(instance.tryAcquire(name)) << name.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// While the holder keeps running, a second helper prints "refused" and exits with code 4. Once the
// holder is killed the name is free at once, so the lock cannot depend on the holder cleaning up.
TEST_F(OneInstance, AnotherProcessIsRefusedAtOnceAndTheLockIsFreeAfterKill9)
{
    QProcess holder;
    ASSERT_EQ(startHolder(holder, "Tavrel"), "locked");

    SingleInstance here(dir.path());
    EXPECT_FALSE(here.tryAcquire("Tavrel"));
    QProcess second;
    EXPECT_EQ(startHolder(second, "Tavrel"), "refused");
    ASSERT_TRUE(second.waitForFinished());
    EXPECT_EQ(second.exitCode(), 4);

    holder.kill();  // SIGKILL: the process gets no chance to clean up
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_TRUE(here.tryAcquire("Tavrel"));
}
