// A program keeps its SQLite database's locks while its file choosers list the database's
// folder, and refuses to write once the database's write-ahead log was deleted under it.

#include "platform/OpenFiles.h"
#include "platform/QtFileChooser.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

using namespace att;
using namespace att::platform;
using att::test::Backend;

namespace {

// Runs SQL in another process on the test database; its exit code and output.
std::pair<int, QString> inOtherProcess(const test::TestDb& db, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral(ATT_PLATFORM_DBHELPER), {db.connectFile(), sql});
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    const QString err = QString::fromUtf8(p.readAllStandardError());
    return {p.exitCode(), p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : err};
}

// Whether /proc/locks lists a POSIX lock that this process holds on the file.
bool holdsPosixLock(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QString pid = QString::number(::getpid());
    const QString inode = QString::number(quint64(st.st_ino));
    // "1: POSIX  ADVISORY  READ 4242 08:01:1234567 1073741826 1073741826"
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 6 && f[1] == QLatin1String("POSIX") && f[4] == pid && f[5].section(QLatin1Char(':'), 2) == inode)
            return true;
    }
    return false;
}

QString sqliteFile(const test::TestDb& db)
{
    return QDir(db.dir()).filePath(QStringLiteral("attendance.db"));
}

// The folder as a user sees it: the database beside the files the choosers look for.
void fillFolder(const QString& dir)
{
    for (const char* name : {"punch.txt", "photo.jpg", "picture.bmp", "bell.wav", "old.pdf", "layout.ini"}) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("backup")));
}

// Shows the real chooser, waits until it has listed the folder and described every entry,
// then closes it. `byQt`: the chooser that Qt's print dialog opens for its output file, in
// a program that has its own chooser.
void showAndClose(const FileChooserRequest& request, bool byQt)
{
    bool listed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file chooser shown";
            return;
        }
        auto* model = dialog->findChild<QFileSystemModel*>();
        const QString folder = QDir(request.folder).filePath(QStringLiteral("backup"));
        listed = model && QTest::qWaitFor(
                              [&] {
                                  const QModelIndex i = model->index(folder);
                                  return i.isValid() && !model->type(i).isEmpty();
                              },
                              30000);
        QTest::qWait(300);  // the rest of the folder's descriptions
        dialog->reject();
    });
    QtFileChooser chooser;
    if (byQt)
        EXPECT_EQ(QFileDialog::getSaveFileName(nullptr, QStringLiteral("Print To File ..."),
                                               QDir(request.folder).filePath(QStringLiteral("print.pdf")), QString(),
                                               nullptr, QFileDialog::DontConfirmOverwrite),
                  QString());
    else
        EXPECT_EQ(chooser.choose(request), QString());
    EXPECT_TRUE(listed) << "the chooser did not list the folder";
}

struct ChooserPlace {
    const char* place;
    ChooserKind kind;
    const char* fileName;
    const char* filter;
    bool byQt = false;
};

// Each place of the suite that shows a chooser, with the request it makes there.
const ChooserPlace kPlaces[] = {
    {"import of a punch file", ChooserKind::OpenFile, "", "Text File (*.txt)"},
    {"employee photo", ChooserKind::OpenFile, "", "Images File (*.jpeg *.jpg *.gif *.img *.bmp)"},
    {"clock picture", ChooserKind::OpenFile, "", "Picture Files (*.GIF *.JPG *.BMP *.gif *.jpg *.bmp);;All Files (*)"},
    {"clock sound", ChooserKind::OpenFile, "", "Wave file (*.WAV *.wav)"},
    {"report as PDF", ChooserKind::SaveFile, "Report.pdf", "PDF (*.pdf)"},
    {"export file", ChooserKind::SaveFile, "", "Text Files (*.Txt);;Excle Files (*.Xls);;All Files (*.*)"},
    {"export layout", ChooserKind::OpenFile, "", "ini Files (*.ini)"},
    {"connection tool's database", ChooserKind::OpenFile, "", "*.db"},
    {"any file", ChooserKind::OpenFile, "", ""},
    {"folder", ChooserKind::Folder, "", ""},
    {"report printed to a file", ChooserKind::SaveFile, "print.pdf", "", true},
};

