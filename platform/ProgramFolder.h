#pragma once
// The folder of the running program: the programs keep their pictures, language folder,
// settings files, local databases, the network library and each other in it.

#include <QString>

namespace att::platform {

// The program folder, without a trailing separator. In order: the folder set with
// setProgramFolder, the environment variable ATT_PROGRAM_DIR (the demo runs the
// programs against a folder of its own), the folder of the executable.
QString programFolder();

// The absolute path of `fileName` in the program folder.
QString programFile(const QString& fileName);

// Sets the program folder for this process (tests); an empty folder undoes it.
void setProgramFolder(const QString& folder);

}  // namespace att::platform
