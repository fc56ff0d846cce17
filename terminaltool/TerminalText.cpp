/*
 * Turns terminal result codes into the English texts the user sees, and checks a typed address and
 * port before any terminal call. The target is filled only when every check passes; otherwise the
 * first refusal is returned with its kind, text and title.
 */
#include "terminaltool/TerminalText.h"

#include "terminaltool/ToolHelpers.h"

#include <QLocale>

#include <cmath>

namespace att::terminaltool {

QString GetErrorText(int code)
{
    // Codes not listed here, including 0 and negative values, fall to the default text.
    switch (code) {
    case 48: return QStringLiteral("Internal socket error!");
    case 49: return QStringLiteral("Encryption Key is not set!");
    case 65: return QStringLiteral("No image!");
    case 66: return QStringLiteral("Captured image bad quality!");
    case 67: return QStringLiteral("Captured image is too little points!");
    case 68: return QStringLiteral("User database is empty!");
    case 69: return QStringLiteral("Unknown user!");
    case 70: return QStringLiteral("No space!");
    case 71: return QStringLiteral("Bad argument!");
    case 73: return QStringLiteral("CRC error!");
    case 74: return QStringLiteral("Receive data time out!");
    case 77: return QStringLiteral("The user does not exist!");
    case 78: return QStringLiteral("The User ID existed!");
    case 79: return QStringLiteral("The sample is very similar!");
    case 85: return QStringLiteral("Unknown command!");
    case 88: return QStringLiteral("Hardware error!");
    case 90: return QStringLiteral("Bad flash!");
    case 91: return QStringLiteral("Too many VIP Users!");
    default: return QStringLiteral("Unknown error!");
    }
}

std::optional<TargetProblem> checkTarget(const QString& address, const QString& port, TerminalTarget& target)
{
    const QString ip = trimSpaces(address);
    if (ip.isEmpty())
        return TargetProblem{TargetProblem::AddressRequired, QStringLiteral("IP address is required!"), {}};
    // Each character must lie in 0x21-0x7E, which is printable ASCII without the space, so a space
    // inside the address is refused because only the ends were trimmed.
    for (QChar c : ip)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return TargetProblem{TargetProblem::AddressNotAscii,
                                 QStringLiteral("The IP address may hold only ASCII letters, digits and signs!"), {}};
    bool ok = false;
    // The C locale fixes '.' as the decimal point, so a port typed as "5001.0" parses the same
    // whatever the user's locale is.
    const double value = QLocale::c().toDouble(trimSpaces(port), &ok);
    // Infinity and NaN parse as numbers but are refused here as if they were text.
    if (!ok || !std::isfinite(value))
        return TargetProblem{TargetProblem::PortNotNumber, QStringLiteral("Type mismatch"), QStringLiteral("connect")};
    const double rounded = std::nearbyint(value);  // the default rounding: a half to the even number
    // For example, 5001.5 rounds to 5002, 5000.5 rounds to 5000, 0.4 rounds to 0 and is refused,
    // and 65535.5 rounds to 65536 and is refused.
    if (rounded < 1 || rounded > 65535)
        return TargetProblem{TargetProblem::PortOutOfRange, QStringLiteral("Port number is invalid! Range:1-65535"), {}};
    // target is written only after every check passes, so a refused input leaves it as it was;
    // toLatin1 loses nothing here because every character is ASCII.
    target.address = ip.toLatin1();
    target.port = int(rounded);
    return std::nullopt;
}

}  // namespace att::terminaltool
