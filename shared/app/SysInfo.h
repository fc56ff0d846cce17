#pragma once
// The About box's system-information command: starts the program whose path the
// registry names.

#include <QString>

namespace att::shared {

inline const QString kSysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString kSysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
inline const QString kSysInfoProgram = QStringLiteral("MSINFO32.EXE");
inline const QString kSysInfoUnavailable = QStringLiteral("System Information Is Unavailable At This Time");

// Reads the string value `valueName` of the key `keyName` under `rootKey` ("HKLM").
// True with the text in `value` when it is a string value; false with `value` emptied
// when the key or the value is missing or of another type.
bool GetKeyValue(const QString& rootKey, const QString& keyName, const QString& valueName, QString& value);

// Starts the system information program, without a shell: the path in "PATH" under
// HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO, else MSINFO32.EXE in the folder in
// "MSINFO" under HKLM\SOFTWARE\Microsoft\Shared Tools Location. When neither can be
// started, says "System Information Is Unavailable At This Time" with the title `title`.
void StartSysInfo(const QString& title);

}  // namespace att::shared
