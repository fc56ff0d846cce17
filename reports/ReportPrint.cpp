#include "reports/ReportPrint.h"

#include "reports/ReportBuilder.h"

#include <functional>
#include <vector>

namespace att::reports {

namespace {

// Where a work-table column takes its value from.
struct Source {
    enum Kind { Key, RowNumber, Fixed } kind = Key;
    QString text;  // the grid key, or the fixed value
};

struct Mapping {
    QString table;
    std::vector<std::pair<QString, Source>> columns;
};

Source key(const char* k)
{
    return {Source::Key, QString::fromLatin1(k)};
}

// The mapping of a type; nullopt for a type whose printing this build does not have.
std::optional<Mapping> mappingOf(const PrintRequest& r)
{
    if (r.special)
        return std::nullopt;
    switch (r.type) {
    case 0:
        return Mapping{QStringLiteral("rptSumRecord"),
                       {{"rID", {Source::Fixed, QStringLiteral("1")}},
                        {"rDep_Pos", key("rpt1")},   {"rName", key("rpt2")},      {"rTotalDate", key("rpt3")},
                        {"rHoliday", key("rpt4")},   {"rUsual", key("rpt6")},     {"rLose", key("rpt7")},
                        {"rBisAll", key("rpt8")},    {"rBisMor", key("rpt9")},    {"rBisAfter", key("rpt10")},
                        {"rLateIn", key("rpt11")},   {"rLateOver", key("rpt12")}, {"rLateOut", key("rpt13")},
                        {"rDisAll", key("rpt14")},   {"rDisMor", key("rpt15")},   {"rDisAfter", key("rpt16")},
                        {"rSeminar", key("rpt17")},  {"rOverTime", key("rpt18")}, {"rNoRec", key("rpt19")},
                        {"rSick", key("rpt20")},     {"rSummer", key("rpt21")}}};
    case 3:
        return Mapping{QStringLiteral("rptHoliday"),
                       {{"rNo", key("rpt1")}, {"rHoliday", key("rpt2")}, {"rHolidayName", key("rpt3")},
                        {"rComm", key("rpt4")}}};
    default: return std::nullopt;
    }
}

}  // namespace

bool printable(const PrintRequest& request)
{
    return mappingOf(request).has_value();
}

void ensureSumTimeColumn(db::Connection& conn)
{
    if (!conn.columnExists(QStringLiteral("rptSumRecord"), QStringLiteral("rSumTime")))
        conn.exec(db::addTextColumnSql(conn.dialect(), QStringLiteral("rptSumRecord"), QStringLiteral("rSumTime"), 50));
}

PrintResult printReport(db::Connection& conn, const ReportGrid& grid, const PrintRequest& request)
{
    PrintResult result;
    if (!request.special && request.type < 0)
        return result;  // no type chosen
    const auto mapping = mappingOf(request);
    if (!mapping) {
        result.ok = false;
        result.failure = typeNotAvailableMessage();
        return result;
    }
    const ReportType* type = reportType(request.special ? request.specialType : request.type, request.special);
    try {
        if (request.type == 0 && !request.special)
            ensureSumTimeColumn(conn);
        QStringList names;
        QStringList marks;
        for (const auto& [column, source] : mapping->columns) {
            names << column;
            marks << QStringLiteral("?");
        }
        db::Transaction tx(conn);
        conn.exec(QStringLiteral("DELETE FROM %1").arg(mapping->table));
        db::Statement insert = conn.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(mapping->table, names.join(QStringLiteral(", ")),
                                                                marks.join(QStringLiteral(", "))));
        for (int l = 1; l <= grid.rowCountOf(); ++l) {
            QVariantList values;
            for (const auto& [column, source] : mapping->columns) {
                switch (source.kind) {
                case Source::Key: values << grid.value(l, source.text); break;
                case Source::RowNumber: values << QString::number(l); break;
                case Source::Fixed: values << source.text; break;
                }
            }
            insert.run(values);
            ++result.rows;
        }
        tx.commit();
    } catch (const db::DbError& e) {
        result.ok = false;
        result.failure = e.text();
        result.rows = 0;
        return result;
    }
    result.table = mapping->table;
    result.viewer = type ? type->viewer : QString();
    return result;
}

}  // namespace att::reports
