#include "shared/db/LockedSave.h"

namespace att::db {

namespace {

std::function<void(LockedStep)>& stepHook()
{
    static std::function<void(LockedStep)> hook;
    return hook;
}

void step(LockedStep s)
{
    if (const auto& hook = stepHook())
        hook(s);
}

}  // namespace

LockedSave::LockedSave(Connection& conn) : conn_(conn), tx_(conn, Transaction::Lock::Write) {}

std::vector<Row> LockedSave::lockedRows(const QString& sql, const QVariantList& params)
{
    std::vector<Row> rows = conn_.rows(sql + conn_.lockedRead(), params);
    step(LockedStep::Read);
    return rows;
}

QVariant LockedSave::lockedScalar(const QString& sql, const QVariantList& params)
{
    const std::vector<Row> rows = lockedRows(sql, params);
    return rows.empty() || rows.front().isEmpty() ? QVariant() : rows.front().front();
}

void LockedSave::commit()
{
    step(LockedStep::Commit);
    tx_.commit();
}

bool endedByDeadlock(const Connection& conn, const DbError& error)
{
    // MariaDB's ER_LOCK_DEADLOCK; the state is that of any serialisation failure.
    return conn.dialect() == Dialect::MariaDB &&
           (error.nativeCode() == QLatin1String("1213") || error.sqlState() == QLatin1String("40001"));
}

void setLockedStepHook(std::function<void(LockedStep)> hook) { stepHook() = std::move(hook); }

}  // namespace att::db
