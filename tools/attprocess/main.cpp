// attprocess: runs a processing run on a database, as the records window's Process
// command does, and prints a one-line summary.
//   attprocess [--connect "ODBC CONNECTION STRING" | --connect-file FILE] --from DD/MM/YYYY --to DD/MM/YYYY
//              --mode multi|one-ot|two [--all | --departments A,B | --positions P1,P2 |
//              --employees E1,E2] [--calendar christian|buddhist]
// Without a connection option the stored connection settings are used; a string with a
// password is given in a file of mode 0600 (--connect-file).
// Exit status: 0 done (days that could not be read are listed on standard error),
// 1 the run failed or --employees names no known employee, 2 the command line is wrong.

#include "engine/Calendar.h"
#include "engine/HandOver.h"
#include "engine/MultiPeriod.h"
#include "engine/OnePeriod.h"
#include "engine/TwoPeriod.h"
#include "shared/db/Database.h"
#include "tools/common/ToolArgs.h"
#include "tools/common/ToolConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>

using namespace att;

namespace {

int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "attprocess: %s\n", qUtf8Printable(problem));
    std::fprintf(stderr,
                 "usage: attprocess [--connect \"ODBC CONNECTION STRING\" | --connect-file FILE]\n"
                 "                  --from DD/MM/YYYY --to DD/MM/YYYY\n"
                 "                  --mode multi|one-ot|two\n"
                 "                  [--all | --departments A,B | --positions P1,P2 | --employees E1,E2]\n"
                 "                  [--calendar christian|buddhist]\n"
                 "  Dates carry the Christian year. Without a selection every employee is processed.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    QString problem;
    const std::optional<QString> connect = tools::takeConnection(args, &problem);
    if (!connect)
        return usage(problem);
    QString from, to, mode;
    std::optional<engine::Selection> selection;
    std::optional<engine::Calendar> calendar;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        auto choose = [&](engine::Selection s) {
            if (selection)
                return false;
            selection = std::move(s);
            return true;
        };
        std::optional<QString> v;
        if (a == QLatin1String("--all")) {
            if (!choose(engine::Selection::all()))
                return usage(QStringLiteral("choose one of --all, --departments, --positions, --employees"));
            continue;
        }
        if (!a.startsWith(QLatin1String("--")) || !(v = value()))
            return usage(QStringLiteral("\"%1\" is not understood").arg(a));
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
            const QStringList chosen = tools::listItems(*v);
            if (chosen.isEmpty())
                return usage(QStringLiteral("%1 names nothing").arg(a));
            const engine::Selection s = a == QLatin1String("--departments") ? engine::Selection::departments(chosen)
                                        : a == QLatin1String("--positions") ? engine::Selection::positions(chosen)
                                                                            : engine::Selection::employees(chosen);
            if (!choose(s))
                return usage(QStringLiteral("choose one of --all, --departments, --positions, --employees"));
        } else {
            return usage(QStringLiteral("\"%1\" is not understood").arg(a));
        }
    }
    if (from.isEmpty() || to.isEmpty() || mode.isEmpty())
        return usage(QStringLiteral("--from, --to and --mode are needed"));
    const auto first = tools::readDayMonthYear(from);
    const auto last = tools::readDayMonthYear(to);
    if (!first || !last)
        return usage(QStringLiteral("dates are DD/MM/YYYY"));
    if (*first > *last)
        return usage(QStringLiteral("the first day (--from) is after the last day (--to)"));
    if (mode != QLatin1String("multi") && mode != QLatin1String("one-ot") && mode != QLatin1String("two"))
        return usage(QStringLiteral("--mode is multi, one-ot or two"));
    if (calendar)
        engine::setSystemCalendarOverride(calendar);
    if (!selection)
        selection = engine::Selection::all();

    std::unique_ptr<db::Connection> conn;
    try {
        conn = db::Connection::open(*connect);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "attprocess: %s\n", qUtf8Printable(e.text()));
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    engine::RunResult r;
    if (mode == QLatin1String("multi"))
        r = engine::runMultiPeriod(*conn, *selection, *first, *last, engine::systemCalendar());
    else if (mode == QLatin1String("one-ot"))
        r = engine::ProcessOnePeriodOT(*conn, *selection, *first, *last);
    else
        r = engine::ProcessTwoPeriods(*conn, *selection, *first, *last);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    if (!r.ok) {
        std::fprintf(stderr, "attprocess: %s\n", qUtf8Printable(r.failure));
        return 1;
    }
    // A list of employees that names nobody the database knows is a mistake, not a run.
    if (selection->kind == engine::Selection::Kind::Employees && r.employees == 0) {
        std::fprintf(stderr, "attprocess: --employees names no known employee (%s)\n",
                     qUtf8Printable(selection->items.join(QLatin1Char(','))));
        return 1;
    }
    for (const QString& line : r.skipped)
        std::fprintf(stderr, "skipped %s\n", qUtf8Printable(line));
    const int days = r.daysWritten + r.daysWithoutSchedule + r.daysSkipped;
    std::printf("%s %s-%s: %d employees, %d employee-days written, %d without schedule, %d skipped, "
                "%lld statements, %.3f s (%.0f employee-days/s)\n",
                qUtf8Printable(mode), qUtf8Printable(first->toString(QStringLiteral("dd/MM/yyyy"))),
                qUtf8Printable(last->toString(QStringLiteral("dd/MM/yyyy"))), r.employees, r.daysWritten,
                r.daysWithoutSchedule, r.daysSkipped, static_cast<long long>(r.statements), seconds,
                seconds > 0 ? days / seconds : 0.0);
    return 0;
}
