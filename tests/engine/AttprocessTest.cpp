// The attprocess harness end to end: a run on a database, its summary and its failures.

#include "tests/engine/EngineFixture.h"

#include <QProcess>
#include <QRegularExpression>

#include <map>

using namespace att;

class Attprocess : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::EngineData data(conn());
        data.windows("01:00", "00:30", "01:00", "01:00");
        data.position("P1", "D1");
        data.position("P2", "D2");
        data.weekSchedule("P1", "ทำงาน", {"08:00:00", "17:00:00"});
        data.weekSchedule("P2", "ทำงาน", {"22:00:00", "06:00:00"});
        data.employee("E1", "P1");
        data.employee("E2", "P2");
        data.punch("E1", "2566/01/02 07:55:00", "IN");
        data.punch("E1", "2566/01/02 17:05:00", "OUT");
        data.punch("E2", "2566/01/02 21:55:00", "IN");
        data.punch("E2", "2566/01/03 06:05:00", "OUT");
    }

    int run(const QStringList& args, QString* out = nullptr, QString* err = nullptr)
    {
        QProcess p;
        p.start(ATT_ATTPROCESS, args);
        if (!p.waitForFinished(120000)) {  // a tool that never ends fails the test
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "attprocess did not end: " << args.join(' ').toStdString();
        }
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    QStringList base(const QString& from = "02/01/2023", const QString& to = "03/01/2023")
    {
        return {"--connect-file", testDb().connectFile(), "--from", from, "--to", to, "--mode", "multi"};
    }
};

