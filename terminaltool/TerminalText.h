#pragma once
// What the terminal tool tells the user about the terminal: result texts and the checks
// of a typed address and port.

#include <QString>

#include <optional>

namespace att::terminaltool {

// The English text of a terminal result code ("Unknown error!" for a code it does not know).
QString GetErrorText(int code);

// A typed address and port, checked before any terminal call.
struct TerminalTarget {
    QByteArray address;  // trimmed, ASCII
    int port = 0;
};

// Why a typed address or port is refused, in the words and box the user sees.
struct TargetProblem {
    enum Kind { AddressRequired, AddressNotAscii, PortNotNumber, PortOutOfRange } kind;
    QString text;
    QString title;  // empty: the program's title
};

// Checks a typed address and port: the address trimmed of blanks must not be empty and
// must be ASCII; the port trimmed of blanks must be a number, a fraction rounding to the
// nearest whole number (a half to the even one), within 1-65535.
std::optional<TargetProblem> checkTarget(const QString& address, const QString& port, TerminalTarget& target);

}  // namespace att::terminaltool
