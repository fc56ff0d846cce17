#include "engine/MultiPeriod.h"

#include "engine/BulkStore.h"
#include "engine/DayKeys.h"
#include "engine/DayWords.h"
#include "engine/QueryStore.h"
#include "engine/RunLock.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace att::engine {

namespace {

const QString kEndOfDay = QStringLiteral("23:59:59");
const QString kStartOfDay = QStringLiteral("00:00:00");
const QString kIn = QStringLiteral("IN");
const QString kOut = QStringLiteral("OUT");
constexpr int kLastSecond = 86399;
constexpr int kTwoMinutes = 120;

// A time the day needs could not be read; the day is left as it was.
struct UnreadableTime {
    QString text;
};

int needTime(const QString& text)
{
    const auto t = readTimeOfDay(text);
    if (!t)
        throw UnreadableTime{text};
    return *t;
}

int needPunchTime(const QString& text)
{
    const auto t = readPunchTime(text);
    if (!t)
        throw UnreadableTime{text};
    return *t;
}

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Minutes as "hh:mm:00" (1440 minutes give "24:00:00").
QString minutesText(int minutes)
{
    return two(minutes / 60) + QLatin1Char(':') + two(minutes % 60) + QStringLiteral(":00");
}

// The first slot (from 0) that lies on the following calendar day: a slot whose scheduled
// IN is earlier in the day than that of a slot before it starts after midnight, and so do
// the slots after it. 6 when the schedule does not cross midnight between its slots.
size_t firstNextDaySlot(const std::array<std::optional<int>, 6>& scheduledIns)
{
    std::optional<int> latest;
    for (size_t k = 0; k < 6; ++k) {
        const auto& in = scheduledIns[k];
        if (!in)
            return 6;  // the slots end here, or the time is read (and refused) by the matching
        if (latest && *in < *latest)
            return k;
        latest = std::max(latest.value_or(*in), *in);
    }
    return 6;
}

// Values that live from one day and employee to the next during a run.
struct RunValues {
    TimeWindows windows;
    // Seconds; 23:59:59 stands for a day without a span. Unset until a day sets it.
    std::optional<int> span;
    std::optional<int> savedSpan;  // the span as CalcFirstSpan last set it
};

// A time text with its seconds after midnight, read once; reading the seconds of a text
// that is not a time stops the day.
struct Time {
    QString text;
    std::optional<int> at;

    int seconds() const
    {
        if (!at)
            throw UnreadableTime{text};
        return *at;
    }
};

Time punchTime(const QString& text)
{
    return {text, readPunchTime(text)};
}

// One employee and one day: reads the day's punches, puts them into the slots of the
// day's schedule and writes the day's records.
class MultiPeriodDay {
public:
    MultiPeriodDay(RunStore& store, RunValues& run, const EmployeeRow& employee, const QString& dayKey,
                   const QString& dayName, const QString& nextKey)
        : store_(store), run_(run), employee_(employee), key_(dayKey), name_(dayName), nextKey_(nextKey)
    {
    }

    void ProcessDay();

private:
    void CalcFirstSpan();
    void MatchInSlot(const Time& punch);
    void MatchOutSlots();
    // The slots of the following day take their IN and OUT punches from that day.
    void MatchNextDaySlots();
    // The stamp taken, and whether it lies on the next day.
    std::pair<QString, bool> FindNextDayOut(int k, QString sameDayStart);
    void appendOut(const Time& time);
    // Whether an OUT at `time` (of the next day when `nextDay`) lies after the OUT of slot k.
    bool laterThanOut(size_t k, int time, bool nextDay) const;

    RunStore& store_;
    RunValues& run_;
    const EmployeeRow& employee_;
    const QString& key_;
    const QString& name_;
    const QString& nextKey_;  // the key of the following calendar day

