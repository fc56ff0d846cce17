/*
 * Copies the rows of the report grid into the work table that a report viewer reads. mappingOf
 * picks the target table for each report type or special report. For every target column it gives
 * a Source that takes the value from a grid cell, the row number, a fixed text, or state carried
 * over from earlier rows. printReport clears that table and inserts one row per copied grid row
 * inside a transaction, turning any db::DbError into a failure text through the optional reason
 * callback. The PrintResult names the table and the viewer only when the copy completed.
 */
#include "reports/ReportPrint.h"

#include "engine/DayKeys.h"
#include "records/DayRecordModel.h"
#include "reports/ReportBuilder.h"
#include "shared/db/SchemaUpdate.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace att::reports {

namespace {

// Where a work-table column takes its value from.
struct Source {
    // The carried kinds and RunningTotal depend on walking the grid rows in order, because they
    // hold values seen on earlier rows.
    enum Kind {
        Key,           // a grid cell
        RowNumber,     // the grid row number
        Fixed,         // a fixed text
        CarriedName,   // the last name seen in rpt1 (type 10: rpt2) up to this row
        CarriedCode,   // type 10: the last code seen in rpt1 up to this row
        RunningTotal,  // type 8: the employee's overtime so far, "hh:mm" without a wrap
    } kind = Key;
    QString text;  // the grid key, or the fixed value
};

struct Mapping {
    QString table;
    std::vector<std::pair<QString, Source>> columns;
    // Type 9: only rows with a date, a time or a remark are copied.
    QStringList anyOf;
};

// Shared sources for the mappings that number their rows and repeat the group's name on each row.
const Source kRow{Source::RowNumber, {}};
const Source kName{Source::CarriedName, {}};

Source key(const char* k)
{
    return {Source::Key, QString::fromLatin1(k)};
}

// The mapping of a type; nullopt for a type whose printing this build does not have.
std::optional<Mapping> mappingOf(const PrintRequest& r)
{
    if (r.special) {
        // Only special report 0 has a mapping; a special request ignores r.type entirely.
        if (r.specialType != 0)
            return std::nullopt;
        return Mapping{QStringLiteral("rptRewTimeIN_OUT"),
                       {{"Name", kName}, {"tDate", key("rpt2")}, {"sDate", key("rpt3")}, {"sTimeIN1", key("rpt4")},
                        {"sTimeOUT1", key("rpt5")}, {"sTimeIN2", key("rpt6")}, {"sTimeOUT2", key("rpt7")},
                        {"sTimeIN3", key("rpt8")}, {"sTimeOUT3", key("rpt9")}}};
    }
    switch (r.type) {
    case 0:
        // Type 0 writes the same rID, 1, on every row instead of the row number.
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
    case 1:
        return Mapping{QStringLiteral("rptEmp"),
                       {{"rHumanID", key("rpt1")}, {"rName", key("rpt2")}, {"rPos", key("rpt3")}, {"rDep", key("rpt4")},
                        {"rComm", key("rpt5")}}};
    case 2:
        return Mapping{QStringLiteral("rptTimeIN_OUT"),
                       {{"rID", kRow}, {"rEmpName", kName}, {"rDate", key("rpt2")}, {"rIN_OUT", key("rpt3")},
                        {"rProcess", key("rpt4")}, {"rComm", key("rpt5")}}};
    case 5:
        return Mapping{QStringLiteral("rptSumTimeIN_OUT"),
                       {{"rID", kRow}, {"Name", kName}, {"sDate", key("rpt2")}, {"sTimeIN1", key("rpt3")},
                        {"sTimeOUT1", key("rpt4")}, {"sTimeIN2", key("rpt5")}, {"sTimeOUT2", key("rpt6")},
                        {"sTimeIN3", key("rpt7")}, {"sTimeOUT3", key("rpt8")}, {"Comment", key("rpt9")}}};
    case 6:
    // Types 6 and 11 share one mapping; only dailyTitle tells them apart.
    case 11:
        return Mapping{QStringLiteral("rptTimeIN_OUT"),
                       {{"rID", kRow}, {"rEmpName", kName}, {"rDate", key("rpt2")}, {"rIN_OUT", key("rpt3")},
                        {"rComm", key("rpt4")}}};
    case 12:
        return Mapping{QStringLiteral("rptSumTimeIN_OUT"),
                       {{"rID", kRow}, {"Name", kName}, {"sDate", key("rpt2")}, {"sTimeIN1", key("rpt3")},
                        {"sTimeOUT1", key("rpt4")}, {"Comment", key("rpt5")}}};
    case 4:
        return Mapping{QStringLiteral("rptLateIN_OUT"),
                       {{"rID", kRow}, {"Late_Emp", kName}, {"Late_Date", key("rpt2")}, {"Late_IN", key("rpt3")},
                        {"Late_Over", key("rpt4")}, {"Late_OUT", key("rpt5")}, {"Late_Comm", key("rpt6")}}};
    case 7:
        return Mapping{QStringLiteral("rptSumRecord"),
                       {{"rID", kRow}, {"rDep_Pos", key("rpt1")}, {"rName", key("rpt2")}, {"rHoliday", key("rpt3")},
                        {"rUsual", key("rpt4")}, {"rLateIn", key("rpt5")}, {"rLateOver", key("rpt6")},
                        {"rLateOut", key("rpt7")}}};
    case 8:
        // Type 8 reads the name from rpt2 as a plain cell on each row instead of carrying it, and
        // its rProcess is the running total.
        return Mapping{QStringLiteral("rptTimeIN_OUT"),
                       {{"rID", kRow}, {"rComm", key("rpt1")}, {"rEmpName", key("rpt2")}, {"rDate", key("rpt3")},
                        {"rIN_OUT", key("rpt4")}, {"rProcess", {Source::RunningTotal, {}}}}};
    case 9:
        // The third member is anyOf: rows whose rpt2, rpt3 and rpt4 are all empty are skipped.
        return Mapping{QStringLiteral("rptTimeIN_OUT1"),
                       {{"rID", kRow}, {"rEmpName", kName}, {"rDate", key("rpt2")}, {"rIN_OUT", key("rpt3")},
                        {"rProcess", {Source::Fixed, QStringLiteral("")}}, {"rComm", key("rpt4")}},
                       {QStringLiteral("rpt2"), QStringLiteral("rpt3"), QStringLiteral("rpt4")}};
    case 10:
        // In type 10, rpt1 carries the code and rpt2 the name, so the date sits in rpt3.
        return Mapping{QStringLiteral("rptTimeIN_OUT"),
                       {{"rID", kRow}, {"HumanID", {Source::CarriedCode, {}}}, {"rEmpName", kName},
                        {"rDate", key("rpt3")}, {"rLate1", key("rpt4")}, {"rLate2", key("rpt5")},
                        {"rLate3", key("rpt6")}, {"rSumLate", key("rpt7")}}};
    default: return std::nullopt;
    }
}

}  // namespace

