/*
 * Runs the two export paths through the work table. exportText rebuilds the table from downloaded
 * or server punches, reads it back, drops rows whose day the day keys cannot hold, orders the rest
 * and writes them to a text file. exportAttendance rebuilds the table from rows already selected
 * and hands them to the attendance writer. selectRows picks the source by whether a server
 * connection is given.
 */
#include "export/ExportRuns.h"

#include "engine/DayKeys.h"

#include <stdexcept>

namespace att::exports {

std::vector<WorkRow> selectRows(db::Connection& work, db::Connection* zof, const ExportChoices& choices, int* skipped)
{
    // Without a server connection no rows are counted as left out, so `skipped` is not touched.
    if (!zof)
        return selectLocal(work, choices);
    int left = 0;
    auto rows = selectServer(*zof, choices, &left);
    // This adds to `skipped` rather than setting it, so the caller must start it at zero.
    if (skipped)
        *skipped += left;
    return rows;
}

RunResult exportText(db::Connection& work, db::Connection* zof, const ExportChoices& choices,
                     const ExportLayout& layout, const QString& target, const Progress& progress, int* skipped)
{
    // The downloaded punches go from tblExport to the work table inside the database.
    if (zof)
        rebuildWorkTable(work, selectRows(work, zof, choices, skipped));
    else
        rebuildFromDownloaded(work, choices);
    std::vector<WorkRow> rows = readWorkTable(work);
    RunResult result;
    // Counts what erase_if removed; those rows never reach lineOrder or the file.
    result.unkeyable = int(std::erase_if(rows, [](const WorkRow& r) { return !hasKeyedDay(r); }));
    const auto order = lineOrder(rows, choices.chosenIds ? &choices.ids : nullptr);
    if (order.empty()) {
        result.noData = true;
        return result;
    }
    // A message from the writer is thrown as std::runtime_error, so no RunResult is returned for a
    // failed write.
    if (const auto error = writeTextFile(target, order, layout, choices.processed, progress))
        throw std::runtime_error(error->toStdString());
    result.written = int(order.size());
    return result;
}

RunResult exportAttendance(db::Connection& work, db::Connection& hv, const std::vector<WorkRow>& selected,
                           const Progress& progress)
{
    rebuildWorkTable(work, selected);
    const std::vector<WorkRow> rows = readWorkTable(work);
    RunResult result;
    if (rows.empty()) {
        result.noData = true;
        return result;
    }
    const HvResult hvResult = writeToAttendance(hv, rows, progress);
    result.written = hvResult.written;
    result.skipped = hvResult.skipped;
    result.unkeyable = hvResult.unkeyable;
    return result;
}

QString unkeyableNote(int count)
{
    if (count <= 0)
        return {};
    return QStringLiteral("ข้อมูลที่วันที่อยู่นอกช่วงที่ประมวลผลได้ %1 รายการ ไม่ได้ส่งออก: %2")
        .arg(count)
        .arg(engine::keyedDaysMessage());
}

QString ConVDate(const QDate& date)
{
    // Only a year above 2500 is taken as Buddhist: 2566-07-05 gives "2023/07/05", while 2023-07-05
    // stays "2023/07/05".
    const int year = date.year() > 2500 ? date.year() - 543 : date.year();
    return QStringLiteral("%1/%2/%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace att::exports
