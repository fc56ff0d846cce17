// The settings file as the tools meet it: a damaged one stops every tool at its start,
// naming the file and where reading stopped, and is left as it was; `attdb configure`
// stores the connection settings in one write and says so when they were not stored.

#include "platform/Registry.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/PasswordCode.h"
#include "tests/support/SettingsFiles.h"
#include "tests/tools/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace att;
using att::test::ToolRun;

namespace {

QString sqlite(const QString& database) { return "Driver=SQLite3;Database=" + database; }

QProcessEnvironment withRegistry(const QString& registry)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ATT_REGISTRY", registry);
    return env;
}

// Runs a tool with `registry` as its settings file; as the unprivileged account when asked,
// everything it needs in `shared`.
ToolRun run(const QString& shared, bool unprivileged, const QStringList& command, const QString& registry)
{
    const QString program = command.first();
    const QStringList args = command.mid(1);
    if (!unprivileged)
        return test::runTool(program, args, withRegistry(registry));
    const test::NobodyRun nobody = test::asNobody(shared, program, args, withRegistry(registry));
    test::shareWithNobody(shared);
    return test::runTool(nobody.program, nobody.arguments, nobody.environment);
}

QString toolName(const QString& program) { return QFileInfo(program).fileName(); }

// The database of the connection settings stored in `registry`.
QString storedDatabase(const QString& registry)
{
    platform::RegValue v;
    platform::Registry(registry).readValue(settings::kMesqinKey, "Database", &v);
    return v.text;
}

}  // namespace

// Each kind of damaged settings file stops each tool before it reads a setting or touches
// a file: exit status 1, the file and the place where reading stopped on standard error,
// never "no connection settings are stored"; the file and its folder stay as they were.
TEST(DamagedSettings, StopEveryToolAtItsStart)
{
    QTemporaryDir top;
    const QString database = top.filePath("attendance.db");
    const ToolRun init = test::runTool(ATT_ATTDB, {"init", "--connect", sqlite(database)});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    const QString punches = top.filePath("punches.txt");
    test::writeBytes(punches, "1001;1;01/03/2569;07:55;0\r\n");
    const QString workdb = top.filePath("dataexport.db");
    db::createLocalFile(db::LocalFile::TerminalWorkDatabase, workdb);
    const QString out = top.filePath("out");
    // Command lines each tool would otherwise carry out, most of them on the stored settings.
    const QList<QStringList> commands = {
        {ATT_ATTDB, "configure", "--connect", sqlite(database)},
        {ATT_ATTDB, "init"},
        {ATT_ATTPROCESS, "--from", "01/03/2026", "--to", "31/03/2026", "--mode", "multi"},
        {ATT_ATTIMPORT, punches},
        {ATT_ATTREPORT, "--type", "0", "--from", "01/03/2026", "--to", "31/03/2026", "--pdf", out + "/report.pdf"},
        {ATT_ATTLOG, "--workdb", workdb, top.filePath("none.bin")},
        {ATT_ATTEXPORT, "--workdb", workdb, "--layout", top.filePath("none.txt"), "--from", "01/03/2026", "--to",
         "31/03/2026", "--out", out + "/export.txt"},
    };
    const test::PathState databaseBefore = test::pathState(database);
    const test::PathState workdbBefore = test::pathState(workdb);
    for (const test::DamagedSettings& c : test::damagedSettings(database)) {
        SCOPED_TRACE(c.name);
        const test::DamagedPlace place = test::placeDamaged(top.path(), c);
        const QString& registry = place.registry;
        for (const QStringList& command : commands) {
            SCOPED_TRACE(command.mid(0, 2).join(' ').toStdString());
            const ToolRun r = run(top.path(), c.unprivileged, command, registry);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            EXPECT_TRUE(r.err.startsWith(toolName(command.first()) + ": The settings file " + registry + " is damaged ("))
                << r.err.toStdString();
            if (c.line > 0) {
                EXPECT_TRUE(r.err.contains(QString("(line %1, column %2: ").arg(c.line).arg(c.column))) << r.err.toStdString();
            }
            EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("no connection settings")) << r.err.toStdString();
            EXPECT_EQ(test::pathState(place.folder), place.before) << "the settings file and its folder as they were";
        }
    }
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(test::pathState(database), databaseBefore);
    EXPECT_EQ(test::pathState(workdb), workdbBefore);
}

