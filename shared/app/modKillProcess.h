#pragma once
// Stopping and finding the suite's programs by executable name. A name such as
// "Tavrel.exe" names the program `Tavrel` (exact name, letter case ignored, ".exe"
// optional); only the current user's processes are looked at.

#include <QString>

namespace att::shared {

// Stops every running process of the program `name` and waits until each is gone; when
// this process runs that program it ends itself as well, last. With `byNumber`, `name`
// is the decimal number of the one process to stop. Sets `killed` to true when a
// process was stopped, and never clears it. An empty name, or a name that is no process
// number, does nothing.
void KillProcess(const QString& name, bool& killed, bool byNumber = false);

// True when a process of the program `name` runs; false for an empty name.
bool IsProcessRunning(const QString& name);

}  // namespace att::shared
