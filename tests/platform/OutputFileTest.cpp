// The output writer: the suite's own files and the run's inputs are never a target, by
// any name, nor is any SQLite database or a file beside one; a target that cannot take
// the file, a step that fails part way, or a program stopped part way, leaves the earlier
// file as it was and no temporary file beside it. The private files (the registry, the
// protection key) are written the same way and share the failing-step and stopping cases.

#include "platform/OutputFile.h"
#include "platform/OutputFileSteps.h"
#include "platform/PrivateFile.h"
#include "platform/ProgramFolder.h"
#include "platform/ProtectedStore.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "tests/support/HostileTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

// Names in failure messages as text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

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
    test::putFile(program + "/DefFMT.txt", "[text]\r\nIP=10.0.0.7\r\nPort=5001\r\n");
    ASSERT_EQ(::link(QFile::encodeName(program + "/DefFMT.txt").constData(),
                     QFile::encodeName(dir.filePath("settings-hard.txt")).constData()),
              0);
    ASSERT_TRUE(QFile::link(program + "/DefFMT.txt", dir.filePath("settings-soft.txt")));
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
                                 program + "/dataexport.db-wal",
                                 program + "/DefFMT.txt",
                                 dir.filePath("settings-hard.txt"),
                                 dir.filePath("settings-soft.txt")};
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
int failedCalls = 0;
ssize_t writeFails(int, const void*, size_t) { return ++failedCalls, errno = failedError, -1; }
int syncFails(int) { return ++failedCalls, errno = failedError, -1; }
int closeFails(int fd) { return ::close(fd), ++failedCalls, errno = failedError, -1; }
int linkFails(int, const char*) { return ++failedCalls, errno = failedError, -1; }
int renameFails(const char*, const char*, bool) { return ++failedCalls, errno = failedError, -1; }
int namelessRefused(const char*, mode_t) { return errno = EOPNOTSUPP, -1; }

// Whether files without a name can be made in `folder` (and named through /proc): the
// writers then never show a temporary name while they write.
bool namelessFilesWork(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return ::access("/proc/self/fd", F_OK) == 0;
}

// The writers' steps while it lives: the system's, with `change` made; back to the
// system's at the end.
struct Steps {
    explicit Steps(const std::function<void(OutputFileSteps&)>& change = {})
    {
        OutputFileSteps steps = systemOutputFileSteps();
        if (change)
            change(steps);
        setOutputFileSteps(steps);
    }
    ~Steps() { setOutputFileSteps(systemOutputFileSteps()); }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;
};

// How the temporary file is made: without a name (where the file system allows it), or
// with a hidden name, as on a file system that cannot.
enum class Kind { Nameless, Named };
const char* kindName(Kind kind) { return kind == Kind::Nameless ? "nameless" : "named"; }

// The kinds this machine can show in `folder`.
std::vector<Kind> kindsIn(const QString& folder)
{
    if (namelessFilesWork(folder))
        return {Kind::Nameless, Kind::Named};
    std::fprintf(stderr, "files without a name cannot be made in %s: only the named temporary file is tested\n",
                 qPrintable(folder));
    return {Kind::Named};
}

void useKind(OutputFileSteps& steps, Kind kind)
{
    if (kind == Kind::Named)
        steps.openNameless = namelessRefused;
}

// The writers the failing steps are tried on: a replace and a new-only output, and the
// private files (the registry, the protection key) replaced and created. Each writes
// `data` to `target`; the reason, or "failed" where the writer gives none.
struct Writer {
    const char* name;
    bool replaces;
    bool outputFile;
    std::function<std::optional<QString>(const QString& target, const QByteArray& data)> write;
};

std::optional<QString> throughOutputFile(const QString& target, const QByteArray& data, OutputFile::Mode mode)
{
    OutputFile out(target, {}, mode);
    if (auto error = out.open())
        return error;
    // Less than the buffer holds: nothing reaches the file before the commit.
    out.device()->write(data);
    return out.commit();
}

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> all = {
        {"output, replace", true, true,
         [](const QString& t, const QByteArray& d) { return throughOutputFile(t, d, OutputFile::Mode::Replace); }},
        {"output, new only", false, true,
         [](const QString& t, const QByteArray& d) { return throughOutputFile(t, d, OutputFile::Mode::NewOnly); }},
        {"private file, replace", true, false,
         [](const QString& t, const QByteArray& d) {
             return writePrivateFile(t, d) ? std::nullopt : std::optional<QString>("failed");
         }},
        {"private file, create", false, false,
         [](const QString& t, const QByteArray& d) {
             return createPrivateFile(t, d) ? std::nullopt : std::optional<QString>("failed");
         }},
    };
    return all;
}

}  // namespace

