/*
 * Converts date texts and day keys between the Christian and Buddhist eras, and does the engine's
 * time-of-day arithmetic. readDateText accepts a year-first or day-first layout and checks the
 * date after mapping a Buddhist year back, and formatDate rebuilds the text with a year mapping
 * chosen by the caller. dayKeyOf builds day keys and dateOfDayKey reads them back. keyedDayOfKey
 * adds the year limits and a round-trip check, so it accepts only keys this module would write.
 * Times are read as seconds after midnight, and minute differences wrap across midnight.
 */
#include "engine/DayKeys.h"

#include <QRegularExpression>

#include <functional>

namespace att::engine {

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString yearText(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

// The calendar year a written year stands for: above 2500 it is a Buddhist year.
int realYear(int writtenYear)
{
    // 2543 gives 2000; a written 2500 stays 2500 and is read as a Christian year.
    return writtenYear > 2500 ? writtenYear - 543 : writtenYear;
}

struct ReadDate {
    int year = 0;  // as written
    int month = 0;
    int day = 0;
};

std::optional<ReadDate> readDateText(const QString& text)
{
    // A trailing part after a blank, such as a time, is ignored: "2543-1-5 08:00" gives year 2543,
    // month 1, day 5.
    static const QRegularExpression ymd(
        QStringLiteral(R"(^\s*(\d{4})[/-](\d{1,2})[/-](\d{1,2})(?:\s+\S.*)?\s*$)"));
    static const QRegularExpression dmy(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+\S.*)?\s*$)"));
    ReadDate d;
    if (const auto m = ymd.match(text); m.hasMatch()) {
        d.year = m.captured(1).toInt();
        d.month = m.captured(2).toInt();
        d.day = m.captured(3).toInt();
    } else if (const auto m2 = dmy.match(text); m2.hasMatch()) {
        d.day = m2.captured(1).toInt();
        d.month = m2.captured(2).toInt();
        d.year = m2.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    // The check uses the real year, so "2543/02/29" is tested as 2000-02-29, which is valid.
    if (!QDate::isValid(realYear(d.year), d.month, d.day))
        return std::nullopt;
    return d;
}

std::optional<QString> formatDate(const QString& text, const std::function<QString(int)>& year)
{
    // An empty text is not a failure: it gives an empty result, while an unreadable text gives
    // nullopt.
    if (text.isEmpty())
        return QString();
    const auto d = readDateText(text);
    if (!d)
        return std::nullopt;
    return year(d->year) + QLatin1Char('/') + twoDigits(d->month) + QLatin1Char('/') + twoDigits(d->day);
}

// A four-character Buddhist year turned to the calendar.
std::optional<QString> systemYearOfText(const QString& year, Calendar calendar)
{
    // On a Buddhist system the text comes back unchanged, even when it is not a number; only the
    // Christian branch parses it and can fail.
    if (calendar == Calendar::Buddhist)
        return year;
    bool ok = false;
    const int n = year.toInt(&ok);
    if (!ok)
        return std::nullopt;
    // For example, "2543" gives "2000".
    return QString::number(n - 543);
}

// The "24" reading: "24:30" is read as "00:30".
QString read24(const QString& text)
{
    // "24:30" gives "00:30".
    if (text.left(2) == QLatin1String("24"))
        return QStringLiteral("00:") + text.right(2);
    return text;
}

std::optional<int> minutesFromTo(const QString& a, const QString& b)
{
    const auto ta = readTimeOfDay(a);
    const auto tb = readTimeOfDay(b);
    if (!ta || !tb)
        return std::nullopt;
    // Whole minutes are taken from each side before subtracting, so 08:00:50 to 08:01:10 gives 1
    // minute.
    const int diff = *tb / 60 - *ta / 60;
    // A later start wraps past midnight: 23:00 to 01:00 gives 60 - 1380 + 1440 = 120.
    if (*ta > *tb)
        return diff + 1440;
    if (*ta < *tb)
        return diff;
    // Equal times count as a full day, not zero.
    return 1440;
}

}  // namespace

QString ToBuddhistYear(int year)
{
    // 2000 gives "2543"; 2543 stays "2543".
    return QString::number(year <= 2500 ? year + 543 : year);
}

QString ToSystemYear(int year, Calendar calendar)
{
    // 2543 gives "2000" here; on a Buddhist system 2000 gives "2543".
    if (calendar == Calendar::Christian)
        return QString::number(year <= 2500 ? year : year - 543);
    return QString::number(year <= 2500 ? year + 543 : year);
}

QString ToSystemYear(int year)
{
    return ToSystemYear(year, systemCalendar());
}

std::optional<QString> FormatDateSys(const QString& dateText, Calendar calendar)
{
    return formatDate(dateText, [calendar](int y) { return ToSystemYear(y, calendar); });
}

std::optional<QString> FormatDateSys(const QString& dateText)
{
    return FormatDateSys(dateText, systemCalendar());
}

std::optional<QString> FormatDateBE(const QString& dateText)
{
    return formatDate(dateText, [](int y) { return ToBuddhistYear(y); });
}

std::optional<QString> FormatDateCE(const QString& dateText)
{
    // Padded to four digits; a written 2543 gives "2000".
    return formatDate(dateText, [](int y) { return yearText(y > 2500 ? y - 543 : y); });
}

std::optional<QString> YmdToSystemYmd(const QString& ymd, Calendar calendar)
{
    const auto year = systemYearOfText(ymd.left(4), calendar);
    if (!year)
        return std::nullopt;
    // Fields are taken by position without checking the separators: characters 5-6 give the month
    // and the last two give the day.
    return *year + QLatin1Char('/') + ymd.mid(5, 2) + QLatin1Char('/') + ymd.right(2);
}

std::optional<QString> DmyToSystemDmy(const QString& dmy, Calendar calendar)
{
    const auto year = systemYearOfText(dmy.right(4), calendar);
    if (!year)
        return std::nullopt;
    return dmy.left(2) + QLatin1Char('/') + dmy.mid(3, 2) + QLatin1Char('/') + *year;
}

std::optional<QString> YmdToSystemDmy(const QString& ymd, Calendar calendar)
{
    const auto year = systemYearOfText(ymd.left(4), calendar);
    if (!year)
        return std::nullopt;
    return ymd.right(2) + QLatin1Char('/') + ymd.mid(5, 2) + QLatin1Char('/') + *year;
}

std::optional<QString> YmdToSystemYmd(const QString& ymd)
{
    return YmdToSystemYmd(ymd, systemCalendar());
}

std::optional<QString> DmyToSystemDmy(const QString& dmy)
{
    return DmyToSystemDmy(dmy, systemCalendar());
}

std::optional<QString> YmdToSystemDmy(const QString& ymd)
{
    return YmdToSystemDmy(ymd, systemCalendar());
}

const QString& weekdayName(int sundayBasedDay)
{
    static const QString names[7] = {
        QStringLiteral("วันอาทิตย์"), QStringLiteral("วันจันทร์"), QStringLiteral("วันอังคาร"),
        QStringLiteral("วันพุธ"),     QStringLiteral("วันพฤหัสบดี"), QStringLiteral("วันศุกร์"),
        QStringLiteral("วันเสาร์"),
    };
    // Days 1..7 map to indices 0..6; adding 7 makes day 0 wrap to Saturday instead of a negative
    // index.
    return names[(sundayBasedDay - 1 + 7) % 7];
}

QString DayNameOf(const QDate& date)
{
    // Qt numbers Monday 1 .. Sunday 7.
    return weekdayName(date.dayOfWeek() % 7 + 1);
}

QString dayKeyOf(const QDate& date)
{
    // 2000-03-01 gives "2543/03/01", while a year above 2500 is written unchanged.
    return ToBuddhistYear(date.year()) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/') +
           twoDigits(date.day());
}

std::optional<QDate> dateOfDayKey(const QString& key)
{
    static const QRegularExpression form(QStringLiteral(R"(^(\d{4})/(\d{2})/(\d{2})$)"));
    const auto m = form.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    // The year is read by the era rule, so "2543/03/01" and "2000/03/01" both give 2000-03-01.
    const QDate d(realYear(m.captured(1).toInt()), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString nextDayKey(const QString& key)
{
    const auto d = dateOfDayKey(key);
    // An unreadable key gives an empty text, which dayKeysBetween treats as a key that does not
    // increase.
    return d ? dayKeyOf(d->addDays(1)) : QString();
}

std::optional<int> keyedYear(int writtenYear)
{
    const int year = realYear(writtenYear);
    if (year < kFirstKeyedYear || year > kLastKeyedYear)
        return std::nullopt;
    return year;
}

std::optional<QDate> keyedDate(int writtenYear, int month, int day)
{
    const auto year = keyedYear(writtenYear);
    if (!year || !QDate::isValid(*year, month, day))
        return std::nullopt;
    return QDate(*year, month, day);
}

std::optional<QDate> keyedDate(const QDate& date)
{
    if (!date.isValid())
        return std::nullopt;
    return keyedDate(date.year(), date.month(), date.day());
}

std::optional<QDate> keyedDayOfKey(const QString& key)
{
    const auto date = dateOfDayKey(key);
    // The round trip refuses keys that are written differently from what dayKeyOf produces:
    // "2000/01/01" reads as 2000-01-01, whose key is "2543/01/01".
    if (!date || !keyedDate(*date) || dayKeyOf(*date) != key)
        return std::nullopt;
    return date;
}

bool isKeyedStamp(const QString& stamp)
{
    // Only the first ten characters are checked; the time part is not read.
    return keyedDayOfKey(stamp.left(10)).has_value();
}

QString keyedDaysMessage()
{
    // Both limits gain 543 for the Buddhist years, 2501 to 3042.
    return QStringLiteral("วันที่ต้องอยู่ในปี ค.ศ. %1 ถึง %2 (พ.ศ. %3 ถึง %4)")
        .arg(kFirstKeyedYear)
        .arg(kLastKeyedYear)
        .arg(kFirstKeyedYear + 543)
        .arg(kLastKeyedYear + 543);
}

QStringList dayKeysBetween(const QString& firstKey, const QString& lastKey)
{
    QStringList keys;
    const auto first = keyedDayOfKey(firstKey);
    const auto last = keyedDayOfKey(lastKey);
    if (!first || !last || *first > *last)
        return keys;
    // 2543/01/01 to 2543/01/03 gives 3 keys.
    const qint64 days = first->daysTo(*last) + 1;
    keys.reserve(days);
    QString key = firstKey;
    for (qint64 i = 0; i < days; ++i) {
        keys << key;
        const QString next = nextDayKey(key);
        // An empty next key, or one that does not sort after the current key, ends the walk early.
        if (next <= key)
            break;
        key = next;
    }
    return keys;
}

std::optional<int> readTimeOfDay(const QString& text)
{
    // h:mm or h:mm:ss, one or two digits each, blanks around it allowed.
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    while (p < end && p->isSpace())
        ++p;
    while (end > p && (end - 1)->isSpace())
        --end;
    int parts[3] = {0, 0, 0};
    int count = 0;
    // Groups have one or two digits: "8:05" gives 29100, while "123:00" fails because the third
    // digit stands where a colon should be.
    while (count < 3) {
        int digits = 0;
        int n = 0;
        while (p < end && digits < 2 && p->unicode() >= '0' && p->unicode() <= '9') {
            n = n * 10 + (p->unicode() - '0');
            ++p;
            ++digits;
        }
        if (!digits)
            return std::nullopt;
        parts[count++] = n;
        if (p == end)
            break;
        if (*p != QLatin1Char(':'))
            return std::nullopt;
        ++p;
    }
    // Hour and minute are required; a missing seconds part stays 0.
    if (p != end || count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

std::optional<int> readPunchTime(const QString& text)
{
    // No blanks and two digits per field: "7:05:00" is refused here, though readTimeOfDay accepts
    // it.
    if (text.size() != 8 || text[2] != QLatin1Char(':') || text[5] != QLatin1Char(':'))
        return std::nullopt;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (text[i].unicode() < '0' || text[i].unicode() > '9')
            return std::nullopt;
    auto two = [&](int at) { return (text[at].unicode() - '0') * 10 + (text[at + 1].unicode() - '0'); };
    const int h = two(0);
    const int m = two(3);
    const int s = two(6);
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return h * 3600 + m * 60 + s;
}

QString timeText(int seconds)
{
    // -60 gives "23:59:00" and 90000 gives "01:00:00".
    seconds = ((seconds % 86400) + 86400) % 86400;
    const int parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    QString t(8, QLatin1Char(':'));
    for (int i = 0; i < 3; ++i) {
        t[3 * i] = QLatin1Char(char('0' + parts[i] / 10));
        t[3 * i + 1] = QLatin1Char(char('0' + parts[i] % 10));
    }
    return t;
}

QString punchTimeOf(const QString& stamp)
{
    // The last eight characters are not checked here; isWellFormedStamp validates the whole stamp.
    return stamp.trimmed().right(8);
}

bool isWellFormedStamp(const QString& stamp)
{
    static const QRegularExpression form(QStringLiteral(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}$)"));
    const QString t = stamp.trimmed();
    // The pattern checks only digits; readPunchTime then refuses fields out of range, such as
    // 25:00:00.
    return form.match(t).hasMatch() && readPunchTime(t.right(8)).has_value();
}

std::optional<int> MinutesBetween(const QString& a, const QString& b)
{
    // "23:00" to "24:30" reads B as 00:30 and gives 90; an A of "24:00" fails, because the hour is
    // 24.
    return minutesFromTo(a, read24(b));
}

std::optional<int> TimeDiffMinutes(const QString& a, const QString& b)
{
    return minutesFromTo(read24(a), read24(b));
}

}  // namespace att::engine
