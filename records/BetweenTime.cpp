#include "records/BetweenTime.h"

#include "engine/MultiPeriod.h"

#include <stdexcept>

namespace att::records {

std::optional<TimeWindowTexts> loadTimeWindows(db::Connection& conn)
{
    auto row = [&](const char* type) -> std::optional<std::pair<QString, QString>> {
        const auto rows = conn.rows(QStringLiteral("SELECT Time_Del, Time_Add FROM BetweenTime WHERE Time_Type = ?"),
                                    {QString::fromLatin1(type)});
        if (rows.empty())
            return std::nullopt;
        return std::make_pair(rows.front().value(0).toString(), rows.front().value(1).toString());
    };
    const auto in = row("IN");
    const auto out = row("OUT");
    if (!in || !out)
        return std::nullopt;
    return TimeWindowTexts{in->first, in->second, out->first, out->second};
}

bool validTimeWindows(const TimeWindowTexts& w)
{
    return engine::isToleranceText(w.inBefore) && engine::isToleranceText(w.inAfter) &&
           engine::isToleranceText(w.outBefore) && engine::isToleranceText(w.outAfter);
}

void saveTimeWindows(db::Connection& conn, const TimeWindowTexts& w)
{
    if (!validTimeWindows(w))
        throw std::invalid_argument("a time window is not hh:mm");
    db::Transaction t(conn);
    conn.exec(QStringLiteral("DELETE FROM BetweenTime"));
    const QString insert = QStringLiteral("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES (?, ?, ?)");
    conn.exec(insert, {QStringLiteral("IN"), w.inBefore, w.inAfter});
    conn.exec(insert, {QStringLiteral("OUT"), w.outBefore, w.outAfter});
    t.commit();
}

}  // namespace att::records