// attdb configure stores the eight values of the connection settings in one write. When
// that write cannot be made, it says so, naming the file and the reason, with exit status
// 1, and every earlier value stays (the file is byte for byte as it was); once the cause
// is gone, one store replaces them all and leaves the other settings alone. The rights
// cases run as an unprivileged account, since root's writes pass them.
TEST(ConfigureStore, AllValuesOrNoneAndAFailureIsSaid)
{
    QTemporaryDir top;
    const QString database = top.filePath("attendance.db");
    const ToolRun init = test::runTool(ATT_ATTDB, {"init", "--connect", sqlite(database)});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    const auto chmodTo = [](const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); };
    struct Case {
        const char* name;
        bool unprivileged;
        std::function<void(const QString& folder, const QString& registry)> spoil, mend;
        QString reason;  // with FILE for the settings file
    } cases[] = {
        {"its lock is a folder", false,
         [](const QString&, const QString& r) {
             QFile::remove(r + ".lock");
             QDir().mkpath(r + ".lock");
         },
         [](const QString&, const QString& r) { QDir().rmdir(r + ".lock"); },
         "The settings file FILE cannot be written: its lock FILE.lock cannot be taken (Is a directory)."},
        {"the folder is read-only", true, [&](const QString& f, const QString&) { chmodTo(f, 0555); },
         [&](const QString& f, const QString&) { chmodTo(f, 0755); },
         "The settings file FILE cannot be written (Permission denied)."},
        {"the folder is read-only and holds no lock yet", true,
         [&](const QString& f, const QString& r) {
             QFile::remove(r + ".lock");
             chmodTo(f, 0555);
         },
         [&](const QString& f, const QString&) { chmodTo(f, 0755); },
         "The settings file FILE cannot be written: its lock FILE.lock cannot be taken (Permission denied)."},
        {"the file has mode 000", true, [&](const QString&, const QString& r) { chmodTo(r, 0); },
         [&](const QString&, const QString& r) { chmodTo(r, 0600); },
         "The settings file FILE is damaged (it cannot be opened: Permission denied)."},
    };
    const QString key = settings::kMesqinKey;
    const QStringList names = {"Database", "Driver", "DSN", "Port", "PWD", "Server", "TYPE", "UID"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = top.filePath(QString("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString registry = folder + "/registry.json";
        // Earlier settings of a server, every value other than the new ones, and a setting
        // of another program.
        {
            const test::RegistryFileScope scope(registry);
            ASSERT_TRUE(settings::storeConnectionParts({"(None)", "clerk", "pw", "att", "MariaDB Unicode", "db1", "3307"},
                                                       "1"));
            ASSERT_EQ(platform::Registry().writeValues("HKCU\\SOFTWARE\\QIV Zentilo\\Horvane",
                                                       {{"Calendar", platform::RegValue::string("buddhist")}}),
                      platform::RegResult::Ok);
        }
        if (c.unprivileged)
            test::shareWithNobody(top.path());
        c.spoil(folder, registry);
        const test::PathState before = test::pathState(folder);

        const QStringList configure = {ATT_ATTDB, "configure", "--connect", sqlite(database)};
        ToolRun r = run(top.path(), c.unprivileged, configure, registry);
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(r.out.contains("stored")) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QString(c.reason).replace("FILE", registry))) << r.err.toStdString();
        EXPECT_EQ(test::pathState(folder), before) << "every earlier value as it was";

        c.mend(folder, registry);
        r = run(top.path(), c.unprivileged, configure, registry);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "The connection settings are stored.\n");
        const platform::Registry stored(registry);
        QStringList values;
        for (const QString& name : names) {
            platform::RegValue v;
            EXPECT_EQ(stored.readValue(key, name, &v), platform::RegResult::Ok) << name.toStdString();
            values << (name == "PWD" ? settings::DecodePassword(v.text) : v.text);
        }
        EXPECT_EQ(values, (QStringList{database, "SQLite3", "(None)", "", "", "", "2", ""}));
        EXPECT_EQ(stored.valueNames(key), names) << "the eight values once each";
        platform::RegValue calendar;
        EXPECT_EQ(stored.readValue("HKCU\\SOFTWARE\\QIV Zentilo\\Horvane", "Calendar", &calendar),
                  platform::RegResult::Ok);
        EXPECT_EQ(calendar.text, "buddhist");
    }
}

// attdb configure never leaves a file that the tools then refuse: entries of other
// programs nested as deep as the reader takes them are written back as they were (the
// file keeps its size and the next run reads it), and a store that would make the file
// larger than the reader takes writes nothing and says why, with exit status 1.
TEST(ConfigureStore, NeverLeavesAFileTheToolsRefuse)
{
    QTemporaryDir top;
    const QString database = top.filePath("attendance.db");
    const ToolRun init = test::runTool(ATT_ATTDB, {"init", "--connect", sqlite(database)});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    const QStringList configure = {ATT_ATTDB, "configure", "--connect", sqlite(database)};

    const QString deepFile = top.filePath("deep/registry.json");
    ASSERT_TRUE(QDir().mkpath(top.filePath("deep")));
    const QByteArray deep = QByteArray(1000, '[') + QByteArray(1000, ']');
    QByteArray text = "{";
    for (int i = 0; i < 5; ++i)
        text += "\"layout" + QByteArray::number(i) + "\": " + deep + ",\n";
    text += "\"keys\": []}\n";
    test::writeBytes(deepFile, text);
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        const ToolRun r = run(top.path(), false, configure, deepFile);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "The connection settings are stored.\n");
    }
    const QByteArray after = test::pathState(deepFile).entries.value("").second;
    EXPECT_LT(after.size(), text.size() + 2000);
    EXPECT_EQ(after.count(deep), 5);
    EXPECT_EQ(storedDatabase(deepFile), database);

    const QString fullFolder = top.filePath("full");
    ASSERT_TRUE(QDir().mkpath(fullFolder));
    const QString fullFile = fullFolder + "/registry.json";
    constexpr qsizetype kReaderCap = 16 * 1024 * 1024;  // the largest file the reader takes
    test::writeBytes(fullFile, "{\"padding\": \"" + QByteArray(kReaderCap - 300, 'x') + "\", \"keys\": []}\n");
    const test::PathState before = test::pathState(fullFile);
    const ToolRun r = run(top.path(), false, configure, fullFile);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("The connection settings were not stored. The settings file " + fullFile +
                               " was not written: with this change it could not be read again (it is larger than a "
                               "settings file can be)."))
        << r.err.toStdString();
    EXPECT_EQ(test::pathState(fullFile), before);
    EXPECT_EQ(QDir(fullFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"registry.json", "registry.json.lock"}));
}

