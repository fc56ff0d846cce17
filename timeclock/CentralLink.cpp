/*
 * Carries the clock's work to a central database while a connection is open: employee look-ups,
 * punch writes, template reads, and syncs that bring local tables in line with the central ones or
 * move local punches to the centre. Each public routine checks connected() and catches
 * db::DbError; a caught error drops the connection through fail(), so every later call returns at
 * once until open() succeeds again. The Employee and tblStampStat syncs share syncTable, which
 * matches rows by a key text from keyOf; templates are matched by their decoded bytes instead.
 */
#include "timeclock/CentralLink.h"

#include "engine/DayKeys.h"
#include "shared/app/Convert.h"

#include <QSet>

namespace att::timeclock {

std::optional<QByteArray> decodeOldTemplate(const QString& hex)
{
    // The guard keeps the write index inside the buffer: 800 characters fill bytes 0..399 exactly.
    // Shorter text leaves the rest zero, so a 6-character text sets bytes 0..2 and 397 zero bytes
    // follow.
    if (hex.size() > 2 * kOldTemplateBytes)
        return std::nullopt;
    QByteArray out(kOldTemplateBytes, '\0');
    for (int i = 0, b = 0; i < hex.size(); i += 2, ++b)
        out[b] = char(shared::HexToDec(hex.mid(i, 2)).toInt());
    return out;
}

bool CentralLink::open(const QString& connectionString)
{
    try {
        // A failed open leaves conn_ empty, so connected() carries the failure as the result.
        conn_ = db::Connection::open(connectionString);
    } catch (const db::DbError&) {
        conn_.reset();
    }
    return connected();
}

void CentralLink::close()
{
    conn_.reset();
}

void CentralLink::fail()
{
    // Same effect as close(); called after a caught database error so the link counts as off from
    // then on.
    conn_.reset();
}

bool CentralLink::GetPunchInfoCentral(const QString& humanId, const std::vector<StampStatEntry>& stampStats,
                                      const QString& nowHhMm, PunchInfo& info)
{
    if (!connected())
        return false;
    try {
        // The code as stored: a centre's table may take "e1" for "E1".
        QVariantList params;
        // sameAsStored gives the HumanID condition and appends its values to params, which rows()
        // then binds.
        const auto rows = conn_->rows(QStringLiteral("SELECT InidialTH, Name, PositionName, DepartmentName, StampID "
                                                     "FROM Employee WHERE ") +
                                          conn_->sameAsStored(QStringLiteral("HumanID"), humanId, params),
                                      params);
        // Only the first row is read; info stays untouched when no employee matches.
        if (rows.empty())
            return false;
        // Reset first so fields of an earlier employee, the status above all, never carry over.
        info = PunchInfo{};
        info.humanId = humanId;
        info.title = rows[0][0].toString();
        info.name = rows[0][1].toString();
        info.position = rows[0][2].toString();
        info.department = rows[0][3].toString();
        const QString stampId = rows[0][4].toString();
        for (const StampStatEntry& e : stampStats) {
            // Times compare as text, which orders zero-padded "hh:mm" correctly: with entries
            // 08:00 and 12:00 for the StampID and now 09:30, the 12:00 status is taken. The first
            // match in list order wins; with none the status stays empty.
            if (e.stampId == stampId && e.stampTime > nowHhMm) {
                info.statusValue = info.statusText = e.stampStat;
                break;
            }
        }
        return true;
    } catch (const db::DbError&) {
        fail();
        return false;
    }
}

bool CentralLink::InsertPunchCentral(const QString& terminalId, const QString& humanId, const QString& stamp,
                                     const QString& status)
{
    // A stamp outside the day keys is refused before any statement runs, and the connection is
    // kept.
    if (!connected() || !engine::isKeyedStamp(stamp))
        return false;
    try {
        conn_->exec(QStringLiteral("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat) "
                                   "VALUES (?, ?, ?, ?)"),
                    {terminalId, humanId, stamp, status});
        return true;
    } catch (const db::DbError&) {
        fail();
        return false;
    }
}

namespace {

// Values are joined with the 0x1F separator, so ("a","bc") and ("ab","c") give different keys;
// syncTable splits on the same character to get the values back.
QString keyOf(const db::Row& r)
{
    QStringList parts;
    for (const QVariant& v : r)
        parts << v.toString();
    return parts.join(QChar(0x1F));
}

QSet<QString> keysOf(const std::vector<db::Row>& rows)
{
    QSet<QString> keys;
    for (const auto& r : rows)
        keys.insert(keyOf(r));
    return keys;
}

// Inserts the central rows the local table lacks and deletes the local rows the centre
// lacks, both compared by `keyColumns`, in one local transaction.
void syncTable(db::Connection& central, db::Connection& local, const QString& table, const QStringList& keyColumns,
               const QStringList& insertColumns)
{
    const QString keyList = keyColumns.join(QStringLiteral(", "));
    // Central rows carry every insert column, but only their first keyColumns.size() values form
    // the key, so the key columns must lead insertColumns.
    const auto centralRows = central.rows(QStringLiteral("SELECT %1 FROM %2").arg(insertColumns.join(", "), table));
    const QSet<QString> localKeys = keysOf(local.rows(QStringLiteral("SELECT %1 FROM %2").arg(keyList, table)));
    QSet<QString> centralKeys;
    // All local writes below run under this transaction and are committed together at the end; a
    // database error thrown on the way skips commit().
    db::Transaction tx(local);
    QStringList marks;
    for (int i = 0; i < insertColumns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, insertColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    for (const auto& r : centralRows) {
        const QString k = keyOf(db::Row(r.begin(), r.begin() + keyColumns.size()));
        centralKeys.insert(k);
        if (!localKeys.contains(k))
            local.exec(insert, r);
    }
    QStringList where;
    for (const QString& c : keyColumns)
        where << c + QStringLiteral(" = ?");
    const QString del = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where.join(QStringLiteral(" AND ")));
    // Local keys the centre no longer has are deleted, each key split back into its column values:
    // a tblStampStat key of A, 08:00 and IN gives those three parameters.
    for (const QString& k : localKeys) {
        if (centralKeys.contains(k))
            continue;
        QVariantList params;
        for (const QString& part : k.split(QChar(0x1F)))
            params << part;
        local.exec(del, params);
    }
    tx.commit();
}

}  // namespace

bool CentralLink::SyncEmployees(db::Connection& local)
{
    if (!connected())
        return false;
    try {
        // The older columns that the local table also has, key first.
        QStringList cols{QStringLiteral("HumanID")};
        // Only columns the local Employee table has are copied, and the central table is read with
        // the same list.
        for (const char* c : {"InidialTH", "Name", "DepartmentName", "PositionName", "StampID", "PathPicture"})
            if (local.columnExists(QStringLiteral("Employee"), QString::fromLatin1(c)))
                cols << QString::fromLatin1(c);
        syncTable(*conn_, local, QStringLiteral("Employee"), {QStringLiteral("HumanID")}, cols);
        return true;
    } catch (const db::DbError&) {
        fail();
        return false;
    }
}

bool CentralLink::SyncTemplates(db::Connection& local)
{
    if (!connected())
        return false;
    try {
        const auto centralRows =
            conn_->rows(QStringLiteral("SELECT HumanID, FingerTypeName, DataFinger FROM DataFinger"));
        // Templates are matched by their decoded bytes, not by HumanID or finger, so the same
        // bytes under another employee count as present.
        const auto localRows = local.rows(QStringLiteral("SELECT DataFinger FROM DataFinger"));
        QSet<QByteArray> localBytes;
        for (const auto& r : localRows)
            localBytes.insert(r[0].toByteArray());
        QSet<QByteArray> centralBytes;
        db::Transaction tx(local);
        for (const auto& r : centralRows) {
            const auto bytes = decodeOldTemplate(r[2].toString());
            if (!bytes)
                continue;
            centralBytes.insert(*bytes);
            if (!localBytes.contains(*bytes))
                local.exec(QStringLiteral("INSERT INTO DataFinger (HumanID, FingerTypeName, DataFinger) "
                                          "VALUES (?, ?, ?)"),
                           {r[0], r[1], *bytes});
        }
        for (const QByteArray& b : localBytes)
            if (!centralBytes.contains(b))
                local.exec(QStringLiteral("DELETE FROM DataFinger WHERE HEX(DataFinger) = ?"),
                           {QString::fromLatin1(b.toHex().toUpper())});
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        fail();
        return false;
    }
}

bool CentralLink::SyncStampStat(db::Connection& local)
{
    if (!connected())
        return false;
    try {
        const QStringList cols{QStringLiteral("StampID"), QStringLiteral("StampTime"), QStringLiteral("StampStat")};
        // All three columns form the key, so a changed time or status shows up as one deleted and
        // one inserted row.
        syncTable(*conn_, local, QStringLiteral("tblStampStat"), cols, cols);
        return true;
    } catch (const db::DbError&) {
        fail();
        return false;
    }
}

bool CentralLink::SyncPunches(db::Connection& local)
{
    if (!connected())
        return false;
    try {
        auto rows = local.rows(QStringLiteral("SELECT TerminalID, HumanID, StampDateTime, StampStat "
                                              "FROM tblTransaction"));
        // Punches of a day no run could read stay in the local file.
        std::erase_if(rows, [](const db::Row& r) { return !engine::isKeyedStamp(r[2].toString()); });
        {
            // The central insert is committed in its own scope before the local transaction opens;
            // an error while sending leaves every local punch in place.
            db::Transaction tx(*conn_);
            for (const auto& r : rows)
                conn_->exec(QStringLiteral("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, "
                                           "StampStat) VALUES (?, ?, ?, ?)"),
                            r);
            tx.commit();
        }
        db::Transaction tx(local);
        // Each delete matches all four columns of a row that was sent, so punches added locally
        // after the read stay for the next sync.
        for (const auto& r : rows)
            local.exec(QStringLiteral("DELETE FROM tblTransaction WHERE TerminalID = ? AND HumanID = ? AND "
                                      "StampDateTime = ? AND StampStat = ?"),
                       r);
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        fail();
        return false;
    }
}

std::vector<QByteArray> CentralLink::readTemplates(const QString& where, const QVariantList& params)
{
    std::vector<QByteArray> out;
    if (!connected())
        return out;
    try {
        // where is appended as is and must start with a space, as the callers' texts do; rows
        // whose hex does not decode are left out.
        for (const auto& r : conn_->rows(QStringLiteral("SELECT DataFinger FROM DataFinger") + where, params))
            if (const auto bytes = decodeOldTemplate(r[0].toString()))
                out.push_back(*bytes);
    } catch (const db::DbError&) {
        fail();
        // Rows gathered before an error are dropped, so a failure looks the same as no templates.
        out.clear();
    }
    return out;
}

std::vector<QByteArray> CentralLink::ReadTemplates()
{
    return readTemplates({}, {});
}

std::vector<QByteArray> CentralLink::ReadTemplatesOf(const QString& humanId)
{
    // Only the employee's own templates, its code as stored: a centre's table may take
    // "e1" for "E1", whose finger must not pass as E1's.
    if (!connected())
        return {};
    // conn_ is used here, so the connection check has to come first.
    QVariantList params;
    const QString where = QStringLiteral(" WHERE ") + conn_->sameAsStored(QStringLiteral("HumanID"), humanId, params);
    return readTemplates(where, params);
}

std::vector<QByteArray> CentralLink::ReadTemplatesByPrio(const QString& from, const QString& to)
{
    return readTemplates(QStringLiteral(" WHERE PRIO >= ? AND PRIO <= ?"), {from, to});
}

}  // namespace att::timeclock
