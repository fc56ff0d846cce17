#pragma once
// Small pieces that several records windows build the same way.

#include "engine/Calendar.h"
#include "engine/DayKeys.h"
#include "shared/ui/EraDateEdit.h"

#include <QDate>
#include <QString>

namespace att::records {

// A date picker "dd/MM/yyyy" with a calendar to drop down; its years follow the system
// calendar (Buddhist-era years when it is Buddhist).
inline QDateEdit* datePicker(QWidget* parent, const QString& name, const QDate& date = {})
{
    auto* p = new shared::EraDateEdit(parent);
    p->setObjectName(name);
    p->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    p->setCalendarPopup(true);
    if (date.isValid())
        p->setDate(date);
    p->setYearOffset(engine::systemCalendar() == engine::Calendar::Buddhist ? 543 : 0);
    return p;
}

// A datePicker for the first or last day of a run, a report or the records shown: it goes
// no further than the days the day keys hold.
inline QDateEdit* dayKeyPicker(QWidget* parent, const QString& name, const QDate& date = {})
{
    QDateEdit* p = datePicker(parent, name, date);
    p->setDateRange(QDate(engine::kFirstKeyedYear, 1, 1), QDate(engine::kLastKeyedYear, 12, 31));
    return p;
}

}  // namespace att::records
