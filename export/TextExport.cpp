#include "export/TextExport.h"

#include "terminaltool/BatchInsert.h"
#include "shared/db/TextStatement.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringEncoder>

namespace att::exports {

namespace {

// Reports whole percents of `total` as `done` moves.
class PercentSteps {
public:
    PercentSteps(const Progress& progress, qsizetype total) : progress_(progress), total_(total) {}
    void step(qsizetype done)
    {
        if (!progress_ || total_ <= 0)
            return;
        const int percent = int(qint64(done) * 100 / total_);
        if (percent != shown_) {
            shown_ = percent;
            progress_(percent);
        }
    }

private:
    const Progress& progress_;
    qsizetype total_;
    int shown_ = -1;
};

}  // namespace

QStringList exportLines(const std::vector<WorkRow>& rows, const ExportLayout& layout, bool processed,
                        const QStringList* idOrder)
{
    QStringList lines;
    lines.reserve(qsizetype(rows.size()));
    if (!idOrder) {
        for (const WorkRow& r : rows)
            lines << GetDatabaseExport(layout, r, processed);
        return lines;
    }
    QHash<QString, std::vector<const WorkRow*>> byId;
    for (const WorkRow& r : rows)
        byId[r.HID].push_back(&r);
    QSet<QString> done;
    for (const QString& id : *idOrder) {
        if (done.contains(id))
            continue;
        done.insert(id);
        for (const WorkRow* r : byId.value(id))
            lines << GetDatabaseExport(layout, *r, processed);
    }
    return lines;
}

std::optional<QString> writeTextFile(const QString& target, const QStringList& lines, const Progress& progress)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("The file \"%1\" cannot be written: %2").arg(target, out.errorString());
    QStringEncoder enc("windows-874");
    PercentSteps steps(progress, lines.size());
    QByteArray chunk;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        chunk += enc.encode(lines[i]);
        chunk += "\r\n";
        if (chunk.size() > (1 << 16)) {
            out.write(chunk);
            chunk.clear();
        }
        steps.step(i + 1);
    }
    out.write(chunk);
    if (!out.commit())
        return QStringLiteral("The file \"%1\" cannot be written: %2").arg(target, out.errorString());
    return std::nullopt;
}

QString stampOf(const WorkRow& row)
{
    const int y = row.wDate.left(4).toInt();
    const QString year = y <= 2500 ? QString::number(y + 543) : row.wDate.left(4);
    return year + QLatin1Char('/') + row.wDate.mid(5, 2) + QLatin1Char('/') + row.wDate.right(2) + QLatin1Char(' ') +
           row.wTime;
}

HvResult writeToAttendance(db::Connection& hv, const std::vector<WorkRow>& rows, const Progress& progress)
{
    // Rows per delete statement: four values each.
    constexpr int kDeleteRows = 100;
    HvResult result;
    db::Transaction tx(hv);
    terminaltool::BatchInsert insert(
        hv, QStringLiteral("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, Upload)"), 6);
    std::unique_ptr<db::TextStatement> fullDelete;
    QStringList deleteValues, insertValues;
    auto deleteSql = [](qsizetype n) {
        QStringList parts;
        for (qsizetype i = 0; i < n; ++i)
            parts << QStringLiteral("(TerminalID = ? AND HumanID = ? AND StampDateTime = ? AND StampStat = ?)");
        return QStringLiteral("DELETE FROM tblTransaction WHERE ") + parts.join(QStringLiteral(" OR "));
    };
    // Equal rows are removed before the new ones go in, a batch at a time.
    auto flush = [&] {
        if (deleteValues.isEmpty())
            return;
        if (deleteValues.size() == kDeleteRows * 4) {
            if (!fullDelete)
                fullDelete = std::make_unique<db::TextStatement>(hv, deleteSql(kDeleteRows));
            fullDelete->run(deleteValues);
        } else {
            db::TextStatement(hv, deleteSql(deleteValues.size() / 4)).run(deleteValues);
        }
        for (qsizetype i = 0; i < insertValues.size(); i += 6)
            insert.add(insertValues.mid(i, 6));
        deleteValues.clear();
        insertValues.clear();
    };
    QSet<QString> seen;
    PercentSteps steps(progress, qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const WorkRow& r = rows[i];
        const QString stat = r.Status == QLatin1String("1")   ? QStringLiteral("IN")
                             : r.Status == QLatin1String("2") ? QStringLiteral("OUT")
                                                              : QString();
        if (stat.isEmpty()) {
            ++result.skipped;
        } else {
            const QString stamp = stampOf(r);
            // One punch twice in the work table stays one row.
            const QString key = r.FID + QChar(0) + r.HID + QChar(0) + stamp + QChar(0) + stat;
            if (!seen.contains(key)) {
                seen.insert(key);
                deleteValues << r.FID << r.HID << stamp << stat;
                insertValues << r.FID << r.HID << stamp << stat << QStringLiteral("0") << QStringLiteral("1");
                if (deleteValues.size() == kDeleteRows * 4)
                    flush();
            }
            ++result.written;
        }
        steps.step(qsizetype(i + 1));
    }
    flush();
    insert.finish();
    tx.commit();
    return result;
}

}  // namespace att::exports
