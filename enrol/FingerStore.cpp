#include "enrol/FingerStore.h"

#include "engine/DayKeys.h"
#include "enrol/TemplateStore.h"
#include "shared/app/Convert.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"
#include "shared/db/SchemaUpdate.h"

#include <QSqlQuery>

namespace att::enrol {

namespace {

const QString kTable = QStringLiteral("DataFinger2");

// " WHERE" the rows of one finger of one employee, code and finger name compared as stored
// (a table made by another program may take "e01" and "E01" for one code); its values
// follow `params`.
QString ofFinger(const db::Connection& conn, const QString& code, const QString& fingerName, QVariantList& params)
{
    const QString employee = conn.sameAsStored(QStringLiteral("HumanID"), code, params);
    return QStringLiteral(" WHERE %1 AND %2")
        .arg(employee, conn.sameAsStored(QStringLiteral("FingerTypeName"), fingerName, params));
}

}  // namespace

QString fingerStamp(const QDateTime& time)
{
    return engine::dayKeyOf(time.date()) + QLatin1Char(' ') + time.time().toString(QStringLiteral("HH:mm:ss"));
}

QByteArray decodeHexTemplate(const QString& hex)
{
    const qsizetype n = hex.size();
    QByteArray bytes((n + 1) / 2, '\0');
    for (qsizetype i = 0; i + 1 < n; i += 2)
        bytes[i / 2] = char(shared::HexDigitValue(hex[i], 2) + shared::HexDigitValue(hex[i + 1], 1));
    if (n % 2 == 1)
        bytes[n / 2] = char(shared::HexDigitValue(hex[n - 1], 1));
    return bytes;
}

bool ensureFingerTable(db::Connection& conn)
{
    // Made at the program's start, before anything uses the name: on a server it waits
    // at most a few seconds all the same.
    return db::createTableWhenMissing(conn, kTable, db::kStartupSchemaWaitSeconds);
}

int migrateOldTemplates(db::Connection& conn, const std::function<void()>& step)
{
    // Most starts find the rows there: they take no write lock (which a processing run may
    // hold for long).
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM DataFinger2")).toLongLong() > 0)
        return 0;
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        // Locked, so that two programs starting at once do not both copy.
        if (save.lockedScalar(QStringLiteral("SELECT COUNT(*) FROM DataFinger2")).toLongLong() > 0)
            return 0;
        db::Statement insert = conn.prepare(QStringLiteral(
            "INSERT INTO DataFinger2 (FingerID, HumanID, FingerTypeName, DataFinger, PRIO, Last_Update) "
            "VALUES (?, ?, ?, ?, NULL, ?)"));
        int copied = 0;
        const auto old = conn.rows(QStringLiteral("SELECT FingerID, HumanID, FingerTypeName, DataFinger, Last_Update "
                                                  "FROM DataFinger"));
        for (const db::Row& r : old) {
            // FingerID is declared NOT NULL in DataFinger2; a row without one gets 0.
            insert.run({r[0].isNull() ? QVariant(0) : r[0], r[1], r[2], decodeHexTemplate(r[3].toString()), r[4]});
            ++copied;
            if (step)
                step();
        }
        save.commit();
        return copied;
    });
}

int storeFingerTemplates(db::Connection& conn, const QString& code, const QList<NewFinger>& fingers)
{
    const QString id = code.trimmed();
    int written = 0;
    for (const NewFinger& f : fingers) {
        if (f.templ.isEmpty())
            continue;
        QVariantList stored;
        if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM DataFinger2") + ofFinger(conn, id, f.fingerName, stored) +
                            conn.lockedRead(),
                        stored)
                .toLongLong()
            > 0)
            continue;
        const qint64 next =
            conn.scalar(QStringLiteral("SELECT MAX(FingerID) FROM DataFinger2") + conn.lockedRead()).toLongLong() + 1;
        conn.exec(QStringLiteral("INSERT INTO DataFinger2 (FingerID, HumanID, FingerTypeName, DataFinger, PRIO, "
                                 "Last_Update) VALUES (?, ?, ?, ?, ?, ?)"),
                  {next, id, f.fingerName, f.templ, QStringLiteral("0"), f.enrolledAt});
        ++written;
    }
    return written;
}

int deleteFingerRows(db::Connection& conn, const QString& code, const QString& fingerName)
{
    QVariantList params;
    return conn.exec(QStringLiteral("DELETE FROM DataFinger2") + ofFinger(conn, code, fingerName, params), params);
}

int deleteEmployeeFingerRows(db::Connection& conn, const QString& code)
{
    QVariantList params;
    return conn.exec(QStringLiteral("DELETE FROM DataFinger2 WHERE ") +
                         conn.sameAsStored(QStringLiteral("HumanID"), code, params),
                     params);
}

QList<QString> storedFingerNames(db::Connection& conn, const QString& code)
{
    QList<QString> names;
    // The employee's own fingers: another code a table's collation takes as equal has
    // fingers of its own.
    QVariantList params;
    conn.forEach(QStringLiteral("SELECT FingerTypeName FROM DataFinger2 WHERE ") +
                     conn.sameAsStored(QStringLiteral("HumanID"), code, params),
                 params,
                 [&](const QSqlQuery& q) {
                     names << q.value(0).toString();
                     return true;
                 });
    return names;
}

void StampFingerUpdate(db::Connection& conn, const QDateTime& now)
{
    const QString stamp = fingerStamp(now);
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Finger_Update") + conn.lockedRead()).toLongLong() == 0)
        conn.exec(QStringLiteral("INSERT INTO Finger_Update (Last_Update) VALUES (?)"), {stamp});
    else
        conn.exec(QStringLiteral("UPDATE Finger_Update SET Last_Update = ?"), {stamp});
}

}  // namespace att::enrol
