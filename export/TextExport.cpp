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

namespace {

// The (terminal, user, stamp, direction) keys of tblTransaction rows that equal punches
// of the run may have: the rows of the run's users within its stamps.
QSet<QString> existingKeys(db::Connection& hv, const QStringList& users, const QString& first, const QString& last)
{
    constexpr qsizetype kUsersPerRead = 500;
    QSet<QString> keys;
    for (qsizetype at = 0; at < users.size(); at += kUsersPerRead) {
        const QStringList part = users.mid(at, kUsersPerRead);
        QStringList marks;
        QVariantList params;
        for (const QString& u : part) {
            marks << QStringLiteral("?");
            params << u;
        }
        params << first << last;
        const auto rows = hv.readText(
            QStringLiteral("SELECT TerminalID, HumanID, StampDateTime, StampStat FROM tblTransaction WHERE HumanID IN (%1) "
                           "AND StampDateTime >= ? AND StampDateTime <= ?")
                .arg(marks.join(QStringLiteral(", "))),
            params);
        for (const QStringList& r : rows)
            keys.insert(r.join(QChar(0)));
    }
    return keys;
}

}  // namespace

HvResult writeToAttendance(db::Connection& hv, const std::vector<WorkRow>& rows, const Progress& progress)
{
    // Rows per delete statement: four values each.
    constexpr int kDeleteRows = 10;
    HvResult result;
    db::Transaction tx(hv);

    // The punches of the run, each once, in order.
    struct Punch {
        QString fid, hid, stamp, stat;
    };
    std::vector<Punch> punches;
    punches.reserve(rows.size());
    QSet<QString> seen, users;
    QString first, last;
    for (const WorkRow& r : rows) {
        const QString stat = r.Status == QLatin1String("1")   ? QStringLiteral("IN")
                             : r.Status == QLatin1String("2") ? QStringLiteral("OUT")
                                                              : QString();
        if (stat.isEmpty()) {
            ++result.skipped;
            continue;
        }
        ++result.written;
        const QString stamp = stampOf(r);
        const QString key = r.FID + QChar(0) + r.HID + QChar(0) + stamp + QChar(0) + stat;
        if (seen.contains(key))
            continue;  // one punch twice in the work table stays one row
        seen.insert(key);
        users.insert(r.HID);
        if (first.isEmpty() || stamp < first)
            first = stamp;
        if (last.isEmpty() || stamp > last)
            last = stamp;
        punches.push_back({r.FID, r.HID, stamp, stat});
    }

    // Equal rows already in the table are removed first; only those that exist are looked for.
    if (!punches.empty()) {
        const QSet<QString> existing = existingKeys(hv, QStringList(users.begin(), users.end()), first, last);
        QStringList values;
        auto deleteSql = [](qsizetype n) {
            QStringList parts;
            for (qsizetype i = 0; i < n; ++i)
                parts << QStringLiteral("(TerminalID = ? AND HumanID = ? AND StampDateTime = ? AND StampStat = ?)");
            return QStringLiteral("DELETE FROM tblTransaction WHERE ") + parts.join(QStringLiteral(" OR "));
        };
        std::unique_ptr<db::TextStatement> fullDelete;
        auto flush = [&] {
            if (values.isEmpty())
                return;
            if (values.size() == kDeleteRows * 4) {
                if (!fullDelete)
                    fullDelete = std::make_unique<db::TextStatement>(hv, deleteSql(kDeleteRows));
                fullDelete->run(values);
            } else {
                db::TextStatement(hv, deleteSql(values.size() / 4)).run(values);
            }
            values.clear();
        };
        for (const Punch& p : punches) {
            if (!existing.contains(p.fid + QChar(0) + p.hid + QChar(0) + p.stamp + QChar(0) + p.stat))
                continue;
            values << p.fid << p.hid << p.stamp << p.stat;
            if (values.size() == kDeleteRows * 4)
                flush();
        }
        flush();
    }

    terminaltool::BatchInsert insert(
        hv, QStringLiteral("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, Upload)"), 6);
    PercentSteps steps(progress, qsizetype(punches.size()));
    for (size_t i = 0; i < punches.size(); ++i) {
        const Punch& p = punches[i];
        insert.add({p.fid, p.hid, p.stamp, p.stat, QStringLiteral("0"), QStringLiteral("1")});
        steps.step(qsizetype(i + 1));
    }
    insert.finish();
    tx.commit();
    return result;
}

}  // namespace att::exports
