#pragma once
// An amount of money written out in Thai baht words, as on a payroll slip:
// 1234.50 -> "หนึ่งพันสองร้อยสามสิบสี่บาทห้าสิบสตางค์", 21 -> "ยี่สิบเอ็ดบาทถ้วน".

#include <QChar>
#include <QString>

#include <optional>

namespace att::engine {

// The word of one digit followed by the unit of its position n, counted from the right
// (1 the units, 2 the tens, ..., 7 the millions; the units repeat every six places above
// the millions). `tensSet` tells whether the tens digit of the same six-place group is
// not "0": a final "1" then reads "เอ็ด". A "0" gives no word and no unit, except "ล้าน"
// in a millions place; a character that is not a digit gives a blank followed by the unit.
QString ThaiDigitWord(QChar digit, int n, bool tensSet);

// The amount in words: the baht, then "บาท" and the satang followed by "สตางค์", or
// "บาทถ้วน" when there are no satang. Satang beyond two places are cut off. An amount
// below one baht gives only its satang words ("ห้าสิบสตางค์" for 0.50), zero gives
// "ศูนย์บาทถ้วน", and a negative amount is preceded by "ลบ".
// The text is a decimal number with an optional sign, optional thousands commas and an
// optional decimal point; anything else gives nullopt.
std::optional<QString> AmountToThaiText(const QString& amount);

}  // namespace att::engine
