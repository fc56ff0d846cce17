/*
 * Turns a decimal amount text into Thai words. AmountToThaiText checks the text and splits it into
 * baht and satang digits. digitsInWords walks each run of digits from left to right and tracks
 * whether the current six-place group has a nonzero tens digit. ThaiDigitWord gives each digit its
 * word and place unit.
 */
#include "engine/ThaiAmount.h"

#include <QRegularExpression>

namespace att::engine {

namespace {

// The place of position n within its six-place group: 1 units (or millions above the
// first group), 2 tens, 3 hundreds, 4 thousands, 5 ten thousands, 0 hundred thousands.
int placeOf(int n)
{
    // n = 7 gives 1, so the millions digit takes the units place of the next group; n = 12 gives
    // 0.
    return n % 6;
}

QString unitOf(int n)
{
    switch (placeOf(n)) {
    case 2:
        return QStringLiteral("สิบ");
    case 3:
        return QStringLiteral("ร้อย");
    case 4:
        return QStringLiteral("พัน");
    case 5:
        return QStringLiteral("หมื่น");
    case 0:
        return QStringLiteral("แสน");
    default:
        // Place 1 means no unit for the true units (n = 1), and the millions word for n = 7, 13,
        // and so on.
        return n > 1 ? QStringLiteral("ล้าน") : QString();
    }
}

// The words of a run of digits, each by its position counted from the right.
QString digitsInWords(const QString& digits)
{
    QString words;
    bool tensSet = false;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int n = int(digits.size() - i);
        const QChar d = digits[i];
        // tensSet is reset at each group's hundred-thousands place, so a tens digit of a higher
        // group never turns the final 1 of a lower group into เอ็ด. For "21", n = 2 sets the flag,
        // so the 1 at n = 1 reads เอ็ด.
        if (placeOf(n) == 2 && d != QLatin1Char('0'))
            tensSet = true;
        else if (placeOf(n) == 0)
            tensSet = false;
        words += ThaiDigitWord(d, n, tensSet);
    }
    return words;
}

}  // namespace

QString ThaiDigitWord(QChar digit, int n, bool tensSet)
{
    static const QString words[10] = {
        QString(),
        QStringLiteral("หนึ่ง"),
        QStringLiteral("สอง"),
        QStringLiteral("สาม"),
        QStringLiteral("สี่"),
        QStringLiteral("ห้า"),
        QStringLiteral("หก"),
        QStringLiteral("เจ็ด"),
        QStringLiteral("แปด"),
        QStringLiteral("เก้า"),
    };
    const int place = placeOf(n);
    // A zero in a millions place still gives the millions word. For 10000000, n = 8 gives the tens
    // unit and the zero at n = 7 gives the millions word.
    if (digit == QLatin1Char('0'))
        return place == 1 && n > 1 ? QStringLiteral("ล้าน") : QString();
    if (digit.unicode() < '1' || digit.unicode() > '9')
        return QLatin1Char(' ') + unitOf(n);
    QString word = words[digit.unicode() - '0'];
    // A 1 in the tens place gives only the unit. A 2 there takes its own word instead of the
    // ordinary word for two.
    if (digit == QLatin1Char('1')) {
        if (place == 2)
            word.clear();  // "สิบ", not "หนึ่งสิบ"
        else if (place == 1 && tensSet)
            word = QStringLiteral("เอ็ด");
    } else if (digit == QLatin1Char('2') && place == 2) {
        word = QStringLiteral("ยี่");
    }
    return word + unitOf(n);
}

std::optional<QString> AmountToThaiText(const QString& amount)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^([+-]?)([0-9]{1,3}(?:,[0-9]{3})+|[0-9]*)(?:\.([0-9]*))?$)"));
    const auto m = form.match(amount.trimmed());
    // Rejects a text with no digits on either side of the point, such as "." or "-", and any text
    // the pattern does not match, such as "1,23".
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;

    QString baht = m.captured(2).remove(QLatin1Char(','));
    // Leading zeros are dropped so that they take no place: "007" is read as "7".
    while (baht.startsWith(QLatin1Char('0')))
        baht.remove(0, 1);
    // ".5" becomes "50" satang and ".123" is cut to "12". "00" is cleared, so "3.00" ends in the
    // no-satang form.
    QString satang = m.captured(3).left(2);
    if (satang.size() == 1)
        satang += QLatin1Char('0');
    if (satang == QLatin1String("00"))
        satang.clear();

    const QString bahtWords = digitsInWords(baht);
    const QString satangWords = digitsInWords(satang);
    // This is checked before the sign, so "-0.00" gives the zero text without the minus word.
    if (bahtWords.isEmpty() && satangWords.isEmpty())
        return QStringLiteral("ศูนย์บาทถ้วน");

    QString text = m.captured(1) == QLatin1String("-") ? QStringLiteral("ลบ") : QString();
    if (satangWords.isEmpty())
        return text + bahtWords + QStringLiteral("บาทถ้วน");
    if (!bahtWords.isEmpty())
        text += bahtWords + QStringLiteral("บาท");
    return text + satangWords + QStringLiteral("สตางค์");
}

}  // namespace att::engine