class ChooserKeepsDatabase : public ::testing::TestWithParam<Backend> {};

TEST_P(ChooserKeepsDatabase, LockHeldAndLaterWritesSeenByOthersAfterEveryChooser)
{
    for (const ChooserPlace& c : kPlaces) {
        SCOPED_TRACE(c.place);
        test::TestDb db(GetParam());
        // Opened as the programs open it: the file is in write-ahead mode by now.
        auto ours = db.openAnother();
        ours->exec(QStringLiteral("CREATE TABLE lockprobe (n INTEGER)"));
        fillFolder(db.dir());
        const bool sqlite = GetParam() == Backend::SQLite;
        if (sqlite) {
            ASSERT_TRUE(holdsPosixLock(sqliteFile(db)));
        }

        showAndClose({c.kind, QStringLiteral("Choose"), db.dir(), QString::fromLatin1(c.fileName),
                      QString::fromLatin1(c.filter)},
                     c.byQt);
        // Another program opens the database and closes it again: were our lock gone, it
        // would take the log with it.
        const auto [seen, text] = inOtherProcess(db, QStringLiteral("SELECT COUNT(*) FROM lockprobe"));
        ASSERT_EQ(seen, 0) << text.toStdString();
        EXPECT_EQ(text, "0");

        if (sqlite) {
            EXPECT_TRUE(holdsPosixLock(sqliteFile(db))) << "the chooser released the database's lock";
        }
        try {
            ours->exec(QStringLiteral("INSERT INTO lockprobe (n) VALUES (?)"), {7});
        } catch (const db::DbError& e) {
            ADD_FAILURE() << "the write after the chooser was refused: " << e.text().toStdString();
        }
        const auto [code, sum] = inOtherProcess(db, QStringLiteral("SELECT SUM(n) FROM lockprobe"));
        ASSERT_EQ(code, 0) << sum.toStdString();
        EXPECT_EQ(sum, "7") << "a third program does not see the write";
    }
}

ATT_INSTANTIATE_DB_TEST(ChooserKeepsDatabase);

TEST(OpenInThisProcess, NamesTheFilesThisProcessHoldsOpen)
{
    test::TestDb db(Backend::SQLite);
    auto conn = db.openAnother();
    const QString file = sqliteFile(db);
    const QDir dir(db.dir());
    QFile(dir.filePath("punch.txt")).open(QIODevice::WriteOnly);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("linked.db")).constData()), 0);

    const struct {
        QString path;
        bool open;
    } cases[] = {
        {file, true},
        {file + "-wal", true},
        {dir.filePath("linked.db"), true},  // another name of the same file
        {dir.filePath("punch.txt"), false},
        {dir.filePath("missing.db"), false},
        {db.dir(), false},  // folders are not files
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOpenInThisProcess(c.path), c.open) << c.path.toStdString();
}

