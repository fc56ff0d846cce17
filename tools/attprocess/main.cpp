// attprocess: runs a processing run on a database, as the records window's Process
// command does, and prints a one-line summary.

#include "engine/Calendar.h"
#include "engine/HandOver.h"
#include "engine/MultiPeriod.h"
#include "engine/OnePeriod.h"
#include "engine/RunLock.h"
#include "engine/TwoPeriod.h"
#include "shared/db/Database.h"
#include "shared/db/FailureText.h"
#include "tools/common/ToolArgs.h"
#include "tools/common/ToolConnection.h"
#include "tools/common/ToolSelection.h"
#include "tools/common/ToolStartup.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>

using namespace att;

namespace {

// Same pattern as the other tools: the optional problem, then the help on standard error,
// returning 2. The two %s markers take kConnectUsage and kConnectionHelp in that order.
int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "attprocess: %s\n", qUtf8Printable(problem));
    std::fprintf(stderr,
                 "usage: attprocess %s\n"
                 "                  --from DD/MM/YYYY --to DD/MM/YYYY --mode multi|one-ot|two\n"
                 "                  [--all | --departments A,B | --positions P1,P2 | --employees E1,E2]\n"
                 "                  [--calendar christian|buddhist]\n"
                 "Turns the punches (tblTransaction) of the chosen employees from --from to --to into\n"
                 "one day record per employee and day (wDravoleEmp, wDravole), as Horvane's processing\n"
                 "run does.\n"
                 "Dates: a year up to 2500 is read as Christian, one above 2500 as Buddhist (2569 is\n"
                 "  2026); the years 1958-2499 (Christian) and 2501-3042 (Buddhist) are accepted,\n"
                 "  2500 and every other year are refused.\n"
                 "--mode:\n"
                 "  multi   the multi-period run: each position's weekly schedule of up to six IN/OUT\n"
                 "          periods, the holidays and the time windows (BetweenTime); every punch a day\n"
                 "          reads is marked processed (each chosen employee's marks are reset first);\n"
                 "          day records whose work status was set by hand are kept.\n"
                 "  one-ot  one working period with overtime (slot 1 work, slot 2 overtime, slot 3 a\n"
                 "          further period that may pass midnight); wDravole rows are replaced only\n"
                 "          where they carry the run's own work status; no mark is changed.\n"
                 "  two     two working periods without time windows; the day's rows are replaced\n"
                 "          whatever their work status; no mark is changed.\n"
                 "  In every mode a day whose weekday has no row in the weekly schedule of the\n"
                 "  employee's position keeps its records and is counted \"without schedule\".\n"
                 "Employees (one list; a name or code the database does not know is an error):\n"
                 "  --all (the default) every employee; --departments department names;\n"
                 "  --positions position codes (PosID); --employees employee codes (HumanID).\n"
                 "--calendar: the calendar in which the run's messages show dates (Christian or\n"
                 "  Buddhist year), in place of the stored setting\n"
                 "  HKCU\\SOFTWARE\\QIV Zentilo\\Horvane\\Calendar (default christian). The rows\n"
                 "  written are the same in both.\n"
                 "%s"
                 "Exit status: 0 done, also when the period holds no punch (days that could not be\n"
                 "               read are listed on standard error);\n"
                 "             1 the run failed, or a list names a department, position or employee\n"
                 "               the database does not know (nothing is written then); a run that\n"
                 "               failed names the failure, then the employees whose work it stored,\n"
                 "               those whose work it undid (their days are as before) and how many\n"
                 "               it did not reach;\n"
                 "             2 the command line is wrong.\n",
                 tools::kConnectUsage, tools::kConnectionHelp);
    return 2;
}

