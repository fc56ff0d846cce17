#pragma once
// What the programs say about the scanner's result codes, and the security values they
// set. Shared by the enrolment program and the time clock.

#include <QString>
#include <QtGlobal>

namespace att::scanner {

// Which program speaks: the texts differ in one place (code 202).
enum class ScannerProgram { Enrolment, Clock };

// The text of a scanner result code: 0 "No errors" ... 204 "Empty frame was returned",
// any other code "Unknown error".
QString GetVuqErrorText(int code, ScannerProgram program = ScannerProgram::Enrolment);

// The title of the message box that shows a result code: "SDK return code" for codes up
// to 200, "Device return code" above.
QString vuqErrorTitle(int code);

// Shows the code's text in a message box through the prompt seam (the enrolment
// program's way when the scanner cannot start).
void showVuqErrorBox(int code);

// The security value the enrolment program sets.
inline constexpr qint64 kEnrolmentSecurity = 110000;
// The security value the time clock sets for its security level: 0 800000, 1 220000,
// 2 110000, 3 50000, any other level 1.
qint64 clockSecurityValue(int level);

}  // namespace att::scanner