    ScheduleRow schedule_;
    size_t nextDaySlot_ = 6;                  // slots from here on lie on the next day
    std::array<Time, 6> schedIn_, schedOut_;  // scheduled times, trimmed, read once a day
    std::array<Time, 6> in_, out_;            // matched times "hh:mm:ss"
    std::array<bool, 6> outNextDay_{};        // the OUT of the slot lies on the next day
    QString firstIn_, firstOut_;
    // The OUT punch times of the day so far, followed by the punch that an overnight
    // search placed (until the next OUT punch of the day takes its position).
    std::vector<Time> outList_;
    std::vector<bool> outListNextDay_;  // the entry is the next day's punch the search placed
    size_t ownOuts_ = 0;
    // Per pass of MatchOutSlots.
    std::array<QString, 6> previousDayStart_, windowEnd_;
    std::array<Time, 6> sameDayStart_;
    bool found_ = false;
    bool lateSlot_ = false;
};

void MultiPeriodDay::ProcessDay()
{
    // The scheduled times as written, read once for the day.
    schedule_ = store_.schedule(name_);
    std::array<std::optional<int>, 6> scheduledIns;
    for (size_t k = 0; k < 6; ++k) {
        if (!schedule_.in[k].isEmpty()) {
            const QString in = schedule_.in[k].trimmed();
            schedIn_[k] = {in, readTimeOfDay(in)};
        }
        if (!schedule_.out[k].isEmpty()) {
            const QString out = schedule_.out[k].trimmed();
            schedOut_[k] = {out, readTimeOfDay(out)};
        }
        scheduledIns[k] = schedIn_[k].at;
    }
    nextDaySlot_ = firstNextDaySlot(scheduledIns);

    QStringList outs = store_.openPunches(key_, kOut);
    firstOut_ = outs.isEmpty() ? QString() : timeText(needPunchTime(punchTimeOf(outs.first())));

    const QStringList ins = store_.openPunches(key_, kIn);
    if (ins.isEmpty()) {
        firstIn_.clear();
        CalcFirstSpan();
    } else {
        firstIn_ = timeText(needPunchTime(punchTimeOf(ins.first())));
        CalcFirstSpan();
        for (const QString& stamp : ins) {
            run_.span = kLastSecond;
            MatchInSlot(punchTime(punchTimeOf(stamp)));
            store_.markPunch(stamp, kIn);
        }
    }

    outs = store_.openPunches(key_, kOut);
    if (outs.isEmpty()) {
        firstOut_.clear();
        CalcFirstSpan();
        appendOut({});
        MatchOutSlots();
    } else {
        firstOut_ = timeText(needPunchTime(punchTimeOf(outs.first())));
        CalcFirstSpan();
        for (qsizetype i = 0; i < outs.size(); ++i) {
            if (i == 1)
                run_.span = kLastSecond;
            appendOut(punchTime(punchTimeOf(outs[i])));
            MatchOutSlots();
            store_.markPunch(outs[i], kOut);
        }
    }
    MatchNextDaySlots();

    DayRecord record;
    record.humanId = employee_.humanId;
    record.dayName = name_;
    record.dayKey = key_;
    for (size_t k = 0; k < 6; ++k) {
        record.times[2 * k] = in_[k].text;
        record.times[2 * k + 1] = out_[k].text;
    }
    store_.replaceDravoleEmp(record);

    bool allEmpty = true;
    for (QString& t : record.times) {
        if (!t.isEmpty()) {
            t = t.left(5);
            allEmpty = false;
        }
    }
    record.dayStatus = store_.dayStatus(name_);
    if (store_.isHoliday(key_))
        record.dayStatus = kDayOff;
    if (record.dayStatus == kDayWorking && allEmpty)
        record.workStatus = kWorkAbsent;
    else if (record.dayStatus == kDayOff)
        record.workStatus = QString();
    else
        record.workStatus = kWorkNormal;
    record.processed = QStringLiteral("1");

    // A row whose work status was set by hand is never replaced or deleted: the day's
    // wDravole rows then stay as they are.
    const QStringList statuses = store_.dayRecordStatuses(key_);
    for (const QString& s : statuses)
        if (!isEngineWorkStatus(s))
            return;
    store_.writeDravole(record, !statuses.isEmpty());
}

void MultiPeriodDay::appendOut(const Time& time)
{
    outList_.resize(ownOuts_);
    outList_.push_back(time);
    outListNextDay_.assign(outList_.size(), false);
    ++ownOuts_;
}

void MultiPeriodDay::CalcFirstSpan()
{
    if (!firstIn_.isEmpty() && !firstOut_.isEmpty()) {
        int minutes = 0;
        if (needTime(firstIn_) <= needTime(firstOut_)) {
            minutes = MinutesBetween(firstIn_, firstOut_).value_or(0);
            if (minutes == 1440) {
                run_.span = run_.savedSpan = 0;
                return;
            }
        } else {
            minutes = MinutesBetween(firstOut_, firstIn_).value_or(0);
        }
        run_.span = run_.savedSpan = minutes * 60;
    } else if (!firstIn_.isEmpty() || !firstOut_.isEmpty()) {
        run_.span = run_.savedSpan = kLastSecond;
    }
}

void MultiPeriodDay::MatchInSlot(const Time& punch)
{
    if (punch.text.isEmpty())
        return;
    const TimeWindows& w = run_.windows;
    for (size_t k = 0; k < nextDaySlot_ && !schedIn_[k].text.isEmpty(); ++k) {
        const int p = punch.seconds();
        const int s = schedIn_[k].seconds();
        if (p >= s - w.inBefore && p <= s + w.inAfter) {
            if (in_[k].text.isEmpty() || p < in_[k].seconds())
                in_[k] = punch;
            return;
        }
    }
}

void MultiPeriodDay::MatchOutSlots()
{
    const TimeWindows& w = run_.windows;
    sameDayStart_.fill(Time{});
    previousDayStart_.fill(QString());
    windowEnd_.fill(QString());
    found_ = false;
    lateSlot_ = false;
    QString foundStamp;
    bool foundNextDay = false;

    // Pre-pass: the overnight slots look for their OUT on the next day.
    for (size_t k = 0; k < 6; ++k) {
        if (schedule_.out[k].isEmpty())
            continue;
        lateSlot_ = k >= 2;
        if (k >= nextDaySlot_)
            continue;  // taken from the next day's punches by MatchNextDaySlots
        const int o = schedOut_[k].seconds();
        if (!(o < schedIn_[k].seconds()))
            continue;
        if (o <= w.outBefore) {
            const int back = MinutesBetween(w.outBeforeText, schedOut_[k].text).value_or(0);
            previousDayStart_[k] = minutesText(back);
        } else {
            sameDayStart_[k] = {timeText(o - w.outBefore), o - w.outBefore};
        }
        windowEnd_[k] = timeText(o + w.outAfter);
        std::tie(foundStamp, foundNextDay) = FindNextDayOut(int(k), sameDayStart_[k].text);
        found_ = !foundStamp.isEmpty();
    }
    if (found_) {
        outList_.push_back(punchTime(punchTimeOf(foundStamp)));
        outListNextDay_.push_back(foundNextDay);
    }
    else if (lateSlot_)
        run_.span = kLastSecond;

    for (size_t j = 0; j < outList_.size(); ++j) {
        Time& entry = outList_[j];
        const bool nextDay = outListNextDay_[j];
        for (size_t k = 0; k < 6; ++k) {
            if (k >= nextDaySlot_ || schedOut_[k].text.isEmpty() || entry.text.isEmpty())
                break;
            Time q = entry;
            const int qt = q.seconds();
            const int so = schedOut_[k].seconds();
            if (qt >= so - w.outBefore && qt <= so + w.outAfter) {
                if (k >= 2 && lateSlot_ && !found_)
                    run_.span = run_.savedSpan;
                if (!run_.span)
                    throw UnreadableTime{};
                if (*run_.span <= kTwoMinutes) {
                    entry = {};
                    q = {};
                }
                if (out_[k].text.isEmpty() || q.text.isEmpty() || laterThanOut(k, qt, nextDay)) {
                    out_[k] = q;
                    outNextDay_[k] = nextDay && !q.text.isEmpty();
                }
                break;
            }
            if (!sameDayStart_[k].text.isEmpty() && qt >= sameDayStart_[k].seconds() && qt <= kLastSecond) {
                if (out_[k].text.isEmpty() || laterThanOut(k, qt, nextDay)) {
                    out_[k] = q;
                    outNextDay_[k] = nextDay;
                }
                break;
            }
        }
    }
}

void MultiPeriodDay::MatchNextDaySlots()
{
    if (nextDaySlot_ >= 6)
        return;
    const TimeWindows& w = run_.windows;
    // Each open punch of the next day goes to the first of these slots whose window holds
    // it (bounds included) and is consumed; the others are left to that day.
    auto place = [&](const QString& stat, const std::array<Time, 6>& scheduled, int before, int after,
                     std::array<Time, 6>& matched, bool earliest) {
        for (const QString& stamp : store_.openPunches(nextKey_, stat)) {
            const Time time = punchTime(punchTimeOf(stamp));
            if (!time.at)
                continue;
            const int p = *time.at;
            for (size_t k = nextDaySlot_; k < 6 && !scheduled[k].text.isEmpty(); ++k) {
                const int s = scheduled[k].seconds();
                if (p < s - before || p > s + after)
                    continue;
                if (matched[k].text.isEmpty() || (earliest ? p < matched[k].seconds() : p > matched[k].seconds()))
                    matched[k] = time;
                store_.markPunch(stamp, stat);
                break;
            }
        }
    };
    place(kIn, schedIn_, w.inBefore, w.inAfter, in_, true);
    place(kOut, schedOut_, w.outBefore, w.outAfter, out_, false);
}

bool MultiPeriodDay::laterThanOut(size_t k, int time, bool nextDay) const
{
    // The next morning's punch that an overnight slot took comes after every punch of the
    // day itself, whatever the time of day says.
    if (nextDay != outNextDay_[k])
        return nextDay;
    return time > out_[k].seconds();
}

std::pair<QString, bool> MultiPeriodDay::FindNextDayOut(int k, QString sameDayStart)
{
    const QString& nextKey = nextKey_;
    const size_t i = size_t(k);
    const QString start = previousDayStart_[i].isEmpty() ? kStartOfDay : previousDayStart_[i];
    if (sameDayStart.isEmpty()) {
        sameDayStart = kEndOfDay;
        sameDayStart_[i] = {kEndOfDay, kLastSecond};
    }
    const QChar blank = QLatin1Char(' ');
    QString stamp = store_.firstOpenOut(nextKey + blank + start, nextKey + blank + windowEnd_[i]);
    const bool nextDay = !stamp.isEmpty();
    if (nextDay) {
        run_.span = kLastSecond;
    } else {
        stamp = store_.firstOpenOut(key_ + blank + sameDayStart, key_ + blank + kEndOfDay);
        if (stamp.isEmpty())
            return {};
    }
    store_.markPunch(stamp, kOut);
    return {stamp, nextDay};
}

}  // namespace

