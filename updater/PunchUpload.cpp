/*
 * Uploads the clock's pending punches. It reads every row with Upload '0', newest first, and
 * groups the keyable ones by HumanID. For each employee it reads the server rows within that
 * employee's stamp range and counts them by terminal, stamp and status. Pending rows are matched
 * against those counts, and only the unmatched ones are appended in one server transaction.
 * Afterwards every grouped row is marked by rowid in one local transaction; unkeyable rows never
 * enter the groups, so they are never marked.
 */
#include "updater/PunchUpload.h"

#include "engine/DayKeys.h"
#include "shared/db/LocalFileCheck.h"

#include <QHash>

#include <map>

namespace att::updater {

namespace {

// One pending row. rowId is the clock file's SQLite rowid, used to mark exactly this row later.
struct Pending {
    qint64 rowId = 0;
    QString terminal, humanId, stamp, status, process;
};

// Joins the fields with the 0x1F separator so they cannot run together. Without it, ("AB", "1", x)
// and ("A", "B1", x) would give the same key.
QString keyOf(const QString& terminal, const QString& stamp, const QString& status)
{
    return terminal + QChar(0x1F) + stamp + QChar(0x1F) + status;
}

}  // namespace

UploadResult CheckUploadTransactions(const UpdateConnections& connections, RunFlags& flags, UpdaterHost& host)
{
    // The clock's own rows would be found "held" there and marked uploaded.
    CheckServerIsNotClockFile(connections, {});
    auto local = connections.openLocal();
    auto server = connections.openServer();
    const QString table = QStringLiteral("tblTransaction");
    requireLocalColumns(connections, *local, table);
    requireServerColumns(*server, table, db::clockFileColumns(table));

    UploadResult result;
    std::map<QString, std::vector<Pending>> byEmployee;
    // Every column comes back as text, rowid cast so it can be read with toLongLong. r[0]..r[5]
    // map to rowId, terminal, humanId, stamp, status and process.
    const std::vector<QStringList> pending = onLocal(connections, [&] {
        return local->readText(
            QStringLiteral("SELECT CAST(rowid AS TEXT), TerminalID, HumanID, StampDateTime, StampStat, Process "
                           "FROM tblTransaction WHERE RTRIM(Upload) = '0' ORDER BY StampDateTime DESC"));
    });
    for (const QStringList& r : pending) {
        ++result.pending;
        if (!engine::isKeyedStamp(r[3])) {
            ++result.unkeyable;  // stays pending: neither sent nor marked
            continue;
        }
        byEmployee[r[2]].push_back({r[0].toLongLong(), r[1], r[2], r[3], r[4], r[5]});
    }
    // pending also counts unkeyable rows, so this branch runs only when nothing at all is pending.
    // updated is then set only when the server's tblTransaction is empty.
    if (result.pending == 0) {
        if (!onServer([&] { return server->scalar(QStringLiteral("SELECT COUNT(*) FROM tblTransaction")).toLongLong(); }))
            flags.updated = true;
        return result;
    }

    // What the attendance database holds already, one range read per employee.
    std::vector<const Pending*> missing;
    for (const auto& [humanId, rows] : byEmployee) {
        // first and last are the text-wise smallest and largest stamps of this employee. They
        // bound the one range read.
        QString first = rows.front().stamp, last = rows.front().stamp;
        for (const Pending& p : rows) {
            first = std::min(first, p.stamp);
            last = std::max(last, p.stamp);
        }
        QHash<QString, int> held;
        // The server's table may take other codes for this one ("e1" beside "E1", a
        // trailing space, other tone marks): only the rows of this code as stored count.
        const auto heldRows = onServer([&] {
            return server->readText(
                QStringLiteral("SELECT TerminalID, StampDateTime, StampStat, HumanID FROM tblTransaction "
                               "WHERE HumanID = ? AND StampDateTime >= ? AND StampDateTime <= ?"),
                {humanId, first, last});
        });
        // The exact string comparison drops rows the server's WHERE matched under another form of
        // the code.
        for (const QStringList& r : heldRows)
            if (r[3] == humanId)
                ++held[keyOf(r[0], r[1], r[2])];
        // Matching works as a multiset: two identical pending punches against one held row leave n
        // at 1, then 0, so the second punch is missing and gets appended.
        for (const Pending& p : rows) {
            int& n = held[keyOf(p.terminal, p.stamp, p.status)];
            if (n > 0)
                --n;
            else
                missing.push_back(&p);
        }
        host.yield();
    }

    // A failing append or mark sets the upload's flag before the failure goes on.
    const auto failed = [&flags](const UpdateFailure& failure) {
        flags.uploadFailed = true;
        return failure;
    };
    if (!missing.empty()) {
        try {
            db::Transaction tx(*server);
            db::Statement insert = server->prepare(
                QStringLiteral("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, "
                               "Upload) VALUES (?, ?, ?, ?, ?, '1')"));
            for (const Pending* p : missing)
                insert.run({p->terminal, p->humanId, p->stamp, p->status, p->process});
            tx.commit();
        } catch (const db::DbError& e) {
            throw failed(serverFailure(e));
        }
        // Set only after the commit, so a failed append leaves appended at zero.
        result.appended = int(missing.size());
    }

    // Exactly the rows read are marked; punches recorded since stay pending.
    try {
        db::Transaction tx(*local);
        db::Statement mark = local->prepare(QStringLiteral("UPDATE tblTransaction SET Upload = '1' WHERE rowid = ?"));
        // Rows already held on the server are marked too, so they stop being pending without being
        // sent twice.
        for (const auto& [humanId, rows] : byEmployee)
            for (const Pending& p : rows)
                mark.run({p.rowId});
        tx.commit();
    } catch (const db::DbError& e) {
        throw failed(localFailure(connections, e));
    }
    if (result.appended > 0)
        flags.updated = true;
    return result;
}

// Empty for zero or fewer. Otherwise the count and engine::keyedDaysMessage() are filled into the
// message.
QString unkeyablePunchesNote(int count)
{
    if (count <= 0)
        return {};
    return QStringLiteral("ข้อมูลลงเวลา %1 รายการในเครื่องลงเวลาไม่ได้ส่งเข้าฐานข้อมูล เพราะ%2 "
                          "ตรวจสอบวันที่ของเครื่องลงเวลา")
        .arg(count)
        .arg(engine::keyedDaysMessage());
}

}  // namespace att::updater
