#pragma once
// Starting the suite's other programs: they are looked for in this program's own folder
// and started by their absolute path, without a shell. A name given as "X.exe" names the
// executable X there (or, failing that, a file named "X.exe").

#include <QString>
#include <QStringList>

namespace att::shared {

// The absolute path of the program `fileName` in `folder`; empty when it is not there
// or cannot be run.
QString programInFolder(const QString& fileName, const QString& folder);

// Starts `fileName` from the program folder (platform::programFolder) without waiting;
// false when it is not there or does not start.
bool startProgramBeside(const QString& fileName, const QStringList& arguments = {});

}  // namespace att::shared
