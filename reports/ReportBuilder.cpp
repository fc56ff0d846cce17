/*
 * Implements the shared report frame: TimeSum and HalfCount keep running totals as text, and
 * ReportBuilder runs one build. build resets every piece of per-build state, turns the period into
 * first and last day keys and dispatches on the request through buildType. A database or argument
 * failure is caught, the grid is emptied and the reason is returned. Type computations call
 * forEachEmployee, then forEachDay inside it, and write through writeRow or writeBlockRow; the
 * name-block state those share lasts for the whole build.
 */
#include "reports/ReportBuilder.h"

#include "engine/DayKeys.h"

#include <algorithm>

namespace att::reports {

// ---------------------------------------------------------------- sums

void TimeSum::add(const QString& hhmm)
{
    // An empty text leaves the sum as it was, so a sum fed only empty texts still shows "".
    if (hhmm.isEmpty())
        return;
    // The fields are read by position: "08:30" gives 8 hours and 30 minutes.
    const qint64 h = hhmm.left(2).toLongLong();
    const qint64 m = hhmm.right(2).toLongLong();
    // The first value replaces the zeros and clears empty_, which lets text() start showing the
    // sum.
    if (empty_) {
        hours_ = h;
        minutes_ = m;
        empty_ = false;
        return;
    }
    hours_ += h;
    minutes_ += m;
    // An add carries at most one hour: 01:50 plus 00:40 reaches 1 h 90 min and becomes 02:30.
    if (minutes_ > 59) {
        hours_ += 1;
        minutes_ -= 60;
    }
}

void TimeSum::zeroWhenEmpty()
{
    // Only an empty sum changes; a sum that already holds a value keeps it.
    if (empty_) {
        empty_ = false;
        hours_ = minutes_ = 0;
    }
}

QString TimeSum::text() const
{
    if (empty_)
        return QStringLiteral("");
    // Each field is padded to two digits: 5 h 7 min gives "05:07", and 123 h 7 min gives "123:07".
    return QStringLiteral("%1:%2").arg(hours_, 2, 10, QLatin1Char('0')).arg(minutes_, 2, 10, QLatin1Char('0'));
}

QString HalfCount::text() const
{
    // halves_ counts half days, so 6 gives "3" and 5 gives "2.5" with one decimal place.
    if (halves_ % 2 == 0)
        return QString::number(halves_ / 2);
    return QString::number(double(halves_) / 2.0, 'f', 1);
}

QString typeNotAvailableMessage()
{
    return QStringLiteral("รายงานประเภทนี้ยังไม่พร้อมใช้งาน");
}

// ---------------------------------------------------------------- frame

ReportBuilder::ReportBuilder(db::Connection& conn, ReportGrid& grid) : conn_(conn), grid_(grid) {}

void ReportBuilder::yieldToWindow() const
{
    // yield_ stays empty until setYield is called, and a build without a window then runs straight
    // through.
    if (yield_)
        yield_();
}

BuildResult ReportBuilder::build(const BuildRequest& request)
{
    // Each build starts afresh: no lookup, judgement or classifier value of an earlier
    // build is left.
    request_ = request;
    // A fresh ReportData drops every cached lookup, and its statement count then covers this build
    // alone.
    data_ = std::make_unique<ReportData>(conn_);
    lateness_ = engine::LatenessValues{};
    working_ = false;
    fixedLoaded_ = false;
    lastName_.clear();
    nameWritten_ = false;
    employees_ = 0;
    grid_.clear();
    // An invalid colour drops any alternate colour that an earlier build's type set.
    grid_.setAlternateColour(QColor());
    BuildResult result;

    // The period's first and last days, each one the day keys hold.
    const auto first = engine::keyedDate(request.firstDay);
    // A dayCount below 1 counts as 1, so the last day is the first; a count of 7 puts the last day
    // six days after the first.
    const auto last = first ? engine::keyedDate(first->addDays(std::max(request.dayCount, 1) - 1)) : std::nullopt;
    // A request with neither a valid first day nor a positive count passes with empty keys, which
    // suits types without days.
    if ((request.firstDay.isValid() || request.dayCount > 0) && (!first || !last)) {
        result.ok = false;
        result.failure = engine::keyedDaysMessage();
        return result;
    }
    firstKey_ = first ? engine::dayKeyOf(*first) : QString();
    lastKey_ = last ? engine::dayKeyOf(*last) : firstKey_;

    // Only DbError and invalid_argument are caught here. Drawing is switched back on before
    // clearing, because a failure inside writeRow can leave it off.
    try {
        buildType();
    } catch (const db::DbError& e) {
        grid_.setDrawing(true);
        grid_.clear();
        result.ok = false;
        result.failure = e.text();
        result.error = e;
    } catch (const std::invalid_argument& e) {
        grid_.setDrawing(true);
        grid_.clear();
        result.ok = false;
        result.failure = QString::fromUtf8(e.what());
    }
    // Drawing is re-enabled on every returning path, and the statement and employee counts are
    // reported even when the build failed.
    grid_.setDrawing(true);
    result.statements = data_->statements();
    result.employees = employees_;
    return result;
}

void ReportBuilder::buildType()
{
    // A special request ignores type entirely.
    if (request_.special) {
        // Special report 1 (and no choice) has no rows.
        if (request_.specialType == 0)
            buildSpecialTimes(*this);
        return;
    }
    switch (request_.type) {
    case -1:
    case 3: return;  // the holiday rows come from the year list
    case 0: buildWorkSummary(*this); return;
    case 1: buildEmployeeData(*this); return;
    case 2: buildEmployeeTimes(*this); return;
    case 4: buildLateEarly(*this); return;
    case 5: buildTimesSummary(*this); return;
    case 6: buildDailyWork(*this); return;
    case 7: buildHolidayWork(*this); return;
    case 11: buildDailySummary(*this); return;
    // Narrowing both dayCount and lastKey_ keeps forEachDay's key count equal to the day count.
    case 12:
        // One day, the chosen one, whatever the period holds.
        request_.dayCount = 1;
        lastKey_ = firstKey_;
        buildWorkingTime(*this);
        return;
    case 8: buildOvertime(*this); return;
    case 9: buildLateAbsence(*this); return;
    case 10: buildLateMinutes(*this); return;
    // Any other number fails the build through the invalid_argument catch.
    default: throw std::invalid_argument(typeNotAvailableMessage().toStdString());
    }
}

void ReportBuilder::forEachEmployee(const std::function<void(const QString&, const EmployeeInfo&)>& perEmployee,
                                    bool withPunches, bool withDays)
{
    withDays = withDays && request_.dayCount > 0;
    // fixedLoaded_ limits loadFixed to one call per build, however many times a type walks the
    // employees.
    if (withDays && !fixedLoaded_) {
        data_->loadFixed(firstKey_, lastKey_);
        fixedLoaded_ = true;
    }
    for (const QString& item : request_.checkedItems) {
        const std::vector<EmployeeInfo> employees = data_->employeesOf(request_.tab, item, request_.scope, request_.itemsAreCodes);
        for (size_t i = 0; i < employees.size(); ++i) {
            if (withDays)
                data_->prefetch(employees, i, firstKey_, lastKey_, withPunches);
            perEmployee(item, employees[i]);
            ++employees_;
        }
        // The window gets its events once per checked item, not after each employee.
        yieldToWindow();
    }
}

void ReportBuilder::forEachDay(const std::function<void(const QString&, const QDate&)>& perDay) const
{
    if (request_.dayCount <= 0)
        return;
    const QStringList keys = engine::dayKeysBetween(firstKey_, lastKey_);
    // A gap in the day keys yields fewer keys than dayCount and ends the build with this message.
    if (keys.size() != request_.dayCount)
        throw std::invalid_argument("a day of the period names no date");
    for (const QString& key : keys)
        perDay(key, *engine::dateOfDayKey(key));
}

void ReportBuilder::scheduleLookup(const EmployeeInfo& employee, const QDate& date)
{
    const ScheduleRow* s = data_->schedule(employee.posId, engine::DayNameOf(date));
    // With no schedule row, working_ and all shift times keep the previous day's values.
    if (!s)
        return;  // the day before's judgement and times stand
    engine::LatenessValues& v = lateness_;
    working_ = s->dateStatus == QStringLiteral("ทำงาน");
    v.ShiftIN1 = s->in[0];
    v.ShiftOUT1 = s->out[0];
    v.TimeLate = s->timeLate;
    // A day that is not working leaves slots 2 and 3 at whatever they held before.
    if (working_) {
        v.ShiftIN2 = s->in[1];
        v.ShiftOUT2 = s->out[1];
        v.ShiftIN3 = s->in[2];
        v.ShiftOUT3 = s->out[2];
    }
}

void ReportBuilder::setActual(const QString& in, const QString& out)
{
    lateness_.ActualIN = in;
    lateness_.ActualOUT = out;
}

QString ReportBuilder::dayText(const QString& dayKey) const
{
    return engine::YmdToSystemDmy(dayKey, request_.calendar).value_or(QString());
}

bool ReportBuilder::startsNameBlock(const QString& name)
{
    // nameWritten_ makes the first call of a build start a block even when the name is empty.
    if (nameWritten_ && name == lastName_)
        return false;
    lastName_ = name;
    nameWritten_ = true;
    return true;
}

int ReportBuilder::writeRow(const std::map<QString, QString>& cells, const QColor& colour, bool coloured)
{
    grid_.setDrawing(false);
    const int row = grid_.addRow();
    for (const auto& [key, value] : cells)
        grid_.setValue(row, key, value);
    if (coloured)
        grid_.setRowColour(row, colour.isValid() ? colour : alternateRowColour(row));
    grid_.setDrawing(true);
    return row;
}

int ReportBuilder::writeBlockRow(const QString& name, std::map<QString, QString> cells, const QColor& instead)
{
    QColor colour = kRowCream;
    if (startsNameBlock(name)) {
        cells[QStringLiteral("rpt1")] = name;
        colour = kRowGreen;
    }
    // A given colour replaces the block colour, but the name still goes into rpt1 and the block
    // state still advances.
    return writeRow(cells, instead.isValid() ? instead : colour);
}

}  // namespace att::reports