QString noTimeWindowsMessage()
{
    return QStringLiteral("ยังไม่ได้กำหนดช่วงเวลาที่ใช้เปรียบเทียบข้อมูล");
}

bool isToleranceText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return form.match(text).hasMatch();
}

std::optional<TimeWindows> LoadBetweenTime(const std::vector<TimeWindowRow>& rows)
{
    const TimeWindowRow* in = nullptr;
    const TimeWindowRow* out = nullptr;
    for (const TimeWindowRow& r : rows) {
        if (r.type == kIn)
            in = &r;
        else if (r.type == kOut)
            out = &r;
    }
    if (!in || !out)
        return std::nullopt;
    for (const QString* t : {&in->before, &in->after, &out->before, &out->after})
        if (!isToleranceText(*t))
            return std::nullopt;
    TimeWindows w;
    w.inBefore = *readTimeOfDay(in->before);
    w.inAfter = *readTimeOfDay(in->after);
    w.outBefore = *readTimeOfDay(out->before);
    w.outAfter = *readTimeOfDay(out->after);
    w.outBeforeText = out->before;
    return w;
}

RunResult runMultiPeriod(RunStore& store, const Selection& selection, const QDate& first, const QDate& last,
                         Calendar calendar, const RunProgress& progress)
{
    RunResult result;
    auto finish = [&] {
        result.statements = store.statements();
        return result;
    };
    if (auto refused = refusedRunDates(first, last)) {
        result = *refused;
        return finish();
    }
    try {
        const auto windows = LoadBetweenTime(store.timeWindows());
        if (!windows) {
            result.ok = false;
            result.noTimeWindows = true;
            result.failure = noTimeWindowsMessage();
            return finish();
        }
        const QString firstKey = dayKeyOf(first);
        const QString lastKey = dayKeyOf(last);
        if (firstKey > lastKey)
            return finish();

        const std::vector<RunDay> days = runDays(firstKey, lastKey);

        const std::vector<EmployeeRow> employees = store.employees(selection);
        RunValues run{*windows};
        runEmployees(store, employees, firstKey, lastKey, progress, result,
                     [&](const EmployeeRow& employee, EmployeeTally& tally) {
                         for (const RunDay& day : days) {
                             if (!store.hasSchedule(day.name)) {
                                 ++tally.withoutSchedule;
                                 continue;
                             }
                             store.beginDay();
                             try {
                                 MultiPeriodDay(store, run, employee, day.key, day.name, day.next).ProcessDay();
                                 store.keepDay();
                                 ++tally.written;
                             } catch (const UnreadableTime& bad) {
                                 store.undoDay();
                                 tally.skipped << QStringLiteral("%1 %2: \"%3\"")
                                                      .arg(employee.humanId,
                                                           YmdToSystemDmy(day.key, calendar).value_or(day.key),
                                                           bad.text);
                             }
                         }
                     });
    } catch (const db::DbError& e) {
        result.ok = false;
        result.failure = e.text();
        result.error = e;
    }
    return finish();
}