QString dailyTitle(int type)
{
    // Only the two daily types have a title; any other type gives a null text.
    if (type == 6)
        return QStringLiteral("รายงานการทำงานประจำวัน");
    if (type == 11)
        return QStringLiteral("รายงานสรุปการทำงานประจำวัน");
    return QString();
}

bool printable(const PrintRequest& request)
{
    return mappingOf(request).has_value();
}

void ensureSpecialTable(db::Connection& conn)
{
    // A table of its own that no other statement uses yet: making it waits for nobody; on a
    // server its wait is bounded all the same.
    db::createTableWhenMissing(conn, QStringLiteral("rptRewTimeIN_OUT"), db::kStartupSchemaWaitSeconds);
}

PrintResult printReport(db::Connection& conn, const ReportGrid& grid, const PrintRequest& request,
                        const std::function<QString(const db::DbError&)>& reason)
{
    PrintResult result;
    if (!request.special && request.type < 0)
        return result;  // no type chosen
    if (request.special) {
        // The special reports' table is made when missing, whichever is chosen; only
        // special report 0 fills it.
        try {
            // Special reports other than 0 stop right after this, so choosing any of them still
            // creates the table.
            ensureSpecialTable(conn);
        } catch (const db::DbError& e) {
            result.ok = false;
            // Without a reason callback, the error's own text is the failure.
            result.failure = reason ? reason(e) : e.text();
            return result;
        }
        if (request.specialType != 0)
            return result;
    }
    const auto mapping = mappingOf(request);
    if (!mapping) {
        result.ok = false;
        result.failure = typeNotAvailableMessage();
        return result;
    }
    // type may be null, and then the viewer in the result stays empty.
    const ReportType* type = reportType(request.special ? request.specialType : request.type, request.special);
    try {
        // Printing never changes a table that others use: a database made before the
        // lateness columns is brought up to date elsewhere.
        if (request.type == 10 && !request.special)
            if (const QStringList missing = db::missingColumns(
                    conn, mapping->table,
                    {QStringLiteral("HumanID"), QStringLiteral("rLate1"), QStringLiteral("rLate2"),
                     QStringLiteral("rLate3"), QStringLiteral("rSumLate")});
                !missing.isEmpty()) {
                result.ok = false;
                // With a reason callback the shared missing-schema text is used; otherwise the
                // text lists the missing columns joined by commas.
                result.failure = reason ? db::missingSchemaText(missing)
                                        : QStringLiteral("The database lacks %1; run attdb init on it and print again.")
                                              .arg(missing.join(QStringLiteral(", ")));
                return result;
            }
        // Column names and one ? per column are built in mapping order, the same order in which
        // the values are appended below.
        QStringList names;
        QStringList marks;
        for (const auto& [column, source] : mapping->columns) {
            names << column;
            marks << QStringLiteral("?");
        }
        // The DELETE and the inserts share one transaction and are committed together by
        // tx.commit().
        db::Transaction tx(conn);
        // The table name is spliced in as text, not bound; in this code it comes only from
        // mappingOf.
        conn.exec(QStringLiteral("DELETE FROM %1").arg(mapping->table));
        db::Statement insert = conn.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(mapping->table, names.join(QStringLiteral(", ")),
                                                                marks.join(QStringLiteral(", "))));
        const bool byCode = request.type == 10;
        QString name, code;
        int total = 0;  // minutes of the running overtime total
        for (int l = 1; l <= grid.rowCountOf(); ++l) {
            // For type 10 a non-empty rpt1 sets both the code and the name (from rpt2); otherwise
            // it sets the name alone. This happens before the anyOf check, so a skipped row can
            // still start a new group for the rows after it.
            if (const QString first = grid.value(l, QStringLiteral("rpt1")); !first.isEmpty()) {
                if (byCode) {
                    code = first;
                    name = grid.value(l, QStringLiteral("rpt2"));
                } else {
                    name = first;
                }
            }
            if (const auto hours = engine::readTimeOfDay(grid.value(l, QStringLiteral("rpt4"))))
                total += *hours / 60;
            // Only mappings with anyOf filter rows. A skipped row is not counted and does not
            // reach the running-total reset below.
            if (!mapping->anyOf.isEmpty() &&
                std::none_of(mapping->anyOf.begin(), mapping->anyOf.end(),
                             [&](const QString& k) { return !grid.value(l, k).isEmpty(); }))
                continue;
            QVariantList values;
            for (const auto& [column, source] : mapping->columns) {
                QString value;
                switch (source.kind) {
                case Source::Key: value = grid.value(l, source.text); break;
                // The row number is the grid's, so with skipped rows the rID values can have gaps.
                case Source::RowNumber: value = QString::number(l); break;
                case Source::Fixed: value = source.text; break;
                case Source::CarriedName: value = name; break;
                case Source::CarriedCode: value = code; break;
                case Source::RunningTotal: value = records::durationText(total); break;
                }
                // An empty cell goes in as an empty text, never as null (some work-table
                // columns refuse null).
                values << (value.isNull() ? QStringLiteral("") : value);
            }
            // The values are bound in the same order as the column list of the prepared INSERT.
            insert.run(values);
            // The reset below compares the trimmed rpt2 of this row and the next one, and past the
            // last row value() reads empty. With rows A, A, B the total resets after row 2 and
            // again after row 3.
            ++result.rows;
            // Type 8: the total starts again when the next row is another employee's.
            if (grid.value(l, QStringLiteral("rpt2")).trimmed() != grid.value(l + 1, QStringLiteral("rpt2")).trimmed())
                total = 0;
        }
        // The commit comes only after every grid row was handled; a DbError before it skips the
        // commit.
        tx.commit();
    } catch (const db::DbError& e) {
        result.ok = false;
        result.failure = reason ? reason(e) : e.text();
        // A failed copy reports no rows even when some inserts ran before the error.
        result.rows = 0;
        return result;
    }
    // table and viewer are set only here, on success.
    result.table = mapping->table;
    result.viewer = type ? type->viewer : QString();
    return result;
}

}  // namespace att::reports