// What the selection's list names that the database does not know; "" when it knows all.
QString unknownSelection(db::Connection& conn, const engine::Selection& selection)
{
    // Names the option and the word used in the message, plus the table and column in which the
    // list's entries must appear.
    struct Column {
        const char *option, *what, *table, *column;
    };
    Column c{};
    switch (selection.kind) {
    case engine::Selection::Kind::Departments: c = {"--departments", "department", "nPosition", "DepartmentName"}; break;
    case engine::Selection::Kind::Positions: c = {"--positions", "position", "nPosition", "PosID"}; break;
    case engine::Selection::Kind::Employees: c = {"--employees", "employee", "Employee", "HumanID"}; break;
    // All and None name no items, so nothing is looked up and the empty string reports that
    // everything is known.
    case engine::Selection::Kind::All:
    case engine::Selection::Kind::None: return {};
    }
    // A database error during the lookup is returned as the text itself, so main treats it like an
    // unknown name and exits 1 before any run starts.
    try {
        const QStringList unknown = tools::unknownItems(conn, QString::fromLatin1(c.table),
                                                        QString::fromLatin1(c.column), selection.items);
        return unknown.isEmpty() ? QString()
                                 : tools::unknownItemsText(QString::fromLatin1(c.option), QString::fromLatin1(c.what), unknown);
    } catch (const db::DbError& e) {
        return e.text();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    tools::prepareQtStartup();
    QCoreApplication app(argc, argv);
    // Not const because takeConnection receives args; the loop below sees whatever takeConnection
    // leaves in it.
    QStringList args = app.arguments().mid(1);

    if (args.isEmpty())
        return usage({});
    QString problem;
    // nullopt means the connection options were wrong, and problem holds the reason.
    const std::optional<QString> connect = tools::takeConnection(args, &problem);
    if (!connect)
        return usage(problem);
    QString from, to, mode;
    std::optional<engine::Selection> selection;
    std::optional<engine::Calendar> calendar;
    // given records each option once seen, including --all, so a repeated option is refused by
    // name.
    QStringList given;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // choose keeps only the first selection. A second one among --all, --departments,
        // --positions and --employees makes it return false, and the command line is refused.
        auto choose = [&](engine::Selection s) {
            if (selection)
                return false;
            selection = std::move(s);
            return true;
        };
        if (a == QLatin1String("--all")) {
            if (given.contains(a))
                return usage(tools::givenTwiceProblem(a));
            given << a;
            if (!choose(engine::Selection::all()))
                return usage(QStringLiteral("choose one of --all, --departments, --positions, --employees"));
            continue;
        }
        // Every option except --all takes a value; any argument outside this list, including a
        // stray value, is refused.
        static const QStringList valued = {"--from",      "--to",        "--mode",     "--calendar",
                                           "--departments", "--positions", "--employees"};
        if (!valued.contains(a))
            return usage(tools::notUnderstoodProblem(a));
        if (given.contains(a))
            return usage(tools::givenTwiceProblem(a));
        given << a;
        // i++ passes the option's own index and moves i onto its value, so the loop's ++i then
        // steps past the value.
        const std::optional<QString> v = tools::optionValue(args, i++);
        if (!v)
            return usage(tools::needsValueProblem(a));
        if (a == QLatin1String("--from")) {
            from = *v;
        } else if (a == QLatin1String("--to")) {
            to = *v;
        } else if (a == QLatin1String("--mode")) {
            mode = *v;
        } else if (a == QLatin1String("--calendar")) {
            calendar = engine::calendarFromText(*v);
            if (!calendar)
                return usage(QStringLiteral("--calendar is christian or buddhist"));
        } else if (a == QLatin1String("--departments") || a == QLatin1String("--positions") ||
                   a == QLatin1String("--employees")) {
            // A value that yields no item is refused, so a list option always names at least one
            // entry.
            const QStringList chosen = tools::listItems(*v);
            if (chosen.isEmpty())
                return usage(QStringLiteral("%1 names nothing").arg(a));
            const engine::Selection s = a == QLatin1String("--departments") ? engine::Selection::departments(chosen)
                                        : a == QLatin1String("--positions") ? engine::Selection::positions(chosen)
                                                                            : engine::Selection::employees(chosen);
            if (!choose(s))
                return usage(QStringLiteral("choose one of --all, --departments, --positions, --employees"));
        } else {
            return usage(tools::notUnderstoodProblem(a));
        }
    }
    // --from, --to and --mode may come in any order, so their presence is checked only after the
    // loop.
    if (from.isEmpty() || to.isEmpty() || mode.isEmpty())
        return usage(QStringLiteral("--from, --to and --mode are needed"));
    QString dateProblem;
    const auto first = tools::readKeyedDay(QStringLiteral("--from"), from, &dateProblem);
    // --to is read only when --from was readable, so dateProblem names the first bad date.
    const auto last = first ? tools::readKeyedDay(QStringLiteral("--to"), to, &dateProblem) : std::nullopt;
    if (!first || !last)
        return usage(dateProblem);
    // Equal days are allowed (a one-day run); only a reversed period is refused.
    if (*first > *last)
        return usage(tools::reversedPeriodProblem());
    // The mode is checked after the dates, so a bad date is reported before a bad mode.
    if (mode != QLatin1String("multi") && mode != QLatin1String("one-ot") && mode != QLatin1String("two"))
        return usage(QStringLiteral("--mode is multi, one-ot or two"));
    // The override is set before any run so that the run's messages use it; without --calendar the
    // stored setting stays in force.
    if (calendar)
        engine::setSystemCalendarOverride(calendar);
    // With no list option the run takes every employee.
    if (!selection)
        selection = engine::Selection::all();

    // Held until main returns, so whatever it sets up covers the open and the whole run.
    const auto lockWaits = tools::announceLockWaits("attprocess");
    std::unique_ptr<db::Connection> conn;
    try {
        // A failure to open exits 1 directly with the database's text.
        conn = db::Connection::open(*connect);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "attprocess: %s\n", qUtf8Printable(e.text()));
        return 1;
    }
    // The names are checked before the run, so an unknown name leaves the database untouched.
    if (const QString unknown = unknownSelection(*conn, *selection); !unknown.isEmpty()) {
        std::fprintf(stderr, "attprocess: %s\n", qUtf8Printable(unknown));
        return 1;
    }

    // The timer covers only the run, not the open or the name check, so the rate reflects the
    // processing alone.
    QElapsedTimer timer;
    timer.start();
    engine::RunResult r;
    // Only the multi-period run is passed the calendar explicitly; the other two take just the
    // selection and the period.
    if (mode == QLatin1String("multi"))
        r = engine::runMultiPeriod(*conn, *selection, *first, *last, engine::systemCalendar());
    else if (mode == QLatin1String("one-ot"))
        r = engine::ProcessOnePeriodOT(*conn, *selection, *first, *last);
    else
        r = engine::ProcessTwoPeriods(*conn, *selection, *first, *last);
    // nsecsElapsed gives nanoseconds; dividing by 1e9 yields seconds for the summary and the rate.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    if (!r.ok) {
        // One line: the failure, then what the database holds after it.
        QString told = r.failure;
        // The failure text is chosen in a fixed order: missing time windows, then the refused
        // lock, then another run holding the lock, and only then the run's own failure with what
        // it stored.
        if (r.noTimeWindows) {
            told = QStringLiteral("the time windows of the processing (table BetweenTime) lack their IN or OUT row; "
                                  "nothing was processed or written");
        } else if (r.error && db::isThaiText(*r.error)) {
            // The one refusal a run words itself, for the windows: the server did not give
            // it the run lock (an administrator ended its wait), before anything was read.
            told = QStringLiteral("the server did not give the processing run its lock on the attendance database "
                                  "(the wait for it was ended there); nothing was processed or written");
        } else if (r.otherRun) {
            // The number of seconds shown is the wait limit from runLockWaitSeconds, not a
            // measured time.
            told = QStringLiteral("gave up after waiting %1 s for another processing run on the attendance database "
                                  "to end; nothing was written")
                       .arg(engine::runLockWaitSeconds());
        } else {
            // No employee stored and none undone means the run stopped before any employee's work
            // was kept.
            if (r.employees == 0 && r.undone.isEmpty()) {
                told += QStringLiteral("; stopped before any employee's work was stored; the day records are as before");
            } else {
                // The undone employees are joined by commas in parentheses; for example, E1 and E2
                // give " (E1,E2)". An empty list adds nothing.
                const QString undone =
                    r.undone.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(r.undone.join(QLatin1Char(',')));
                told += QStringLiteral("; stopped: %1 employees stored, %2 employee-days written; %3 employees "
                                       "undone%4, their days as before; %5 employees not reached")
                            .arg(r.employees)
                            .arg(r.daysWritten)
                            .arg(r.undone.size())
                            .arg(undone)
                            .arg(r.employeesNotReached);
            }
        }
        std::fprintf(stderr, "attprocess: %s\n", qUtf8Printable(told));
        return 1;
    }
    // Skipped days go to standard error before the summary; they do not change the exit status.
    for (const QString& line : r.skipped)
        std::fprintf(stderr, "skipped %s\n", qUtf8Printable(line));
    // Counts every employee-day the run handled, whether written, without schedule or skipped; for
    // example, 90 + 5 + 5 = 100 in 0.5 s prints 200 employee-days/s.
    const int days = r.daysWritten + r.daysWithoutSchedule + r.daysSkipped;
    // When the elapsed time is zero the rate prints as 0 instead of dividing by zero.
    std::printf("%s %s-%s: %d employees, %d employee-days written, %d without schedule, %d skipped, "
                "%lld statements, %.3f s (%.0f employee-days/s)\n",
                qUtf8Printable(mode), qUtf8Printable(first->toString(QStringLiteral("dd/MM/yyyy"))),
                qUtf8Printable(last->toString(QStringLiteral("dd/MM/yyyy"))), r.employees, r.daysWritten,
                r.daysWithoutSchedule, r.daysSkipped, static_cast<long long>(r.statements), seconds,
                seconds > 0 ? days / seconds : 0.0);
    // The summary was printed above; finishOutput's return value is the exit status.
    return tools::finishOutput("attprocess", 0);
}