// A settings file that is a link (to a file kept with the user's other settings) stays a
// link: attdb configure stores the settings in the file it leads to, and leaves nothing
// else in that file's folder.
TEST(ConfigureStore, ThroughALinkTheLinkedFileTakesTheSettings)
{
    QTemporaryDir top;
    const QString database = top.filePath("attendance.db");
    const ToolRun init = test::runTool(ATT_ATTDB, {"init", "--connect", sqlite(database)});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    ASSERT_TRUE(QDir().mkpath(top.filePath("dotfiles")));
    const QString linked = top.filePath("dotfiles/attendance.json");
    test::writeBytes(linked, test::settingsText(top.filePath("earlier.db")));
    const QString registry = top.filePath("registry.json");
    ASSERT_EQ(::symlink("dotfiles/attendance.json", QFile::encodeName(registry).constData()), 0);

    const ToolRun r = run(top.path(), false, {ATT_ATTDB, "configure", "--connect", sqlite(database)}, registry);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "The connection settings are stored.\n");
    char target[256] = {};
    EXPECT_EQ(QByteArray(target, int(::readlink(QFile::encodeName(registry).constData(), target, sizeof target))),
              "dotfiles/attendance.json");
    EXPECT_EQ(storedDatabase(linked), database);
    platform::RegValue calendar;
    EXPECT_EQ(platform::Registry(linked).readValue("HKCU\\SOFTWARE\\QIV Zentilo\\Horvane", "Calendar", &calendar),
              platform::RegResult::Ok);
    EXPECT_EQ(calendar.text, "buddhist");
    EXPECT_EQ(QDir(top.filePath("dotfiles")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"attendance.json"});
}

// A settings file saved with a byte-order mark (as some editors do) is read as fully as
// the same file without it: init opens the database of its settings, and configure
// stores the new settings beside every other key and value the file held, keeping the
// mark.
TEST(ConfigureStore, AFileWithAByteOrderMarkIsReadFully)
{
    QTemporaryDir top;
    const QByteArray mark = "\xEF\xBB\xBF";
    const QString other = "HKCU\\SOFTWARE\\Other";
    int n = 0;
    for (const QByteArray& start : {QByteArray(), mark}) {
        SCOPED_TRACE(start.isEmpty() ? "without the mark" : "with the mark");
        const QString folder = top.filePath(QString("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString registry = folder + "/registry.json";
        const QString database = folder + "/attendance.db";
        QByteArray text = test::settingsText(database);
        const QByteArray end = "        }\n    ]\n}\n";
        ASSERT_TRUE(text.endsWith(end));
        text.chop(end.size());
        text += "        },\n"
                "        {\"key\": \"HKEY_CURRENT_USER\\\\SOFTWARE\\\\Other\", \"values\": [\n"
                "            {\"name\": \"Note\", \"type\": \"REG_SZ\", \"data\": \"keepme\"}]}\n"
                "    ]\n}\n";
        test::writeBytes(registry, start + text);

        ToolRun r = run(top.path(), false, {ATT_ATTDB, "init"}, registry);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "The attendance database is ready.\n");
        EXPECT_TRUE(QFileInfo::exists(database));

        const QString next = folder + "/next.db";
        ASSERT_EQ(test::runTool(ATT_ATTDB, {"init", "--connect", sqlite(next)}).status, 0);
        r = run(top.path(), false, {ATT_ATTDB, "configure", "--connect", sqlite(next)}, registry);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "The connection settings are stored.\n");
        EXPECT_EQ(storedDatabase(registry), next);
        const platform::Registry stored(registry);
        platform::RegValue v;
        EXPECT_EQ(stored.readValue(other, "Note", &v), platform::RegResult::Ok);
        EXPECT_EQ(v.text, "keepme");
        EXPECT_EQ(stored.readValue("HKCU\\SOFTWARE\\QIV Zentilo\\Horvane", "Calendar", &v), platform::RegResult::Ok);
        EXPECT_EQ(v.text, "buddhist");
        const QByteArray after = test::pathState(registry).entries.value("").second;
        EXPECT_EQ(after.startsWith(mark), !start.isEmpty());
    }
}
