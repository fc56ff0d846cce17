// Type 10, lateness in minutes: the saved days on which an IN of slots 1 to 3 came after
// its late limit, with the minutes of each and their sum, and a totals row per employee.

#include "engine/DayKeys.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportCatalogue.h"

#include <array>

namespace att::reports {

namespace {

struct Slot {
    QString in, out, limit;
};

// "HH:mm" of a time moved forward by a length "HH:mm" (across midnight); empty when a
// text cannot be read.
QString later(const QString& time, int seconds)
{
    const auto t = engine::readTimeOfDay(time);
    if (!t)
        return QString();
    return engine::timeText(*t + seconds).left(5);
}

// The minutes from the scheduled IN to the actual IN, as a time of day "HH:mm" read back
// as minutes; "0" when a time cannot be read.
QString minutesLate(const QString& shiftIn, const QString& actualIn)
{
    const auto s = engine::readTimeOfDay(shiftIn);
    const auto a = engine::readTimeOfDay(actualIn);
    if (!s || !a)
        return QStringLiteral("0");
    const int minutes = ((*a / 60 - *s / 60) % 1440 + 1440) % 1440;
    return CalMinHour(QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0')));
}

}  // namespace

void buildLateMinutes(ReportBuilder& f)
{
    engine::LatenessValues& v = f.lateness();
    std::array<Slot, 3> slotTimes;
    const QStringList cellKeys{QStringLiteral("rpt4"), QStringLiteral("rpt5"), QStringLiteral("rpt6")};
    f.forEachEmployee([&](const QString&, const EmployeeInfo& emp) {
        std::array<qint64, 4> sums{};  // slots 1 to 3 and the day totals
        QColor colour = kRowCream;
        f.forEachDay([&](const QString& key, const QDate& date) {
            v.clearResults();
            if (const ScheduleRow* s = f.data().schedule(emp.posId, engine::DayNameOf(date))) {
                slotTimes[0] = {s->in[0], s->out[0], s->timeLate};
                // The grace of slot 1 (from its IN to its late limit) follows each later
                // slot's own IN, as the slot classifiers count it.
                const auto in1 = engine::readTimeOfDay(s->in[0]);
                const auto limit = engine::readTimeOfDay(s->timeLate);
                const int grace = in1 && limit ? ((*limit - *in1) % 86400 + 86400) % 86400 : 0;
                for (size_t k = 1; k < 3; ++k)
                    slotTimes[k] = {s->in[k], s->out[k], in1 && limit ? later(s->in[k], grace) : s->timeLate};
            } else {
                // Slot 1 keeps what the classifier inputs last held.
                slotTimes[0] = {v.ShiftIN1, v.ShiftOUT1, v.TimeLate};
            }
            const DayRecord* r = f.data().dayRecord(emp.humanId, key);
            if (!r)
                return;
            std::map<QString, QString> cells;
            qint64 day = 0;
            for (size_t k = 0; k < 3; ++k) {
                f.setActual(r->in[k], r->out[k]);
                v.ShiftIN1 = slotTimes[k].in;
                v.ShiftOUT1 = slotTimes[k].out;
                v.TimeLate = slotTimes[k].limit;
                v.clearResults();
                engine::CheckLateGrace1(v);
                QString cell = QStringLiteral("0");
                if (v.FlagLateIN || v.FlagLateOver || v.FlagEarlyOUT) {
                    cells[QStringLiteral("rpt3")] = f.dayText(key);
                    if (v.FlagLateOver)
                        cell = minutesLate(v.ShiftIN1, v.ActualIN);
                }
                cells[cellKeys[int(k)]] = cell;
                sums[k] += cell.toLongLong();
                day += cell.toLongLong();
            }
            if (day == 0)
                return;  // the day does not appear
            cells[QStringLiteral("rpt7")] = QString::number(day);
            sums[3] += day;
            if (f.startsNameBlock(emp.name)) {
                cells[QStringLiteral("rpt1")] = emp.humanId;
                cells[QStringLiteral("rpt2")] = emp.name;
                colour = kRowGreen;
            } else {
                colour = kRowCream;
            }
            f.writeRow(cells, colour);
        });
        if (sums[3] >= 1)
            f.writeRow({{QStringLiteral("rpt3"), QStringLiteral("----รวม-----")},
                        {QStringLiteral("rpt4"), QString::number(sums[0])},
                        {QStringLiteral("rpt5"), QString::number(sums[1])},
                        {QStringLiteral("rpt6"), QString::number(sums[2])},
                        {QStringLiteral("rpt7"), QString::number(sums[3])}},
                       colour);
    });
}

}  // namespace att::reports
