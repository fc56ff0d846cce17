// Starting another program of the suite from the program folder.

#include "platform/ProgramFolder.h"
#include "shared/app/StartProgram.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace att;
using namespace att::shared;

namespace {

// Writes a shell script with the given body, and the owner gets the execute bit only when
// executable is set. The ASSERT returns from this helper only, so a failed open lets the test go
// on.
void makeProgram(const QTemporaryDir& dir, const QString& name, bool executable, const QByteArray& body = {})
{
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

}  // namespace

TEST(StartProgram, FoundInTheProgramFolderOnly)
{
    QTemporaryDir dir;
    makeProgram(dir, "Drubex", true);
    makeProgram(dir, "ExportQIV.exe", true);
    makeProgram(dir, "VERidoduv", false);
    // A name ending in .exe is also found without that suffix. A file that is not executable, a
    // missing file and a name that leads out of the folder all give an empty path.
    EXPECT_EQ(programInFolder("Drubex.exe", dir.path()), dir.filePath("Drubex"));
    EXPECT_EQ(programInFolder("Drubex", dir.path()), dir.filePath("Drubex"));
    EXPECT_EQ(programInFolder("ExportQIV.exe", dir.path()), dir.filePath("ExportQIV.exe"));
    EXPECT_EQ(programInFolder("VERidoduv.exe", dir.path()), "");  // not executable
    EXPECT_EQ(programInFolder("Missing.exe", dir.path()), "");
    EXPECT_EQ(programInFolder("../Drubex", dir.path() + "/sub"), "");
    EXPECT_FALSE(startProgramBeside("NoSuchProgramHere.exe"));
}

TEST(StartProgram, StartsFromTheProgramFolderWithItsArguments)
{
    QTemporaryDir dir;
    // The arguments reach the program as they are, never through a shell.
    makeProgram(dir, "Tavrel", true, "printf '%s|' \"$@\" > \"$PWD/started.tmp\"; mv \"$PWD/started.tmp\" \"$PWD/started\"\n");
    // The folder is set only for this call and is cleared right after with an empty path.
    platform::setProgramFolder(dir.path());
    EXPECT_TRUE(startProgramBeside("Tavrel.exe", {"a b", "$(touch x)"}));
    platform::setProgramFolder({});

    QFile out(dir.filePath("started"));
    const QDeadlineTimer deadline(60000);
    // The script writes a temporary file and then renames it, so started appears only once it is
    // complete; this polls every 10 ms for up to 60 s.
    while (!out.exists() && !deadline.hasExpired())
        QThread::msleep(10);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "a b|$(touch x)|");
    // With no file x present, "$(touch x)" was never run by a shell.
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
}
