#include "shared/ui/EraDateEdit.h"

#include "shared/ui/QtThaiTexts.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QLineEdit>

#include <algorithm>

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

EraDateEdit::YearSpan EraDateEdit::yearSpan(const QString& text) const
{
    // The year follows as many separators as precede "yyyy" in the format; the fields
    // before it may be shorter while they are typed ("1/01/2566").
    const QString format = displayFormat();
    const qsizetype inFormat = format.indexOf(QLatin1String("yyyy"));
    if (inFormat < 0)
        return {};
    int separators = 0;
    for (qsizetype i = 0; i < inFormat; ++i)
        if (!format[i].isLetter())
            ++separators;
    qsizetype at = 0;
    for (int seen = 0; seen < separators; ++at) {
        if (at >= text.size())
            return {};
        if (!text[at].isDigit())
            ++seen;
    }
    qsizetype end = at;
    while (end < text.size() && text[end].isDigit())
        ++end;
    return {at, end - at};
}

QString EraDateEdit::shiftYear(const QString& text, int by) const
{
    const YearSpan year = yearSpan(text);
    if (by == 0 || year.at < 0 || year.digits != 4)
        return text;  // none, or not four digits: being typed, or not a year this picker shows
    const int moved = QStringView(text).mid(year.at, 4).toInt() + by;
    if (moved < 1000 || moved > 9999)
        return text;
    QString out = text;
    out.replace(year.at, 4, QString::number(moved));
    return out;
}

std::optional<QValidator::State> EraDateEdit::validatePartYear(const QString& input, int pos) const
{
    // QDateEdit would check the digits as the start of a calendar year against its date
    // range ("256" of 2566 starts no year up to 2499): check them as the start of a year
    // of the era instead, and the rest of the text with a year of the range.
    const YearSpan year = yearSpan(input);
    if (offset_ == 0 || year.at < 0 || year.digits < 1 || year.digits > 3)
        return std::nullopt;
    int scale = 1;
    for (qsizetype i = year.digits; i < 4; ++i)
        scale *= 10;
    const int typed = QStringView(input).mid(year.at, year.digits).toInt();
    const int low = std::max(typed * scale, minimumDate().year() + offset_);
    const int high = std::min((typed + 1) * scale - 1, maximumDate().year() + offset_);
    if (low > high)
        return QValidator::Invalid;
    if (low - offset_ < 1000)
        return std::nullopt;
    // The lowest year may be the minimum's, where a day before the minimum's is out of
    // range; every later year holds that day, so the next one decides.
    for (int candidate = low; candidate <= std::min(high, low + 1); ++candidate) {
        QString plain = input;
        plain.replace(year.at, year.digits, QString::number(candidate - offset_));
        int plainPos = pos;
        if (QDateEdit::validate(plain, plainPos) != QValidator::Invalid)
            return QValidator::Intermediate;
    }
    return QValidator::Invalid;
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
    if (const auto state = validatePartYear(input, pos))
        return *state;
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
