/*
 * Checks the values of the user details dialog in a fixed order and builds the request sent to the
 * terminal; it also reads the user ID out of an identify answer. The first failing check returns
 * its message, so the result holds either that text or a complete UserRequest.
 */
#include "terminaltool/UserDetails.h"

#include "terminaltool/ToolHelpers.h"

namespace att::terminaltool {

const QStringList& fingerList()
{
    static const QStringList list = {
        QStringLiteral("0 - Left thumb"),         QStringLiteral("1 - Left index finger"),
        QStringLiteral("2 - Left middle finger"), QStringLiteral("3 - Left ring finger"),
        QStringLiteral("4 - Left little finger"), QStringLiteral("5 - Right thumb"),
        QStringLiteral("6 - Right index finger"), QStringLiteral("7 - Right middle finger"),
        QStringLiteral("8 - Right ring finger"),  QStringLiteral("9 - Right little finger"),
    };
    return list;
}

std::variant<QString, UserRequest> checkUserDetails(const UserDetailsInput& in)
{
    const QString uid = trimSpaces(in.uid);
    if (uid.isEmpty())
        return QStringLiteral("User ID could not be empty!");
    // A plain "0" gets its own message; "00" passes here and is refused by the all-zero check
    // below.
    if (uid == QLatin1String("0"))
        return QStringLiteral("User ID could not be 0!");
    // The terminal keeps a user ID as a number: only 1 to 12 digits that are not all zeros.
    bool number = uid.size() <= 12;
    // For example, "000123" is six digits with a non-zero digit, so it passes and keeps its
    // leading zeros in the request.
    bool nonZero = false;
    for (QChar c : uid) {
        number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        nonZero = nonZero || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    }
    if (!number || !nonZero)
        return QStringLiteral("The range of User ID could be 1-999999999999!");
    const QString group = trimSpaces(in.group);
    if (group.isEmpty())
        return QStringLiteral("Group ID could not be empty!");
    // Up to three digits are allowed, so "099" passes, while "100" passes this test and is then
    // refused by the value check.
    bool digits = group.size() <= 3;
    for (QChar c : group)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits || group.toInt() > 99)
        return QStringLiteral("Group ID should be in range of 0-99!");
    // A finger of -1 (none chosen) and any position past the list are refused here.
    if (in.finger < 0 || in.finger >= fingerList().size())
        return QStringLiteral("Finger ID could not be empty!");
    UserRequest r;
    r.uid = uid;
    r.group = std::uint8_t(group.toInt());
    r.finger = std::uint8_t(in.finger);
    const QString item = fingerList()[in.finger];
    // Takes the text after "- ": in "3 - Left ring finger" the dash is at index 2, so mid(4) gives
    // "Left ring finger".
    r.fingerName = item.mid(item.indexOf(QLatin1Char('-')) + 2);
    if (in.enrol)
        r.flags = std::uint8_t(std::clamp(in.securityLevel, 0, 3) + (in.vip ? 4 : 0));
    return r;
}

QString identifiedUser(const unsigned char* answer)
{
    // At most 12 bytes are read, so answer must hold at least 12 bytes, and an ID filling all 12
    // has no 0 byte inside the span.
    int n = 0;
    while (n < 12 && answer[n] != 0)
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char*>(answer), n);
}

}  // namespace att::terminaltool
