// The output writer: the suite's own files and the run's inputs are never a target, by
// any name, nor is any SQLite database or a file beside one; a target that cannot take
// the file, or a step that fails part way, leaves the earlier file as it was and no
// temporary file beside it.

#include "platform/OutputFile.h"
#include "platform/OutputFileSteps.h"
#include "platform/ProgramFolder.h"
#include "platform/ProtectedStore.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "tests/support/HostileTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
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

// Every name in a folder, hidden ones (the writer's temporary files) included.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
}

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
        for (qsizetype i = 0; i < watched.size(); ++i)
            EXPECT_EQ(stateOf(watched[i]), before[size_t(i)])
                << target.toStdString() << " changed " << watched[i].toStdString();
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
        {"a dangling link, new only", OutputFile::Mode::NewOnly,
         [&](const QString& t) { return QFile::link(dir.filePath("nowhere.txt"), t); }, "exists already"},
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
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere.txt")));

    // Nothing there, a new-only write is put in place.
    const QString fresh = dir.filePath("fresh.txt");
    OutputFile out(fresh, {}, OutputFile::Mode::NewOnly);
    ASSERT_FALSE(out.open());
    out.device()->write("ours");
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(test::fileBytes(fresh), QByteArray("ours"));
}

namespace {

// A file that SQLite would open: its 16-byte header and a page of nothing.
QByteArray sqliteBytes() { return QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'); }

QString storedDatabase;
QStringList storedDatabaseFiles() { return storedDatabase.isEmpty() ? QStringList{} : QStringList{storedDatabase}; }

// While it lives, the stored settings name `storedDatabase` (as the shared library's
// provider would say) and the lock folder is `folder`.
struct StoredSettings {
    explicit StoredSettings(const QString& lockFolder) : previous(setDatabaseFilesProvider(&storedDatabaseFiles))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(lockFolder));
    }
    ~StoredSettings()
    {
        setDatabaseFilesProvider(previous);
        storedDatabase.clear();
        qunsetenv("XDG_RUNTIME_DIR");
    }
    DatabaseFilesProvider previous;
};