std::vector<RunDay> runDays(const QString& firstKey, const QString& lastKey)
{
    const QStringList keys = dayKeysBetween(firstKey, lastKey);
    std::vector<RunDay> days;
    days.reserve(keys.size());
    for (const QString& key : keys)
        days.push_back({key, DayNameOf(*dateOfDayKey(key)), nextDayKey(key)});
    return days;
}

std::optional<RunResult> refusedRunDates(const QDate& first, const QDate& last)
{
    if (keyedDate(first) && keyedDate(last))
        return std::nullopt;
    RunResult refused;
    refused.ok = false;
    refused.failure = !first.isValid() || !last.isValid()
                          ? QStringLiteral("วันที่เริ่มต้นหรือวันที่สิ้นสุดไม่ถูกต้อง")
                          : keyedDaysMessage();
    return refused;
}

void runEmployees(RunStore& store, const std::vector<EmployeeRow>& employees, const QString& firstKey,
                  const QString& lastKey, const RunProgress& progress, RunResult& result, const EmployeeWork& work)
{
    result.employeesChosen = int(employees.size());
    // Employees done in the store's open transaction: they count once it is committed.
    QStringList pendingEmployees;
    int pendingWithoutSchedule = 0;
    EmployeeTally pending;
    auto forget = [&] {
        pendingEmployees.clear();
        pendingWithoutSchedule = 0;
        pending = {};
    };
    auto settle = [&] {
        result.employees += int(pendingEmployees.size());
        result.daysWritten += pending.written;
        result.daysWithoutSchedule += pending.withoutSchedule;
        result.employeesWithoutSchedule += pendingWithoutSchedule;
        result.daysSkipped += int(pending.skipped.size());
        result.skipped += pending.skipped;
        forget();
    };
    for (size_t i = 0; i < employees.size(); ++i) {
        const EmployeeRow& employee = employees[i];
        EmployeeTally tally;
        bool committed = false;
        try {
            store.beginEmployee(employee, firstKey, lastKey);
            work(employee, tally);
            committed = store.commitEmployee();
        } catch (const std::exception& e) {
            if (!store.rollbackEmployee()) {
                result.undone += pendingEmployees;
                forget();
            }
            result.undone << employee.humanId;
            result.employeesNotReached = int(employees.size() - i - 1);
            const auto* dbError = dynamic_cast<const db::DbError*>(&e);
            if (dbError)
                result.error = *dbError;
            result.ok = false;
            result.failure = QStringLiteral("%1: %2").arg(
                employee.humanId, dbError ? dbError->text() : QString::fromLocal8Bit(e.what()));
            break;
        }
        pendingEmployees << employee.humanId;
        if (tally.withoutSchedule > 0)
            ++pendingWithoutSchedule;
        pending.written += tally.written;
        pending.withoutSchedule += tally.withoutSchedule;
        pending.skipped += tally.skipped;
        if (committed)
            settle();
        if (progress)
            progress(int(i + 1), int(employees.size()));
    }
    try {
        store.commitRun();
        settle();
    } catch (const db::DbError& e) {
        // The employees of the transaction come before a failing employee in the run.
        result.undone = pendingEmployees + result.undone;
        forget();
        if (result.ok) {
            result.ok = false;
            result.failure = e.text();
            result.error = e;
        }
    }
}

