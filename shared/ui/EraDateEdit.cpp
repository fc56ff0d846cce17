#include "shared/ui/EraDateEdit.h"

#include "shared/ui/QtThaiTexts.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QLineEdit>

namespace att::shared {

EraDateEdit::EraDateEdit(QWidget* parent) : QDateEdit(parent) {}

void EraDateEdit::setYearOffset(int offset)
{
    if (offset == offset_)
        return;
    offset_ = offset;
    // The held date in the new era.
    lineEdit()->setText(textFromDateTime(dateTime()));
    showEraInCalendar();
}

QString EraDateEdit::shiftYear(const QString& text, int by) const
{
    const qsizetype at = displayFormat().indexOf(QLatin1String("yyyy"));
    if (by == 0 || at < 0 || text.size() < at + 4)
        return text;
    const QStringView year = QStringView(text).mid(at, 4);
    for (QChar c : year)
        if (!c.isDigit())
            return text;
    if (text.size() > at + 4 && text[at + 4].isDigit())
        return text;  // more than four digits: not a year this picker shows
    const int moved = year.toInt() + by;
    if (moved < 1000 || moved > 9999)
        return text;
    QString out = text;
    out.replace(at, 4, QString::number(moved));
    return out;
}

QString EraDateEdit::textFromDateTime(const QDateTime& dateTime) const
{
    return shiftYear(QDateEdit::textFromDateTime(dateTime), offset_);
}

QDateTime EraDateEdit::dateTimeFromText(const QString& text) const
{
    return QDateEdit::dateTimeFromText(shiftYear(text, -offset_));
}

QValidator::State EraDateEdit::validate(QString& input, int& pos) const
{
    QString plain = shiftYear(input, -offset_);
    const QValidator::State state = QDateEdit::validate(plain, pos);
    input = shiftYear(plain, offset_);
    return state;
}

void EraDateEdit::fixup(QString& input) const
{
    QString plain = shiftYear(input, -offset_);
    QDateEdit::fixup(plain);
    input = shiftYear(plain, offset_);
}

bool EraDateEdit::event(QEvent* e)
{
    // The drop-down calendar is made when it is first needed.
    const bool opening = e->type() == QEvent::Show || e->type() == QEvent::MouseButtonPress ||
                         e->type() == QEvent::KeyPress;
    if (opening && calendarPopup() && calendarWidget() != watchedCalendar_) {
        watchedCalendar_ = calendarWidget();
        connect(watchedCalendar_, &QCalendarWidget::currentPageChanged, this, &EraDateEdit::showEraInCalendar,
                Qt::QueuedConnection);
        showEraInCalendar();
    }
    return QDateEdit::event(e);
}

void EraDateEdit::showEraInCalendar()
{
    if (!watchedCalendar_)
        return;
    showEraYear(watchedCalendar_, offset_);
}

}  // namespace att::shared