// Each step of the writers failing as a disk does: the write of the last bytes, the
// sync, the close, the link that names a file without a name, the rename. The earlier
// file stays byte for byte (a new file is not made), no temporary file is left, hidden or
// not, and an output's reason names the target and the system's error.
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
        {"link", EMLINK, [](OutputFileSteps& s) { s.link = linkFails; }},
        {"rename", EXDEV, [](OutputFileSteps& s) { s.rename = renameFails; }},
    };
    QTemporaryDir dir;
    const QString target = dir.filePath("report.pdf");
    for (const Writer& writer : writers())
        for (const Kind kind : kindsIn(dir.path()))
            for (const Case& c : cases) {
                // A file without a name is linked; a named one, or a hidden link to a
                // replaced file, renamed.
                const bool linked = kind == Kind::Nameless;
                const bool renamed = kind == Kind::Named || writer.replaces;
                if ((c.fail == cases[3].fail && !linked) || (c.fail == cases[4].fail && !renamed))
                    continue;
                SCOPED_TRACE(std::string(writer.name) + ", " + kindName(kind) + ", " + c.step);
                if (writer.replaces)
                    test::putFile(target, "earlier");
                else
                    QFile::remove(target);
                const State before = stateOf(target);
                const QStringList listed = filesIn(dir.path());
                failedError = c.error;
                failedCalls = 0;
                std::optional<QString> error;
                {
                    const Steps steps([&](OutputFileSteps& s) {
                        useKind(s, kind);
                        c.fail(s);
                    });
                    error = writer.write(target, "%PDF-1.4 new content");
                }
                EXPECT_GT(failedCalls, 0) << "the step was not taken";
                ASSERT_TRUE(error);
                if (writer.outputFile) {
                    EXPECT_TRUE(error->contains(target) && error->contains(QString::fromLocal8Bit(std::strerror(c.error))))
                        << error->toStdString();
                }
                EXPECT_EQ(stateOf(target), before);
                EXPECT_EQ(filesIn(dir.path()), listed);
            }
    // The same steps, none failing: the file is replaced.
    EXPECT_FALSE(writeOutputFile(target, "new"));
    EXPECT_EQ(test::fileBytes(target), QByteArray("new"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"report.pdf"});
}

namespace {

QByteArray appearAt;
std::function<bool(const QString&)> appear;
int appeared = 0;

// The naming steps with something put at the target's place just before they run.
void appearFirst(const char* to)
{
    if (appearAt == to && appear(QFile::decodeName(to)))
        ++appeared;
}
int linkAfterAppearing(int fd, const char* to)
{
    appearFirst(to);
    return systemOutputFileSteps().link(fd, to);
}
int renameAfterAppearing(const char* from, const char* to, bool replace)
{
    appearFirst(to);
    return systemOutputFileSteps().rename(from, to, replace);
}

}  // namespace

// A file (or a link to nowhere) that turns up at a new-only target after the last look at
// it, as the file is given its name, keeps its place: the naming never replaces, the write
// fails as "exists already", and no temporary file is left. The same holds for a private
// file that is created (the protection key, a new database file).
TEST(OutputFile, ANewOnlyTargetThatAppearsAsItIsNamedIsLeftAsItIs)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<bool(const QString&)> appear;
        State after;
    };
    const std::vector<Case> cases = {
        {"a file", [](const QString& t) { return test::putFile(t, "theirs"), true; }, {S_IFREG, "theirs"}},
        {"a link to nowhere", [&](const QString& t) { return QFile::link(dir.filePath("nowhere"), t); },
         {S_IFLNK, std::nullopt}},
    };
    for (const Kind kind : kindsIn(dir.path()))
        for (const Case& c : cases)
            for (const bool output : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + ", " + kindName(kind) + (output ? ", output" : ", private file"));
                const QString target = dir.filePath("today.txt");
                QFile::remove(target);
                const QStringList listed = filesIn(dir.path());
                appearAt = QFile::encodeName(target);
                appear = c.appear;
                appeared = 0;
                std::optional<QString> error;
                {
                    const Steps steps([&](OutputFileSteps& s) {
                        useKind(s, kind);
                        s.link = linkAfterAppearing;
                        s.rename = renameAfterAppearing;
                    });
                    error = output ? throughOutputFile(target, "ours", OutputFile::Mode::NewOnly)
                                   : (createPrivateFile(target, "ours") ? std::nullopt : std::optional<QString>("failed"));
                }
                ASSERT_EQ(appeared, 1);
                ASSERT_TRUE(error);
                if (output) {
                    EXPECT_TRUE(error->contains(target) && error->contains("exists already")) << error->toStdString();
                }
                EXPECT_EQ(stateOf(target), c.after);
                EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
                EXPECT_EQ(filesIn(dir.path()), QStringList(listed) << "today.txt");
            }
}