QStringList runFailureAccount(const RunResult& result)
{
    QStringList lines;
    lines << (result.employees > 0 ? QStringLiteral("บันทึกผลการประมวลผลแล้ว พนักงาน %1 คน %2 วัน")
                                         .arg(result.employees)
                                         .arg(result.daysWritten)
                                   : QStringLiteral("ยังไม่ได้บันทึกผลการประมวลผลของพนักงานคนใด"));
    if (!result.undone.isEmpty()) {
        // A few codes are named one by one; more by the first and the last in the run's order.
        constexpr qsizetype kNamed = 10;
        const QStringList& codes = result.undone;
        const QString named = codes.size() <= kNamed
                                  ? codes.join(QStringLiteral(", "))
                                  : QStringLiteral("%1 ถึง %2").arg(codes.first(), codes.last());
        // A commit whose answer the lost connection took: the server may have stored it.
        if (result.error && result.error->outcomeUnknown())
            lines << QStringLiteral("ไม่ทราบว่าฐานข้อมูลเก็บผลการประมวลผลของพนักงาน %1 คน (รหัส %2) ไว้หรือไม่ "
                                    "เพราะการเชื่อมต่อขาดไปก่อนเซิร์ฟเวอร์ตอบ กรุณาประมวลผลพนักงานเหล่านี้อีกครั้ง")
                         .arg(codes.size())
                         .arg(named);
        else
            lines << QStringLiteral("ยกเลิกการประมวลผลของพนักงาน %1 คน (รหัส %2) ข้อมูลของพนักงานเหล่านี้ยังเป็นข้อมูลเดิม")
                         .arg(codes.size())
                         .arg(named);
    }
    if (result.employeesNotReached > 0)
        lines << QStringLiteral("ยังไม่ได้ประมวลผลพนักงานอีก %1 คน").arg(result.employeesNotReached);
    return lines;
}

RunResult withRunStore(db::Connection& conn, StoreKind kind, Marks marks,
                       const std::function<RunResult(RunStore&)>& run)
{
    RunResult refused;
    refused.ok = false;
    try {
        db::RelaxedDurability relaxed(conn);  // day records are rebuilt from the punches
        RunLock lock(conn);
        if (!lock.held()) {
            refused.otherRun = true;
            refused.failure = otherRunMessage();
            return refused;
        }
        if (kind == StoreKind::Query) {
            QueryStore store(conn, marks);
            return run(store);
        }
        BulkStore store(conn, marks);
        return run(store);
    } catch (const db::DbError& e) {
        refused.failure = e.text();
        refused.error = e;
        return refused;
    }
}

RunResult runMultiPeriod(db::Connection& conn, const Selection& selection, const QDate& first,
                         const QDate& last, Calendar calendar, const RunProgress& progress, StoreKind kind)
{
    if (auto refused = refusedRunDates(first, last))
        return *refused;
    return withRunStore(conn, kind, Marks::Set, [&](RunStore& store) {
        return runMultiPeriod(store, selection, first, last, calendar, progress);
    });
}

}  // namespace att::engine
