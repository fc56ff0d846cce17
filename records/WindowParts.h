#pragma once
// Small pieces that several records windows build the same way.

#include <QDate>
#include <QDateEdit>
#include <QString>

namespace att::records {

// A date picker "dd/MM/yyyy" with a calendar to drop down.
inline QDateEdit* datePicker(QWidget* parent, const QString& name, const QDate& date = {})
{
    auto* p = new QDateEdit(parent);
    p->setObjectName(name);
    p->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    p->setCalendarPopup(true);
    if (date.isValid())
        p->setDate(date);
    return p;
}

}  // namespace att::records
