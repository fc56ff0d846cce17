// The output writer: the suite's own files and the run's inputs are never a target, by
// any name; a target that cannot take the file, or a write that fails part way, leaves
// the earlier file as it was and no temporary file beside it.

#include "platform/OutputFile.h"
#include "platform/ProgramFolder.h"
#include "platform/ProtectedStore.h"
#include "platform/Registry.h"
#include "tests/support/HostileTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <vector>


using namespace att;
using namespace att::platform;

namespace {

// What is at a path: its kind and, for a regular file, its bytes.
struct State {
    mode_t kind = 0;
    std::optional<QByteArray> bytes;
    bool operator==(const State&) const = default;
};

State stateOf(const QString& path) { return {test::fileKind(path), test::fileBytes(path)}; }

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }

}  // namespace

TEST(OutputFile, NeverWritesTheSuitesOwnFilesOrTheRunsInputs)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("attendance.db");
    test::putFile(db, "SQLite format 3");
    test::putFile(db + "-wal", "log");  // no -shm, no -journal yet
    protectDatabaseFile(db);
    const QString layout = dir.filePath("Payroll.ini");
    test::putFile(layout, "[QIVData]");
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(dir.filePath("hard.db")).constData()), 0);
    ASSERT_TRUE(QFile::link(db, dir.filePath("soft.db")));
    ASSERT_TRUE(QFile::link(db + "-shm", dir.filePath("soft-shm")));  // a link to a file not made yet
    ASSERT_TRUE(QDir().mkdir(dir.filePath("sub")));
    const QString program = dir.filePath("program");
    ASSERT_TRUE(QDir().mkdir(program));
    test::putFile(program + "/localdb.db", "SQLite format 3");
    setProgramFolder(program);

    const QStringList targets = {db,
                                 db + "-wal",
                                 db + "-shm",
                                 db + "-journal",
                                 dir.filePath("sub/../attendance.db-shm"),
                                 dir.filePath("hard.db"),
                                 dir.filePath("soft.db"),
                                 dir.filePath("soft-shm"),
                                 layout,
                                 Registry::defaultPath(),
                                 ProtectedStore::defaultKeyFile(),
                                 program + "/localdb.db",
                                 program + "/dataexport.db",
                                 program + "/dataexport.db-wal"};
    const QStringList& watched = targets;
    for (const QString& target : targets) {
        std::vector<State> before;
        for (const QString& f : watched)
            before.push_back(stateOf(f));
        const QStringList listed = filesIn(dir.path());
        const auto error = writeOutputFile(target, "%PDF-1.4\n", {layout});
        ASSERT_TRUE(error) << target.toStdString();
        EXPECT_TRUE(error->contains(target)) << error->toStdString();
        for (size_t i = 0; i < watched.size(); ++i)
            EXPECT_EQ(stateOf(watched[i]), before[i]) << target.toStdString() << " changed " << watched[i].toStdString();
        EXPECT_EQ(filesIn(dir.path()), listed) << target.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("soft-shm")).isSymLink());
    setProgramFolder({});

    // Any other file is written, and replaced.
    const QString report = dir.filePath("report.pdf");
    ASSERT_FALSE(writeOutputFile(report, "one", {layout}));
    ASSERT_FALSE(writeOutputFile(report, "two", {layout}));
    EXPECT_EQ(test::fileBytes(report), QByteArray("two"));
}

// Each target that cannot take the file fails with its name, before anything is written
// to it (a device node or a FIFO is never opened) and without a temporary file left.
TEST(OutputFile, FailuresLeaveTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString earlier = dir.filePath("out.pdf");
    test::putFile(earlier, "earlier");
    const QString device = dir.filePath("full"), fifo = dir.filePath("fifo");
    const bool haveDevice = test::makeFullDevice(device);
    ASSERT_TRUE(test::makeFifo(fifo));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder")));

    QStringList targets = {fifo, dir.filePath("folder"), dir.filePath("missing/out.pdf")};
    if (haveDevice)
        targets << device;
    else
        std::fprintf(stderr, "device node case skipped: this user may not make device nodes\n");
    for (const QString& target : targets) {
        const State before = stateOf(target);
        const QStringList listed = filesIn(dir.path());
        const auto error = writeOutputFile(target, QByteArray(100000, 'x'));
        ASSERT_TRUE(error) << target.toStdString();
        EXPECT_TRUE(error->contains(target)) << error->toStdString();
        EXPECT_EQ(stateOf(target), before) << target.toStdString();
        EXPECT_EQ(filesIn(dir.path()), listed) << target.toStdString();
    }

    // The file system takes no more than 64 KiB: the writes fail part way.
    const QStringList listed = filesIn(dir.path());
    std::optional<QString> whole, opened, committed;
    ASSERT_TRUE(test::withFileSizeLimit(1 << 16, [&] {
        whole = writeOutputFile(earlier, QByteArray(1 << 20, 'x'));
        // Written piece by piece, the failed write is remembered until the commit.
        OutputFile pieces(earlier);
        opened = pieces.open();
        for (int i = 0; i < 64 && !opened; ++i)
            pieces.device()->write(QByteArray(4096, 'y'));
        committed = pieces.commit();
    }));
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->contains(earlier)) << whole->toStdString();
    ASSERT_FALSE(opened);
    ASSERT_TRUE(committed);
    EXPECT_TRUE(committed->contains(earlier)) << committed->toStdString();
    EXPECT_EQ(test::fileBytes(earlier), QByteArray("earlier"));
    EXPECT_EQ(filesIn(dir.path()), listed);

    // A file given up before its commit leaves nothing either.
    {
        OutputFile dropped(earlier);
        ASSERT_FALSE(dropped.open());
        dropped.device()->write("half");
    }
    EXPECT_EQ(test::fileBytes(earlier), QByteArray("earlier"));
    EXPECT_EQ(filesIn(dir.path()), listed);
}

// The target is looked at again just before the rename: what turned up there while the
// content was being made (a device, a file a new-only write must not replace, a link to
// the database) keeps its place.
TEST(OutputFile, TheTargetIsCheckedAgainBeforeItIsReplaced)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("attendance.db");
    test::putFile(db, "SQLite format 3");
    protectDatabaseFile(db);

    struct Case {
        const char* name;
        OutputFile::Mode mode;
        std::function<bool(const QString&)> appear;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a file, new only", OutputFile::Mode::NewOnly, [](const QString& t) { test::putFile(t, "theirs"); return true; },
         "exists already"},
        {"a FIFO", OutputFile::Mode::Replace, [](const QString& t) { return test::makeFifo(t); }, "not a regular file"},
        {"a link to the database", OutputFile::Mode::Replace, [&](const QString& t) { return QFile::link(db, t); },
         "own data files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".txt");
        OutputFile out(target, {}, c.mode);
        ASSERT_FALSE(out.open());
        out.device()->write("ours");
        ASSERT_TRUE(c.appear(target));
        const State before = stateOf(target);
        const auto error = out.commit();
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->contains(c.reason)) << error->toStdString();
        EXPECT_EQ(stateOf(target), before);
    }
    EXPECT_EQ(test::fileBytes(db), QByteArray("SQLite format 3"));

    // Nothing there, a new-only write is put in place.
    const QString fresh = dir.filePath("fresh.txt");
    OutputFile out(fresh, {}, OutputFile::Mode::NewOnly);
    ASSERT_FALSE(out.open());
    out.device()->write("ours");
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(test::fileBytes(fresh), QByteArray("ours"));
}
