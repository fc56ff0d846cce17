/*
 * Selects punches from the downloaded tblExport or from the server's RALog under one set of
 * choices, can label unlabelled statuses as alternating IN and OUT, and rebuilds the work table
 * tblExport1 from them. conditions builds the WHERE for both sources, and each caller supplies the
 * day test because their date columns differ. Labelling needs rows in employee, day and time
 * order, so the processed selections sort that way. rebuildFromDownloaded does the same labelling
 * inside the database instead of in C++, and readWorkTable reads the rebuilt table back in line
 * order.
 */
#include "export/WorkTable.h"

#include "terminaltool/BatchInsert.h"

#include <QDateTime>

namespace att::exports {

namespace {

// Builds n comma-separated marks, so 3 gives "?, ?, ?".
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The WHERE part of the choices over the given column names, with its values.
QString conditions(const ExportChoices& c, const QString& idColumn, QVariantList& params,
                   const std::function<void(QStringList&, QVariantList&)>& days)
{
    QStringList parts;
    // Values are appended in the order their marks appear (IDs, then terminals, then days),
    // because the statement binds them by position.
    if (c.chosenIds) {
        // At least one mark is kept, so an empty choice still forms a list.
        parts << QStringLiteral("%1 IN (%2)").arg(idColumn, placeholders(std::max<qsizetype>(1, c.ids.size())));
        if (c.ids.isEmpty())
            params << QString();  // nothing listed: nothing matches
        for (const QString& id : c.ids)
            params << id;
    }
    if (c.chosenTerminals) {
        parts << QStringLiteral("FID IN (%1)").arg(placeholders(std::max<qsizetype>(1, c.terminals.size())));
        if (c.terminals.isEmpty())
            params << QString();
        for (const QString& t : c.terminals)
            params << t;
    }
    if (c.chosenDays)
        days(parts, params);
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QDate dayOf(const QString& text) { return QDate::fromString(text, QStringLiteral("yyyy/MM/dd")); }

}  // namespace

// Splits on commas and drops blank items, so " a, ,b " gives a and b.
QStringList splitList(const QString& text)
{
    QStringList out;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Rows must be in employee, day and time order. A day opens at the first row, or when the employee
// or the date changes. A "0" becomes the opposite of the last label, and only a "1" or "2" that
// opens the day sets that label. A day of 1, 0, 0 becomes 1, 2, 1, and a day of 0, 1, 0 becomes 1,
// 1, 2, since the mid-day 1 is passed over.
void labelRows(std::vector<WorkRow>& rows)
{
    QString previousEmployee, previousDay, lastLabel;
    bool first = true;
    for (WorkRow& r : rows) {
        const bool opens = first || r.HID != previousEmployee || r.wDate != previousDay;
        first = false;
        if (opens)
            lastLabel.clear();
        if (r.Status == QLatin1String("0")) {
            r.Status = lastLabel == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1");
            lastLabel = r.Status;
        } else if (opens && (r.Status == QLatin1String("1") || r.Status == QLatin1String("2"))) {
            lastLabel = r.Status;
        }
        previousEmployee = r.HID;
        previousDay = r.wDate;
    }
}

namespace {

// The WHERE part of the downloaded punches the choices select, with its values.
QString localConditions(const ExportChoices& choices, QVariantList& params)
{
    return conditions(choices, QStringLiteral("HID"), params, [&](QStringList& parts, QVariantList& p) {
        // Both ends are inclusive and compared as the stored texts.
        parts << QStringLiteral("wDate >= ? AND wDate <= ?");
        p << choices.d1 << choices.d2;
    });
}

}  // namespace

std::vector<WorkRow> selectLocal(db::Connection& work, const ExportChoices& choices)
{
    QVariantList params;
    const QString where = localConditions(choices, params);
    // Unprocessed rows are sorted by employee only, while labelling also needs day and time order.
    const QString order = choices.processed ? QStringLiteral(" ORDER BY HID, wDate, wTime") : QStringLiteral(" ORDER BY HID");
    std::vector<WorkRow> rows;
    for (const QStringList& r :
         work.readText(QStringLiteral("SELECT HID, FID, GID, wDate, wTime, Status FROM tblExport") + where + order, params))
        rows.push_back({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)});
    if (choices.processed)
        labelRows(rows);
    return rows;
}

std::vector<WorkRow> selectServer(db::Connection& zof, const ExportChoices& choices, int* skipped)
{
    QVariantList params;
    const QString where = conditions(choices, QStringLiteral("UID"), params, [&](QStringList& parts, QVariantList& p) {
        // Half-open range from midnight of d1 to the midnight after d2, so every time on d2 is
        // included.
        parts << QStringLiteral("[Date] >= ? AND [Date] < ?");
        p << QDateTime(dayOf(choices.d1), QTime(0, 0)) << QDateTime(dayOf(choices.d2).addDays(1), QTime(0, 0));
    });
    const QString order = choices.processed ? QStringLiteral(" ORDER BY UID, [Date]") : QStringLiteral(" ORDER BY UID");
    std::vector<WorkRow> rows;
    int left = 0;
    zof.forEach(QStringLiteral("SELECT UID, FID, GID, [Date], InOutOption FROM RALog") + where + order, params,
                [&](const QSqlQuery& q) {
                    const QString uid = q.value(0).toString().trimmed();
                    const QVariant dateValue = q.value(3);
                    QDateTime stamp = dateValue.toDateTime();
                    // When the driver hands the date back as text, its first 19 characters are
                    // parsed instead.
                    if (!stamp.isValid())
                        stamp = QDateTime::fromString(dateValue.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    // Rows without a user or a readable date are counted and left out; returning
                    // true keeps the reading going.
                    if (uid.isEmpty() || !stamp.isValid()) {
                        ++left;
                        return true;
                    }
                    const QVariant io = q.value(4);
                    rows.push_back({uid, q.value(1).toString(), q.value(2).toString(),
                                    stamp.toString(QStringLiteral("yyyy/MM/dd")), stamp.toString(QStringLiteral("HH:mm:ss")),
                                    io.isNull() || io.toString().trimmed().isEmpty() ? QStringLiteral("0")
                                                                                     : QString::number(io.toLongLong())});
                    return true;
                });
    if (skipped)
        *skipped = left;
    if (choices.processed)
        labelRows(rows);
    return rows;
}

void rebuildWorkTable(db::Connection& work, const std::vector<WorkRow>& rows)
{
    db::RelaxedDurability relaxed(work);
    // The delete and every insert share one transaction, committed only after the last batch is
    // finished.
    db::Transaction tx(work);
    work.exec(QStringLiteral("DELETE FROM tblExport1"));
    terminaltool::BatchInsert insert(work, QStringLiteral("INSERT INTO tblExport1 (HID, FID, GID, wDate, wTime, Status)"), 6);
    for (const WorkRow& r : rows)
        insert.add({r.HID, r.FID, r.GID, r.wDate, r.wTime, r.Status});
    insert.finish();
    tx.commit();
}

void rebuildFromDownloaded(db::Connection& work, const ExportChoices& choices)
{
    QVariantList params;
    const QString where = localConditions(choices, params);
    // Empty (NULL) values are written as empty texts. The rows go in in the order they are
    // read back in, sorted on the table's own columns (which its index serves).
    QString sql = QStringLiteral(
        "INSERT INTO tblExport1 (HID, FID, GID, wDate, wTime, Status) SELECT COALESCE(HID, ''), COALESCE(FID, ''), "
        "COALESCE(GID, ''), COALESCE(wDate, ''), COALESCE(wTime, ''), ");
    // In the labelling branch, f is the day's first status and n counts the "0" rows up to and
    // including this one. A "0" becomes "2" when f is "1" and n is odd, or when f is not "1" and n
    // is even. For a day of 1, 0, 0, n=1 gives 2 and n=2 gives 1, as labelRows does. A NULL status
    // is not '0', so it becomes an empty text.
    if (!choices.processed) {
        sql += QStringLiteral("COALESCE(Status, '') FROM tblExport%1 "
                              "ORDER BY tblExport.HID, tblExport.wDate, tblExport.wTime, tblExport.rowid")
                   .arg(where);
    } else {
        // As labelRows labels: within a day (one employee, one date, in time order) the
        // unlabelled punches (status "0") alternate, counted from the first of them: IN
        // first, unless the day opens with an IN (then OUT first). Other statuses stay.
        sql += QStringLiteral(
                   "CASE WHEN Status IS NOT '0' THEN COALESCE(Status, '') "
                   "WHEN (FIRST_VALUE(Status) OVER day IS '1') = (COUNT(*) FILTER (WHERE Status = '0') OVER day % 2 = 1) "
                   "THEN '2' ELSE '1' END FROM tblExport%1 "
                   "WINDOW day AS (PARTITION BY HID, wDate ORDER BY wTime, rowid "
                   "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)")
                   .arg(where);
    }
    // The work table is rebuilt by every run: its commits need not wait for the disk.
    db::RelaxedDurability relaxed(work);
    db::Transaction tx(work);
    work.exec(QStringLiteral("DELETE FROM tblExport1"));
    work.exec(sql, params);
    tx.commit();
}

std::vector<WorkRow> readWorkTable(db::Connection& work)
{
    // Sorted in the order the labelling used, so lines follow employee, day and time.
    std::vector<QStringList> read =
        work.readText(QStringLiteral("SELECT HID, FID, GID, wDate, wTime, Status FROM tblExport1 ORDER BY HID, wDate, wTime"));
    std::vector<WorkRow> rows;
    rows.reserve(read.size());
    for (QStringList& r : read) {
        // A row of any other width means the table does not match what is expected, and nothing is
        // returned.
        if (r.size() != 6)
            throw db::DbError(QStringLiteral("The work table tblExport1 does not have its six columns."));
        rows.push_back({std::move(r[0]), std::move(r[1]), std::move(r[2]), std::move(r[3]), std::move(r[4]),
                        std::move(r[5])});
        r = QStringList();  // freed as it goes
    }
    return rows;
}

}  // namespace att::exports
