#include "records/BetweenTime.h"

#include "engine/MultiPeriod.h"
#include "shared/db/LockedSave.h"

#include <stdexcept>

namespace att::records {

namespace {

const QString kRows = QStringLiteral("SELECT Time_Type, Time_Del, Time_Add FROM BetweenTime");

// The first 'IN' and the first 'OUT' row of the table's rows.
StoredTimeWindows fromRows(const std::vector<db::Row>& rows)
{
    StoredTimeWindows w;
    for (const db::Row& r : rows) {
        const QString type = r.value(0).toString();
        std::optional<TimeWindowRow>* slot =
            type == QLatin1String("IN") ? &w.in : type == QLatin1String("OUT") ? &w.out : nullptr;
        if (slot && !*slot)
            *slot = TimeWindowRow{r.value(1).toString(), r.value(2).toString()};
    }
    return w;
}

// The row as the boxes hold it.
TimeWindowRow typedIn(const TimeWindowTexts& t) { return {t.inBefore, t.inAfter}; }
TimeWindowRow typedOut(const TimeWindowTexts& t) { return {t.outBefore, t.outAfter}; }

// One line of a refusal: the row as the dialog labels it, and what it holds now.
QString changedLine(const QString& label, const std::optional<TimeWindowRow>& now)
{
    if (!now)
        return label + QStringLiteral(" ถูกลบออกจากฐานข้อมูล");
    return label + QStringLiteral(" ขณะนี้เป็น -- %1 + %2").arg(now->before, now->after);
}

}  // namespace

std::optional<TimeWindowTexts> StoredTimeWindows::shown() const
{
    if (!in || !out)
        return std::nullopt;
    return TimeWindowTexts{in->before, in->after, out->before, out->after};
}

StoredTimeWindows readTimeWindows(db::Connection& conn)
{
    return fromRows(conn.rows(kRows));
}

bool validTimeWindows(const TimeWindowTexts& w)
{
    return engine::isToleranceText(w.inBefore) && engine::isToleranceText(w.inAfter) &&
           engine::isToleranceText(w.outBefore) && engine::isToleranceText(w.outAfter);
}

TimeWindowsSave saveTimeWindows(db::Connection& conn, const StoredTimeWindows& loaded, const TimeWindowTexts& typed)
{
    if (!validTimeWindows(typed))
        throw std::invalid_argument("a time window is not hh:mm");
    const std::optional<TimeWindowTexts> shown = loaded.shown();
    struct Line {
        QString type, label;
        TimeWindowRow typed;
        std::optional<TimeWindowRow> loaded, shown;
    };
    const Line lines[2] = {
        {QStringLiteral("IN"), QStringLiteral("ช่วงเวลาเข้างาน (1. IN)"), typedIn(typed), loaded.in,
         shown ? std::optional(typedIn(*shown)) : std::nullopt},
        {QStringLiteral("OUT"), QStringLiteral("ช่วงเวลาออกงาน (2.OUT)"), typedOut(typed), loaded.out,
         shown ? std::optional(typedOut(*shown)) : std::nullopt},
    };
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        const StoredTimeWindows now = fromRows(save.lockedRows(kRows));
        const std::optional<TimeWindowRow> stored[2] = {now.in, now.out};
        QStringList changed;
        TimeWindowRow write[2];
        for (int i = 0; i < 2; ++i) {
            const Line& line = lines[i];
            if (line.typed != line.shown) {
                // Changed in the window: written only over the row the window read (or
                // over the same values, which loses nothing).
                if (stored[i] != line.loaded && stored[i] != line.typed)
                    changed << changedLine(line.label, stored[i]);
                write[i] = line.typed;
            } else {
                // Not changed: what is stored stays; a row removed meanwhile comes back as shown.
                write[i] = stored[i].value_or(*line.shown);
            }
        }
        if (!changed.isEmpty()) {
            return TimeWindowsSave{
                false, QStringLiteral("ช่วงเวลาการประมวลผลในฐานข้อมูลถูกเปลี่ยนจากหน้าต่างอื่นหลังจากเปิดขึ้นมาแสดง "
                                      "จึงไม่ได้บันทึกข้อมูลใด ๆ\n") +
                           changed.join(QLatin1Char('\n')) +
                           QStringLiteral("\nกรุณาปิดหน้าต่างนี้แล้วเปิดขึ้นมาใหม่เพื่อแสดงข้อมูลล่าสุด แล้วแก้ไขอีกครั้ง")};
        }
        // The table is written whole, so that it holds exactly these two rows.
        conn.exec(QStringLiteral("DELETE FROM BetweenTime"));
        const QString insert = QStringLiteral("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES (?, ?, ?)");
        for (int i = 0; i < 2; ++i)
            conn.exec(insert, {lines[i].type, write[i].before, write[i].after});
        save.commit();
        return TimeWindowsSave{true, QString()};
    });
}

}  // namespace att::records
