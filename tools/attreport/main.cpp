// attreport: builds a report on a database as the report window does, prints it into the
// report's work table as the print command does, writes the viewer's pages to a PDF file
// when asked, and prints the rows as tab-separated lines (cells in the grid's column
// order).

#include "engine/Calendar.h"
#include "engine/DayKeys.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPanels.h"
#include "reports/ReportPrint.h"
#include "shared/db/Database.h"
#include "tools/common/ToolArgs.h"
#include "tools/common/ToolConnection.h"
#include "tools/common/ToolSelection.h"
#include "tools/common/ToolStartup.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <array>
#include <cstdio>
#include <optional>

using namespace att;

namespace {

// The list of report types is built from the two catalogues, so the help follows reportTypes and
// specialReports rather than a fixed text.
int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "attreport: %s\n", qUtf8Printable(problem));
    QString types;
    // Maps what a report reads to the options it needs; None, and any value the switch does not
    // name, reads "no period".
    const auto inputText = [](reports::Input input) {
        switch (input) {
        case reports::Input::Period: return "--from, --to";
        case reports::Input::SingleDay: return "the day --from, and --to";
        case reports::Input::Year: return "--year";
        case reports::Input::None: break;
        }
        return "no period";
    };
    // Standard type numbers are right-aligned in a width of 2 so that the names line up.
    for (const reports::ReportType& t : reports::reportTypes())
        types += QStringLiteral("  --type %1  %2 (%3)\n").arg(t.number, 2).arg(t.name, QLatin1String(inputText(t.input)));
    // Special report names are trimmed, and a special report with an empty viewer is noted as
    // giving no rows and no PDF, matching the later refusal of --pdf for such a report.
    for (const reports::ReportType& t : reports::specialReports())
        types += QStringLiteral("  --special %1  %2 (%3%4)\n")
                     .arg(t.number)
                     .arg(t.name.trimmed(), QLatin1String(inputText(t.input)),
                          t.viewer.isEmpty() ? QStringLiteral("; no rows, no PDF") : QString());
    std::fprintf(stderr,
                 "usage: attreport %s\n"
                 "                 (--type N | --special N) --from DD/MM/YYYY --to DD/MM/YYYY\n"
                 "                 [--departments A,B | --positions P1,P2 | --employees E1,E2]\n"
                 "                 [--year YYYY] [--calendar christian|buddhist] [--pdf FILE]\n"
                 "Builds a report as Horvane's report window does, from the day records, schedules,\n"
                 "holidays and punches; prints its rows to standard output as tab-separated lines in\n"
                 "the grid's column order (UTF-8), fills the report's work table as the print command\n"
                 "does, and with --pdf writes the viewer's pages, with the company header, to FILE.\n"
                 "Report types (the report window's list; what each needs):\n"
                 "%s"
                 "Dates and --year (type 3): a year up to 2500 is read as Christian, one above 2500 as\n"
                 "Buddhist (2569 is 2026), whatever --calendar says; the rows show the years of the\n"
                 "chosen calendar. The years 1958-2499 (Christian) and 2501-3042 (Buddhist) are\n"
                 "accepted, 2500 and every other year are refused.\n"
                 "One list chooses the employees (a name or code the database does not know is an\n"
                 "error): --departments department names, --positions position names,\n"
                 "--employees employee codes (HumanID); without a list every department is taken.\n"
                 "--calendar: the calendar of the years shown (Christian or Buddhist), in place of the\n"
                 "stored setting HKCU\\SOFTWARE\\QIV Zentilo\\Horvane\\Calendar (default christian).\n"
                 "%s"
                 "Exit status: 0 done, also when the period holds no row;\n"
                 "             1 the build, the print or the PDF failed, or a list names a\n"
                 "               department, position or employee the database does not know;\n"
                 "             2 the command line is wrong.\n",
                 tools::kConnectUsage, qUtf8Printable(types), tools::kConnectionHelp);
    return 2;
}

