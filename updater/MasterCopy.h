#pragma once
// Employees, positions and photos copied whole from the attendance database into the
// clock's file: the attendance rows are read first, then the three clock tables are
// replaced in one transaction, so a failure leaves them as they were.

#include "updater/UpdateErrors.h"

namespace att::updater {

// Throws UpdateFailure. Sets flags.updated when the copy is committed.
void CopyEmployeeData(const UpdateConnections& connections, RunFlags& flags, UpdaterHost& host);

// The columns copied, in order (UseKeys last, copied only when the attendance table has it).
const QStringList& employeeColumns();
const QStringList& positionColumns();
const QStringList& photoColumns();

}  // namespace att::updater
