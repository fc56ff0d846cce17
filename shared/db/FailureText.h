#pragma once
// What the windows of the Thai programs tell their user of a database step that failed.
// The data-access layer and the drivers word their failures in English (the command-line
// tools show them as they are); a window says in Thai what happened and what it means for
// the work, and keeps the layer's own text as a last line for whoever supports the site.

#include "shared/db/Database.h"

#include <QString>

namespace att::db {

// Whether `error` is one of the programs' own refusals worded for their user in Thai (a
// save lock not given, no number left), rather than the data-access layer's or a driver's
// English: a refusal the programs made carries no code of a driver, and its text begins
// in Thai. A driver's or the layer's text that quotes a Thai value ("Duplicate entry
// 'ฝ่ายขาย' for key ...", a Thai file name) begins otherwise and is not one.
bool isThaiText(const DbError& error);

// What the failed step was part of: a step of any work (a read, a run's statement), or a
// save that writes in one transaction (a locked unit, or a single statement), which a
// failure undoes whole unless the connection was lost while the server stored it.
enum class FailedWork { Step, Save };

// Why `error` ended the step, in Thai: a connection to the server that was lost or whose
// server did not answer (the next action opens it again), a lock another's work held past
// the wait, a deadlock the server broke, a write-ahead log another program removed, else
// the database's refusal. For a save it also says that nothing was saved, or, when the
// connection was lost while the server may have been storing the save, that it is not
// known whether the save was stored. The layer's text follows on a last line
// ("รายละเอียด: ..."). The programs' own Thai refusals (isThaiText) are returned as they
// are.
QString failureReason(const Connection& conn, const DbError& error, FailedWork work = FailedWork::Step);

}  // namespace att::db