bool hardLink(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

// The database of the stored settings (which this process never opened) with its
// companions, by any name; any other SQLite database and the files SQLite would keep
// beside it; a file this process holds open; the lock files. Each is refused with its
// name and the reason, and every file stays as it was.
TEST(OutputFile, NeverWritesADatabaseItsCompanionsOrALock)
{
    QTemporaryDir dir;
    const QString run = dir.filePath("run");
    ASSERT_TRUE(QDir().mkdir(run));
    StoredSettings settings(run);
    const QString stored = dir.filePath("attendance.db"), other = dir.filePath("other.db");
    storedDatabase = stored;
    test::putFile(stored, sqliteBytes());
    test::putFile(stored + "-shm", "shared memory");
    test::putFile(other, sqliteBytes());
    test::putFile(other + "-journal", "journal");
    test::putFile(dir.filePath("plain.txt"), "SQLite format 3");  // no NUL: no database
    test::putFile(dir.filePath("held.txt"), "held");
    test::putFile(run + "/Tavrel.lock", "");
    test::putFile(Registry::defaultPath() + ".lock", "");
    ASSERT_TRUE(hardLink(stored, dir.filePath("hard.db")));
    ASSERT_TRUE(QFile::link(stored, dir.filePath("soft.db")));
    ASSERT_TRUE(QFile::link(stored + "-wal", dir.filePath("soft-wal")));  // dangling
    ASSERT_TRUE(QFile::link(other, dir.filePath("other-link")));
    QFile held(dir.filePath("held.txt"));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));

    struct Case {
        QString target;
        const char* reason;
    };
    const std::vector<Case> refused = {
        {stored, "own data files"},
        {stored + "-wal", "own data files"},
        {stored + "-shm", "own data files"},
        {stored + "-journal", "own data files"},
        {dir.filePath("hard.db"), "own data files"},
        {dir.filePath("hard.db-wal"), "-wal file of"},
        {dir.filePath("soft.db"), "own data files"},
        {dir.filePath("soft-wal"), "own data files"},
        {other, "an SQLite database"},
        {other + "-wal", "-wal file of the SQLite database"},
        {other + "-journal", "-journal file of the SQLite database"},
        {dir.filePath("other-link-shm"), "-shm file of the SQLite database"},
        {dir.filePath("held.txt"), "holds it open"},
        {dir.filePath("held.txt-wal"), "which this program holds open"},
        {Registry::defaultPath() + ".lock", "own data files"},
        {run + "/Tavrel.lock", "lock file"},
        {run + "/Config.lock", "lock file"},
    };
    QStringList watched;
    for (const Case& c : refused)
        watched << c.target;
    watched << Registry::defaultPath();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.target.toStdString());
        std::vector<State> before;
        for (const QString& f : watched)
            before.push_back(stateOf(f));
        const QStringList listed = filesIn(dir.path()), locks = filesIn(run);
        const auto error = writeOutputFile(c.target, "%PDF-1.4\n");
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->contains(c.target) && error->contains(c.reason)) << error->toStdString();
        for (qsizetype i = 0; i < watched.size(); ++i)
            EXPECT_EQ(stateOf(watched[i]), before[size_t(i)]) << watched[i].toStdString();
        EXPECT_EQ(filesIn(dir.path()), listed);
        EXPECT_EQ(filesIn(run), locks);
    }

    // Files that only look alike are written: a text that begins like the header, a log
    // name beside a file that is no database or beside nothing.
    for (const QString& target : {dir.filePath("plain.txt"), dir.filePath("plain.txt-wal"), dir.filePath("none.db-shm")}) {
        EXPECT_FALSE(writeOutputFile(target, "report")) << target.toStdString();
        EXPECT_EQ(test::fileBytes(target), QByteArray("report"));
    }

    // The settings are asked at every check: once they name another database, that one
    // is refused and the earlier one is a file like any other.
    const QString moved = dir.filePath("moved.db");
    storedDatabase = moved;
    EXPECT_TRUE(writeOutputFile(moved + "-wal", "x"));
    EXPECT_FALSE(QFileInfo::exists(moved + "-wal"));
    const auto byHeader = writeOutputFile(stored, "x");
    ASSERT_TRUE(byHeader);
    EXPECT_TRUE(byHeader->contains("an SQLite database")) << byHeader->toStdString();

    // A program that never learnt where its settings' database is writes nothing.
    setDatabaseFilesProvider(nullptr);
    const auto unknown = writeOutputFile(dir.filePath("report.pdf"), "x");
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->contains("does not know")) << unknown->toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("report.pdf")));
}

namespace {

int failedError = 0;
ssize_t writeFails(int, const void*, size_t) { return errno = failedError, -1; }
int syncFails(int) { return errno = failedError, -1; }
int closeFails(int fd) { return ::close(fd), errno = failedError, -1; }
int renameFails(const char*, const char*, bool) { return errno = failedError, -1; }

}  // namespace

// Each step of the writer failing as a disk does: the write of the last buffered bytes,
// the sync, the close, the rename. The earlier file stays byte for byte, no temporary file
// is left, and the reason names the target and the system's error.
TEST(OutputFile, AFailedStepLeavesTheEarlierFile)
{
    struct Case {
        const char* step;
        int error;
        void (*fail)(OutputFileSteps&);
    };
    const std::vector<Case> cases = {
        {"last write", ENOSPC, [](OutputFileSteps& s) { s.write = writeFails; }},
        {"sync", EIO, [](OutputFileSteps& s) { s.fsync = syncFails; }},
        {"close", EIO, [](OutputFileSteps& s) { s.close = closeFails; }},
        {"rename", EXDEV, [](OutputFileSteps& s) { s.rename = renameFails; }},
    };
    QTemporaryDir dir;
    const QString target = dir.filePath("report.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        test::putFile(target, "earlier");
        const QStringList listed = filesIn(dir.path());
        OutputFile out(target);
        ASSERT_FALSE(out.open());
        // Less than the buffer holds: nothing reaches the file before the commit.
        EXPECT_EQ(out.device()->write("%PDF-1.4 new content"), 20);
        OutputFileSteps steps = systemOutputFileSteps();
        c.fail(steps);
        failedError = c.error;
        setOutputFileSteps(steps);
        const auto error = out.commit();
        setOutputFileSteps(systemOutputFileSteps());
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->contains(target) && error->contains(QString::fromLocal8Bit(std::strerror(c.error))))
            << error->toStdString();
        EXPECT_EQ(test::fileBytes(target), QByteArray("earlier"));
        EXPECT_EQ(filesIn(dir.path()), listed);
    }
    // The same steps, none failing: the file is replaced.
    EXPECT_FALSE(writeOutputFile(target, "new"));
    EXPECT_EQ(test::fileBytes(target), QByteArray("new"));
}

