/*
 * Keeps the clock's local fingerprint table in line with the server's. CheckFingerUpdate verifies
 * the columns of both tables on each side and gathers row counts and first change stamps into a
 * FingerState, which needsFingerRefresh judges. When a refresh is needed, refresh rewrites the
 * local table from the server rows in one transaction, decoding each hex template. The
 * UpdateFinger setting is written False at the start and True only after a refresh completes.
 */
#include "updater/FingerSync.h"

#include "engine/DayKeys.h"
#include "shared/app/Convert.h"
#include "shared/app/modRegistry.h"
#include "shared/db/LocalFileCheck.h"

namespace att::updater {

namespace {
const QString kKey = QStringLiteral("HKCU\\Kalvoss");
}

QByteArray hexTemplateBytes(const QString& hex)
{
    QByteArray out;
    out.reserve(hex.size() / 2 + 1);
    for (qsizetype i = 0; i < hex.size(); i += 2)
        out.append(char(shared::HexToDec(hex.mid(i, 2)).toInt()));
    return out;
}

std::optional<QDateTime> stampPoint(const QString& stamp)
{
    const QString text = stamp.trimmed();
    // A stamp needs at least 19 characters: a 10-character date key, a space at index 10 and an
    // 8-character time. Anything after index 18 is ignored.
    if (text.size() < 19)
        return std::nullopt;
    const auto date = engine::dateOfDayKey(text.left(10));
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date || !time.isValid() || text.at(10) != QLatin1Char(' '))
        return std::nullopt;
    return QDateTime(*date, time);
}

bool needsFingerRefresh(const FingerState& s)
{
    // Differing counts, no local stamp row or an empty local table always force a refresh,
    // whatever the stamps say.
    if (s.serverRows != s.localRows || !s.localStamp || s.localRows == 0)
        return true;
    if (!s.serverStamp)
        return false;
    QString local = *s.localStamp;
    while (local.endsWith(QLatin1Char(' ')))
        local.chop(1);
    // A local stamp made only of blanks chops down to size 0, so it forces a refresh when the
    // server has rows.
    if (s.serverRows > 0 && local.size() < 19)
        return true;
    const auto server = stampPoint(*s.serverStamp);
    const auto mine = stampPoint(*s.localStamp);
    if (server && !mine)
        return true;
    // Two readable stamps lead to a refresh only when the server's is later; an unreadable server
    // stamp never causes one here.
    return server && mine && *server > *mine;
}

namespace {

std::optional<QString> firstStamp(db::Connection& conn)
{
    // When there are several rows, the first one returned is used.
    const auto rows = conn.rows(QStringLiteral("SELECT Last_Update FROM Finger_Update"));
    if (rows.empty())
        return std::nullopt;
    return rows[0][0].toString();
}

void refresh(db::Connection& local, const std::vector<db::Row>& rows, const std::optional<QString>& serverStamp,
             bool localHasStampRow, UpdaterHost& host)
{
    db::Transaction tx(local);
    local.exec(QStringLiteral("DELETE FROM DataFinger"));
    db::Statement insert = local.prepare(
        QStringLiteral("INSERT INTO DataFinger (HumanID, FingerTypeName, DataFinger, Last_Update) VALUES (?, ?, ?, ?)"));
    int n = 0;
    for (const db::Row& r : rows) {
        insert.run({r[0], r[1], hexTemplateBytes(r[2].toString()), r[3]});
        // Every 200 inserted rows the tray tip is set and the host yields, so the host gets a turn
        // during a long refresh.
        if (++n % 200 == 0) {
            host.traySetTip(QStringLiteral("Update Runing!"));
            host.yield();
        }
    }
    // The stamp goes last, so a refresh that fails leaves the old one and runs again.
    const QVariant stamp = serverStamp ? QVariant(*serverStamp) : QVariant(QMetaType(QMetaType::QString));
    // An existing stamp row is overwritten only when the server has a stamp. A missing row is
    // inserted, holding a null string when the server has none.
    if (localHasStampRow) {
        if (serverStamp)
            local.exec(QStringLiteral("UPDATE Finger_Update SET Last_Update = ?"), {stamp});
    } else {
        local.exec(QStringLiteral("INSERT INTO Finger_Update (Last_Update) VALUES (?)"), {stamp});
    }
    tx.commit();
}

}  // namespace

bool CheckFingerUpdate(const UpdateConnections& connections, RunFlags& flags, UpdaterHost& host)
{
    shared::SaveSettingString(kKey, QStringLiteral("UpdateFinger"), QStringLiteral("False"));
    auto server = connections.openServer();
    auto local = connections.openLocal();
    for (const QString& table : {QStringLiteral("DataFinger"), QStringLiteral("Finger_Update")}) {
        requireServerColumns(*server, table, db::clockFileColumns(table));
        requireLocalColumns(connections, *local, table);
    }
    const QString count = QStringLiteral("SELECT COUNT(*) FROM DataFinger");
    FingerState s;
    s.serverRows = onServer([&] { return server->scalar(count).toLongLong(); });
    s.localRows = onLocal(connections, [&] { return local->scalar(count).toLongLong(); });
    s.serverStamp = onServer([&] { return firstStamp(*server); });
    s.localStamp = onLocal(connections, [&] { return firstStamp(*local); });
    if (!needsFingerRefresh(s))
        return false;
    host.traySetTip(QStringLiteral("Update Runing!"));
    const auto rows = onServer([&] {
        return server->rows(QStringLiteral("SELECT HumanID, FingerTypeName, DataFinger, Last_Update FROM DataFinger"));
    });
    onLocal(connections, [&] { refresh(*local, rows, s.serverStamp, s.localStamp.has_value(), host); });
    flags.updated = true;
    host.setStatusLabel(QStringLiteral("System Startup Complete"));
    shared::SaveSettingString(kKey, QStringLiteral("UpdateFinger"), QStringLiteral("True"));
    return true;
}

}  // namespace att::updater