int fail(const QString& text)
{
    std::fprintf(stderr, "attreport: %s\n", qUtf8Printable(text));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    tools::prepareQtStartup();
    // The PDF needs fonts; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QT_QPA_PLATFORM the user has set is left as given; only an unset or empty one becomes
    // offscreen.
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    if (args.isEmpty())
        return usage({});
    QString problem;
    const std::optional<QString> connect = tools::takeConnection(args, &problem);
    if (!connect)
        return usage(problem);
    // year stays text because it is later replaced by the year as the chosen calendar shows it.
    QString from, to, year, pdf;
    std::optional<int> type;
    bool special = false;
    std::optional<engine::Calendar> calendar;
    // Pairs the tab the list belongs to with its entries; empty when no list option is given.
    std::optional<std::pair<reports::Tab, QStringList>> list;
    QStringList given;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Unlike the processing tool, every option here takes a value; there is no flag such as
        // --all.
        static const QStringList valued = {"--type", "--special", "--from",        "--to",        "--year",
                                           "--pdf",  "--calendar", "--departments", "--positions", "--employees"};
        if (!valued.contains(a))
            return usage(tools::notUnderstoodProblem(a));
        if (given.contains(a))
            return usage(tools::givenTwiceProblem(a));
        given << a;
        const std::optional<QString> value = tools::optionValue(args, i++);
        if (!value)
            return usage(tools::needsValueProblem(a));
        const QString& v = *value;
        // --type and --special share one number; special records which catalogue that number is
        // looked up in.
        if (a == QLatin1String("--type") || a == QLatin1String("--special")) {
            if (type)
                return usage(QStringLiteral("choose one of --type, --special"));
            special = a == QLatin1String("--special");
            bool ok = false;
            const int n = v.toInt(&ok);
            // reportType returns null for a number with no report, so both non-numbers and unknown
            // numbers are refused here.
            if (!ok || !reports::reportType(n, special))
                return usage(special ? QStringLiteral("--special is 0 or 1")
                                     : QStringLiteral("--type is a number from 0 to 12"));
            // type is set only after a successful lookup, so the lookup at the dereference below
            // cannot return null.
            type = n;
        } else if (a == QLatin1String("--from")) {
            from = v;
        } else if (a == QLatin1String("--to")) {
            to = v;
        } else if (a == QLatin1String("--year")) {
            year = v;
        } else if (a == QLatin1String("--pdf")) {
            pdf = v;
        } else if (a == QLatin1String("--calendar")) {
            calendar = engine::calendarFromText(v);
            if (!calendar)
                return usage(QStringLiteral("--calendar is christian or buddhist"));
        } else if (a == QLatin1String("--departments") || a == QLatin1String("--positions") ||
                   a == QLatin1String("--employees")) {
            if (list)
                return usage(QStringLiteral("choose one of --departments, --positions, --employees"));
            const QStringList chosen = tools::listItems(v);
            if (chosen.isEmpty())
                return usage(QStringLiteral("%1 names nothing").arg(a));
            const reports::Tab tab = a == QLatin1String("--departments") ? reports::Tab::Department
                                     : a == QLatin1String("--positions") ? reports::Tab::Position
                                                                         : reports::Tab::Employee;
            list = std::make_pair(tab, chosen);
        } else {
            return usage(tools::notUnderstoodProblem(a));
        }
    }
    // The other options are checked against the chosen type below, so the type must be known
    // first.
    if (!type)
        return usage(QStringLiteral("--type or --special is needed"));
    // A second lookup, with the same number and catalogue that already passed the check above.
    const reports::ReportType* rt = reports::reportType(*type, special);
    if (!pdf.isEmpty() && rt->viewer.isEmpty())
        return usage(QStringLiteral("this report has no viewer: --pdf cannot be given"));
    std::optional<QDate> first, last;
    // Year reports and reports with no period skip the dates; first and last then stay empty, and
    // --from and --to are ignored if given.
    if (rt->input == reports::Input::Period || rt->input == reports::Input::SingleDay) {
        if (from.isEmpty() || to.isEmpty())
            return usage(QStringLiteral("--from and --to are needed for this type"));
        QString dateProblem;
        first = tools::readKeyedDay(QStringLiteral("--from"), from, &dateProblem);
        // --to is read only when --from was readable, so dateProblem names the first bad date.
        last = first ? tools::readKeyedDay(QStringLiteral("--to"), to, &dateProblem) : std::nullopt;
        if (!first || !last)
            return usage(dateProblem);
        if (*first > *last)
            return usage(tools::reversedPeriodProblem());
    }
    std::optional<int> christianYear;
    // Only year reports need --year; for other types a given --year is read no further.
    if (rt->input == reports::Input::Year) {
        if (year.isEmpty())
            return usage(QStringLiteral("--year YYYY is needed for this type"));
        // Read as the dates are, whatever the calendar; a number too large for any year
        // is a year outside them.
        static const QRegularExpression digits(QStringLiteral("^\\d+$"));
        // Requiring digits only refuses signs and spaces, which toInt would otherwise accept or
        // silently trim.
        if (!digits.match(year).hasMatch())
            return usage(QStringLiteral("--year \"%1\" is not a year YYYY").arg(year));
        bool ok = false;
        const int written = year.toInt(&ok);
        // keyedYear yields the Christian year or nullopt for a refused year, and a digit string
        // too long for an int also ends as nullopt.
        christianYear = ok ? engine::keyedYear(written) : std::nullopt;
        if (!christianYear)
            return usage(tools::keyedYearProblem(QStringLiteral("--year"), year));
    }
    // Set before the calendar is read on the next line, so the year text, the build, the print and
    // the PDF all use the override.
    if (calendar)
        engine::setSystemCalendarOverride(calendar);
    // The Buddhist shown year is the Christian one plus 543; for example, 2000 becomes 2543, and a
    // Christian calendar keeps 2000.
    const engine::Calendar cal = engine::systemCalendar();
    // The year as the report window's list shows it in that calendar, as its rows show it.
    if (christianYear)
        year = QString::number(cal == engine::Calendar::Buddhist ? *christianYear + 543 : *christianYear);

    // Held until main returns, so whatever it sets up covers every database step below.
    const auto lockWaits = tools::announceLockWaits("attreport");
    std::unique_ptr<db::Connection> conn;
    try {
        conn = db::Connection::open(*connect);
    } catch (const db::DbError& e) {
        return fail(e.text());
    }
    if (list) {
        // Positions are matched by PositionName and employees by HumanID; each row of names is
        // used both for the lookup and for the message.
        const auto [option, what, table, column] =
            list->first == reports::Tab::Department ? std::array{"--departments", "department", "nPosition", "DepartmentName"}
            : list->first == reports::Tab::Position ? std::array{"--positions", "position", "nPosition", "PositionName"}
                                                    : std::array{"--employees", "employee", "Employee", "HumanID"};
        try {
            const QStringList unknown = tools::unknownItems(*conn, QString::fromLatin1(table),
                                                            QString::fromLatin1(column), list->second);
            if (!unknown.isEmpty())
                return fail(tools::unknownItemsText(QString::fromLatin1(option), QString::fromLatin1(what), unknown));
        } catch (const db::DbError& e) {
            return fail(e.text());
        }
    }

    // The grid takes the report type's columns before anything fills it; the output loop later
    // reads cells in that column order.
    reports::ReportGrid grid;
    grid.setColumns(rt->columns);
    try {
        if (rt->input == reports::Input::Year) {
            // Year reports bypass the builder: each holiday row goes straight into rpt1 to rpt3,
            // and rpt4 is left empty. year here is the text in the shown calendar.
            for (const reports::HolidayRow& h : reports::holidaysOfYear(*conn, year, cal)) {
                const int row = grid.addRow();
                grid.setValue(row, QStringLiteral("rpt1"), h.number);
                grid.setValue(row, QStringLiteral("rpt2"), h.date);
                grid.setValue(row, QStringLiteral("rpt3"), h.name);
                grid.setValue(row, QStringLiteral("rpt4"), QString());
            }
        } else {
            reports::BuildRequest req;
            // For a special report, type is -1 and specialType carries the number; for a standard
            // report it is the reverse. printReport receives the same triple.
            req.type = special ? -1 : *type;
            req.special = special;
            req.specialType = special ? *type : -1;
            req.calendar = cal;
            if (list) {
                req.tab = list->first;
                req.checkedItems = list->second;
                // Only employee lists are codes; department and position lists are names, as they
                // were checked above.
                req.itemsAreCodes = req.tab == reports::Tab::Employee;
            } else {
                req.tab = reports::Tab::Department;
                // Without a list, the department tab is filled from panelDepartments with a
                // default-constructed UserScope.
                req.checkedItems = reports::panelDepartments(*conn, records::UserScope{});
            }
            if (first) {
                req.firstDay = *first;
                // A single-day report counts one day from --from, even though --to was still
                // required and checked; a period report uses periodDayCount over both dates.
                req.dayCount = rt->input == reports::Input::SingleDay ? 1 : reports::periodDayCount(*first, *last);
            }
            // The builder fills the grid; a failed build exits 1 before anything is printed or
            // written.
            reports::ReportBuilder builder(*conn, grid);
            const reports::BuildResult built = builder.build(req);
            if (!built.ok)
                return fail(built.failure);
        }
    } catch (const db::DbError& e) {
        return fail(e.text());
    }

    // The work table is filled even when no PDF is asked for, and printed.viewer names the layout
    // the PDF loads.
    const reports::PrintResult printed =
        reports::printReport(*conn, grid, {special ? -1 : *type, special, special ? *type : -1});
    if (!printed.ok)
        return fail(printed.failure);

    if (!pdf.isEmpty()) {
        reports::ViewerContext ctx;
        // For year reports first and last are empty, so the context carries null dates; work
        // starts equal to begin.
        ctx.begin = first.value_or(QDate());
        ctx.end = last.value_or(QDate());
        ctx.work = ctx.begin;
        ctx.yearText = year;
        // Standard types take their daily title; special reports get an empty name.
        ctx.nameReport = special ? QString() : reports::dailyTitle(*type);
        ctx.calendar = cal;
        try {
            const reports::ReportDocument doc = reports::loadReportDocument(*conn, printed.viewer, ctx);
            if (const reports::PdfResult written = reports::writeReportPdf(doc, pdf); !written.ok)
                return fail(written.failure);
        } catch (const db::DbError& e) {
            return fail(e.text());
        } catch (const std::invalid_argument&) {
            return fail(QStringLiteral("report type %1 has no viewer layout").arg(*type));
        }
    }

    // Rows are numbered from 1 to rowCountOf inclusive; an empty grid prints nothing and still
    // exits 0.
    for (int r = 1; r <= grid.rowCountOf(); ++r) {
        QStringList cells;
        for (const reports::ColumnDef& c : grid.columnDefs())
            cells << grid.value(r, c.key);
        std::printf("%s\n", qUtf8Printable(cells.join(QLatin1Char('\t'))));
    }
    return tools::finishOutput("attreport", 0);
}