// A new-only target that is a link to nowhere is a file that exists: the write fails and
// the file the link names is not made.
TEST(OutputFile, NewOnlyRefusesADanglingLink)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("today.txt"), named = dir.filePath("elsewhere.txt");
    ASSERT_TRUE(QFile::link(named, link));
    OutputFile out(link, {}, OutputFile::Mode::NewOnly);
    const auto error = out.open();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(link) && error->contains("exists already")) << error->toStdString();
    EXPECT_EQ(out.device(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(named));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(filesIn(dir.path()), QStringList{"today.txt"});
}

// Names up to the longest a folder takes are replaced and made: the temporary name does
// not grow with the target's.
TEST(OutputFile, TheLongestNamesAreWritten)
{
    QTemporaryDir dir;
    for (const int length : {249, 250, 255}) {
        const QString target = dir.filePath(QString(length - 4, QLatin1Char('n')) + ".pdf");
        test::putFile(target, "earlier");
        ASSERT_EQ(test::fileBytes(target), QByteArray("earlier")) << length;
        const auto error = writeOutputFile(target, "replaced");
        EXPECT_FALSE(error) << length << ": " << error.value_or("").toStdString();
        EXPECT_EQ(test::fileBytes(target), QByteArray("replaced")) << length;
        ASSERT_TRUE(QFile::remove(target));
        OutputFile fresh(target, {}, OutputFile::Mode::NewOnly);
        ASSERT_FALSE(fresh.open());
        fresh.device()->write("new");
        EXPECT_FALSE(fresh.commit()) << length;
        EXPECT_EQ(test::fileBytes(target), QByteArray("new")) << length;
        ASSERT_TRUE(QFile::remove(target));
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << filesIn(dir.path()).join(' ').toStdString();
}

// A new file gets 0666 less the process's mask; a replaced file keeps its rights; a link
// stays a link and the file it names is replaced.
TEST(OutputFile, RightsOfNewAndReplacedFiles)
{
    QTemporaryDir dir;
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 01;
    };
    const mode_t mask = ::umask(022);
    struct Case {
        const char* name;
        mode_t umask;
        int existing;  // the rights of the earlier file, -1 for none
        mode_t after;
    };
    const std::vector<Case> cases = {
        {"new.txt", 022, -1, 0644}, {"private.txt", 077, -1, 0600},
        {"kept.txt", 077, 0640, 0640}, {"open.txt", 022, 0606, 0606},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(c.name);
        if (c.existing >= 0) {
            test::putFile(target, "earlier");
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode_t(c.existing)), 0);
        }
        ::umask(c.umask);
        ASSERT_FALSE(writeOutputFile(target, "content"));
        EXPECT_EQ(modeOf(target), c.after);
    }
    ::umask(mask);
    ASSERT_TRUE(QFile::link(dir.filePath("kept.txt"), dir.filePath("link.txt")));
    ASSERT_FALSE(writeOutputFile(dir.filePath("link.txt"), "through the link"));
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
    EXPECT_EQ(test::fileBytes(dir.filePath("kept.txt")), QByteArray("through the link"));
    EXPECT_EQ(modeOf(dir.filePath("kept.txt")), 0640u);
}