// Where the file system can make files without a name, no temporary name shows in the
// target's folder while an output is written, neither beside a file it replaces nor
// where a new file will be.
TEST(OutputFile, TheTemporaryFileHasNoNameWhileItIsWritten)
{
    QTemporaryDir dir;
    if (!namelessFilesWork(dir.path()))
        GTEST_SKIP() << "files without a name cannot be made in " << dir.path().toStdString();
    const QString earlier = dir.filePath("report.pdf"), fresh = dir.filePath("new.pdf");
    test::putFile(earlier, "earlier");
    for (const auto& [target, mode] : {std::pair{earlier, OutputFile::Mode::Replace},
                                       std::pair{fresh, OutputFile::Mode::NewOnly}}) {
        SCOPED_TRACE(target.toStdString());
        const QStringList listed = filesIn(dir.path());
        const State before = stateOf(target);
        OutputFile out(target, {}, mode);
        ASSERT_FALSE(out.open());
        EXPECT_EQ(out.device()->write(QByteArray(1 << 20, 'x')), 1 << 20);  // past the buffer: on disk
        EXPECT_EQ(filesIn(dir.path()), listed);
        EXPECT_EQ(stateOf(target), before);
        ASSERT_FALSE(out.commit());
        EXPECT_EQ(test::fileBytes(target), QByteArray(1 << 20, 'x'));
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList({"new.pdf", "report.pdf"}));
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

namespace {

// A child program started without a shell, with pipes on its standard input and output
// and SIGTERM, SIGINT and SIGHUP at their default disposition (a test started in the
// background would otherwise hand on an ignored SIGINT). It is killed at the end if it
// still runs.
class Child {
public:
    explicit Child(const QStringList& args)
    {
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, in[0], 0);
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (const int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&defaults, sig);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        std::vector<QByteArray> bytes{QByteArray(ATT_PLATFORM_OUTPUTHELPER)};
        for (const QString& a : args)
            bytes.push_back(QFile::encodeName(a));
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &files, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(input_);
        ::close(output_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The next line the child writes, without its end; what came when it ended or said
    // nothing for a minute.
    std::string readLine()
    {
        std::string line;
        char c = 0;
        while (true) {
            pollfd p{output_, POLLIN, 0};
            if (::poll(&p, 1, 60000) <= 0 || ::read(output_, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }
    void goOn() { (void)!::write(input_, "\n", 1); }
    void signal(int sig) { ::kill(pid_, sig); }
    // The child's status when it has ended.
    int wait()
    {
        int status = -1;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
};

std::string describe(int status)
{
    if (WIFSIGNALED(status))
        return std::string("ended by signal ") + strsignal(WTERMSIG(status));
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

}  // namespace

// A program stopped by SIGTERM, SIGINT or SIGHUP part way through an output or a registry
// write ends by that signal (the status a shell shows as 128 + the signal's number) and
// leaves the folder as it was: the earlier file byte for byte and no temporary file,
// hidden or not. Where files without a name can be made, nothing shows while it writes
// and even kill -9 leaves nothing; otherwise the hidden file is there until the signal
// removes it. The child stands at the first write that reached the disk, or at the step
// that names the file (for a replace, between the link of a hidden name and the rename).
// Let go on, the same child writes the file; stopped once it is done, it still ends by the
// signal and the file stays. A program's own SIGTERM handler stays its own: the program
// gives the output up itself.
TEST(OutputFile, AProgramStoppedPartWayLeavesTheFolderAsItWas)
{
    QTemporaryDir dir;
    const bool nameless = namelessFilesWork(dir.path());
    if (!nameless)
        std::fprintf(stderr, "files without a name cannot be made here: only the named temporary file is tested\n");
    const QString key = "HKCU\\Software\\Test";
    enum class After { Nothing, Written };
    // The helper's command line ("@" stands for the target), the temporary names in the
    // folder while it stands at its step, and what a signal there leaves.
    struct Run {
        QStringList args;
        int hiddenWhileStopped;
        After after;
    };
    const std::vector<Run> runs = {
        {{"output", "@", "replace", "nameless", "write"}, 0, After::Nothing},
        {{"output", "@", "new", "nameless", "write"}, 0, After::Nothing},
        {{"output", "@", "replace", "nameless", "name"}, 1, After::Nothing},
        {{"output", "@", "new", "nameless", "name"}, 0, After::Nothing},
        {{"output", "@", "replace", "nameless", "done"}, 0, After::Written},
        {{"output", "@", "replace", "nameless", "write", "own"}, 0, After::Nothing},
        {{"registry", "@", key, "nameless"}, 0, After::Nothing},
        {{"output", "@", "replace", "named", "write"}, 1, After::Nothing},
        {{"output", "@", "new", "named", "write"}, 1, After::Nothing},
        {{"output", "@", "new", "named", "name"}, 1, After::Nothing},
        {{"output", "@", "replace", "named", "done"}, 0, After::Written},
        {{"output", "@", "replace", "named", "write", "own"}, 1, After::Nothing},
        {{"registry", "@", key, "named"}, 1, After::Nothing},
    };
    int folder = 0;
    for (const Run& run : runs) {
        if (run.args.contains("nameless") && !nameless)
            continue;
        const bool registry = run.args[0] == "registry", replaces = registry || run.args[2] == "replace";
        const bool own = run.args.endsWith("own");
        const QString step = registry ? "write" : run.args[4];
        const std::string said = step == "write" ? "writing" : step == "name" ? "naming" : "done";
        // kill -9 leaves nothing only where nothing has a name at that moment.
        std::vector<int> stops{0, SIGTERM, SIGINT, SIGHUP};
        if (run.hiddenWhileStopped == 0 && !own)
            stops.push_back(SIGKILL);
        for (const int sig : stops) {
            SCOPED_TRACE(run.args.join(' ').toStdString() + ", " + (sig ? strsignal(sig) : "let go on"));
            const QString work = dir.filePath(QString::number(++folder));
            ASSERT_TRUE(QDir().mkdir(work));
            const QString target = work + (registry ? "/registry.json" : "/report.pdf");
            if (registry) {
                Registry earlier(target);
                ASSERT_EQ(earlier.createKey(key), RegResult::Ok);
                ASSERT_EQ(earlier.writeValue(key, "Kept", RegValue::string("earlier")), RegResult::Ok);
            } else if (replaces) {
                test::putFile(target, "earlier");
            }
            const QStringList listed = filesIn(work);
            QStringList written = listed;
            if (!written.contains(target.section('/', -1))) {
                written << target.section('/', -1);
                written.sort();
            }
            const State before = stateOf(target);
            const auto isWritten = [&] {
                if (!registry)
                    return test::fileBytes(target).value_or("").size() == 64 << 16;
                RegValue value;
                return Registry(target).readValue(key, "Written", &value) == RegResult::Ok && value.text == "by the child";
            };

            QStringList args = run.args;
            args.replaceInStrings(QRegularExpression("^@$"), target);
            Child child(args);
            ASSERT_EQ(child.readLine(), said);
            QStringList hidden = filesIn(work);
            for (const QString& f : written)
                hidden.removeOne(f);
            EXPECT_EQ(hidden.size(), run.hiddenWhileStopped) << hidden.join(' ').toStdString();
            for (const QString& f : hidden)
                EXPECT_TRUE(f.startsWith(".att")) << f.toStdString();
            if (run.after == After::Nothing) {
                EXPECT_EQ(stateOf(target), before);
            }

            if (sig == 0) {
                child.goOn();
                const int status = child.wait();
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
                EXPECT_EQ(filesIn(work), written);
                EXPECT_TRUE(isWritten());
                continue;
            }
            child.signal(sig);
            if (own && sig == SIGTERM) {
                ASSERT_EQ(child.readLine(), "stopping");
                child.goOn();
                const int status = child.wait();
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << describe(status);
            } else {
                const int status = child.wait();
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << describe(status);
            }
            if (run.after == After::Written) {
                EXPECT_EQ(filesIn(work), written);
                EXPECT_TRUE(isWritten());
            } else {
                EXPECT_EQ(filesIn(work), listed);
                EXPECT_EQ(stateOf(target), before);
            }
        }
    }
}