TEST_P(Attprocess, RunsAndSummarises)
{
    QString out, err;
    ASSERT_EQ(run(base() + QStringList{"--departments", "D2"}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith("multi 02/01/2023-03/01/2023: 1 employees, 2 employee-days written, 0 without "
                               "schedule, 0 skipped, "))
        << out.toStdString();
    EXPECT_EQ(test::readDay(conn(), "wDravole", "E2", "2566/01/02").at(0).slotText(), "1:21:55-06:05");
    EXPECT_TRUE(test::readDay(conn(), "wDravole", "E1", "2566/01/02").empty());

    // The same run on the Buddhist calendar gives the same rows.
    const QStringList rows = test::readTable(conn(), "wDravole");
    ASSERT_EQ(run(base() + QStringList{"--employees", "E2", "--calendar", "buddhist"}, &out, &err), 0);
    EXPECT_EQ(test::readTable(conn(), "wDravole"), rows);

    ASSERT_EQ(run(base() + QStringList{"--all"}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(": 2 employees, 4 employee-days written")) << out.toStdString();
}

TEST_P(Attprocess, OnePeriodAndTwoPeriodModes)
{
    QStringList args = base("02/01/2023", "02/01/2023") + QStringList{"--employees", "E1"};
    args[args.indexOf("multi")] = "one-ot";
    QString out, err;
    ASSERT_EQ(run(args, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith("one-ot 02/01/2023-02/01/2023: 1 employees, 1 employee-days written"))
        << out.toStdString();
    EXPECT_EQ(test::readDay(conn(), "wDravoleEmp", "E1", "2566/01/02").at(0).slotText(),
              "1:07:55:00-17:00:00 2:17:00:00-17:05:00");
    EXPECT_TRUE(test::readDay(conn(), "wDravole", "E1", "2566/01/02").empty());  // no row to replace

    args[args.indexOf("one-ot")] = "two";
    ASSERT_EQ(run(args, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith("two 02/01/2023-02/01/2023: 1 employees, 1 employee-days written"))
        << out.toStdString();
    EXPECT_EQ(test::readDay(conn(), "wDravole", "E1", "2566/01/02").at(0).slotText(), "1:07:55-17:05");
    EXPECT_EQ(test::readMarks(conn()).filter("=1"), QStringList{});
}

// An employee whose position has no weekly schedule keeps its stored days, and the
// summary counts them.
TEST_P(Attprocess, EveryModeCountsTheDaysWithoutSchedule)
{
    test::EngineData data(conn());
    data.position("P7", "D7");
    data.employee("E7", "P7");
    data.dravole("E7", "2566/01/03", "ปกติ", "06:48", "19:13");
    data.punch("E7", "2566/01/03 06:48:51", "IN");
    data.punch("E7", "2566/01/03 19:13:27", "OUT");
    const QStringList stored = test::readTable(conn(), "wDravole").filter("|E7|");
    ASSERT_EQ(stored.size(), 1);
    for (const char* mode : {"multi", "one-ot", "two"}) {
        SCOPED_TRACE(mode);
        QStringList args = base() + QStringList{"--employees", "E1,E7"};
        args[args.indexOf("multi")] = mode;
        QString out, err;
        ASSERT_EQ(run(args, &out, &err), 0) << err.toStdString();
        EXPECT_TRUE(out.startsWith(QStringLiteral("%1 02/01/2023-03/01/2023: 2 employees, 2 employee-days written, "
                                                  "2 without schedule, 0 skipped, ")
                                       .arg(mode)))
            << out.toStdString();
        EXPECT_EQ(test::readTable(conn(), "wDravole").filter("|E7|"), stored);
        EXPECT_TRUE(test::readTable(conn(), "wDravoleEmp").filter("|E7|").isEmpty());
    }
}

TEST_P(Attprocess, ReportsSkippedDays)
{
    test::EngineData(conn()).punch("E1", "2566/01/03 7:00", "IN");
    QString out, err;
    ASSERT_EQ(run(base() + QStringList{"--positions", "P1"}, &out, &err), 0);
    EXPECT_TRUE(out.contains("1 employee-days written, 0 without schedule, 1 skipped")) << out.toStdString();
    EXPECT_TRUE(err.startsWith("skipped E1 03/01/2023: ")) << err.toStdString();
}

TEST_P(Attprocess, FailuresEndWithAClearMessage)
{
    struct Case {
        QStringList args;
        int exit;
        const char* message;
    };
    const QString cf = testDb().connectFile();
    const std::vector<Case> cases = {
        {base("03/01/2023", "02/01/2023"), 2, "the first day (--from) is after the last day (--to)"},
        {base("31/02/2023", "02/01/2023"), 2, "--from \"31/02/2023\" is not a date DD/MM/YYYY"},
        {base() + QStringList{"--all", "--employees", "E1"}, 2, "choose one of"},
        {base() + QStringList{"--calendar", "lunar"}, 2, "--calendar is christian or buddhist"},
        {{"--connect-file", cf, "--from", "02/01/2023", "--to", "02/01/2023", "--mode", "three"}, 2, "--mode is"},
        {{"--connect-file", cf, "--from", "02/01/2023"}, 2, "are needed"},
        {base() + QStringList{"--employees", "E9,X1"}, 1, "--employees names no known employee"},
        {{"--connect", "Driver={SQLite3};Database=/nonexistent/x.db", "--from", "02/01/2023", "--to",
          "02/01/2023", "--mode", "multi"},
         1, "does not exist"},
    };
    QString out, err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run(c.args, &out, &err), c.exit);
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
    conn().exec("DELETE FROM BetweenTime");
    EXPECT_EQ(run(base(), &out, &err), 1);
    EXPECT_EQ(err, "attprocess: the time windows of the processing (table BetweenTime) lack their IN or OUT row; "
                   "nothing was processed or written\n");
    EXPECT_TRUE(test::readTable(conn(), "wDravoleEmp").isEmpty());
}

// Dates are read by the era rule (a year up to 2500 is Christian, above 2500 Buddhist),
// and only the days the day keys hold are run: the others are refused before the
// database is touched, in every mode. 31/12/2500 used to run for ever.
TEST_P(Attprocess, DatesOutsideTheKeyedYearsAreRefused)
{
    const auto years = [](const char* option, const char* date) {
        return QString("attprocess: %1 \"%2\": the year must be 1958-2499 (Christian) or 2501-3042 (Buddhist); "
                       "2500 and other years are refused\n")
            .arg(option, date);
    };
    struct Case {
        const char* from;
        const char* to;
        int exit;
        QString said;  // the start of standard output, or standard error's first line
    };
    const Case cases[] = {
        {"31/12/1957", "31/12/1957", 2, years("--from", "31/12/1957")},
        {"01/01/1958", "01/01/1958", 0, "01/01/1958-01/01/1958: 1 employees, 1 employee-days written"},
        {"31/12/2499", "31/12/2499", 0, "31/12/2499-31/12/2499: 1 employees, 1 employee-days written"},
        {"31/12/2500", "31/12/2500", 2, years("--from", "31/12/2500")},
        {"01/01/2501", "02/01/2501", 0, "01/01/1958-02/01/1958: 1 employees, 2 employee-days written"},
        {"31/12/3042", "31/12/3042", 0, "31/12/2499-31/12/2499: 1 employees, 1 employee-days written"},
        {"01/01/3043", "01/01/3043", 2, years("--from", "01/01/3043")},
        {"31/12/9999", "31/12/9999", 2, years("--from", "31/12/9999")},
        {"01/01/4000", "02/01/4000", 2, years("--from", "01/01/4000")},
        {"02/01/2023", "31/12/2500", 2, years("--to", "31/12/2500")},
        {"29/02/2567", "29/02/2567", 0, "29/02/2024-29/02/2024: 1 employees, 1 employee-days written"},
        {"29/02/2566", "29/02/2566", 2, "attprocess: --from \"29/02/2566\" is not a date DD/MM/YYYY\n"},
        {"28/02/2566", "29/02/2566", 2, "attprocess: --to \"29/02/2566\" is not a date DD/MM/YYYY\n"},
        // 2501 is Buddhist (1958): the range runs backwards.
        {"30/12/2499", "02/01/2501", 2, "attprocess: the first day (--from) is after the last day (--to)\n"},
    };
    const QString cf = testDb().connectFile();
    for (const char* mode : {"multi", "one-ot", "two"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode) + " " + c.from + " " + c.to);
            const QStringList before =
                test::readTable(conn(), "wDravole") + test::readTable(conn(), "wDravoleEmp") + test::readMarks(conn());
            const QStringList chosen = c.exit == 0 ? QStringList{"--employees", "E1"} : QStringList{"--all"};
            QString out, err;
            EXPECT_EQ(run(QStringList{"--connect-file", cf, "--from", c.from, "--to", c.to, "--mode", mode} + chosen,
                          &out, &err),
                      c.exit);
            if (c.exit == 0) {
                EXPECT_TRUE(out.startsWith(QStringLiteral("%1 %2").arg(mode, c.said))) << out.toStdString();
                continue;
            }
            EXPECT_TRUE(out.isEmpty());
            EXPECT_EQ(err.section('\n', 0, 0) + '\n', c.said);
            EXPECT_TRUE(err.contains("usage: attprocess"));
            EXPECT_EQ(test::readTable(conn(), "wDravole") + test::readTable(conn(), "wDravoleEmp") +
                          test::readMarks(conn()),
                      before);
        }
    }
}

// A connection lost in the middle of a run ends the run with exit status 1 and a
// message that names the lost connection, whichever kind of statement was waiting then (a
// bulk read, a batch of the run's writes, an ordinary statement). The run is held up at a
// table that another connection locks, and its connection is killed while it waits there.
TEST_P(Attprocess, ALostServerIsNamed)
{
    if (GetParam() != test::Backend::MariaDB)
        GTEST_SKIP() << "a server connection";
    const QRegularExpression named(
        "^attprocess: .*the connection to the server was lost \\(.*\\S.*\\); stopped");
    for (const char* table : {"Employee", "tblTransaction", "wDravole", "wDravoleEmp"}) {
        SCOPED_TRACE(table);
        auto holder = testDb().openAnother();
        holder->exec(QString("LOCK TABLES %1 WRITE").arg(table));
        QProcess p;
        p.start(ATT_ATTPROCESS, base() + QStringList{"--all"});
        ASSERT_TRUE(p.waitForStarted(10000));
        // The run's connection, once it waits for the table (bounded: a run that never
        // gets there fails here).
        QVariant id;
        for (int i = 0; i < 600 && !id.isValid() && p.state() == QProcess::Running; ++i) {
            id = conn().scalar("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                               "AND STATE = 'Waiting for table metadata lock'");
            if (!id.isValid())
                p.waitForFinished(100);
        }
        EXPECT_TRUE(id.isValid()) << "the run did not wait for the locked table";
        if (id.isValid())
            conn().exec(QString("KILL CONNECTION %1").arg(id.toLongLong()));
        const bool ended = p.waitForFinished(120000);
        holder->exec("UNLOCK TABLES");
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
            ADD_FAILURE() << "attprocess did not end";
            continue;
        }
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        // The wait's notice may come first; the failure and the account are one line.
        const QString line = err.split('\n').last();
        EXPECT_TRUE(named.match(line).hasMatch()) << err.toStdString();
        // Held up before the first employee, or at E1's reads or writes: E1's work is undone
        // and E2 is not reached.
        const QString account = QString(table) == "Employee"
                                    ? "; stopped before any employee's work was stored; the day records are as before"
                                    : "; stopped: 0 employees stored, 0 employee-days written; 1 employees "
                                      "undone (E1), their days as before; 1 employees not reached";
        EXPECT_TRUE(line.endsWith(account)) << err.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

// A run whose write fails at E2 (stored between E1 and E3) names the failure and then
// says what the database holds, on every backend: a statement the database refused undoes
// E2's work alone, so E1's is stored; a transaction the database ended (an SQLite trigger
// that rolls it back) takes E1's work, written in the same transaction, with it.
TEST_P(Attprocess, AFailedRunSaysWhatItStoredAndWhatItUndid)
{
    struct Case {
        const char* name;
        bool rollsBack;
        QStringList stored, undone;
    };
    const Case cases[] = {
        {"statement refused", false, {"E1"}, {"E2"}},
        {"transaction ended", true, {}, {"E1", "E2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rollsBack && GetParam() != test::Backend::SQLite)
            continue;  // a server's trigger cannot end the transaction; see ALostServerIsNamed
        SetUp();
        test::EngineData data(conn());
        data.employee("E3", "P1");
        data.punch("E3", "2566/01/02 07:55:00", "IN");
        data.dravole("E2", "2566/01/02", "ปกติ", "21:00", "05:00");
        const auto rowsOf = [&](const QString& e) {
            return test::readTable(conn(), "wDravole").filter("|" + e + "|") +
                   test::readTable(conn(), "wDravoleEmp").filter("|" + e + "|") +
                   test::readMarks(conn()).filter(e + " ");
        };
        std::map<QString, QStringList> before;
        for (const QString e : {"E1", "E2", "E3"})
            before[e] = rowsOf(e);
        if (c.rollsBack)
            conn().exec("CREATE TRIGGER att_rollback BEFORE INSERT ON wDravoleEmp WHEN NEW.HumanID = 'E2' "
                        "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END");
        else
            test::refuseInserts(conn(), "wDravoleEmp", "NEW.HumanID = 'E2'");

        QString out, err;
        EXPECT_EQ(run(base() + QStringList{"--all"}, &out, &err), 1);
        EXPECT_TRUE(out.isEmpty());
        const QStringList lines = err.trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1) << err.toStdString();
        EXPECT_TRUE(lines[0].startsWith("attprocess: E2: ") && lines[0].contains("refused")) << err.toStdString();
        EXPECT_TRUE(lines[0].endsWith(QString("; stopped: %1 employees stored, %2 employee-days written; %3 employees "
                                    "undone (%4), their days as before; 1 employees not reached")
                                .arg(c.stored.size())
                                .arg(2 * c.stored.size())
                                .arg(c.undone.size())
                                .arg(c.undone.join(','))))
            << err.toStdString();
        // As said: the stored employee's two days are written, the others' rows and marks
        // are as they were.
        for (const QString e : {"E1", "E2", "E3"}) {
            SCOPED_TRACE(e.toStdString());
            if (c.stored.contains(e))
                EXPECT_EQ(test::readTable(conn(), "wDravoleEmp").filter("|" + e + "|").size(), 2);
            else
                EXPECT_EQ(rowsOf(e), before[e]);
        }
    }
}

ATT_INSTANTIATE_DB_TEST(Attprocess);