TEST(WriteAheadLog, WritesAreRefusedOnceTheLogWasDeletedUnderTheConnection)
{
    test::TestDb db(Backend::SQLite);
    auto ours = db.openAnother();
    ours->exec(QStringLiteral("CREATE TABLE lockprobe (n INTEGER)"));
    // Other connections coming and going, in this process and in another, change nothing.
    db.openAnother().reset();
    ASSERT_EQ(inOtherProcess(db, QStringLiteral("SELECT COUNT(*) FROM lockprobe")).first, 0);
    EXPECT_NO_THROW(ours->exec(QStringLiteral("INSERT INTO lockprobe (n) VALUES (1)")));

    // What another program does once it finds the database unused: it removes the log.
    const QString file = sqliteFile(db);
    ASSERT_TRUE(QFile::remove(file + "-wal"));
    ASSERT_TRUE(QFile::remove(file + "-shm"));
    const std::function<void()> writes[] = {
        [&] { ours->exec(QStringLiteral("INSERT INTO lockprobe (n) VALUES (2)")); },
        [&] { ours->begin(); },
        [&] { ours->prepare(QStringLiteral("INSERT INTO lockprobe (n) VALUES (?)")).run({3}); },
        [&] {
            // A log made anew by another program is not ours either.
            // (The new table went with the deleted log: the other program does not know it.)
            const auto [code, text] = inOtherProcess(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
            ASSERT_EQ(code, 0) << text.toStdString();
            ours->exec(QStringLiteral("INSERT INTO lockprobe (n) VALUES (4)"));
        },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "a write into a deleted log was allowed";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains("removed by another program")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(file + "-wal")) << e.text().toStdString();
        }
    }
    EXPECT_FALSE(ours->inTransaction());
}


// However the connection stands when the log goes (it committed before, or a transaction
// it began is still open), every write after that is refused with the guard's message, and
// nothing written after the log went reaches the database.
TEST(WriteAheadLog, EveryWriteIsRefusedAfterTheLogWentWhateverTheTransactionState)
{
    struct Case {
        const char* state;
        std::function<void(db::Connection&)> before;  // what the connection did before the log went
        bool openTransaction;
    } cases[] = {
        {"after a committed transaction",
         [](db::Connection& c) {
             db::Transaction tx(c);
             c.exec(QStringLiteral("INSERT INTO lockprobe (n) VALUES (1)"));
             tx.commit();
         },
         false},
        {"after a committed raw transaction",
         [](db::Connection& c) {
             c.exec(QStringLiteral("BEGIN IMMEDIATE"));
             c.exec(QStringLiteral("INSERT INTO lockprobe (n) VALUES (1)"));
             c.exec(QStringLiteral("COMMIT"));
         },
         false},
        {"inside a transaction begun before",
         [](db::Connection& c) {
             c.begin();
             c.exec(QStringLiteral("INSERT INTO lockprobe (n) VALUES (1)"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        test::TestDb db(Backend::SQLite);
        auto ours = db.openAnother();
        ours->exec(QStringLiteral("CREATE TABLE lockprobe (n INTEGER)"));
        // The table into the file itself, so that another program still finds it afterwards.
        ours->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        c.before(*ours);
        EXPECT_EQ(ours->inTransaction(), c.openTransaction);

        const QString file = sqliteFile(db);
        ASSERT_TRUE(QFile::remove(file + "-wal"));
        ASSERT_TRUE(QFile::remove(file + "-shm"));
        const struct {
            const char* what;
            std::function<void()> write;
        } writes[] = {
            {"exec", [&] { ours->exec(QStringLiteral("INSERT INTO lockprobe (n) VALUES (2)")); }},
            {"a prepared statement's run",
             [&] { ours->prepare(QStringLiteral("INSERT INTO lockprobe (n) VALUES (?)")).run({3}); }},
            {"begin()", [&] { ours->begin(); }},
            {"BEGIN IMMEDIATE through exec", [&] { ours->exec(QStringLiteral("BEGIN IMMEDIATE")); }},
            {"commit()", [&] { ours->commit(); }},
        };
        for (const auto& w : writes) {
            SCOPED_TRACE(w.what);
            try {
                w.write();
                ADD_FAILURE() << "a write into a deleted log was allowed";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.text().contains("removed by another program")) << e.text().toStdString();
                EXPECT_TRUE(e.text().contains("Nothing was saved")) << e.text().toStdString();
            }
        }
        if (ours->inTransaction())
            ours->rollback();
        ours.reset();
        const auto [code, text] = inOtherProcess(db, QStringLiteral("SELECT COUNT(*) FROM lockprobe WHERE n > 1"));
        ASSERT_EQ(code, 0) << text.toStdString();
        EXPECT_EQ(text, "0") << "a refused write reached the database";
    }
}

}  // namespace
